/*
 * Implements CGlyph. Qt's mouse, key, timer and paint events are turned into platform-style
 * handlers (PointerMoved, LeftPressed and the like). These build GlyphEvents and pass them to
 * Dispatch, which calls the glyph's own handler and then the attached callback. File-wide state
 * counts the live glyphs and owns the single tip window. Any handler may delete the glyph or
 * detach its callback, so the code holds the callback with CallbackHold and checks a QPointer
 * before touching members after each dispatch.
 */
#include "cglyph.h"

#include "ccallback.h"
#include "cglyph_tip.h"
#include "control_id.h"
#include "virtual_key.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
// Each glyph adds itself once and removes itself once; m_counted records whether it is in the
// count now.
int glyphCount = 0;
CGlyphTip* sharedTip = nullptr;
bool glyphTipsEnabled = true;

// Keeps a callback alive while one of its handlers runs: the handler may detach it from the glyph.
class CallbackHold
{
public:
    explicit CallbackHold(CCallback* callback) : m_callback(callback)
    {
        if (m_callback) m_callback->AddRef();
    }
    ~CallbackHold()
    {
        if (m_callback) m_callback->Release();
    }
    CallbackHold(const CallbackHold&) = delete;
    CallbackHold& operator=(const CallbackHold&) = delete;

private:
    CCallback* m_callback;
};

int CallGlyphHandler(CGlyph* glyph, GlyphEvent* event)
{
    switch (event->code) {
    case LButtonDown:
        return glyph->OnLButtonDown(event);
    case LButtonUp:
        return glyph->OnLButtonUp(event);
    case RButtonDown:
        return glyph->OnRButtonDown(event);
    case RButtonUp:
        return glyph->OnRButtonUp(event);
    case MouseMove:
        return glyph->OnMouseMove(event);
    case Drag:
        return glyph->OnDrag(event);
    case Click:
        return glyph->OnClick(event);
    case DoubleClick:
        return glyph->OnDoubleClick(event);
    case MouseEnter:
        return glyph->OnMouseEnter(event);
    case MouseLeave:
        return glyph->OnMouseLeave(event);
    case KeyDown:
        return glyph->OnKeyDown(event);
    case Tick:
        return glyph->OnTick(event);
    case SetCursor:
        return glyph->OnSetCursor(event);
    case Created:
        return glyph->OnCreated(event);
    default:
        return 0;
    }
}
} // namespace

CGlyph::CGlyph()
{
    // Counted from construction, so a glyph made and deleted without a window still balances the
    // count in its destructor.
    ++glyphCount;
    m_counted = true;
    // Tracking delivers moves with no button held, which enter, hover tips and the leave poll
    // depend on.
    setMouseTracking(true);
}

CGlyph::~CGlyph()
{
    if (m_windowExists) {
        DestroyWindow();
    } else if (m_counted) {
        // A glyph whose window was never made still leaves the count, so the shared tip can go.
        m_counted = false;
        --glyphCount;
        if (glyphCount == 0 && sharedTip) {
            delete sharedTip;
            sharedTip = nullptr;
        }
    }
    // After DestroyWindow the callback is already gone; this covers a glyph that never had a
    // window.
    if (m_callback) DetachCallback();
}

bool CGlyph::Create(QWidget* parent, int left, int top, int right, int bottom, int id, unsigned style,
                    unsigned /*exStyle*/)
{
    // A second Create, or a child with no parent, fails before any state changes.
    if (m_windowExists || ((style & kChild) && !parent)) return false;
    // DestroyWindow takes the glyph out of the count; a new window puts it back.
    if (!m_counted) {
        ++glyphCount;
        m_counted = true;
    }
    setParent(parent);
    setWindowTitle(QString::asprintf("GlyphBase:%p:%d", static_cast<void*>(parent), id));
    SetControlId(this, id);
    setGeometry(left, top, right - left, bottom - top);
    m_windowExists = true;
    if (style & kVisible) show();

    if (!sharedTip) {
        sharedTip = new CGlyphTip;
        sharedTip->CreateTip(nullptr);
    }
    // Each Create switches the shared tip back on.
    sharedTip->SetActive(true);

    GlyphEvent created;
    created.code = Created;
    created.sender = this;
    created.flags = style;
    // The style travels in flags. Being dispatched, Created reaches a callback attached before
    // Create, and it is dropped if the glyph was disabled beforehand.
    Dispatch(&created);
    return true;
}

void CGlyph::DestroyWindow()
{
    if (!m_windowExists) return;
    // Cleared first, so handlers and repeated calls triggered by the steps below see the window as
    // gone.
    m_windowExists = false;
    StopTimers();
    if (mouseGrabber() == this) releaseMouse();
    hide();
    DetachCallback();
    if (m_counted) {
        m_counted = false;
        --glyphCount;
    }
    if (glyphCount == 0 && sharedTip) {
        delete sharedTip;
        sharedTip = nullptr;
    }
}

int CGlyph::id() const
{
    return ControlId(this);
}

void CGlyph::SetCallback(CCallback* callback)
{
    if (callback) callback->AddRef(); // first, in case the new callback is the current one
    DetachCallback();
    m_callback = callback;
}

void CGlyph::DetachCallback()
{
    // The pointer is cleared before Release, so a callback freed by that Release is no longer
    // reachable from the glyph.
    CCallback* old = m_callback;
    m_callback = nullptr;
    if (old) old->Release();
}

void CGlyph::SetTipText(const QString& text)
{
    if (!text.isNull()) m_tipText = text;
}

void CGlyph::Enable(bool enable)
{
    m_enabled = enable;
}

void CGlyph::Invalidate()
{
    if (m_windowExists) update();
}

void CGlyph::Draw(QPainter&) {}

int CGlyph::Dispatch(GlyphEvent* event)
{
    // A disabled glyph drops the event before recording it, so the callback's LastEvent stays that
    // of the last enabled dispatch.
    if (!m_enabled) return 0;
    CCallback* callback = m_callback;
    CallbackHold hold(callback);
    // Recorded before sender is overwritten, so the record keeps the sender it was given.
    if (callback) callback->Record(*event);
    event->sender = this;
    // A code outside LButtonDown..Created is recorded but reaches no handler, and the call returns
    // 0.
    if (event->code < LButtonDown || event->code > Created) return 0;
    const int own = CallGlyphHandler(this, event);
    if (!callback) return own;
    // The glyph's handler may have destroyed the glyph or detached the callback; the callback was
    // attached when the event arrived, so it still hears of it.
    return callback->Handle(event);
}

int CGlyph::SetTimer(int timerId, int milliseconds)
{
    // Id 0 is refused because 0 is the failure return and, in timerEvent, marks a Qt timer that no
    // program id owns.
    if (timerId == 0 || !m_windowExists) return 0;
    // An id that is started again first loses its old Qt timer, so each program id has at most one
    // running timer.
    KillTimer(timerId);
    const int qtId = startTimer(milliseconds);
    if (qtId == 0) return 0;
    m_timers[timerId] = qtId;
    return timerId;
}

void CGlyph::KillTimer(int timerId)
{
    auto it = m_timers.find(timerId);
    if (it == m_timers.end()) return;
    killTimer(it->second);
    m_timers.erase(it);
}

void CGlyph::StopTimers()
{
    for (const auto& [timerId, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    // The poll was among the timers just killed.
    m_leavePollTimer = 0;
}

int CGlyph::GlyphCount()
{
    return glyphCount;
}

CGlyphTip* CGlyph::SharedTip()
{
    return sharedTip;
}

void CGlyph::EnableGlyphTips(bool enable)
{
    glyphTipsEnabled = enable;
}

bool CGlyph::GlyphTipsEnabled()
{
    return glyphTipsEnabled;
}

QRect CGlyph::ScreenRect() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

int CGlyph::DispatchMouse(GlyphEventCode code, std::uint32_t flags, QPoint pos)
{
    GlyphEvent event;
    event.code = code;
    event.sender = this;
    event.flags = flags;
    event.x = pos.x();
    event.y = pos.y();
    return Dispatch(&event);
}

// --- what the platform delivers -------------------------------------------------------------------

bool CGlyph::RoutedElsewhere(QMouseEvent* event)
{
    // Events inside this glyph, or sent while it holds the grab, stay here. Any other event goes
    // to the glyph under the pointer; it is dropped when that is no glyph window or is this one.
    if (rect().contains(event->position().toPoint()) || mouseGrabber() == this) return false;
    const QPoint global = event->globalPosition().toPoint();
    auto* under = qobject_cast<CGlyph*>(QApplication::widgetAt(global));
    if (!under || under == this || !under->m_windowExists) return true;
    const std::uint32_t flags = MouseKeyFlags(event->buttons(), event->modifiers());
    const QPoint local = under->mapFromGlobal(global);
    if (event->type() == QEvent::MouseMove) {
        // As with a platform move, the target hears the cursor request before the move.
        under->CursorRequested();
        under->PointerMoved(flags, local);
    } else if (event->button() == Qt::LeftButton) {
        // The press never reached the target, so a Click there depends on a button it marked down
        // itself.
        under->LeftReleased(flags, local);
    } else if (event->button() == Qt::RightButton) {
        under->RightReleased(flags, local);
    }
    return true;
}

void CGlyph::mouseMoveEvent(QMouseEvent* event)
{
    if (RoutedElsewhere(event)) return;
    QPointer<CGlyph> alive(this);
    // The cursor is requested only while no widget holds the grab; the move is skipped if the
    // request's handlers deleted the glyph.
    if (!mouseGrabber()) CursorRequested();
    if (alive) PointerMoved(MouseKeyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
}

void CGlyph::mousePressEvent(QMouseEvent* event)
{
    QPointer<CGlyph> alive(this);
    // No rerouting for presses: Qt already sends a press to the widget under the pointer.
    if (!mouseGrabber()) CursorRequested();
    if (!alive) return;
    const std::uint32_t flags = MouseKeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        LeftPressed(flags, event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        RightPressed(flags, event->position().toPoint());
}

void CGlyph::mouseReleaseEvent(QMouseEvent* event)
{
    if (RoutedElsewhere(event)) return;
    const std::uint32_t flags = MouseKeyFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        LeftReleased(flags, event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        RightReleased(flags, event->position().toPoint());
}

void CGlyph::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives only as this event, as the platform's double-click
    // message does: the sequence is press, release, double click, release.
    if (!m_windowExists || event->button() != Qt::LeftButton) return;
    DispatchMouse(DoubleClick, MouseKeyFlags(event->buttons(), event->modifiers()),
                  event->position().toPoint());
}

void CGlyph::keyPressEvent(QKeyEvent* event)
{
    if (!m_windowExists) return;
    const QPoint pointer = QCursor::pos();
    GlyphEvent key;
    key.code = KeyDown;
    key.sender = this;
    // The low bits hold the repeat count (at least 1) and bit 30 marks an auto-repeat; for
    // example, one repeated key gives 0x40000001.
    key.flags = std::uint32_t(qMax(1, event->count())) | (event->isAutoRepeat() ? (1u << 30) : 0u);
    // These are screen coordinates, unlike the local coordinates of mouse events.
    key.x = pointer.x();
    key.y = pointer.y();
    key.key = VirtualKeyFromQt(event->key());
    Dispatch(&key);
}

void CGlyph::timerEvent(QTimerEvent* event)
{
    if (!m_windowExists) return;
    int timerId = 0;
    // Qt's timer id is mapped back to the program's; a timer that SetTimer did not start keeps 0.
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) timerId = id;
    }
    QPointer<CGlyph> alive(this);
    GlyphEvent tick;
    tick.code = Tick;
    tick.sender = this;
    tick.key = timerId;
    Dispatch(&tick);
    // The Tick handlers may have deleted the glyph or destroyed its window.
    if (!alive || !m_windowExists) return;
    // Only a timer unknown to the glyph reaches QWidget's handler; a program timer other than the
    // poll ends here after its Tick.
    if (timerId == 0 || timerId != m_leavePollTimer) {
        if (timerId == 0) QWidget::timerEvent(event);
        return;
    }
    LeavePoll();
}

void CGlyph::paintEvent(QPaintEvent* event)
{
    if (!m_windowExists) return;
    QPainter dc(this);
    dc.setClipRegion(event->region());
    Draw(dc);
}

void CGlyph::PointerMoved(std::uint32_t flags, QPoint pos)
{
    if (!m_windowExists) return;
    QPointer<CGlyph> alive(this);
    // Enter goes out on the first move after the pointer was outside; m_pointerInside is set only
    // if the glyph survived it.
    if (!m_pointerInside) {
        DispatchMouse(MouseEnter, flags, pos);
        if (!alive) return;
        m_pointerInside = true;
    }
    DispatchMouse(MouseMove, flags, pos);
    if (!alive) return;
    // A held button turns each move into Move followed by Drag.
    if (m_buttonDown) {
        DispatchMouse(Drag, flags, pos);
        if (!alive || !m_windowExists) return;
    }
    // Each move restarts the poll and reschedules the tip at the new position; an empty tip text
    // schedules nothing.
    StartLeavePoll();
    if (sharedTip && !m_tipText.isEmpty() && (glyphTipsEnabled || m_alwaysTip))
        sharedTip->ScheduleTip(this, pos.x(), pos.y(), m_tipText);
}

void CGlyph::StartLeavePoll()
{
    // Restarting on every move means the poll runs a full interval after the last move.
    if (m_leavePollTimer) KillTimer(m_leavePollTimer);
    m_leavePollTimer = SetTimer(kLeavePollTimer, m_pollInterval);
    // When neither id can be started, m_leavePollTimer stays 0 and only leaveEvent ends the hover.
    if (m_leavePollTimer == 0) m_leavePollTimer = SetTimer(kLeavePollTimerAlternative, m_pollInterval);
}

void CGlyph::LeftPressed(std::uint32_t flags, QPoint pos)
{
    if (!m_windowExists) return;
    if (sharedTip) sharedTip->HideTip();
    // This flag is what later allows LeftReleased to send a Click.
    m_buttonDown = true;
    DispatchMouse(LButtonDown, flags, pos);
}

void CGlyph::LeftReleased(std::uint32_t flags, QPoint pos)
{
    if (!m_windowExists) return;
    QPointer<CGlyph> alive(this);
    DispatchMouse(LButtonUp, flags, pos);
    if (!alive || !m_windowExists) return;
    // pos is local, so it is mapped to the screen before the comparison with ScreenRect; a release
    // outside gives LButtonUp without a Click.
    if (m_buttonDown && ScreenRect().contains(mapToGlobal(pos))) {
        DispatchMouse(Click, flags, pos);
        if (!alive) return;
    }
    // Cleared only if the glyph survived its handlers.
    m_buttonDown = false;
}

void CGlyph::RightPressed(std::uint32_t flags, QPoint pos)
{
    if (!m_windowExists) return;
    if (sharedTip) sharedTip->HideTip();
    m_buttonDown = true;
    DispatchMouse(RButtonDown, flags, pos);
}

void CGlyph::RightReleased(std::uint32_t flags, QPoint pos)
{
    if (!m_windowExists) return;
    // For the right button the flag is cleared before the dispatch, and no Click follows.
    m_buttonDown = false;
    DispatchMouse(RButtonUp, flags, pos);
}

void CGlyph::CursorRequested()
{
    if (!m_windowExists) return;
    // Delivered even to a disabled glyph, and not recorded in the callback.
    const QPoint pointer = QCursor::pos();
    GlyphEvent request;
    request.code = SetCursor;
    request.sender = this;
    request.x = pointer.x();
    request.y = pointer.y();
    CCallback* callback = m_callback;
    CallbackHold hold(callback);
    QPointer<CGlyph> alive(this);
    OnSetCursor(&request);
    // The callback is held whatever happens, but it hears the request only if the glyph's own
    // handler left the glyph alive.
    if (callback && alive) callback->OnSetCursor(&request);
}

void CGlyph::LeavePoll()
{
    // While this glyph holds the mouse capture (a slider thumb or a clip being dragged) the pointer
    // still belongs to it wherever it is; a leave now would end the drag under the user's hand.
    if (mouseGrabber() == this) return;
    // While the pointer is still inside, the poll keeps running and checks again after the next
    // interval.
    if (ScreenRect().contains(QCursor::pos())) return;
    PointerLeft();
}

void CGlyph::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // The poll alone misses a leave where the platform stops reporting the pointer once it is over
    // another program's window (Wayland keeps the last position inside the glyph): the window
    // system's own leave ends the hover at once. A drag holding the capture keeps its glyph.
    if (!m_windowExists || !m_pointerInside || mouseGrabber() == this) return;
    PointerLeft();
}

void CGlyph::PointerLeft()
{
    const QPoint pointer = QCursor::pos();
    if (sharedTip) sharedTip->HideTip();
    QPointer<CGlyph> alive(this);
    GlyphEvent leave;
    leave.code = MouseLeave;
    leave.sender = this;
    leave.x = pointer.x();
    leave.y = pointer.y();
    // A disabled glyph sends no MouseLeave, yet its hover state below is still reset.
    Dispatch(&leave);
    if (!alive) return;
    m_pointerInside = false;
    m_buttonDown = false;
    // The leave ends the poll; the next move into the glyph starts a new one.
    if (m_leavePollTimer) KillTimer(m_leavePollTimer);
    m_leavePollTimer = 0;
}
