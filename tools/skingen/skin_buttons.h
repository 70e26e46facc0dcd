#pragma once

#include "skin_icons.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace skin {

// The looks a button of the skin can have.
enum class ButtonStyle
{
    Transport, // round-cornered square under the preview picture
    Window,    // flat icon in the title bar
    WindowClose,
    Tool,    // wide pill with icon and label beside the pool pages
    Story,   // pill with icon and label above the storyboard
    Primary, // the same in the brand gradient
    Tab,     // an inactive page tab
    Spinner, // small square on the pool frame
    Arrow,   // tall storyboard scroll button
};

struct ButtonSpec
{
    ButtonStyle style;
    Icon icon;
    QString label;
    QColor accent; // icon colour at rest (Tool, Tab) and of the hover ring
};

// The four state pictures of a button (normal, pressed, highlighted, disabled) side by side, each drawn
// over `background`, the part of the parent window that the button covers.
QImage buttonStrip(const QImage& background, const ButtonSpec& spec);

// A slider thumb strip in the same four states; vertical thumbs are drawn upright.
QImage thumbStrip(const QImage& background, bool vertical);

} // namespace skin
