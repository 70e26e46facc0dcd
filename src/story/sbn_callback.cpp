/*
 * Sends clicks and held-button ticks from the two arrow glyphs to a one-step scroll of the
 * iterator, picking the direction by the sender's id. Other ids, or a missing iterator, event or
 * sender, do nothing.
 */
#include "sbn_callback.h"

#include "cglyph.h"
#include "iterator.h"

int SBN_callback::OnClick(GlyphEvent* event)
{
    if (!m_iterator || !event || !event->sender) return 0;
    switch (event->sender->id()) {
    case kLeftId:
        m_iterator->scroll_backward(1);
        break;
    case kRightId:
        m_iterator->scroll_forward(1);
        break;
    default:
        break;
    }
    return 0;
}

int SBN_callback::OnTick(GlyphEvent* event)
{
    if (event && event->sender && event->sender->ButtonDown()) OnClick(event);
    return 0;
}
