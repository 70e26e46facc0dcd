#pragma once

#include "ui_updater.h"

#include <QPointer>

class ClipView;

// The clip view's live switch: on shows the live camera picture, off freezes and hides it.
class Video_updater : public UI_updater
{
public:
    explicit Video_updater(ClipView* view);

    void OnAction() override;
    void OffAction() override;

private:
    QPointer<ClipView> m_view;
};
