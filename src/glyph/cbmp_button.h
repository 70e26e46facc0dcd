#pragma once

#include "cbutton_ctrl.h"

#include <QPixmap>

#include <array>

// The bitmap button of the main window's commands: a CButtonCtrl with room for four further
// bitmaps of its owner's choosing.
class CBmpButton : public CButtonCtrl
{
    Q_OBJECT

public:
    CBmpButton() = default;

    std::array<QPixmap, 4>& Bitmaps() { return m_bitmaps; }

private:
    std::array<QPixmap, 4> m_bitmaps;
};
