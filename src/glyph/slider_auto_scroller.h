#pragma once

#include "ui_updater.h"

#include <QPointer>

class CGlyphSlider;

// Puts a slider back to position 0 when switched on; nothing when off.
class Slider_AutoScroller : public UI_updater
{
public:
    explicit Slider_AutoScroller(CGlyphSlider* slider);

    void OnAction() override;
    void OffAction() override {}

private:
    QPointer<CGlyphSlider> m_slider;
};
