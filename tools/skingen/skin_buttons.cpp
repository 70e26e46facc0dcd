/*
 * Draws the four state pictures of a skin button or slider thumb over the part of the parent
 * window it covers, then joins them into one strip. lookOf picks the face brush, outline, icon and
 * label colours for a style and state, while radiusOf and iconSizeOf supply per-style geometry.
 * drawButton paints in a fixed order: shadow, face, outline, top highlight, then the icon and an
 * optional label, so later layers sit over earlier ones. Strips are laid out Normal, Pressed,
 * Highlighted, Disabled, matching the State values 0 to 3, so a picture's strip index equals its
 * state.
 */
#include "skin_buttons.h"

#include "skin_canvas.h"
#include "skin_style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace skin {

namespace {

// The values double as positions in the strip, so their order must match the order buttonStrip and
// thumbStrip join the pictures in.
enum State
{
    Normal = 0,
    Pressed = 1,
    Highlighted = 2,
    Disabled = 3
};

// What one state of a button looks like.
struct Look
{
    QBrush face; // Qt::NoBrush: no face, the parent shows through
    QColor edge; // invalid: no outline
    QColor icon;
    QColor label;
    qreal shift = 0; // pressed content moves down by a pixel
};

// face is the rectangle every gradient spans, so gradients run across the button face rather than
// the whole image; a spec without a valid accent falls back to brandFrom.
Look lookOf(const ButtonSpec& spec, State state, const QRectF& face)
{
    const QColor accent = spec.accent.isValid() ? spec.accent : color::brandFrom;
    const QColor raisedTop = color::face.lighter(112);
    switch (spec.style) {
    case ButtonStyle::Window:
    case ButtonStyle::WindowClose: {
        const bool close = spec.style == ButtonStyle::WindowClose;
        switch (state) {
        case Normal:
            // At rest the title-bar buttons draw only their icon, and the parent shows through
            // everywhere else.
            return {Qt::NoBrush, {}, color::textMuted, {}};
        case Highlighted:
            // On hover the close button fills with the record colour and the other title buttons
            // with faceHover; both turn the icon white.
            return {close ? QBrush(color::record) : QBrush(color::faceHover), {}, Qt::white, {}};
        case Pressed:
            return {close ? QBrush(color::record.darker(130)) : QBrush(color::facePressed),
                    {},
                    color::text,
                    {},
                    1};
        case Disabled:
            return {Qt::NoBrush, {}, color::iconDisabled, {}};
        }
        break;
    }
    case ButtonStyle::Primary:
        switch (state) {
        case Normal:
            return {brandGradient(face), color::brandFrom.lighter(120), Qt::white, Qt::white};
        case Highlighted: {
            // Starts from the brand gradient to keep its diagonal direction across face, then
            // overrides both stops with lighter colours.
            QLinearGradient g = brandGradient(face);
            g.setColorAt(0, color::brandFrom.lighter(118));
            g.setColorAt(1, color::brandTo.lighter(112));
            return {g, QColor(255, 255, 255, 150), Qt::white, Qt::white};
        }
        // The pressed brand face is darker at both stops and shifts its content down one pixel,
        // with slightly translucent icon and label.
        case Pressed: {
            QLinearGradient g = brandGradient(face);
            g.setColorAt(0, color::brandFrom.darker(125));
            g.setColorAt(1, color::brandTo.darker(125));
            return {g, color::brandFrom.darker(140), QColor(255, 255, 255, 220), QColor(255, 255, 255, 220),
                    1};
        }
        case Disabled:
            return {color::faceDisabled, {}, color::iconDisabled, color::textDim};
        }
        break;
    case ButtonStyle::Tab:
        switch (state) {
        case Normal:
            // Inactive tabs use their own darker gradient and a muted icon and label; the accent
            // only appears on hover and press.
            return {verticalGradient(face, QColor(0x1c, 0x20, 0x2a), QColor(0x17, 0x1a, 0x22)),
                    QColor(0x24, 0x29, 0x35), color::textMuted, color::textMuted};
        case Highlighted:
            return {verticalGradient(face, color::faceHover, color::face), QColor(0x3a, 0x43, 0x57), accent,
                    color::text};
        case Pressed:
            return {color::facePressed, QColor(0x24, 0x29, 0x35), accent, color::text, 1};
        case Disabled:
            return {QColor(0x16, 0x19, 0x20), {}, color::iconDisabled, color::iconDisabled};
        }
        break;
    default: {
        // Transport, Tool, Story, Spinner and Arrow share one raised look.
        const QColor restIcon =
            (spec.style == ButtonStyle::Tool || spec.style == ButtonStyle::Story || spec.icon == Icon::Record)
                ? accent
                : color::text;
        switch (state) {
        case Normal:
            return {verticalGradient(face, raisedTop, color::face), color::faceEdge, restIcon, color::text};
        case Highlighted:
            return {verticalGradient(face, color::faceHover.lighter(110), color::faceHover), accent,
                    spec.icon == Icon::Record ? color::record : Qt::white, Qt::white};
        case Pressed:
            return {color::facePressed, accent.darker(120), accent, color::text, 1};
        case Disabled:
            return {color::faceDisabled, QColor(0x22, 0x27, 0x31), color::iconDisabled, color::textDim};
        }
        break;
    }
    }
    // Reached only for a state outside the four cases; the empty Look has no face and no outline.
    return {};
}

// Fixed radii for square-ish styles; everything else becomes a pill. For example, a 34-pixel-high
// image gives a 32-pixel face after the one-pixel inset, hence radius 12.
qreal radiusOf(ButtonStyle style, const QSizeF& size)
{
    switch (style) {
    case ButtonStyle::Transport:
        return 10;
    case ButtonStyle::Window:
    case ButtonStyle::WindowClose:
        return 8;
    case ButtonStyle::Spinner:
        return 6;
    case ButtonStyle::Arrow:
        return 9;
    case ButtonStyle::Tab:
        return 10;
    default:
        return size.height() / 2.0 - 4; // pills
    }
}

// Icon box edge length in pixels for each style; icons are drawn square.
qreal iconSizeOf(ButtonStyle style)
{
    switch (style) {
    case ButtonStyle::Transport:
        return 20;
    case ButtonStyle::Window:
    case ButtonStyle::WindowClose:
        return 18;
    case ButtonStyle::Spinner:
        return 14;
    case ButtonStyle::Arrow:
        return 20;
    case ButtonStyle::Tab:
        return 16;
    default:
        return 18;
    }
}

QImage drawButton(const QImage& background, const ButtonSpec& spec, State state)
{
    // The button is painted over a copy of the covered background, so its soft edges and shadow
    // blend into what the parent shows there.
    QImage image = background;
    QPainter p(&image);
    prepare(p);
    const QRectF full(QPointF(0, 0), QSizeF(image.size()));
    const bool tab = spec.style == ButtonStyle::Tab;
    // Tabs are inset 4 at the top and not at all at the bottom, so their open lower edge meets the
    // page below; other faces keep one pixel free on every side for the outline and the shadow
    // offset.
    const QRectF face = tab ? full.adjusted(2, 4, -2, 0) : full.adjusted(1, 1, -1, -1);
    const qreal radius = radiusOf(spec.style, face.size());
    const Look look = lookOf(spec, state, face);

    // A soft drop shadow under raised faces, none under pressed or disabled ones.
    if (!tab && look.face.style() != Qt::NoBrush && (state == Normal || state == Highlighted))
        fillRounded(p, face.translated(0, 1), radius, QColor(0, 0, 0, 70));
    // Tabs take the top-rounded shape and get no drop shadow or highlight line.
    if (tab) {
        const QPainterPath shape = topRounded(face, radius);
        p.fillPath(shape, look.face);
        // The outline path moves half a pixel in at left, top and right but half a pixel down at
        // the bottom, so the stroke lands on whole pixels.
        if (look.edge.isValid())
            p.strokePath(topRounded(face.adjusted(0.5, 0.5, -0.5, 0.5), radius), QPen(look.edge));
    } else if (look.face.style() != Qt::NoBrush) {
        fillRounded(p, face, radius, look.face);
        if (look.edge.isValid()) strokeRounded(p, face, radius, look.edge);
        // A hairline of light along the top edge makes raised faces read as buttons.
        if (state == Normal || state == Highlighted) {
            p.save();
            QPainterPath clip;
            // The clip sits one pixel inside the outline, so the light row stops short of the edge
            // and follows the corner curves.
            clip.addRoundedRect(face.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
            p.setClipPath(clip);
            // One pixel high, starting one pixel below the face top.
            p.fillRect(QRectF(face.left(), face.top() + 1, face.width(), 1), QColor(255, 255, 255, 28));
            p.restore();
        }
    }

    const qreal iconSize = iconSizeOf(spec.style);
    const qreal shift = look.shift;
    // Without a label the icon is centred on the face and moved down by the pressed shift.
    if (spec.label.isEmpty()) {
        const QRectF box(face.center().x() - iconSize / 2, face.center().y() - iconSize / 2 + shift, iconSize,
                         iconSize);
        drawIcon(p, spec.icon, box, look.icon);
    } else {
        // Icon and label side by side: tools align left like a list, the rest are centred.
        const int textSize = tab ? 12 : 13;
        const QFontMetrics fm(font(textSize, true));
        const qreal textWidth = fm.horizontalAdvance(spec.label);
        const qreal gap = 8;
        const bool leftAligned = spec.style == ButtonStyle::Tool;
        // For example, an 18-pixel icon, the 8-pixel gap and a 60-pixel label give 86, so a
        // centred button starts 43 left of centre, while a Tool starts 12 in from the face's left
        // edge.
        const qreal contentWidth = iconSize + gap + textWidth;
        const qreal x0 = leftAligned ? face.left() + 12 : face.center().x() - contentWidth / 2;
        // Tabs move their content down one pixel, since their face starts four pixels below the
        // image top.
        const qreal cy = face.center().y() + shift + (tab ? 1 : 0);
        drawIcon(p, spec.icon, QRectF(x0, cy - iconSize / 2, iconSize, iconSize), look.icon);
        // The text box is 20 pixels high, centred on the icon's centre line, and 4 pixels wider
        // than the measured label.
        drawText(p, QRectF(x0 + iconSize + gap, cy - 10, textWidth + 4, 20), spec.label, textSize, true,
                 look.label, Qt::AlignLeft | Qt::AlignVCenter);
    }
    return image;
}

// Same approach as drawButton: a copy of the background, then shadow, knob, outline and grip
// lines.
QImage drawThumb(const QImage& background, bool vertical, State state)
{
    QImage image = background;
    QPainter p(&image);
    prepare(p);
    const QRectF full(QPointF(0, 0), QSizeF(image.size()));
    // A vertical thumb is narrowed by 5 pixels on each side and a horizontal one is flattened by 2
    // on top and bottom.
    const QRectF knob = vertical ? full.adjusted(5, 1, -5, -1) : full.adjusted(1, 2, -1, -2);
    const qreal radius = knob.width() / 2.0; // a pill: round ends across the narrow side
    QColor fill, edge;
    switch (state) {
    case Normal:
        fill = QColor(0xd9, 0xde, 0xe8);
        edge = QColor(0x8f, 0x98, 0xab);
        break;
    case Highlighted:
        fill = Qt::white;
        edge = color::brandFrom;
        break;
    case Pressed:
        fill = color::brandFrom;
        edge = color::brandFrom.darker(130);
        break;
    case Disabled:
        fill = QColor(0x34, 0x3a, 0x48);
        edge = QColor(0x2a, 0x2f, 0x3b);
        break;
    }
    // Every state but Disabled gets a one-pixel-down shadow under the knob.
    if (state != Disabled) fillRounded(p, knob.translated(0, 1), radius, QColor(0, 0, 0, 90));
    fillRounded(p, knob, radius, fill);
    // Hover thickens the outline to 1.5 pixels; strokeRounded insets it by half its width.
    strokeRounded(p, knob, radius, edge, state == Highlighted ? 1.5 : 1.0);
    // Grip lines across the knob.
    const QColor grip = state == Disabled  ? QColor(0x2a, 0x2f, 0x3b)
                        : state == Pressed ? QColor(255, 255, 255, 170)
                                           : QColor(0x7a, 0x83, 0x96);
    for (int i = -1; i <= 1; i += vertical ? 1 : 2) {
        if (vertical)
            p.fillRect(QRectF(knob.left() + 4, knob.center().y() + i * 3 - 0.5, knob.width() - 8, 1), grip);
        else
            p.fillRect(QRectF(knob.center().x() + i * 3 - 0.5, knob.top() + 6, 1, knob.height() - 12), grip);
    }
    return image;
}

} // namespace

QImage buttonStrip(const QImage& background, const ButtonSpec& spec)
{
    // Each state is drawn on its own copy of the same background, so every picture in the strip
    // has the background's size.
    return joinStrip({drawButton(background, spec, Normal), drawButton(background, spec, Pressed),
                      drawButton(background, spec, Highlighted), drawButton(background, spec, Disabled)});
}

QImage thumbStrip(const QImage& background, bool vertical)
{
    // Same four-state order as buttonStrip, so stripPicture indexes both strips the same way.
    return joinStrip({drawThumb(background, vertical, Normal), drawThumb(background, vertical, Pressed),
                      drawThumb(background, vertical, Highlighted),
                      drawThumb(background, vertical, Disabled)});
}

} // namespace skin
