/*
 * Provides the painting primitives every skin bitmap shares: canvases and crops, painter setup,
 * rounded fills and strokes, skin-font text, gradients, colour mixing, and the joining and
 * splitting of four-state strips. Each image made here is Format_ARGB32_Premultiplied, so pictures
 * drawn over crops and joined into strips share one format. joinStrip and stripPicture undo each
 * other for equal-sized pictures: four 40-pixel pictures make a strip 160 wide, and index 2 copies
 * columns 80 to 119.
 */
#include "skin_canvas.h"

#include "skin_style.h"

#include <QPainter>
#include <QPainterPath>

namespace skin {

QImage canvas(QSize size, const QColor& fill)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QImage cropOf(const QImage& parent, const QRect& rect)
{
    // The copy is converted so that children painted over a crop get the same premultiplied format
    // as a fresh canvas.
    return parent.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void prepare(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void fillRounded(QPainter& p, const QRectF& rect, qreal radius, const QBrush& brush)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, brush);
}

void strokeRounded(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    // A stroke centred on the edge of a half-pixel-inset rectangle lands exactly on whole pixels.
    const qreal inset = width / 2.0;
    QPainterPath path;
    // The radius shrinks by the same inset, so the outline stays concentric with a fill of the
    // same rectangle and radius; width 1.5 insets 0.75 and turns radius 10 into 9.25.
    path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    p.strokePath(path, QPen(color, width));
}

void drawText(QPainter& p, const QRectF& rect, const QString& text, int pixelSize, bool bold,
              const QColor& color, int flags)
{
    // Saving and restoring keeps the skin font and pen from leaking into the caller's later
    // drawing.
    p.save();
    p.setFont(font(pixelSize, bold));
    p.setPen(color);
    p.drawText(rect, flags, text);
    p.restore();
}

QPainterPath topRounded(const QRectF& r, qreal radius)
{
    QPainterPath path;
    // The path starts at the bottom left and goes clockwise; each top corner is a quadratic curve
    // whose control point is the corner itself.
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    path.lineTo(r.right(), r.bottom());
    // Closing runs a straight bottom edge back to the start, so the bottom corners stay square.
    path.closeSubpath();
    return path;
}

QLinearGradient verticalGradient(const QRectF& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QLinearGradient brandGradient(const QRectF& rect)
{
    // Runs diagonally from top left to bottom right, unlike verticalGradient.
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0.0, color::brandFrom);
    g.setColorAt(1.0, color::brandTo);
    return g;
}

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    // Each channel moves linearly from a to b, and the alpha of both is ignored, so the result is
    // opaque; black and white at t 0.5 give mid grey.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

QImage joinStrip(const std::array<QImage, 4>& pictures)
{
    // The first picture's size sets the slot width and the strip height; picture i is drawn at i
    // times that width.
    const QSize one = pictures[0].size();
    QImage strip(one.width() * 4, one.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i)
        p.drawImage(i * one.width(), 0, pictures[i]);
    return strip;
}

QImage stripPicture(const QImage& strip, int index, int count)
{
    // The slot width comes from integer division by count, which is 4 unless the caller passes
    // another number.
    const int w = strip.width() / count;
    return strip.copy(index * w, 0, w, strip.height());
}

} // namespace skin
