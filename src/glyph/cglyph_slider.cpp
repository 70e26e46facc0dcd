/*
 * Builds a skinned slider from a track picture and a strip of four thumb pictures, and keeps the
 * thumb rectangle in client coordinates, clamped to the track. SetPos and GetPos convert between
 * values and the thumb's leading edge through the travel, which is the track length minus the
 * thumb length. MoveThumb is the one place the thumb moves and repaints. A press on the thumb
 * grabs the mouse, dragging moves the thumb by the pointer's displacement, and the button-up
 * releases the grab; m_thumbState picks the strip picture that is painted.
 */
#include "cglyph_slider.h"

#include <QPainter>

bool CGlyphSlider::Create(QWidget* parent, const QPixmap& background, const QPixmap& thumbStrip, int left,
                          int top, int right, int bottom, int id, bool vertical, unsigned style)
{
    if (background.isNull() || thumbStrip.isNull()) return false;
    if (!CGlyph::Create(parent, left, top, right, bottom, id, style | kChild | kVisible)) return false;
    m_background = background;
    m_thumbStrip = thumbStrip;
    m_vertical = vertical;

    // Example: an 80 x 16 strip gives four 20 x 16 pictures; a strip narrower than four pixels
    // gives width 0 and fails.
    const int width = thumbStrip.width() / 4;
    const int height = thumbStrip.height();
    if (width <= 0) return false; // no four pictures in this strip
    m_thumb = QRect(0, 0, width, height);
    for (int i = 0; i < 4; ++i)
        m_thumbPictures[std::size_t(i)] = thumbStrip.copy(i * width, 0, width, height);
    m_track = QRect(left, top, right - left, bottom - top);
    // With the default range 0 to 10, this puts the thumb at the start of the track.
    SetPos(0);
    return true;
}

bool CGlyphSlider::CreateAt(QWidget* parent, const QPixmap& background, const QPixmap& thumbStrip, int x,
                            int y, int id, bool vertical, unsigned style)
{
    if (background.isNull()) return false;
    return Create(parent, background, thumbStrip, x, y, x + background.width(), y + background.height(), id,
                  vertical, style);
}

void CGlyphSlider::SetRange(std::uint32_t minimum, std::uint32_t maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void CGlyphSlider::GetRange(std::uint32_t* minimum, std::uint32_t* maximum) const
{
    if (minimum) *minimum = m_min;
    if (maximum) *maximum = m_max;
}

void CGlyphSlider::SetPos(int value)
{
    const auto v = std::uint32_t(value);
    if (v < m_min || v > m_max) return;
    // Example: track 120 and thumb 20 (travel 100), range 0 to 10, value 3: pixel 100 x 3 / 10 =
    // 30. The 64-bit product cannot overflow.
    const std::int64_t span = std::int64_t(m_max) - std::int64_t(m_min);
    // An empty range has one place for its one value: the start.
    MoveThumb(span == 0 ? 0 : int(std::int64_t(Travel()) * value / span));
}

int CGlyphSlider::GetPos()
{
    const int travel = Travel();
    const std::int64_t span = std::int64_t(m_max) - std::int64_t(m_min);
    // A thumb as long as the track has nowhere to go: it always stands for the first value.
    m_value = travel == 0 ? 0 : int(span * Leading() / travel);
    return m_value;
}

void CGlyphSlider::MoveThumb(int pixel)
{
    QRect thumb = m_thumb;
    const int track = TrackLength();
    if (m_vertical) {
        thumb.moveTop(pixel);
        // Only the coordinate along the track changes, and it is kept between 0 and the track
        // length minus the thumb length.
        if (thumb.top() < 0)
            thumb.moveTop(0);
        else if (thumb.top() + thumb.height() > track)
            thumb.moveTop(track - thumb.height());
    } else {
        thumb.moveLeft(pixel);
        if (thumb.left() < 0)
            thumb.moveLeft(0);
        else if (thumb.left() + thumb.width() > track)
            thumb.moveLeft(track - thumb.width());
    }
    m_thumb = thumb;
    Invalidate();
}

int CGlyphSlider::ValueToPixel(int value) const
{
    const std::int64_t span = std::int64_t(m_max) - std::int64_t(m_min);
    // Unlike SetPos, this scales by the whole track length: track 120, range 0 to 10, value 5
    // gives 60.
    return span == 0 ? 0 : int(std::int64_t(TrackLength()) * value / span);
}

void CGlyphSlider::Enable(bool enable)
{
    CGlyph::Enable(enable);
    // A disabled slider never sees the release, so a drag in progress ends here; otherwise the
    // mouse would stay captured by it.
    if (!enable && m_dragging) {
        if (mouseGrabber() == this) releaseMouse();
        m_dragging = false;
    }
    m_thumbState = enable ? Normal : Disabled;
    Invalidate();
}

void CGlyphSlider::Draw(QPainter& dc)
{
    DrawBackground(dc);
    DrawThumb(dc);
}

void CGlyphSlider::DrawBackground(QPainter& dc)
{
    if (!m_background.isNull()) dc.drawPixmap(0, 0, m_background);
}

void CGlyphSlider::DrawThumb(QPainter& dc)
{
    // Masking with 3 keeps the index inside the four pictures.
    const QPixmap& picture = m_thumbPictures[std::size_t(m_thumbState & 3)];
    if (!picture.isNull()) dc.drawPixmap(m_thumb.topLeft(), picture);
}

int CGlyphSlider::OnLButtonDown(GlyphEvent* event)
{
    const int pos = Along(event);
    // Example: thumb at 40, 20 long, press at 50 gives offset 40 - 10 - 50 = -20. OnDrag at 70
    // then moves the leading edge to -20 + 10 + 70 = 60, so the pointer stays 10 pixels into the
    // thumb.
    m_grabOffset = Leading() - ThumbLength() / 2 - pos;
    if (m_thumb.contains(event->x, event->y)) {
        // The thumb follows the pointer wherever it goes until the release.
        grabMouse();
        m_dragging = true;
        m_thumbState = IsEnabled() ? Pressed : Disabled;
    } else if (m_jumpOnClick) {
        // The thumb's leading edge, not its centre, goes to the press point, clamped to the track.
        MoveThumb(pos);
    }
    return 0;
}

int CGlyphSlider::OnDrag(GlyphEvent* event)
{
    if (m_dragging) MoveThumb(m_grabOffset + ThumbLength() / 2 + Along(event));
    return 0;
}

int CGlyphSlider::OnLButtonUp(GlyphEvent*)
{
    if (!m_dragging) return 0;
    // The grab is released only if this slider still holds it.
    if (mouseGrabber() == this) releaseMouse();
    m_dragging = false;
    m_thumbState = IsEnabled() ? Normal : Disabled;
    return 0;
}

int CGlyphSlider::OnMouseEnter(GlyphEvent*)
{
    m_thumbState = IsEnabled() ? Highlighted : Disabled;
    Invalidate();
    return 0;
}

int CGlyphSlider::OnMouseLeave(GlyphEvent*)
{
    m_thumbState = IsEnabled() ? Normal : Disabled;
    Invalidate();
    return 0;
}
