#pragma once

#include "cglyph.h"

#include <QPixmap>

#include <array>
#include <cstdint>

// The skinned slider: a track picture with a thumb cut from a four-picture strip (normal, pressed,
// highlighted, disabled), horizontal or vertical. It moves and paints its thumb and maps thumb
// positions to values in its range; what a value means is its owner's business, through a callback
// that reacts to the slider's LButtonDown, Drag and LButtonUp (and usually reads GetPos).
class CGlyphSlider : public CGlyph
{
    Q_OBJECT

public:
    enum ThumbState
    {
        Normal = 0,
        Pressed = 1,
        Highlighted = 2,
        Disabled = 3
    };

    CGlyphSlider() = default;

    // False for a null picture, a failed window or a thumb strip that cannot be cut into four
    // pictures. The rectangle is the track (right and bottom exclusive).
    bool Create(QWidget* parent, const QPixmap& background, const QPixmap& thumbStrip, int left, int top,
                int right, int bottom, int id, bool vertical, unsigned style = 0);
    // The track has the full size of the background picture.
    bool CreateAt(QWidget* parent, const QPixmap& background, const QPixmap& thumbStrip, int x, int y, int id,
                  bool vertical, unsigned style = 0);

    // Stores the range; the thumb stays where it is.
    void SetRange(std::uint32_t minimum, std::uint32_t maximum);
    void GetRange(std::uint32_t* minimum, std::uint32_t* maximum) const;
    // Places the thumb for a value of the range; a value outside it changes nothing.
    void SetPos(int value);
    // The value of the thumb's position, from 0 at the start to maximum - minimum at the end.
    int GetPos();
    int LastValue() const { return m_value; }
    // Moves the thumb's leading edge (left, or top when vertical) to a client coordinate, kept on the
    // track, and repaints.
    void MoveThumb(int pixel);
    // The offset along the track of a value: track length x value / (maximum - minimum).
    int ValueToPixel(int value) const;

    QRect ThumbRect() const { return m_thumb; }
    int ThumbState() const { return m_thumbState; }
    bool IsVertical() const { return m_vertical; }
    bool IsDragging() const { return m_dragging; }
    int GrabOffset() const { return m_grabOffset; }
    // A press on the track outside the thumb moves the thumb there (on by default).
    void SetJumpOnClick(bool jump) { m_jumpOnClick = jump; }
    bool JumpOnClick() const { return m_jumpOnClick; }
    // The step of the pool spinners in slider values (1); the slider itself does not use it.
    int Step() const { return m_step; }
    void SetStep(int step) { m_step = step; }

    void Enable(bool enable) override;
    void Draw(QPainter& dc) override;
    virtual void DrawThumb(QPainter& dc);
    virtual void DrawBackground(QPainter& dc);

    int OnLButtonDown(GlyphEvent* event) override;
    int OnLButtonUp(GlyphEvent* event) override;
    int OnDrag(GlyphEvent* event) override;
    int OnMouseEnter(GlyphEvent* event) override;
    int OnMouseLeave(GlyphEvent* event) override;

private:
    int TrackLength() const { return m_vertical ? m_track.height() : m_track.width(); }
    int ThumbLength() const { return m_vertical ? m_thumb.height() : m_thumb.width(); }
    int Leading() const { return m_vertical ? m_thumb.top() : m_thumb.left(); }
    int Along(const GlyphEvent* event) const { return m_vertical ? event->y : event->x; }
    int Travel() const { return TrackLength() - ThumbLength(); }

    bool m_vertical = false;
    int m_thumbState = Normal;
    std::array<QPixmap, 4> m_thumbPictures;
    QPixmap m_background;
    QPixmap m_thumbStrip;
    std::uint32_t m_min = 0;
    std::uint32_t m_max = 10;
    QRect m_track;
    QRect m_thumb;
    int m_value = 0;
    int m_grabOffset = 0;
    int m_step = 1;
    bool m_dragging = false;
    bool m_jumpOnClick = true;
};
