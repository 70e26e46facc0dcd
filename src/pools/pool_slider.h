#pragma once

#include "ccallback.h"
#include "cglyph_slider.h"
#include "navigator.h"

// The vertical slider of a pool frame: dragging its thumb scrolls the grid to the item of the
// thumb's value. Its range follows the pool's item count.
class Pool_slider : public CGlyphSlider, public Navigator
{
    Q_OBJECT

public:
    explicit Pool_slider(Iterator* iterator, int last_position = 0) : Navigator(iterator, last_position) {}

    // The value nearest to the thumb's position. GetPos truncates, so a value placed with SetPos may
    // read back one less; the spinners step from this one.
    int nearest_value() const;

    // Rows x columns of the grid; kept for the page's navigation, not used further.
    int page() const { return m_page; }
    void set_page(int page) { m_page = page; }

private:
    int m_page = 0;
};

// The pool slider's callback: a drag scrolls the grid to the slider's value, only when it changed.
class Slider_callback : public CCallback
{
public:
    Slider_callback(Pool_slider* slider, int value) : m_slider(slider), m_value(value) {}

    int OnDrag(GlyphEvent* event) override;

private:
    Pool_slider* m_slider;
    int m_value; // given at creation; no behaviour uses it
};
