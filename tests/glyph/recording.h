/*
 * Provides logging doubles for the glyph tests. Recording<Base> derives from CGlyph or CCallback
 * and overrides each event handler: it runs the base handler first, then keeps a copy of the event
 * and appends a line to a shared EventLog. Because the base result is computed before note runs,
 * any events raised from inside a base handler are logged before the one that caused them. The log
 * drops SetCursor and Tick unless a test switches them on, so a whole sequence compares as one
 * comma-joined string. ShownTestWindow gives each test a shown window with the pointer parked away
 * from it.
 */
#pragma once

#include "ccallback.h"
#include "cglyph.h"

#include <QCursor>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Glyphs and callbacks that write every event they hear into one shared log, as "g<id>:Event" and
// "c:Event", so that tests compare whole sequences.

inline QString EventName(int code)
{
    // Indexed by event code, so the order of the names has to follow the codes' values. Index 14
    // is the last entry, which is the bound checked below.
    static const char* const names[] = {"LButtonDown", "LButtonUp", "RButtonDown", "RButtonUp",  "MouseMove",
                                        "Drag",        "Click",     "DoubleClick", "MouseEnter", "MouseLeave",
                                        "KeyDown",     "Tick",      "SetCursor",   "Created",    "None"};
    // Codes outside 0 to 14 give "?" instead of reading past the table.
    return code >= 0 && code <= 14 ? QString::fromLatin1(names[code]) : QStringLiteral("?");
}

struct EventLog
{
    QStringList entries;
    bool withCursor = false; // SetCursor comes with every move and press; most tests leave it out
    bool withTick = false;   // so does the leave poll's Tick

    // Filtering happens only here. Recording::last still receives SetCursor and Tick events even
    // when the log leaves them out.
    void add(const QString& who, const GlyphEvent* event)
    {
        if (event->code == SetCursor && !withCursor) return;
        if (event->code == Tick && !withTick) return;
        entries << who + QLatin1Char(':') + EventName(event->code);
    }
    // Two entries join as, for example, "g1:MouseEnter,g1:MouseMove".
    QString joined() const { return entries.join(QLatin1Char(',')); }
};

template <class Base> class Recording : public Base
{
public:
    // The log is not owned and may be null; in that case only last is kept up to date.
    explicit Recording(EventLog* log) : m_log(log) {}

    int OnLButtonDown(GlyphEvent* e) override { return note(e, Base::OnLButtonDown(e)); }
    int OnLButtonUp(GlyphEvent* e) override { return note(e, Base::OnLButtonUp(e)); }
    int OnRButtonDown(GlyphEvent* e) override { return note(e, Base::OnRButtonDown(e)); }
    int OnRButtonUp(GlyphEvent* e) override { return note(e, Base::OnRButtonUp(e)); }
    int OnMouseMove(GlyphEvent* e) override { return note(e, Base::OnMouseMove(e)); }
    int OnDrag(GlyphEvent* e) override { return note(e, Base::OnDrag(e)); }
    int OnClick(GlyphEvent* e) override { return note(e, Base::OnClick(e)); }
    int OnDoubleClick(GlyphEvent* e) override { return note(e, Base::OnDoubleClick(e)); }
    int OnMouseEnter(GlyphEvent* e) override { return note(e, Base::OnMouseEnter(e)); }
    int OnMouseLeave(GlyphEvent* e) override { return note(e, Base::OnMouseLeave(e)); }
    int OnKeyDown(GlyphEvent* e) override { return note(e, Base::OnKeyDown(e)); }
    int OnTick(GlyphEvent* e) override { return note(e, Base::OnTick(e)); }
    int OnSetCursor(GlyphEvent* e) override { return note(e, Base::OnSetCursor(e)); }
    int OnCreated(GlyphEvent* e) override { return note(e, Base::OnCreated(e)); }

    // A copy of the most recent event of any kind, updated whether or not the log keeps it.
    GlyphEvent last;

private:
    // Receives the base result as an argument, so the base handler has already run. That result is
    // returned unchanged, so recording does not alter how the glyph reacts.
    int note(GlyphEvent* e, int result)
    {
        last = *e;
        if (m_log) m_log->add(who(), e);
        return result;
    }
    QString who() const
    {
        // Decided at compile time: glyphs are tagged with their id, such as "g3", while every
        // callback shares the tag "c".
        if constexpr (std::is_base_of_v<CGlyph, Base>)
            return QStringLiteral("g%1").arg(this->id());
        else
            return QStringLiteral("c");
    }

    EventLog* m_log;
};

using RecordingGlyph = Recording<CGlyph>;
using RecordingCallback = Recording<CCallback>;

// A shown top-level window for the glyphs of one test, with the pointer parked outside every window.
inline QWidget* ShownTestWindow(QRect geometry)
{
    auto* top = new QWidget;
    top->setGeometry(geometry);
    top->show();
    // A warning rather than QVERIFY, because QVERIFY returns without a value and cannot be used in
    // a function returning a pointer. The caller owns the window.
    if (!QTest::qWaitForWindowExposed(top)) qWarning("the test window was not exposed");
    // Parking the pointer and processing events lets any enter or leave caused by the new window
    // arrive before the test creates its glyphs.
    QCursor::setPos(5, 5);
    QCoreApplication::processEvents();
    return top;
}
