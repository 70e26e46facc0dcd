/*
 * Assembles the skin's finished pictures into previews: the main window composed for a chosen
 * page, a first-start variant, and a contact sheet of every picture. composeWindow pastes each
 * part at an absolute position found by walking its parent chain. It pastes in stacking order, so
 * later pictures cover earlier ones, then cuts the result with the main window mask. Button
 * pictures are strips, from which stripPicture picks one frame by index. Made-up sample frames
 * fill the pool cells and storyboard where clips would be.
 */
#include "skin_preview.h"

#include "skin_canvas.h"
#include "skin_layout.h"
#include "skin_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>

namespace skin {

namespace {

using namespace layout;

// Where a part's top left corner lands on the main window.
QPoint absolutePosition(const Part& p, int page)
{
    // Adds each ancestor's top-left corner to the part's own; the walk ends at a part whose parent
    // is empty.
    QPoint at = p.rect.topLeft();
    QString parent = p.parent;
    while (!parent.isEmpty()) {
        // Parts whose parent is "Pool page1" are moved onto the page being shown, so one set of
        // pool parts serves all three pages.
        const Part& up =
            part(parent == QStringLiteral("Pool page1") ? QStringLiteral("Pool page%1").arg(page) : parent);
        at += up.rect.topLeft();
        parent = up.parent;
    }
    return at;
}

// A picture cut to the shape of its mask: black mask pixels become transparent.
QImage masked(const QImage& picture, const QImage& mask)
{
    // ARGB32 without premultiplying, so writing 0 gives a fully transparent pixel; the mask is
    // read at the picture's own coordinates and only its RGB bits count.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((mask.pixel(x, y) & 0xffffff) == 0) line[x] = 0;
    }
    return out;
}

// A made-up camera picture, so that the mock-up shows what filled cells look like.
QImage sampleFrame(QSize size, int seed)
{
    static const QColor skies[] = {{0x6c, 0xb4, 0xee}, {0xff, 0xa0, 0x6b}, {0x7b, 0x6c, 0xd9},
                                   {0x4f, 0xc3, 0xa1}, {0xf2, 0x7a, 0x9b}, {0x58, 0x8d, 0xd6}};
    // The seed picks the sky modulo 6, the sun's place modulo 5 and the hill's height modulo 3.
    // For example, seed 7 gives sky 1, the sun at 0.2 + 0.12 * 2 = 0.44 of the width, and the
    // hill's control point at 0.5 of the height.
    const QColor sky = skies[seed % 6];
    QImage image = canvas(size, sky);
    QPainter p(&image);
    prepare(p);
    const qreal w = size.width(), h = size.height();
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, sky.lighter(130));
    g.setColorAt(1, sky.darker(110));
    p.fillRect(QRectF(0, 0, w, h), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 200));
    p.drawEllipse(QPointF(w * (0.2 + 0.12 * (seed % 5)), h * 0.3), h * 0.12, h * 0.12);
    QPainterPath hills;
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.7);
    hills.cubicTo(w * 0.3, h * (0.45 + 0.05 * (seed % 3)), w * 0.6, h * 0.85, w, h * 0.6);
    hills.lineTo(w, h);
    p.fillPath(hills, sky.darker(220));
    // A small dark figure right of centre: a head circle and a rounded body, both sized from the
    // height.
    p.setBrush(QColor(0x20, 0x24, 0x30));
    p.drawEllipse(QPointF(w * 0.66, h * 0.55), h * 0.08, h * 0.08);
    p.drawRoundedRect(QRectF(w * 0.66 - h * 0.09, h * 0.64, h * 0.18, h * 0.3), h * 0.05, h * 0.05);
    return image;
}

// Paints a cell-sized sample frame at `at` in window coordinates; `current` adds the outline that
// marks the selected clip.
void drawFramedThumb(QPainter& p, QPoint at, int seed, bool current)
{
    p.drawImage(at, sampleFrame(kCell, seed));
    if (current) {
        // What the program draws around the current clip: a 2-pixel red outline inside the cell.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.drawRect(QRect(at + QPoint(1, 1), kCell - QSize(2, 2)));
        p.restore();
    }
}

QImage composeWindow(const SkinImages& images, int page, bool firstStart)
{
    // Starts fully transparent, so any area no picture covers stays see-through.
    QImage out(kMain, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const auto draw = [&](const QString& key, const QImage& picture) {
        p.drawImage(absolutePosition(part(key), page), picture);
    };
    // At the first start nothing can be played, trimmed, deleted, scanned or rendered yet.
    const QSet<QString> idle = {
        QStringLiteral("Backward"),      QStringLiteral("Play"),          QStringLiteral("Forward"),
        QStringLiteral("Stop"),          QStringLiteral("Markin"),        QStringLiteral("Markout"),
        QStringLiteral("Acquire image"), QStringLiteral("Delete object"), QStringLiteral("Preview result"),
        QStringLiteral("NewStory"),      QStringLiteral("DelClip"),       QStringLiteral("Render"),
        QStringLiteral("SendMail")};
    // Draws a button's strip at frame 3 when this is the first start and the key is in `idle`,
    // otherwise at frame 0.
    const auto button = [&](const char* key) {
        const QString k = QString::fromUtf8(key);
        draw(k, stripPicture(images[k], firstStart && idle.contains(k) ? 3 : 0));
    };

    p.drawImage(0, 0, images[QStringLiteral("Main window")]);
    // On page 3 the movies card covers the how-to card painted into the main window.
    if (page == 3) draw(QStringLiteral("Pool page3 bk"), images[QStringLiteral("Pool page3 bk")]);
    // Children in the order the main window creates them (later ones lie on top).
    for (const char* key : {"Bluecast", "Exit", "Help", "Mini", "Preference"})
        button(key);

    draw(QStringLiteral("Preview"), images[QStringLiteral("Preview")]);
    // The painter writes on a copy, so `images` keeps the indicator without the "Ready" label.
    QImage indicator = images[QStringLiteral("Clip indicator")];
    {
        QPainter label(&indicator);
        label.setFont(font(18));
        label.setPen(color::text);
        label.drawText(QRect(3, 0, indicator.width() - 3, indicator.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ready"));
    }
    draw(QStringLiteral("Clip indicator"), indicator);
    for (const char* key : {"Record", "Snapshot", "Backward", "Play", "Forward", "Stop", "Markin", "Markout"})
        button(key);
    draw(QStringLiteral("Clip slider"), images[QStringLiteral("Clip slider")]);
    draw(QStringLiteral("Clip slider thumb"), stripPicture(images[QStringLiteral("Clip slider thumb")], 3));
    // At the first start it shows the no-picture placeholder; otherwise a sample frame with seed
    // 0.
    draw(QStringLiteral("Clip view"),
         firstStart ? images[QStringLiteral("Clip view")] : sampleFrame(kClipView.size(), 0));

    // Only the other two pages' tabs get buttons, because the current page draws its own tab.
    for (int tab = 1; tab <= 3; ++tab)
        if (tab != page) button(QStringLiteral("Pool page%1 button").arg(tab).toUtf8().constData());
    const QString pageKey = QStringLiteral("Pool page%1").arg(page);
    // The page is masked so the cut-away places of the other tabs leave the buttons drawn just
    // before visible.
    draw(pageKey, masked(images[pageKey], images[pageKey + QStringLiteral(" mask")]));
    draw(QStringLiteral("Clip pool"), images[QStringLiteral("Clip pool")]);
    draw(QStringLiteral("Clip pool impl"), images[QStringLiteral("Clip pool impl")]);
    const QPoint grid = absolutePosition(part(QStringLiteral("Clip pool impl")), page);
    // Filled cells: 5 on page 1, 3 on page 2, 2 on page 3, none at the first start. Clip i goes to
    // row i / kGridColumns and column i % kGridColumns; seed i + page makes the frames differ
    // between pages, and the first clip is marked current.
    const int clips = firstStart ? 0 : page == 1 ? 5 : page == 2 ? 3 : 2;
    for (int i = 0; i < clips; ++i)
        drawFramedThumb(p,
                        grid + QPoint(kGridLeft + (i % kGridColumns) * (kCell.width() + kGridHGap),
                                      kGridTop + (i / kGridColumns) * (kCell.height() + kGridVGap)),
                        i + page, i == 0);
    draw(QStringLiteral("Pool slider"), images[QStringLiteral("Pool slider")]);
    draw(QStringLiteral("Pool slider thumb"), stripPicture(images[QStringLiteral("Pool slider thumb")], 3));
    draw(QStringLiteral("Pool spinner up"), stripPicture(images[QStringLiteral("Pool spinner up")], 3));
    draw(QStringLiteral("Pool spinner down"), stripPicture(images[QStringLiteral("Pool spinner down")], 3));

    for (const char* key :
         {"Insert image", "Select device", "Acquire image", "Delete object", "Preview result"})
        button(key);
    draw(QStringLiteral("Storyboard"), images[QStringLiteral("Storyboard")]);
    // Four storyboard clips with seeds 3 to 6, the second marked current, placed by the same
    // formula as drawStoryboard's cells.
    for (int i = 0; i < (firstStart ? 0 : 4); ++i)
        drawFramedThumb(
            p, kStoryboard.topLeft() + QPoint(kStoryLeft + i * (kCell.width() + kStoryGap), kStoryTop), i + 3,
            i == 1);
    draw(QStringLiteral("StoryNavigator.left"),
         stripPicture(images[QStringLiteral("StoryNavigator.left")], 3));
    draw(QStringLiteral("StoryNavigator.right"),
         stripPicture(images[QStringLiteral("StoryNavigator.right")], 3));
    for (const char* key : {"NewStory", "DelClip", "Render", "SendMail"})
        button(key);
    p.end();
    // The final cut makes everything outside the main window mask transparent, including the
    // rounded corners.
    return masked(out, images[QStringLiteral("Main window mask")]);
}

} // namespace

QImage mockUp(const SkinImages& images, int page)
{
    return composeWindow(images, page, false);
}

QImage firstStartMockUp(const SkinImages& images)
{
    return composeWindow(images, 1, true);
}

QImage contactSheet(const SkinImages& images)
{
    const int width = 1480, margin = 16, labelHeight = 30;
    // Flow every picture left to right, wrapping lines, twice: once to measure, once to draw.
    const auto flow = [&](QPainter* p) {
        // Each picture takes a slot at least 150 pixels wide and its height plus 30 for the two
        // label lines. A picture moves to a new row when it would cross the right margin, unless
        // it is already first in its row, so an over-wide picture is still placed.
        int x = margin, y = margin, lineHeight = 0;
        for (const Part& part : parts()) {
            const QImage& image = images[part.key];
            const int w = std::max(image.width(), 150), h = image.height() + labelHeight;
            if (x + w > width - margin && x > margin) {
                x = margin;
                y += lineHeight + margin;
                lineHeight = 0;
            }
            if (p) {
                drawText(*p, QRectF(x, y, w, 15), part.key, 11, true, color::text,
                         Qt::AlignLeft | Qt::AlignTop);
                drawText(*p, QRectF(x, y + 14, w, 14),
                         QStringLiteral("%1  %2x%3")
                             .arg(part.file.section(QLatin1Char('/'), -1))
                             .arg(image.width())
                             .arg(image.height()),
                         10, false, color::textMuted, Qt::AlignLeft | Qt::AlignTop);
                p->drawImage(x, y + labelHeight, image);
            }
            x += w + margin;
            lineHeight = std::max(lineHeight, h);
        }
        // The total height, used by the measuring pass to size the sheet.
        return y + lineHeight + margin;
    };
    // The pass without a painter only measures. The drawing pass lands on the same positions
    // because flow depends only on the pictures.
    QImage sheet = canvas(QSize(width, flow(nullptr)), QColor(0x3a, 0x3e, 0x48));
    QPainter p(&sheet);
    prepare(p);
    flow(&p);
    return sheet;
}

} // namespace skin
