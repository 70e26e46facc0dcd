#include "skin_panels.h"

#include "skin_canvas.h"
#include "skin_icons.h"
#include "skin_layout.h"
#include "skin_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace skin {

namespace {

using namespace layout;

// The icon, accent colour and texts that differ between the three pages; drawPage reads every
// field from one value.
struct PageInfo
{
    Icon icon;
    QColor accent;
    QString tab;
    QString title;
    QString subtitle;
    QString footer;
};

// Maps a page number to its content. 1 is videos and 2 is pictures. Any other value, 3 but also 0
// or a negative number, falls to the movies page.
PageInfo pageInfo(int page)
{
    switch (page) {
    case 1:
        return {Icon::Film,
                color::videos,
                QStringLiteral("Videos"),
                QStringLiteral("Video clips"),
                QStringLiteral("Recorded with your camera"),
                QStringLiteral("Drag clips onto the storyboard")};
    case 2:
        return {Icon::Picture,
                color::pictures,
                QStringLiteral("Pictures"),
                QStringLiteral("Pictures"),
                QStringLiteral("Snapshots, scans and image files"),
                QStringLiteral("Drag pictures onto the storyboard")};
    default:
        return {Icon::Clapper,
                color::movies,
                QStringLiteral("Movies"),
                QStringLiteral("My movies"),
                QStringLiteral("Your finished movies"),
                QStringLiteral("Select a movie, then press Play movie")};
    }
}

// A closed rounded rectangle with the same radius on both axes, used both to fill and to clip.
QPainterPath rounded(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A raised card: the surface of the preview, the storyboard and the hint card.
void paintCard(QPainter& p, const QRectF& r, qreal radius)
{
    // Shadow first: the same shape two pixels lower, so the face painted next hides all of it but
    // the strip below.
    fillRounded(p, r.translated(0, 2), radius, QColor(0, 0, 0, 60));
    // The face runs from a slightly lighter panel colour at the top to the plain panel colour at
    // the bottom.
    fillRounded(p, r, radius, verticalGradient(r, color::panel.lighter(106), color::panel));
    strokeRounded(p, r, radius, color::panelEdge);
}

// A sunken area: the picture's bezel, the pool frame, the film strip.
void paintWell(QPainter& p, const QRectF& r, qreal radius)
{
    fillRounded(p, r, radius, color::well);
    strokeRounded(p, r, radius, QColor(0x0b, 0x0d, 0x11));
    // Light catches the lower lip of a recess.
    p.save();
    // Clipping to the rounded shape keeps the highlight row off the corners; save/restore drops
    // the clip again for later painting.
    p.setClipPath(rounded(r, radius));
    // A one-pixel row on the last row inside r, at low alpha, so it only lifts the bottom of the
    // well slightly.
    p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), QColor(255, 255, 255, 14));
    p.restore();
}

// Draws a bold 11-pixel label with 1.2 pixels of extra letter spacing, left-aligned and vertically
// centred in r; save/restore keeps the caller's font and pen.
void paintSmallCaps(QPainter& p, const QRectF& r, const QString& text, const QColor& color)
{
    QFont f = font(11, true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

// Paints the hint card into `card`: the raised surface, a badge with icon and heading, then
// numbered steps. With movies set it shows three movie steps in the movies accent, 40 pixels
// apart; otherwise four how-to steps in the brand colour, 31 pixels apart.
void paintHint(QPainter& p, const QRectF& card, bool movies)
{
    paintCard(p, card, 14);
    const QColor accent = movies ? color::movies : color::brandFrom;
    // Content area inset 14 on the left, 12 at the top, 12 on the right and 10 at the bottom;
    // every position below is relative to it.
    const QRectF inner = card.adjusted(14, 12, -12, -10);
    // A badge and a title line, then the steps.
    const QRectF badge(inner.left(), inner.top(), 26, 26);
    // The movies badge is a translucent accent square at alpha 40; the other badge uses the full
    // brand gradient, which is why its icon is drawn white.
    fillRounded(p, badge, 8,
                movies ? QBrush(QColor(color::movies.red(), color::movies.green(), color::movies.blue(), 40))
                       : QBrush(brandGradient(badge)));
    drawIcon(p, movies ? Icon::Clapper : Icon::Reel, badge.adjusted(5, 5, -5, -5),
             movies ? accent : Qt::white);
    // The heading starts 10 pixels right of the 26-pixel badge; a width of inner.width() - 36
    // takes off badge plus gap, so the heading ends at inner's right edge.
    drawText(p, QRectF(badge.right() + 10, badge.top(), inner.width() - 36, 26),
             movies ? QStringLiteral("Your movies") : QStringLiteral("How it works"), 13, true, color::text,
             Qt::AlignLeft | Qt::AlignVCenter);

    const QStringList steps = movies ? QStringList{QStringLiteral("Every movie you render lands here."),
                                                   QStringLiteral("Select one and press Play movie."),
                                                   QStringLiteral("Right-click it to send it by mail.")}
                                     : QStringList{QStringLiteral("Record clips or take pictures."),
                                                   QStringLiteral("Drag them onto the storyboard."),
                                                   QStringLiteral("Trim with Mark in and Mark out."),
                                                   QStringLiteral("Render your movie and send it.")};
    // Row pitch for the steps. For example, the fourth how-to step starts at inner.top() + 36 + 3
    // * 31 = inner.top() + 129.
    const qreal step = movies ? 40 : 31;
    qreal y = inner.top() + 36;
    for (int i = 0; i < steps.size(); ++i) {
        // An 18-pixel circle (radius 9 on an 18-pixel square), set one pixel lower than the text
        // row so the number lines up with the first text line.
        const QRectF bubble(inner.left() + 2, y + 1, 18, 18);
        fillRounded(p, bubble, 9, QColor(accent.red(), accent.green(), accent.blue(), 46));
        drawText(p, bubble, QString::number(i + 1), 10, true, accent.lighter(125), Qt::AlignCenter);
        // The text box starts 8 pixels right of the bubble, runs to inner's right edge and is one
        // step tall, so wrapped text has exactly that much room before the next row.
        drawText(p, QRectF(bubble.right() + 8, y, inner.right() - bubble.right() - 8, step), steps[i], 11,
                 false, color::textMuted, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        y += step;
    }
}

// The outline of a page: its body with rounded corners, and its own tab on top.
QPainterPath pageShape(int page)
{
    // The body sits below the tab row and fills the rest of the page rectangle.
    const QRectF body(0, kTab.height(), kPage.width(), kPage.height() - kTab.height());
    // The tab of page n starts at n - 1 tab widths. Its extra 20 pixels reach into the body, so
    // the two shapes overlap and merge into one outline without a seam.
    const QRectF tab((page - 1) * kTab.width(), 0, kTab.width(), kTab.height() + 20);
    // simplified() removes the inner edges of the overlap, leaving one outline for filling,
    // stroking and the mask alike.
    return rounded(body, 16).united(topRounded(tab, 12)).simplified();
}

// Outline of an arrow pointer in cursor pixels, with its tip at (1, 1); drawCursor and
// drawCursorMask both use it, so picture and mask match.
QPainterPath arrowPointer()
{
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(1, 21.5);
    path.lineTo(6, 17);
    path.lineTo(9.5, 24.5);
    path.lineTo(12.8, 23);
    path.lineTo(9.4, 15.8);
    path.lineTo(16, 15.8);
    path.closeSubpath();
    return path;
}

// A size-sized image, black everywhere but the shape, which is white. Antialiasing is off so each
// pixel is purely black or white. A positive outline also strokes the shape with that pen width,
// which grows the white area by about half the width on each side.
QImage maskOf(QSize size, const QPainterPath& shape, qreal outline)
{
    QImage mask = canvas(size, Qt::black);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(shape, Qt::white);
    if (outline > 0) p.strokePath(shape, QPen(Qt::white, outline));
    return mask;
}

// A one-pixel edge along the inside of a mask's outline, so that the cut shape reads crisply against
// any desktop.
void edgeAlongMask(QImage& image, const QImage& mask, const QColor& edge)
{
    // A pixel counts as inside when it lies within the mask and any of its RGB bits are set; alpha
    // is ignored. Coordinates off the mask count as outside, so a pixel on the image border can be
    // an edge pixel.
    const auto inside = [&mask](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() &&
               (mask.pixel(x, y) & 0xffffff) != 0;
    };
    // Every pixel of image is tested against the mask at the same coordinates. It takes the edge
    // colour when it is inside but at least one of its four neighbours is not.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inside(x, y) &&
                !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)))
                image.setPixelColor(x, y, edge);
}

// A thumbnail-sized placeholder: a vertical gradient from top to bottom, a 26-pixel icon near the
// top and a bold label under it. The icon box (x 27 to 53) and the 80-pixel label box both centre
// on x 40.
QImage standIn(const QColor& top, const QColor& bottom, Icon icon, const QColor& ink, const QString& label)
{
    QImage image = canvas(kThumbnail, bottom);
    QPainter p(&image);
    prepare(p);
    const QRectF full(0, 0, kThumbnail.width(), kThumbnail.height());
    p.fillRect(full, verticalGradient(full, top, bottom));
    drawIcon(p, icon, QRectF(27, 7, 26, 26), ink);
    drawText(p, QRectF(0, 37, 80, 16), label, 10, true, ink, Qt::AlignCenter);
    return image;
}

} // namespace

// Paints the whole main window background: the surface gradient, the title bar with logo and name,
// a divider before kMini, the library tools heading, the how-to card and the storyboard card. A
// one-pixel edge traced from drawMainMask then outlines the rounded shape.
QImage drawMainWindow()
{
    QImage image = canvas(kMain, color::base);
    QPainter p(&image);
    prepare(p);
    const QRectF full(0, 0, kMain.width(), kMain.height());
    p.fillRect(full, verticalGradient(full, color::base.lighter(108), color::base));

    // Title bar with the logo and the program's name.
    const QRectF bar(0, 0, kMain.width(), kTopBarHeight);
    p.fillRect(bar, verticalGradient(bar, color::topBar.lighter(108), color::topBar));
    // A one-pixel divider on the last row of the title bar.
    p.fillRect(QRectF(0, kTopBarHeight - 1, kMain.width(), 1), color::panelEdge);
    const QRectF logo(18, 12, 32, 32);
    fillRounded(p, logo, 10, brandGradient(logo));
    drawIcon(p, Icon::Play, logo.adjusted(8, 7, -6, -7), Qt::white);
    drawText(p, QRectF(62, 12, 260, 32), QStringLiteral("Cinefold Studio"), 18, true, color::text,
             Qt::AlignLeft | Qt::AlignVCenter);
    // A vertical separator 10 pixels left of kMini's x.
    p.fillRect(QRectF(kMini.x() - 10, 20, 1, 16), color::panelEdge);

    paintSmallCaps(p, QRectF(kToolsX + 4, kPage.y(), kToolButton.width(), kTab.height()),
                   QStringLiteral("LIBRARY TOOLS"), color::textDim);
    // The main window always carries the how-to variant; the movies variant is repainted over its
    // crop by drawHintCard.
    paintHint(p, kHintCard, false);

    // The storyboard's card, with its title line above the film strip.
    paintCard(p, kStoryPanel, 16);
    // The storyboard's title row uses fixed y values (520 to 554) rather than values derived from
    // kStoryPanel's top.
    drawIcon(p, Icon::Film, QRectF(kStoryPanel.left() + 16, 527, 18, 18), color::brandFrom.lighter(120));
    drawText(p, QRectF(kStoryPanel.left() + 42, 520, 140, 34), QStringLiteral("Storyboard"), 15, true,
             color::text, Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(kStoryPanel.left() + 146, 520, 210, 34), QStringLiteral("Drag up to 10 clips here"),
             11, false, color::textMuted, Qt::AlignLeft | Qt::AlignVCenter);
    // The painter has to end before edgeAlongMask writes pixels into the same image.
    p.end();
    // The mask is rebuilt here, so the edge follows exactly the outline the program receives from
    // drawMainMask.
    edgeAlongMask(image, drawMainMask(), QColor(0x33, 0x3b, 0x4d));
    return image;
}

QImage drawMainMask()
{
    // The window rectangle rounded by kCorner; outline 0, so the white area is just the filled
    // path.
    return maskOf(kMain, rounded(QRectF(0, 0, kMain.width(), kMain.height()), kCorner), 0);
}

// Repaints the hint card over the main window's pixels at kHintCard, in local coordinates from (0,
// 0). With movies false it reproduces what drawMainWindow already painted there.
QImage drawHintCard(const QImage& mainWindow, bool movies)
{
    QImage image = cropOf(mainWindow, kHintCard);
    QPainter p(&image);
    prepare(p);
    paintHint(p, QRectF(0, 0, kHintCard.width(), kHintCard.height()), movies);
    return image;
}

// The preview card cropped from the main window, with a sunken bezel 5 pixels wider than kClipView
// on each side. kClipView is used as is for the well, so its position is in the preview's own
// coordinates.
QImage drawPreview(const QImage& mainWindow)
{
    QImage image = cropOf(mainWindow, kPreview);
    QPainter p(&image);
    prepare(p);
    paintCard(p, QRectF(0, 0, kPreview.width(), kPreview.height()), 16);
    paintWell(p, QRectF(kClipView).adjusted(-5, -5, 5, 5), 9);
    return image;
}

// Takes its background from the finished preview at kIndicator, so the preview must be drawn
// first. The display runs from the display colour at the top to a lighter shade at the bottom.
QImage drawClipIndicator(const QImage& preview)
{
    QImage image = cropOf(preview, kIndicator);
    QPainter p(&image);
    prepare(p);
    const QRectF r(0, 0, kIndicator.width(), kIndicator.height());
    fillRounded(p, r, 7, verticalGradient(r, color::display, color::display.lighter(130)));
    strokeRounded(p, r, 7, color::displayEdge);
    // A faint inner shadow along the top: the display sits behind glass.
    p.save();
    // Clipping one pixel inside, with radius 6, keeps the shadow within the outline stroked at
    // radius 7.
    p.setClipPath(rounded(r.adjusted(1, 1, -1, -1), 6));
    // Rows 1 and 2, just under the top stroke.
    p.fillRect(QRectF(0, 1, r.width(), 2), QColor(0, 0, 0, 60));
    p.restore();
    return image;
}

// Drawn fresh at kClipView's size rather than cropped from a parent: the placeholder shown when
// there is no camera picture.
QImage drawClipView()
{
    QImage image = canvas(kClipView.size(), color::well);
    QPainter p(&image);
    prepare(p);
    const QRectF r(0, 0, kClipView.width(), kClipView.height());
    // A radial glow centred on the picture, with a radius of 0.62 times its width, lighter at the
    // centre than at the rim; past the radius the end colour fills the corners.
    QRadialGradient glow(r.center(), r.width() * 0.62);
    glow.setColorAt(0, QColor(0x1d, 0x22, 0x2e));
    glow.setColorAt(1, QColor(0x0c, 0x0e, 0x13));
    p.fillRect(r, glow);
    // The 60-pixel icon spans from 44 above the centre to 16 above it, and the label starts 22
    // below, so the pair reads as one centred group.
    drawIcon(p, Icon::LiveCamera, QRectF(r.center().x() - 30, r.center().y() - 44, 60, 60),
             QColor(0x3a, 0x42, 0x54));
    drawText(p, QRectF(0, r.center().y() + 22, r.width(), 22), QStringLiteral("No live picture"), 14, true,
             color::textDim, Qt::AlignCenter);
    return image;
}

QImage drawClipSlider(const QImage& preview)
{
    QImage image = cropOf(preview, kClipSlider);
    QPainter p(&image);
    prepare(p);
    // The program paints the marked range over the middle of the track (rows 6 to 20).
    fillRounded(p, QRectF(2, 9, kClipSlider.width() - 4, 6), 3, QColor(0x2a, 0x31, 0x42));
    return image;
}

// Paints page 1, 2 or 3 over the main window's crop at kPage: shadow, gradient body, outline, the
// tab's accent line, icon and name, the title badge and texts, and a footer under kFrame. Pixels
// outside pageShape stay as cropped; drawPageMask cuts them away.
QImage drawPage(const QImage& mainWindow, int page)
{
    const PageInfo info = pageInfo(page);
    QImage image = cropOf(mainWindow, kPage);
    QPainter p(&image);
    prepare(p);
    const QPainterPath shape = pageShape(page);
    // The shadow is offset two pixels down, as in paintCard.
    p.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 60));
    p.fillPath(shape, verticalGradient(QRectF(0, 0, kPage.width(), kPage.height()), color::panel.lighter(108),
                                       color::panel));
    p.strokePath(shape, QPen(color::panelEdge, 1));

    // The tab of this page: an accent line on top, icon and name.
    const QRectF tab((page - 1) * kTab.width(), 0, kTab.width(), kTab.height());
    p.save();
    // Clipping to the shape keeps the 3-pixel accent line inside the tab's rounded top corners.
    p.setClipPath(shape);
    p.fillRect(QRectF(tab.left(), 0, tab.width(), 3), info.accent);
    p.restore();
    const QFontMetrics fm(font(12, true));
    // Width of icon plus name: 16 for the icon, 8 for the gap, plus the name's advance in the same
    // bold 12-pixel font drawText uses. For example, a 50-pixel name gives 74, so x0 lies 37
    // pixels left of the tab's centre.
    const qreal content = 16 + 8 + fm.horizontalAdvance(info.tab);
    const qreal x0 = tab.center().x() - content / 2;
    drawIcon(p, info.icon, QRectF(x0, 14, 16, 16), info.accent);
    drawText(p, QRectF(x0 + 24, 12, content, 20), info.tab, 12, true, color::text,
             Qt::AlignLeft | Qt::AlignVCenter);

    // The page's title, and a hint under the pool.
    const QRectF badge(16, 52, 30, 30);
    fillRounded(p, badge, 9, QColor(info.accent.red(), info.accent.green(), info.accent.blue(), 38));
    drawIcon(p, info.icon, badge.adjusted(6, 6, -6, -6), info.accent);
    drawText(p, QRectF(56, 50, 196, 18), info.title, 14, true, color::text, Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(56, 68, 196, 16), info.subtitle, 11, false, color::textMuted,
             Qt::AlignLeft | Qt::AlignVCenter);
    // The footer sits 8 pixels below kFrame, so kFrame is in page coordinates.
    drawText(p, QRectF(kFrame.left(), kFrame.bottom() + 8, kFrame.width(), 28), info.footer, 11, false,
             color::textDim, Qt::AlignCenter);
    return image;
}

QImage drawPageMask(int page)
{
    // No outline grown around the shape: a pixel more would cover an edge of the neighbouring page button.
    return maskOf(kPage.size(), pageShape(page), 0);
}

// The sunken pool frame cut from the finished page at kFrame, so the page must have its final
// pixels first.
QImage drawPoolFrame(const QImage& page)
{
    QImage image = cropOf(page, kFrame);
    QPainter p(&image);
    prepare(p);
    paintWell(p, QRectF(0, 0, kFrame.width(), kFrame.height()), 12);
    return image;
}

// Draws kGridRows by kGridColumns empty cells over the frame's crop at kGrid. The cell in row r
// and column c starts at kGridLeft + c * (cell width + kGridHGap) and kGridTop + r * (cell height
// + kGridVGap); composeWindow places its sample thumbnails with the same formula.
QImage drawPoolGrid(const QImage& frame)
{
    QImage image = cropOf(frame, kGrid);
    QPainter p(&image);
    prepare(p);
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column) {
            const QRectF cell(kGridLeft + column * (kCell.width() + kGridHGap),
                              kGridTop + row * (kCell.height() + kGridVGap), kCell.width(), kCell.height());
            fillRounded(p, cell, 5, color::slot);
            strokeRounded(p, cell, 5, color::slotEdge);
        }
    return image;
}

// A vertical track 6 pixels wide at x 9 to 15, inset 2 pixels at the top and bottom.
QImage drawPoolSlider(const QImage& frame)
{
    QImage image = cropOf(frame, kPoolSlider);
    QPainter p(&image);
    prepare(p);
    fillRounded(p, QRectF(9, 2, 6, kPoolSlider.height() - 4), 3, QColor(0x2a, 0x31, 0x42));
    return image;
}

// The film strip cut from the main window at kStoryboard: a well, sprocket holes along both edges,
// and kStoryColumns empty cells, each with a plus icon.
QImage drawStoryboard(const QImage& mainWindow)
{
    QImage image = cropOf(mainWindow, kStoryboard);
    QPainter p(&image);
    prepare(p);
    const QRectF strip(0, 0, kStoryboard.width(), kStoryboard.height());
    paintWell(p, strip, 10);
    // Sprocket holes along both edges make the strip read as film.
    for (int x = 12; x + 8 <= kStoryboard.width() - 10; x += 16) {
        // Each pass draws a top and a bottom hole at the same x. The loop stops before a hole
        // would end within 10 pixels of the right edge; for example, a width of 200 gives holes at
        // 12, 28 and so on up to 172.
        fillRounded(p, QRectF(x, 2.5, 8, 4.5), 1.5, QColor(0x25, 0x2b, 0x38));
        fillRounded(p, QRectF(x, kStoryboard.height() - 7, 8, 4.5), 1.5, QColor(0x25, 0x2b, 0x38));
    }
    for (int i = 0; i < kStoryColumns; ++i) {
        // The same cell size as the pool grid, spaced by kStoryGap; composeWindow puts storyboard
        // thumbnails at these same positions.
        const QRectF cell(kStoryLeft + i * (kCell.width() + kStoryGap), kStoryTop, kCell.width(),
                          kCell.height());
        fillRounded(p, cell, 5, color::slot);
        strokeRounded(p, cell, 5, color::slotEdge);
        drawIcon(p, Icon::Plus, QRectF(cell.center().x() - 9, cell.center().y() - 9, 18, 18),
                 QColor(0x33, 0x3a, 0x4a));
    }
    return image;
}

QImage drawBadFile()
{
    return standIn(QColor(0x45, 0x22, 0x2d), QColor(0x26, 0x15, 0x1b), Icon::Broken, QColor(0xff, 0x8a, 0x96),
                   QStringLiteral("File missing"));
}

QImage drawSelfPlayingMovie()
{
    return standIn(color::brandFrom.darker(150), color::brandTo.darker(210), Icon::PlayCircle, Qt::white,
                   QStringLiteral("Movie"));
}

// A cursor on a black canvas: the white arrow with a dark outline, plus a round badge at (23, 23).
// When dropAllowed the badge is green with a plus; otherwise it is in the record colour with a
// circle and slash. drawCursorMask cuts the black away.
QImage drawCursor(bool dropAllowed)
{
    QImage image = canvas(kCursor, Qt::black);
    QPainter p(&image);
    prepare(p);
    const QPainterPath arrow = arrowPointer();
    p.fillPath(arrow, Qt::white);
    p.strokePath(arrow, QPen(QColor(0x10, 0x13, 0x1a), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre(23, 23);
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(dropAllowed ? QColor(0x22, 0xc5, 0x6e) : color::record);
    p.drawEllipse(centre, 7.5, 7.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    if (dropAllowed) {
        p.drawLine(QPointF(23, 19), QPointF(23, 27));
        p.drawLine(QPointF(19, 23), QPointF(27, 23));
    } else {
        p.drawEllipse(centre, 3.8, 3.8);
        p.drawLine(QPointF(20.4, 25.6), QPointF(25.6, 20.4));
    }
    return image;
}

// The flag is ignored, so both cursors share one mask: the arrow joined with a circle of radius
// 8.3. The badge is drawn at radius 7.5 with a 1.6 pen, reaching 7.5 + 0.8 = 8.3, so the circle
// covers it exactly. The 1.5 outline widens the arrow by about 0.75 pixel to take in its stroke.
QImage drawCursorMask(bool)
{
    QPainterPath shape = arrowPointer();
    QPainterPath badge;
    badge.addEllipse(QPointF(23, 23), 8.3, 8.3);
    return maskOf(kCursor, shape.united(badge), 1.5);
}

} // namespace skin
