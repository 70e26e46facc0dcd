#pragma once

#include "glyph_event.h"

#include <QString>
#include <QWidget>

#include <map>

class CCallback;
class CGlyphTip;
class QPainter;

// A borderless, bitmap-painted child window that turns raw mouse, keyboard and timer input into
// glyph events. Every event goes first to the glyph's own handler (the On... virtuals, empty here),
// then to the attached CCallback, which holds the application logic. The glyph never captures the
// mouse itself: after a press it sees the pointer only while it is over it, and a 200 ms poll notices
// when the pointer has left (MouseLeave), forgetting a held button; the window system's leave event
// ends the hover too, where the pointer's global position is not kept up to date.
//
// Life: construct, Create (the window exists; Created is the first event), DestroyWindow or delete.
// All glyphs share one tip window, made with the first glyph window and deleted with the last.
class CGlyph : public QWidget
{
    Q_OBJECT

public:
    // Window styles of Create.
    static constexpr unsigned kChild = 0x40000000;
    static constexpr unsigned kVisible = 0x10000000;
    // Timer identifiers of the leave poll: the first, and the one tried when the first is refused.
    static constexpr int kLeavePollTimer = 4235;
    static constexpr int kLeavePollTimerAlternative = 4236;

    CGlyph();
    ~CGlyph() override;

    // Makes the window at the rectangle (parent client coordinates, right and bottom exclusive) with
    // the control id. Returns false when the window exists already or a child has no parent.
    bool Create(QWidget* parent, int left, int top, int right, int bottom, int id,
                unsigned style = kChild | kVisible, unsigned exStyle = 0);
    bool WindowExists() const { return m_windowExists; }
    // Destroys the window (the object stays): detaches the callback, stops the timers, and deletes
    // the shared tip when this was the last glyph window.
    void DestroyWindow();
    // The control id given to Create.
    int id() const;

    // Attaches a callback (holding one reference) in place of the current one; null just detaches.
    void SetCallback(CCallback* callback);
    void DetachCallback();
    CCallback* Callback() const { return m_callback; }

    // A null string leaves the tip text unchanged; any other (also an empty one) replaces it.
    void SetTipText(const QString& text);
    const QString& TipText() const { return m_tipText; }
    // Show this glyph's tip even while glyph tips are switched off globally.
    void SetAlwaysTip(bool always) { m_alwaysTip = always; }
    bool AlwaysTip() const { return m_alwaysTip; }

    // While disabled the glyph dispatches no events (it still paints and still gets OnSetCursor).
    // Only stores the flag: no repaint, and the window itself stays enabled.
    virtual void Enable(bool enable);
    bool IsEnabled() const { return m_enabled; }
    // Repaints the whole window.
    virtual void Invalidate();
    // Paints the glyph; the painter's clip is the part to repaint. Empty here.
    virtual void Draw(QPainter& dc);

    // Delivers one event: to a callback's record (as passed in), then with this glyph as sender to
    // the glyph's handler and the callback's. Returns the callback's result, or the glyph's without
    // a callback; 0 while disabled.
    int Dispatch(GlyphEvent* event);

    // Timers by the program's identifiers; each fires a Tick whose key is the identifier.
    // SetTimer returns the identifier, or 0 when no timer could be started.
    int SetTimer(int timerId, int milliseconds);
    void KillTimer(int timerId);
    // The identifier of the running leave poll, 0 when none runs.
    int LeavePollTimer() const { return m_leavePollTimer; }
    void SetPollInterval(int milliseconds) { m_pollInterval = milliseconds; }
    int PollInterval() const { return m_pollInterval; }

    bool PointerInside() const { return m_pointerInside; }
    bool ButtonDown() const { return m_buttonDown; }

    // Glyphs constructed and not yet destroyed.
    static int GlyphCount();
    // The tip window all glyphs share; null before the first glyph window and after the last.
    static CGlyphTip* SharedTip();
    // The global tip switch (initially on). While off only glyphs with the always-tip flag show tips.
    static void EnableGlyphTips(bool enable);
    static bool GlyphTipsEnabled();

    // The handlers of the glyph's own reactions, called before the callback's; empty here.
    virtual int OnLButtonDown(GlyphEvent*) { return 0; }
    virtual int OnLButtonUp(GlyphEvent*) { return 0; }
    virtual int OnRButtonDown(GlyphEvent*) { return 0; }
    virtual int OnRButtonUp(GlyphEvent*) { return 0; }
    virtual int OnMouseMove(GlyphEvent*) { return 0; }
    virtual int OnDrag(GlyphEvent*) { return 0; }
    virtual int OnClick(GlyphEvent*) { return 0; }
    virtual int OnDoubleClick(GlyphEvent*) { return 0; }
    virtual int OnMouseEnter(GlyphEvent*) { return 0; }
    virtual int OnMouseLeave(GlyphEvent*) { return 0; }
    virtual int OnKeyDown(GlyphEvent*) { return 0; }
    virtual int OnTick(GlyphEvent*) { return 0; }
    virtual int OnSetCursor(GlyphEvent*) { return 0; }
    virtual int OnCreated(GlyphEvent*) { return 0; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The window-message handlers: what the platform would call for this window.
    void PointerMoved(std::uint32_t flags, QPoint pos);
    void LeftPressed(std::uint32_t flags, QPoint pos);
    void LeftReleased(std::uint32_t flags, QPoint pos);
    void RightPressed(std::uint32_t flags, QPoint pos);
    void RightReleased(std::uint32_t flags, QPoint pos);
    void CursorRequested();
    void LeavePoll();
    // The pointer is gone: hides the tip, dispatches MouseLeave and forgets a held button.
    void PointerLeft();
    // Qt sends every move and release after a press to the pressed widget; the platform sends them to
    // the window under the pointer. Returns true when the event belongs to another window.
    bool RoutedElsewhere(QMouseEvent* event);
    int DispatchMouse(GlyphEventCode code, std::uint32_t flags, QPoint pos);
    void StartLeavePoll();
    void StopTimers();
    QRect ScreenRect() const;

    CCallback* m_callback = nullptr;
    bool m_alwaysTip = false;
    bool m_pointerInside = false;
    bool m_buttonDown = false;
    int m_leavePollTimer = 0;
    QString m_tipText;
    bool m_enabled = true;
    int m_pollInterval = 200;

    bool m_windowExists = false;
    bool m_counted = false;
    std::map<int, int> m_timers; // the program's timer identifier -> Qt's
};
