/*
 * Moves a pool frame's slider and grid together when a spinner is clicked or held, and refuses a
 * step that would take the slider out of its range.
 */
#include "spinner_callback.h"

#include "cglyph.h"
#include "clip_pool.h"
#include "clip_pool_impl.h"
#include "pool_slider.h"

int Spinner_callback::OnClick(GlyphEvent* event)
{
    if (!m_frame || !event->sender) return 0;
    Pool_slider* slider = m_frame->slider();
    ClipPool_impl* grid = m_frame->grid();
    if (!slider || !grid) return 0;
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
    slider->GetRange(&minimum, &maximum);
    const long long p = slider->nearest_value();
    const long long s = slider->Step();
    // One row of the grid is two items of the slider (its two columns).
    switch (event->sender->id()) {
    case kUpSpinner:
        // Signed arithmetic lets v go below zero near the top: p 10 with step 1 gives 8, while p 1
        // gives -1 and nothing moves.
        if (const long long v = p - s - 1; v >= static_cast<long long>(minimum)) {
            slider->SetPos(int(v));
            grid->scroll_back(1);
        }
        break;
    case kDownSpinner:
        if (const long long v = p + s + 1; v <= static_cast<long long>(maximum)) {
            slider->SetPos(int(v));
            grid->scroll_by(1);
        }
        break;
    default:
        break;
    }
    return 0;
}

int Spinner_callback::OnTick(GlyphEvent* event)
{
    if (!event->sender) return 0;
    const int id = event->sender->id();
    // A tick counts only while the button is down, so it does nothing once the button is released.
    if ((id == kUpSpinner || id == kDownSpinner) && event->sender->ButtonDown()) OnClick(event);
    return 0;
}
