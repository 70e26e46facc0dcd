#pragma once

#include "ui_updater.h"

#include <QPointer>

class CButtonCtrl;

// Enables a bitmap button (state normal) when on, disables it (state disabled) when off.
class BmpButton_updater : public UI_updater
{
public:
    explicit BmpButton_updater(CButtonCtrl* button);

    void OnAction() override;
    void OffAction() override;

private:
    QPointer<CButtonCtrl> m_button;
};
