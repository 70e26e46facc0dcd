/*
 * Routes a transport button's clicks to the action registered for its control id. It repeats
 * Forward and Backward while they are held and clears the recording flag after Stop.
 */
#include "preview_callback.h"

#include "action.h"
#include "cglyph.h"
#include "preview_actions.h"

int Preview_callback::OnClick(GlyphEvent* event)
{
    if (!event || !event->sender) return 0;
    return run(event->sender->id());
}

int Preview_callback::OnTick(GlyphEvent* event)
{
    if (!event || !event->sender) return 0;
    const int id = event->sender->id();
    if ((id == PreviewActions::kForwardId || id == PreviewActions::kBackwardId) &&
        event->sender->ButtonDown())
        return OnClick(event);
    return 0;
}

int Preview_callback::run(int controlId)
{
    Action* action = m_actions ? m_actions->action_for(controlId) : nullptr;
    if (!action) return 0;
    const int result = action->execute(this);
    // The flag is cleared only after the action runs, because StopAct reads is_recording() to
    // choose between ending a capture and stopping playback.
    if (controlId == PreviewActions::kStopId) m_actions->clear_recording();
    return result;
}
