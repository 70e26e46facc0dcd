/*
 * Routes glyph events to CCallback's virtual handlers and moves the keyboard focus between
 * controls. Navigate reads the key from the event that the glyph's Dispatch recorded, so it only
 * acts when called from a handler of a dispatched event. A disabled neighbour is enabled briefly
 * and handed a copy of that event so that its callback repeats the move. navigationDepth bounds
 * that chain across all callbacks.
 */
#include "ccallback.h"

#include "cglyph.h"
#include "control_id.h"
#include "virtual_key.h"

#include <QCursor>
#include <QPointer>

namespace {
// A ring of disabled neighbours would pass the key round for ever; no real panel has a row this long.
constexpr int kMaxNavigationDepth = 64;
// Shared by all callbacks because a forwarded move re-enters Navigate through another glyph's
// callback; it counts the forwards now in progress.
int navigationDepth = 0;
} // namespace

int CCallback::Handle(GlyphEvent* event)
{
    switch (event->code) {
    case LButtonDown:
        return OnLButtonDown(event);
    case LButtonUp:
        return OnLButtonUp(event);
    case RButtonDown:
        return OnRButtonDown(event);
    case RButtonUp:
        return OnRButtonUp(event);
    case MouseMove:
        return OnMouseMove(event);
    case Drag:
        return OnDrag(event);
    case Click:
        return OnClick(event);
    case DoubleClick:
        return OnDoubleClick(event);
    case MouseEnter:
        return OnMouseEnter(event);
    case MouseLeave:
        return OnMouseLeave(event);
    case KeyDown:
        return OnKeyDown(event);
    case Tick:
        return OnTick(event);
    case SetCursor:
        return OnSetCursor(event);
    case Created:
        return OnCreated(event);
    default:
        return 0;
    }
}

int CCallback::Navigate(QWidget* parent, int leftId, int upId, int rightId, int downId)
{
    int id = 0;
    // Any key other than the four arrows returns 0 without moving.
    switch (m_event.key) {
    case VK_LEFT:
        id = leftId;
        break;
    case VK_UP:
        id = upId;
        break;
    case VK_RIGHT:
        id = rightId;
        break;
    case VK_DOWN:
        id = downId;
        break;
    default:
        return 0;
    }
    QWidget* neighbour = FindControl(parent, id);
    if (!neighbour) return 0;

    auto* glyph = qobject_cast<CGlyph*>(neighbour);
    if (glyph && !glyph->IsEnabled()) {
        if (navigationDepth >= kMaxNavigationDepth) return 0;
        ++navigationDepth;
        // Hold ourselves: the neighbour's callback may be us, and its handlers may detach it.
        AddRef();
        // Passing a copy keeps the sender that Dispatch writes out of this callback's own recorded
        // event.
        GlyphEvent forwarded = m_event;
        QPointer<CGlyph> guard(glyph);
        // Dispatch drops events while disabled, so the neighbour is enabled just for this call; it
        // is disabled again only if it still exists.
        glyph->Enable(true);
        const int result = glyph->Dispatch(&forwarded);
        if (guard) glyph->Enable(false);
        --navigationDepth;
        Release();
        return result;
    }

    // The geometry is in the parent's coordinates, so the top-left is mapped through the parent
    // and half the size is added. Example: a 40×20 control at (100, 50) in a parent at screen
    // (300, 200) puts the pointer at (420, 260).
    const QRect r = neighbour->geometry();
    const QPoint centre =
        neighbour->parentWidget() ? neighbour->parentWidget()->mapToGlobal(r.topLeft()) : r.topLeft();
    QCursor::setPos(centre + QPoint(r.width() / 2, r.height() / 2));
    // The enter event goes straight to this callback's handler, not through the neighbour's
    // Dispatch, and is not recorded; its sender is null when the neighbour is not a glyph.
    GlyphEvent enter;
    enter.code = MouseEnter;
    enter.sender = glyph;
    return OnMouseEnter(&enter);
}
