/*
 * Runs the preview's clip position slider. It loads its track and thumb pictures, and it remembers
 * the last value set so that a thumb that has not moved reports that value exactly. It paints the
 * range from mark-in to mark-out as a green band over the track. Its Slider_callback reads the
 * value on press and drag to move the preview's shown position, and seeks the preview to the last
 * value read on release. set_marks keeps mark-out above mark-in, while reset and set_range store
 * their values as given; the band is drawn only when mark-out is greater than mark-in.
 */
#include "clip_slider.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_file.h"
#include "preview.h"
#include "wnd_serializer.h"

#include <QPainter>

bool Clip_slider::create(QWidget* parent, Preview* preview)
{
    QPixmap track;
    QPixmap thumb;
    if (!LoadBitmapFile(ModulePath(SettingString("Bitmap", "Clip slider", "")), &track) ||
        !LoadBitmapFile(ModulePath(SettingString("Bitmap", "Clip slider thumb", "")), &thumb)) {
        err_wnd() << "Cannot load bitmap file for preview pool slider.\r\n";
        return false;
    }
    const int x = SettingInt("CtrlDim", "Clip slider.x", 0);
    const int y = SettingInt("CtrlDim", "Clip slider.y", 0);
    // The slider is created only when both pictures have loaded.
    if (!CreateAt(parent, track, thumb, x, y, kId, false)) return false;
    SetCallback(new Slider_callback(preview));
    return true;
}

void Clip_slider::set_position(int value)
{
    SetPos(value);
    m_setValue = value;
    // Records the pixel the thumb stands on for this value; value() compares against it to tell
    // whether the thumb has been moved since.
    m_setPixel = ThumbRect().left();
}

int Clip_slider::value()
{
    // While the thumb is still on the recorded pixel, the stored value is returned exactly. Once
    // the thumb is on another pixel, the position is read back from the slider.
    if (ThumbRect().left() == m_setPixel) return m_setValue;
    return GetPos();
}

void Clip_slider::set_range(quint32 minimum, quint32 maximum)
{
    SetRange(minimum, maximum);
    m_markIn = qint32(minimum);
    m_markOut = qint32(maximum);
}

std::pair<int, int> Clip_slider::normalise_marks(int markIn, int markOut)
{
    // Examples: (5, 5) gives (4, 5), (0, 0) gives (0, 1) and (9, 3) gives (3, 9).
    if (markIn == markOut) {
        if (markIn > 0)
            --markIn;
        else
            ++markOut;
    }
    if (markIn > markOut) std::swap(markIn, markOut);
    return {markIn, markOut};
}

void Clip_slider::set_marks(int markIn, int markOut)
{
    std::tie(m_markIn, m_markOut) = normalise_marks(markIn, markOut);
    Invalidate();
}

void Clip_slider::reset()
{
    m_markIn = 0;
    m_markOut = 0;
    set_position(0);
    Invalidate();
}

void Clip_slider::DrawBackground(QPainter& dc)
{
    CGlyphSlider::DrawBackground(dc);
    // Nothing is marked on an empty or reset slider: no band rather than a stray green line at the edge.
    if (m_markOut <= m_markIn) return;
    // The band spans the pixels of the two marks horizontally and sits between fixed insets
    // vertically. Example: on a 20-pixel-high slider it covers rows 6 to 15.
    const int left = ValueToPixel(m_markIn);
    const int right = ValueToPixel(m_markOut);
    const int top = 6;
    const int bottom = height() - 4;
    if (bottom <= top) return;
    // The band and its one-pixel outline are the same green, so one fill draws both; the right and
    // bottom edges are exclusive, as the track's own rectangle.
    dc.fillRect(QRect(left, top, right - left, bottom - top), QColor(0, 255, 0));
}

int Clip_slider::Slider_callback::Follow(GlyphEvent* event)
{
    // Events with no sender, or from anything other than a Clip_slider, are ignored.
    auto* slider = qobject_cast<Clip_slider*>(event ? event->sender : nullptr);
    if (!slider || !m_preview) return 0;
    m_value = slider->value();
    // The shown position is moved only while a clip is loaded; the actual seek waits for the
    // release.
    if (m_preview->is_loaded()) m_preview->set_position(quint32(m_value), false);
    return 0;
}

int Clip_slider::Slider_callback::OnLButtonDown(GlyphEvent* event)
{
    return Follow(event);
}

int Clip_slider::Slider_callback::OnDrag(GlyphEvent* event)
{
    return Follow(event);
}

int Clip_slider::Slider_callback::OnLButtonUp(GlyphEvent*)
{
    // Seeks to the value stored by the last press or drag; the release event itself is not read.
    if (m_preview && m_preview->is_loaded()) m_preview->seek(quint32(m_value));
    return 0;
}
