#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog once it shows. Scanners are listed while the application's events
// keep running, so a dialog appears some turns of the event loop after it was asked for.
inline void WhenModalDialog(QObject* context, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, act = std::move(act)] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start(10);
}
