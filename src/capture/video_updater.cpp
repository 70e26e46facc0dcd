/*
 * Turns the clip view's live video on or off; a view already destroyed is skipped.
 */
#include "video_updater.h"

#include "clip_view.h"

Video_updater::Video_updater(ClipView* view) : m_view(view) {}

void Video_updater::OnAction()
{
    if (m_view) m_view->video_on();
}

void Video_updater::OffAction()
{
    if (m_view) m_view->video_off();
}
