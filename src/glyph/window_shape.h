#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRgb>

class QWidget;

// Cuts a window to the pixels of its mask bitmap that are not the key colour (the main window and the
// pool pages pass black) and repaints it. False when the mask is null or holds nothing but the key
// colour: a window cannot be cut away whole, so its shape is then left as it was.
bool SetWindowShape(QWidget* window, const QPixmap& mask, QRgb key);
bool SetWindowShape(QWidget* window, const QImage& mask, QRgb key);

// Lets the user drag the caption-less top-level window of `window` by the point pressed: called from a
// left-button press, it hands the move to the window manager, or, where the window manager refuses
// (no window manager, as under Xvfb), moves the window with the pointer until the button is released.
// `window` sees the button released either way, so its controls do not stay pressed.
void DragWindow(QWidget* window, QPoint globalPressPos);
void DragWindow(QWidget* window);
