/*
 * Handles the pointer events of a pool's glyphs. A left press on a clip records it as dragged and
 * grabs the mouse. Moves switch the pointer between the drop and no-drop shapes, and the release
 * drops on the storyboard or on another cell of the same pool before giving the capture back.
 * m_dragging links these steps: only begin_capture sets it and only end_capture clears it, and
 * drags, releases and right presses check it. The right button highlights a clip and opens a menu
 * whose commands are posted to the pool.
 */
#include "pool_impl_callback.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "ccursor.h"
#include "cglyph.h"
#include "clip_pool_impl.h"
#include "error.h"
#include "exe_obj.h"
#include "message_box.h"
#include "storyboard_clips.h"
#include "virtual_key.h"
#include "window_message.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <exception>

ClipPool_impl* PoolImpl_callback::pool_of(const GlyphEvent* event)
{
    return event ? qobject_cast<ClipPool_impl*>(event->sender) : nullptr;
}

QWidget* PoolImpl_callback::window_at(QPoint screen)
{
    return QApplication::widgetAt(screen);
}

namespace {
// Event coordinates are in the sender's client space; without a sender they are returned
// unchanged.
QPoint ScreenPoint(const GlyphEvent* event)
{
    return event->sender ? event->sender->mapToGlobal(QPoint(event->x, event->y))
                         : QPoint(event->x, event->y);
}
} // namespace

int PoolImpl_callback::OnLButtonDown(GlyphEvent* event)
{
    ClipPool_impl* pool = pool_of(event);
    if (!pool) return 0;
    const int i = pool->hit_test(event->x, event->y);
    // -1 is a point between cells. A point in an empty cell (index count or more) clears the
    // dragged clip and the highlight without capturing.
    if (i == -1) return 0;
    if (i < pool->count()) {
        pool->highlight(i);
        m_dragged = pool->current_item();
        begin_capture();
    } else {
        m_dragged = nullptr;
        pool->unhighlight();
    }
    return 0;
}

void PoolImpl_callback::begin_capture()
{
    CGlyph* sender = LastEvent().sender;
    if (!sender) return;
    m_captured = sender;
    QWidget* holder = QWidget::mouseGrabber();
    // The sender itself is not remembered, so end_capture never hands the grab back to the glyph
    // it is releasing. The QPointer turns null if the former holder is destroyed.
    m_previous_capture = holder != sender ? holder : nullptr;
    sender->grabMouse();
    m_dragging = true;
}

int PoolImpl_callback::OnDrag(GlyphEvent* event)
{
    // A move with the right button down changes no pointer.
    if (event->flags & MK_RBUTTON) return 0;
    ClipPool_impl* pool = pool_of(event);
    // Only a drag that began with a press on a clip moves anything: after the context menu the glyph
    // still believes its button is down.
    if (!pool || !m_dragging || !pool->current_item()) return 0;
    drag_over(window_at(ScreenPoint(event)));
    return 0;
}

void PoolImpl_callback::drag_over(QWidget* target)
{
    const bool accepts = StoryboardClips::from_window(target) || qobject_cast<ClipPool_impl*>(target);
    CCursor::Shared()->SetFromResource(accepts ? kDropCursor : kNoDropCursor);
}

int PoolImpl_callback::OnLButtonUp(GlyphEvent* event)
{
    ClipPool_impl* pool = pool_of(event);
    // A release without the press of a drag before it (a press between cells, or on another window)
    // drops nothing.
    if (!pool || !m_dragging) return 0;
    // The release point is kept for drop_on and drop_on_storyboard, which run after the grab has
    // been released.
    m_point = ScreenPoint(event);
    // The drop may ask the user something: a message box must have the mouse to itself.
    if (m_captured && QWidget::mouseGrabber() == m_captured) m_captured->releaseMouse();
    if (pool->current_item()) drop_on(window_at(m_point));
    end_capture();
    return 0;
}

void PoolImpl_callback::end_capture()
{
    m_dragging = false;
    // A hidden former holder does not get the grab back. The glyph's own grab is released only if
    // it still holds it.
    if (m_previous_capture && m_previous_capture->isVisible())
        m_previous_capture->grabMouse();
    else if (m_captured && QWidget::mouseGrabber() == m_captured)
        m_captured->releaseMouse();
    m_previous_capture = nullptr;
    CCursor::Shared()->SetStandard(CCursor::kArrow);
}

void PoolImpl_callback::drop_on(QWidget* target)
{
    if (!target || !m_dragged) return;
    if (StoryboardClips::from_window(target)) {
        drop_on_storyboard(target);
        return;
    }
    auto* pool = qobject_cast<ClipPool_impl*>(target);
    // A drop on a pool only acts within the pool the press captured, and only while the
    // highlighted clip is still the one pressed.
    if (!pool || pool != m_captured.data() || !pool->current_item()) return;
    const QPoint at = pool->mapFromGlobal(m_point);
    const int i = pool->hit_test(at.x(), at.y());
    if (i == -1 || m_dragged != pool->current_item()) return;
    // i may name an empty cell (count or more); put_item receives it as it is.
    pool->put_item(i, m_dragged);
}

void PoolImpl_callback::drop_on_storyboard(QWidget* target)
{
    StoryboardClips* story = StoryboardClips::from_window(target);
    if (!story || !story->accepts_drop()) return;
    ClipObj* clip = m_dragged;
    // The checks run in this order: self-extractors, then any kind other than video and bitmap,
    // then the clip open in the preview. Each ends with a message.
    if (dynamic_cast<ExeObj*>(clip)) {
        ShowMessageBox(LangString("Common", "Cannot edit exe", "You cannot edit a Self-Extractor."));
        return;
    }
    if (!dynamic_cast<AviObj*>(clip) && !dynamic_cast<BmpObj*>(clip)) {
        ShowMessageBox(LangString("Common", "Can only edit AviBmp", "You can only edit AVI/Bitmap files."));
        return;
    }
    if (const QString shown = story->clip_view_file(); !shown.isEmpty() && shown == clip->path()) {
        ShowMessageBox(LangString("Common", "Cannot edit a clip on Preview",
                                  "This clip is open in the preview. Go back to the camera first."));
        return;
    }
    try {
        clip->Validate();
        // The storyboard receives the clone; the pool keeps its own clip.
        std::unique_ptr<ClipObj> copy = clip->Clone();
        story->drop_clip(std::move(copy), m_point);
    } catch (const Error& e) {
        Error::handled();
        ShowMessageBox(LangFormat("String format", "Delete item",
                                  QStringLiteral("%s\n\nPlease delete this item."), {e.text()}));
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
        ShowMessageBox(LangString("Common", "Unknown error", "Unknown error"));
    }
}

int PoolImpl_callback::OnMouseMove(GlyphEvent* event)
{
    ClipPool_impl* pool = pool_of(event);
    if (!pool) return 0;
    const int i = pool->hit_test(event->x, event->y);
    if (i == -1) return 0;
    // An empty cell passes -1, while a gap has already returned above, leaving the tip as it was.
    pool->show_tip(i < pool->count() ? i : -1);
    return 0;
}

int PoolImpl_callback::OnRButtonDown(GlyphEvent* event)
{
    ClipPool_impl* pool = pool_of(event);
    // The menu waits for the drag in progress to end.
    if (!pool || m_dragging) return 0;
    const int i = pool->hit_test(event->x, event->y);
    // Gaps and empty cells open no menu.
    if (i == -1 || i >= pool->count()) return 0;
    pool->highlight(i);
    // m_dragged is set so that the menu texts use this clip's file name.
    m_dragged = pool->current_item();
    show_menu(pool, *event);
    return 0;
}

void PoolImpl_callback::show_menu(ClipPool_impl* pool, const GlyphEvent& event)
{
    if (!m_dragged) return;
    const QString name = PathFileName(m_dragged->path());
    // The pool may go while the menu is open (the window closing): the menu goes with it then.
    QPointer<QMenu> menu = new QMenu(pool);
    struct Entry
    {
        const char* key; // section "String format"
        const char* def;
        int command;
    };
    // Each entry formats its text with the clip's file name in place of %s.
    const Entry entries[] = {{"ClipMenu.SendMail", "Send \"%s\" by mail", ClipPool_impl::kSendCommand},
                             {"ClipMenu.Delete", "Delete \"%s\"", ClipPool_impl::kDeleteCommand}};
    for (const Entry& e : entries) {
        QAction* action =
            menu->addAction(LangFormat("String format", e.key, QString::fromUtf8(e.def), {name}));
        // The command reaches the pool as the menu's owner, after the menu has gone.
        QObject::connect(action, &QAction::triggered, pool,
                         [pool, id = e.command] { PostWindowMessage(pool, ClipPool_impl::kCommand, id); });
    }
    menu->exec(ScreenPoint(&event));
    // If the pool was destroyed during exec, it took the menu with it and the QPointer is null, so
    // this deletes nothing.
    delete menu.data();
}
