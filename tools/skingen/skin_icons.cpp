/*
 * Draws the skin's icons as vector paths on a 24 x 24 grid, each in a single colour. drawIcon sets
 * up the painter: it scales the grid onto the caller's box, clears the pen and sets the colour as
 * the brush. draw() then picks the shapes for the icon. The outline and solid helpers both take
 * that brush, so strokes and fills share the one colour. Shapes are built in grid units, so stroke
 * widths scale with the box as well.
 */
#include "skin_icons.h"

#include "skin_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace skin {

namespace {

// Icons are outlines two grid units wide with round ends, or solid shapes; both in the icon colour.
void outline(QPainter& p, const QPainterPath& path, qreal width = 2.0)
{
    // The pen is built from the current brush because drawIcon leaves no pen set; its width is in
    // grid units and scales with the painter, so 2.0 becomes about 2.67 px in a 32 px box.
    p.strokePath(path, QPen(p.brush(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void solid(QPainter& p, const QPainterPath& path)
{
    p.fillPath(path, p.brush());
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    // The first point starts the path and each later point adds a segment; an empty list gives an
    // empty path, and closed adds the segment back to the first point.
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    if (closed) path.closeSubpath();
    return path;
}

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// A triangle with softly rounded corners (solid play symbols look less harsh that way).
QPainterPath softTriangle(QPointF a, QPointF b, QPointF c)
{
    // Uniting the triangle with a 1.6-wide, round-joined stroke of its own edges grows it by 0.8
    // on every side and rounds its corners, so the drawn shape is slightly larger than the three
    // points.
    QPainterPath path = polyline({a, b, c}, true);
    QPainterPathStroker stroker;
    stroker.setWidth(1.6);
    stroker.setJoinStyle(Qt::RoundJoin);
    return path.united(stroker.createStroke(path));
}

QPainterPath gear()
{
    // A hub of radius 6.6 with eight teeth. Each tooth spans 5.2 to 10.2 above the centre, so it
    // overlaps the hub and the union stays one shape. Rotating in 45-degree steps about (12, 12)
    // spreads the teeth round. The 2.8 hole is cut last, so no tooth can fill it.
    QPainterPath body = circle(12, 12, 6.6);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-1.9, -10.2, 3.8, 5.0), 0.9, 0.9);
        QTransform t;
        t.translate(12, 12);
        t.rotate(i * 45.0);
        body = body.united(t.map(tooth));
    }
    return body.subtracted(circle(12, 12, 2.8));
}

QPainterPath pictureFrame(qreal x, qreal y, qreal w, qreal h)
{
    return roundedRect(x, y, w, h, 2.5);
}

// The mountains and sun of a picture icon inside the frame (x, y, w, h).
void pictureContent(QPainter& p, qreal x, qreal y, qreal w, qreal h)
{
    // The ridge starts and ends 0.5 in from the sides and 2.5 above the bottom, with peaks at
    // fractions of the frame. In the 18 x 14 frame at (3, 5), the first peak lands at about (9.5,
    // 11.3). The sun sits 72 % across and 30 % down.
    const qreal bottom = y + h;
    outline(p,
            polyline({{x + 0.5, bottom - 2.5},
                      {x + w * 0.36, bottom - h * 0.55},
                      {x + w * 0.58, bottom - h * 0.3},
                      {x + w * 0.74, bottom - h * 0.46},
                      {x + w - 0.5, bottom - 2.5}}),
            1.8);
    solid(p, circle(x + w * 0.72, y + h * 0.3, 1.6));
}

void draw(QPainter& p, Icon icon)
{
    switch (icon) {
    // Leaves the box empty.
    case Icon::None:
        break;
    case Icon::Record:
        solid(p, circle(12, 12, 7));
        break;
    case Icon::LiveCamera:
        outline(p, roundedRect(2.5, 6.5, 13, 11, 2.5));
        outline(p, polyline({{15.5, 10.5}, {21.5, 7}, {21.5, 17}, {15.5, 13.5}}, true));
        solid(p, circle(9, 12, 2.2));
        break;
    case Icon::Snapshot: {
        // This path is only the open raised top of the camera; the rounded body and the lens are
        // outlined separately below.
        QPainterPath body;
        body.moveTo(7.5, 7);
        body.lineTo(9.2, 4.5);
        body.lineTo(14.8, 4.5);
        body.lineTo(16.5, 7);
        outline(p, roundedRect(2.5, 7, 19, 13, 3));
        outline(p, body);
        outline(p, circle(12, 13.5, 3.6));
        break;
    }
    case Icon::Play:
        solid(p, softTriangle({8, 5.5}, {19, 12}, {8, 18.5}));
        break;
    case Icon::Pause:
        solid(p, roundedRect(6.5, 5, 4, 14, 1.2));
        solid(p, roundedRect(13.5, 5, 4, 14, 1.2));
        break;
    case Icon::Stop:
        solid(p, roundedRect(6, 6, 12, 12, 2.2));
        break;
    case Icon::StepBack:
        solid(p, roundedRect(5, 6, 2.8, 12, 1));
        solid(p, softTriangle({18.5, 6.5}, {10, 12}, {18.5, 17.5}));
        break;
    case Icon::StepForward:
        solid(p, softTriangle({5.5, 6.5}, {14, 12}, {5.5, 17.5}));
        solid(p, roundedRect(16.2, 6, 2.8, 12, 1));
        break;
    case Icon::MarkIn:
        // The bracket is drawn 2.2 wide, a little heavier than the default 2, with the triangle
        // pointing into the marked span.
        outline(p, polyline({{10, 4.5}, {5.5, 4.5}, {5.5, 19.5}, {10, 19.5}}), 2.2);
        solid(p, softTriangle({12.5, 8}, {18.5, 12}, {12.5, 16}));
        break;
    case Icon::MarkOut:
        outline(p, polyline({{14, 4.5}, {18.5, 4.5}, {18.5, 19.5}, {14, 19.5}}), 2.2);
        solid(p, softTriangle({11.5, 8}, {5.5, 12}, {11.5, 16}));
        break;
    case Icon::Minimise:
        outline(p, polyline({{6.5, 12}, {17.5, 12}}));
        break;
    case Icon::Close:
        outline(p, polyline({{7, 7}, {17, 17}}));
        outline(p, polyline({{17, 7}, {7, 17}}));
        break;
    case Icon::Help: {
        outline(p, circle(12, 12, 9));
        QPainterPath mark;
        mark.moveTo(9.3, 9.6);
        mark.cubicTo(9.3, 6.2, 14.9, 6.2, 14.9, 9.6);
        mark.cubicTo(14.9, 11.8, 12.1, 11.9, 12.1, 14.2);
        outline(p, mark);
        solid(p, circle(12.1, 17.3, 1.3));
        break;
    }
    case Icon::Gear:
        solid(p, gear());
        break;
    case Icon::Home:
        outline(p, polyline({{3.5, 11}, {12, 4}, {20.5, 11}}));
        outline(p, polyline({{6, 9.5}, {6, 19.5}, {18, 19.5}, {18, 9.5}}));
        outline(p, polyline({{10, 19.5}, {10, 14.5}, {14, 14.5}, {14, 19.5}}));
        break;
    case Icon::Film:
        outline(p, roundedRect(3.5, 4, 17, 16, 2.5));
        outline(p, polyline({{8, 4}, {8, 20}}), 1.6);
        outline(p, polyline({{16, 4}, {16, 20}}), 1.6);
        for (qreal y : {8.0, 12.0, 16.0}) {
            outline(p, polyline({{3.5, y}, {8, y}}), 1.4);
            outline(p, polyline({{16, y}, {20.5, y}}), 1.4);
        }
        break;
    case Icon::Picture:
        outline(p, pictureFrame(3, 5, 18, 14));
        pictureContent(p, 3, 5, 18, 14);
        break;
    case Icon::Clapper: {
        outline(p, roundedRect(3.5, 10, 17, 10, 2));
        // The stick and its stripes share one transform: each is rotated -14 degrees about the
        // stick's own origin and then moved to (3.2, 8.6), so the stripes stay on the tilted
        // stick.
        QPainterPath stick = roundedRect(0, 0, 17.5, 4.2, 1.2);
        QTransform t;
        t.translate(3.2, 8.6);
        t.rotate(-14);
        outline(p, t.map(stick), 1.8);
        for (qreal x : {6.5, 11.0, 15.5})
            outline(p, t.map(polyline({{x - 1.2, 0.4}, {x + 1.2, 3.8}})), 1.4);
        break;
    }
    case Icon::AddPicture:
        outline(p, pictureFrame(2, 4, 15, 13));
        pictureContent(p, 2, 4, 15, 13);
        // The plus sits at the lower right, beside the smaller frame used for this icon.
        outline(p, polyline({{19.5, 13.5}, {19.5, 21.5}}));
        outline(p, polyline({{15.5, 17.5}, {23.5, 17.5}}));
        break;
    case Icon::Scanner:
        outline(p, roundedRect(3, 12, 18, 8, 2));
        outline(p, polyline({{4, 12}, {17.5, 4.5}}));
        outline(p, polyline({{7, 16}, {13, 16}}), 1.6);
        solid(p, circle(17.2, 16, 1.3));
        break;
    case Icon::Scan:
        outline(p, polyline({{12, 2.5}, {12, 11.5}}));
        outline(p, polyline({{8.5, 8}, {12, 11.5}, {15.5, 8}}));
        outline(p, roundedRect(3, 13.5, 18, 7.5, 2));
        outline(p, polyline({{7, 17.2}, {17, 17.2}}), 1.6);
        break;
    case Icon::Trash:
        outline(p, polyline({{4, 6.5}, {20, 6.5}}));
        outline(p, polyline({{9, 6.5}, {9, 4}, {15, 4}, {15, 6.5}}));
        outline(p, polyline({{6, 6.5}, {7, 20}, {17, 20}, {18, 6.5}}));
        outline(p, polyline({{10, 10.5}, {10, 16.5}}), 1.6);
        outline(p, polyline({{14, 10.5}, {14, 16.5}}), 1.6);
        break;
    case Icon::PlayCircle:
        outline(p, circle(12, 12, 9));
        solid(p, softTriangle({10, 8.2}, {16, 12}, {10, 15.8}));
        break;
    case Icon::NewStory:
        outline(p, polyline({{13.5, 3.5}, {6, 3.5}, {6, 20.5}, {18, 20.5}, {18, 8}, {13.5, 3.5}}, true));
        outline(p, polyline({{12, 10.5}, {12, 16.5}}));
        outline(p, polyline({{9, 13.5}, {15, 13.5}}));
        break;
    case Icon::RemoveClip:
        outline(p, roundedRect(2.5, 5.5, 19, 13, 2.5));
        outline(p, polyline({{9, 9}, {15, 15}}));
        outline(p, polyline({{15, 9}, {9, 15}}));
        break;
    case Icon::Reel:
        outline(p, circle(12, 12, 9));
        solid(p, circle(12, 12, 1.5));
        // Five holes 72 degrees apart on a ring of radius 5, starting straight up: i = 0 gives -90
        // degrees and a hole at (12, 7).
        for (int i = 0; i < 5; ++i) {
            const qreal a = qDegreesToRadians(-90.0 + i * 72.0);
            outline(p, circle(12 + 5 * qCos(a), 12 + 5 * qSin(a), 1.7), 1.5);
        }
        break;
    case Icon::Send:
        // The closed outline is the paper plane, and the second line is its fold running from the
        // tip.
        outline(p, polyline({{21, 3}, {3, 10.5}, {10.5, 13.5}, {13.5, 21}}, true));
        outline(p, polyline({{21, 3}, {10.5, 13.5}}));
        break;
    case Icon::ChevronLeft:
        // The chevrons are drawn 2.6 wide so they stay bold on the small arrow and spinner
        // buttons.
        outline(p, polyline({{15, 5}, {8, 12}, {15, 19}}), 2.6);
        break;
    case Icon::ChevronRight:
        outline(p, polyline({{9, 5}, {16, 12}, {9, 19}}), 2.6);
        break;
    case Icon::ChevronUp:
        outline(p, polyline({{5, 15}, {12, 8}, {19, 15}}), 2.6);
        break;
    case Icon::ChevronDown:
        outline(p, polyline({{5, 9}, {12, 16}, {19, 9}}), 2.6);
        break;
    case Icon::Broken:
        // A picture with a stroke through it: the picture cannot be shown.
        outline(p, pictureFrame(3, 5, 18, 14));
        pictureContent(p, 3, 5, 18, 14);
        outline(p, polyline({{3, 3}, {21, 21}}), 2.4);
        break;
    case Icon::Plus:
        outline(p, polyline({{12, 5}, {12, 19}}));
        outline(p, polyline({{5, 12}, {19, 12}}));
        break;
    }
}

} // namespace

void drawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color)
{
    // save and restore hand the caller's transform, pen, brush and render hints back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(box.topLeft());
    // Each axis is scaled separately, so a box that is not square stretches the icon; a 32 x 32
    // box scales both axes by 4/3.
    p.scale(box.width() / 24.0, box.height() / 24.0);
    // No pen is set, because outline() and solid() build their strokes and fills from the brush
    // set next.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    draw(p, icon);
    p.restore();
}

} // namespace skin
