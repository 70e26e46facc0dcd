#pragma once

#include "ui_updater.h"

#include <QPointer>
#include <QWidget>

// Shows a window when on, hides it when off.
class BmpButton_shower : public UI_updater
{
public:
    explicit BmpButton_shower(QWidget* window) : m_window(window) {}

    void OnAction() override
    {
        if (m_window) m_window->show();
    }
    void OffAction() override
    {
        if (m_window) m_window->hide();
    }

private:
    QPointer<QWidget> m_window;
};
