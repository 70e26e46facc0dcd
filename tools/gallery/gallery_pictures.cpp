/*
 * Paints each picture into an RGB32 image and returns it as a pixmap. Button and thumb strips hold
 * four faces side by side in kLooks order, and drawFace fills and edges each face from its Look.
 * The other functions paint one picture each. A strip with faces w pixels wide is 4 w wide, and
 * face i starts at x = i w.
 */
#include "gallery_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The colours of one face: the two gradient ends, the text and the edge.
struct Look
{
    QColor top;
    QColor bottom;
    QColor text;
    QColor edge;
    int shift; // the pressed picture moves its text down and right
};

// Indexed by face number 0 to 3, which is the order of the faces in a strip.
const Look kLooks[4] = {
    {QColor(88, 128, 190), QColor(40, 70, 130), Qt::white, QColor(20, 35, 70), 0},      // normal
    {QColor(30, 55, 105), QColor(60, 95, 160), QColor(230, 230, 230), Qt::black, 1},    // pressed
    {QColor(130, 175, 235), QColor(60, 105, 180), Qt::white, QColor(250, 210, 90), 0},  // highlighted
    {QColor(150, 150, 150), QColor(115, 115, 115), QColor(190, 190, 190), Qt::gray, 0}, // disabled
};

// Fills r with the look's top-to-bottom gradient and edges it with a 2-pixel pen, inset so the
// edge stays inside r. A round face gets an ellipse, any other a rectangle with corners of radius
// 6.
void drawFace(QPainter& p, const QRect& r, const Look& look, bool round)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    // The hint stays set on p, so text drawn later with the same painter is antialiased as well.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(QPen(look.edge, 2));
    if (round)
        p.drawEllipse(r.adjusted(1, 1, -2, -2));
    else
        p.drawRoundedRect(r.adjusted(1, 1, -2, -2), 6, 6);
}

} // namespace

QPixmap ButtonStrip(const QString& text, QSize size, bool round)
{
    QImage strip(size.width() * 4, size.height(), QImage::Format_RGB32);
    strip.fill(QColor(24, 26, 34));
    QPainter p(&strip);
    QFont font = p.font();
    font.setBold(true);
    // Text is a third of the face height: a 36-pixel face gets 12-pixel text.
    font.setPixelSize(size.height() / 3);
    p.setFont(font);
    for (int i = 0; i < 4; ++i) {
        const QRect r(i * size.width(), 0, size.width(), size.height());
        drawFace(p, r, kLooks[i], round);
        // Replaces the edge pen that drawFace left set.
        p.setPen(kLooks[i].text);
        p.drawText(r.translated(kLooks[i].shift, kLooks[i].shift), Qt::AlignCenter, text);
    }
    return QPixmap::fromImage(strip);
}

QPixmap RoundMask(QSize size)
{
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter p(&mask);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Drawn without antialiasing, so each pixel is pure black or white.
    p.drawEllipse(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    return QPixmap::fromImage(mask);
}

QPixmap SliderTrack(QSize size, bool vertical)
{
    QImage track(size, QImage::Format_RGB32);
    track.fill(QColor(30, 33, 44));
    QPainter p(&track);
    p.setRenderHint(QPainter::Antialiasing);
    // The groove is 6 pixels thick across the middle of the track and stops 4 pixels short of each
    // end: a 400 x 26 horizontal track gets QRect(4, 10, 392, 6).
    const QRect groove = vertical ? QRect(size.width() / 2 - 3, 4, 6, size.height() - 8)
                                  : QRect(4, size.height() / 2 - 3, size.width() - 8, 6);
    p.setBrush(QColor(12, 14, 20));
    p.setPen(QPen(QColor(70, 80, 100), 1));
    p.drawRoundedRect(groove, 3, 3);
    p.setPen(QColor(70, 80, 100));
    // Eleven ticks at tenths of the groove's length, by integer division: with width 400, i = 1
    // gives x = 4 + 392 / 10 = 43 and i = 10 gives 396.
    for (int i = 0; i <= 10; ++i) {
        if (vertical) {
            const int y = 4 + (size.height() - 8) * i / 10;
            p.drawLine(2, y, 5, y);
        } else {
            const int x = 4 + (size.width() - 8) * i / 10;
            p.drawLine(x, size.height() - 5, x, size.height() - 2);
        }
    }
    return QPixmap::fromImage(track);
}

QPixmap ThumbStrip(QSize thumb, bool vertical)
{
    QImage strip(thumb.width() * 4, thumb.height(), QImage::Format_RGB32);
    strip.fill(QColor(30, 33, 44));
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i) {
        const QRect r(i * thumb.width(), 0, thumb.width(), thumb.height());
        drawFace(p, r, kLooks[i], false);
        p.setPen(kLooks[i].edge);
        const QPoint c = r.center();
        for (int g = -3; g <= 3; g += 3) {
            if (vertical)
                p.drawLine(c.x() - 4, c.y() + g, c.x() + 4, c.y() + g);
            else
                p.drawLine(c.x() + g, c.y() - 4, c.x() + g, c.y() + 4);
        }
    }
    return QPixmap::fromImage(strip);
}

QPixmap GalleryBackground(QSize size)
{
    QImage background(size, QImage::Format_RGB32);
    QPainter p(&background);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(44, 48, 64));
    fill.setColorAt(1, QColor(18, 20, 28));
    p.fillRect(background.rect(), fill);
    p.setPen(QColor(80, 88, 110));
    // A dotted line, one dot every 16 pixels, 6 pixels above the bottom.
    for (int x = 0; x < size.width(); x += 16)
        p.drawPoint(x, size.height() - 6);
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(220, 225, 240));
    p.drawText(16, 28, QStringLiteral("Cinefold glyph gallery"));
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(150, 160, 185));
    p.drawText(
        16, 46,
        QStringLiteral("Buttons, images, sliders, labels and tips, all drawn from generated bitmaps."));
    return QPixmap::fromImage(background);
}

QPixmap LabelPanel(QSize size)
{
    QImage panel(size, QImage::Format_RGB32);
    QPainter p(&panel);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(10, 12, 18));
    fill.setColorAt(1, QColor(28, 32, 44));
    p.fillRect(panel.rect(), fill);
    p.setPen(QColor(70, 80, 100));
    p.drawRect(panel.rect().adjusted(0, 0, -2, -2)); // an image glyph hides the last row and column
    return QPixmap::fromImage(panel);
}
