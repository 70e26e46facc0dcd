#pragma once

#include "tfx_data_tip.h"

// The tip window all glyphs share. It keeps clear of the screen's right edge, gives the keyboard
// focus back after showing, and lets presses on itself pass without hiding.
class CGlyphTip : public TFXDataTip
{
    Q_OBJECT

public:
    CGlyphTip() = default;

    void HideTip() override;
    void ShowTip() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
