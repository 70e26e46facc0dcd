#include "storyboard_callback.h"

#include "cglyph.h"
#include "storyboard.h"

int Storyboard_callback::OnLButtonDown(GlyphEvent* event)
{
    auto* story = event ? qobject_cast<Storyboard*>(event->sender) : nullptr;
    if (!story) return 0;
    m_story = story;
    const int i = story->hit_test(event->x, event->y);
    // Only the frame moves at the press; the preview follows at the release.
    if (i >= 0 && i < story->count() && story->select(i)) {
        set_dragged(story->current_item());
        begin_capture();
    } else {
        // A click on the strip's empty space lets go of the selected clip, and the preview of it.
        set_dragged(nullptr);
        if (story->has_highlight()) story->unhighlight();
    }
    return 0;
}

int Storyboard_callback::OnRButtonDown(GlyphEvent* event)
{
    auto* story = event ? qobject_cast<Storyboard*>(event->sender) : nullptr;
    // The right button during a drag lets go of the clip.
    if (story && dragging() && dragged()) story->unhighlight();
    return 0;
}

void Storyboard_callback::end_capture()
{
    PoolImpl_callback::end_capture();
    if (m_story) m_story->end_drag();
}

void Storyboard_callback::drop_on(QWidget* target)
{
    Storyboard* story = m_story;
    if (!story) return;
    ClipObj* clip = dragged();
    if (target != story) {
        if (story->clip_view_empty())
            story->unhighlight();
        else
            story->Invalidate();
        return;
    }
    const QPoint at = story->mapFromGlobal(drop_point());
    const int wanted = story->hit_test(at.x(), at.y());
    const int placed = story->put_item(wanted, clip);
    if (placed == -1 || placed == -2) {
        story->unhighlight();
        return;
    }
    if (placed != wanted || story->clip_view_empty() || !story->clip_view_shows(story->item_at(placed))) {
        story->hide_live();
        story->highlight(placed);
    } else {
        story->select(placed);
    }
}
