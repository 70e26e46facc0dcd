#pragma once

#include "ccallback.h"
#include "cglyph_slider.h"

#include <QtGlobal>

#include <utility>

class Preview;

// The position slider under the preview picture. Besides the thumb it shows the part of the clip in
// use, from mark-in to mark-out, as a green band over the track. The marks only mirror the shown clip's
// own marks; the slider never changes a clip.
class Clip_slider : public CGlyphSlider
{
    Q_OBJECT

public:
    static constexpr int kId = 120;

    // Reads the thumb on press and drag so that the preview's indicator follows it, and seeks the video
    // there on release.
    class Slider_callback : public CCallback
    {
    public:
        explicit Slider_callback(Preview* preview) : m_preview(preview) {}
        int OnLButtonDown(GlyphEvent* event) override;
        int OnDrag(GlyphEvent* event) override;
        int OnLButtonUp(GlyphEvent* event) override;
        int value() const { return m_value; }

    private:
        int Follow(GlyphEvent* event);

        Preview* m_preview;
        int m_value = 0;
    };

    Clip_slider() = default;

    // Loads the track ("Clip slider") and the thumb strip ("Clip slider thumb") named in the settings,
    // makes the slider at CtrlDim "Clip slider.x/.y" on the preview and attaches its callback. A picture
    // that does not load is reported to the error sink and gives false (no window).
    bool create(QWidget* parent, Preview* preview);

    void set_position(int value);
    // The value the thumb stands for: the one last set while the thumb has not moved since (the
    // thumb's pixel cannot tell every value apart), else the value of its pixel.
    int value();
    // The range of values; the marks become (minimum, maximum).
    void set_range(quint32 minimum, quint32 maximum);
    // Normalised (see normalise_marks), then repainted.
    void set_marks(int markIn, int markOut);
    void set_mark_in(int markIn) { set_marks(markIn, m_markOut); }
    void set_mark_out(int markOut) { set_marks(m_markIn, markOut); }
    // Marks (0, 0), thumb at 0.
    void reset();

    int mark_in() const { return m_markIn; }
    int mark_out() const { return m_markOut; }

    // Equal marks are pulled apart by one frame (mark-in moves back, or mark-out on when mark-in is 0);
    // then the smaller becomes mark-in.
    static std::pair<int, int> normalise_marks(int markIn, int markOut);

    void DrawBackground(QPainter& dc) override;

private:
    qint32 m_markIn = 0;
    qint32 m_markOut = 0;
    int m_setValue = 0;
    int m_setPixel = -1;
};
