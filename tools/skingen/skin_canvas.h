#pragma once

#include <QBrush>
#include <QImage>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;
class QPainterPath;

// Small drawing helpers shared by every bitmap of the skin.
namespace skin {

// An opaque picture filled with one colour.
QImage canvas(QSize size, const QColor& fill);
// The part of a parent's picture that a child window covers: children are painted over it, so their
// rounded corners and soft edges blend into whatever the parent shows there.
QImage cropOf(const QImage& parent, const QRect& rect);
// A painter with antialiasing on, as every skin drawing wants it.
void prepare(QPainter& p);

void fillRounded(QPainter& p, const QRectF& rect, qreal radius, const QBrush& brush);
void strokeRounded(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width = 1.0);
// One line or a wrapped paragraph of text in the skin font.
void drawText(QPainter& p, const QRectF& rect, const QString& text, int pixelSize, bool bold,
              const QColor& color, int flags);
// A rectangle rounded at the top only (tabs: the bottom edge meets the page below).
QPainterPath topRounded(const QRectF& rect, qreal radius);
// A gradient from the top colour to the bottom one.
QLinearGradient verticalGradient(const QRectF& rect, const QColor& top, const QColor& bottom);
// The violet-to-pink brand gradient across a rectangle.
QLinearGradient brandGradient(const QRectF& rect);
// A colour between two others, t from 0 (a) to 1 (b).
QColor mix(const QColor& a, const QColor& b, qreal t);

// Four state pictures (normal, pressed, highlighted, disabled) side by side.
QImage joinStrip(const std::array<QImage, 4>& pictures);
// One picture of a strip.
QImage stripPicture(const QImage& strip, int index, int count = 4);

} // namespace skin
