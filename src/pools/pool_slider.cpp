/*
 * Derives the slider's value from where its thumb is drawn, and turns a thumb drag into a go_to of
 * the slider's position.
 */
#include "pool_slider.h"

#include <cmath>

int Pool_slider::nearest_value() const
{
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    GetRange(&minimum, &maximum);
    const QRect thumb = ThumbRect();
    const int travel = IsVertical() ? height() - thumb.height() : width() - thumb.width();
    if (travel <= 0 || maximum <= minimum) return 0;
    const int leading = IsVertical() ? thumb.top() : thumb.left();
    // Range 0..100, travel 200, thumb at 50: lround(100 * 50 / 200) gives 25.
    return int(std::lround(double(maximum - minimum) * leading / travel));
}

int Slider_callback::OnDrag(GlyphEvent*)
{
    if (m_slider) m_slider->go_to(m_slider->GetPos(), false);
    return 0;
}
