#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The gallery's pictures, drawn in code: nothing is read from disk.

// A button strip of four pictures side by side: normal, pressed, highlighted, disabled.
QPixmap ButtonStrip(const QString& text, QSize size, bool round = false);
// The mask of a round button: black outside the circle.
QPixmap RoundMask(QSize size);
// A slider track and its four-picture thumb strip.
QPixmap SliderTrack(QSize size, bool vertical);
QPixmap ThumbStrip(QSize thumb, bool vertical);
// The window's background and a plain panel for labels.
QPixmap GalleryBackground(QSize size);
QPixmap LabelPanel(QSize size);
