/*
 * Nothing happens once the slider is destroyed, or when 0 is outside its range.
 */
#include "slider_auto_scroller.h"

#include "cglyph_slider.h"

Slider_AutoScroller::Slider_AutoScroller(CGlyphSlider* slider) : m_slider(slider) {}

void Slider_AutoScroller::OnAction()
{
    if (m_slider) m_slider->SetPos(0);
}
