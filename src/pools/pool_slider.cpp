#include "pool_slider.h"

int Slider_callback::OnDrag(GlyphEvent*)
{
    if (m_slider) m_slider->go_to(m_slider->GetPos(), false);
    return 0;
}
