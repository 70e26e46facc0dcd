#pragma once

// A top-level window for widget tests that keeps the window messages it is sent (number and text), as
// the main window would receive them.
#include "window_message.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class MessageSink : public QWidget
{
public:
    QList<std::pair<int, QString>> messages;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == WindowMessage::type()) {
            const auto* m = static_cast<WindowMessage*>(e);
            messages.append({m->message(), m->text()});
            return true;
        }
        return QWidget::event(e);
    }
};
