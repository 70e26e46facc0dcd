#pragma once

#include "ccallback.h"

#include <QPoint>
#include <QPointer>

class CGlyph;
class ClipObj;
class ClipPool_impl;
class QWidget;

// The pointer interaction of a pool grid: a left press on a clip highlights it and starts a drag with
// the mouse captured; releasing over the storyboard puts a copy of the clip there, releasing over
// another cell of the same pool exchanges the two clips. While dragging the pointer shows whether
// the window underneath takes a drop; over a clip its tip shows; the right button opens the clip's
// context menu (send by mail, delete). The storyboard's callback builds on it.
class PoolImpl_callback : public CCallback
{
public:
    // The skin's pointer shapes: a drop is possible here, no drop here.
    static constexpr int kDropCursor = 132;
    static constexpr int kNoDropCursor = 133;

    int OnLButtonDown(GlyphEvent* event) override;
    int OnLButtonUp(GlyphEvent* event) override;
    int OnRButtonDown(GlyphEvent* event) override;
    int OnDrag(GlyphEvent* event) override;
    int OnMouseMove(GlyphEvent* event) override;
    // A double click is nothing beyond the press and release it consists of.
    int OnDoubleClick(GlyphEvent*) override { return 0; }

    // Gives the mouse capture back to its former holder (or releases it) and restores the arrow.
    virtual void end_capture();
    // Captures the mouse to the window of the last event, remembering the former holder.
    virtual void begin_capture();
    // The release of a drag over target (null: no window of the program).
    virtual void drop_on(QWidget* target);
    // The pointer of a drag over target: the drop shape over a pool or the storyboard, else no-drop.
    virtual void drag_over(QWidget* target);

    ClipObj* dragged() const { return m_dragged; }
    // Between a press that took the capture and its release.
    bool dragging() const { return m_dragging; }

    // The pool that sent the event; null for any other sender.
    static ClipPool_impl* pool_of(const GlyphEvent* event);
    // The window of the program at a screen point (the deepest child); null outside them all.
    static QWidget* window_at(QPoint screen);

protected:
    // The screen position of the event being handled, for drop_on.
    QPoint drop_point() const { return m_point; }
    void set_dragged(ClipObj* clip) { m_dragged = clip; }
    // Puts a copy of the dragged clip on the storyboard, after its checks.
    void drop_on_storyboard(QWidget* storyboard);

private:
    void show_menu(ClipPool_impl* pool, const GlyphEvent& event);

    ClipObj* m_dragged = nullptr; // the pool's; not owned
    QPointer<QWidget> m_previous_capture;
    QPointer<CGlyph> m_captured;
    bool m_dragging = false;
    QPoint m_point;
};
