/*
 * Qt Test suite for the glyph base layer: reference-counted callbacks, event dispatch from
 * simulated and real pointer and key input, arrow-key navigation, the shared tip, timers, updaters
 * and key translation. Each test gets a fresh shown window from init(), and cleanup() deletes it
 * and requires CGlyph::GlyphCount() to be back at zero, so every glyph must be parented to top or
 * deleted by the test. RecordingGlyph and RecordingCallback append to one shared EventLog,
 * "g<id>:" entries for the glyph and "c:" for its callback, and tests compare the joined log to
 * fix the order in which events arrive.
 */
#include "auto_scroller.h"
#include "bmp_button_shower.h"
#include "cglyph_tip.h"
#include "control_id.h"
#include "glyph_updater.h"
#include "recording.h"
#include "ui_updater.h"
#include "virtual_key.h"

#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// A callback that records whether it was deleted.
class WatchedCallback : public CCallback
{
public:
    // The flag must outlive the callback, because the destructor writes through this pointer.
    explicit WatchedCallback(bool* deleted) : m_deleted(deleted) {}
    // Setting the flag on destruction lets a test see exactly which Release() freed the object.
    ~WatchedCallback() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// Each glyph's neighbours are the glyphs with the next lower and higher ids; arrow keys move along.
class RowCallback : public CCallback
{
public:
    // Lower id is the left neighbour and higher id, or ringRight when set, the right one; the zero
    // arguments leave a direction without a neighbour, as the Key_Up check shows.
    int OnKeyDown(GlyphEvent* e) override
    {
        const int id = e->sender->id();
        return Navigate(e->sender->parentWidget(), id - 1, 0, ringRight ? ringRight : id + 1, 0);
    }
    // Records the id of each glyph the pointer is moved onto, or -1 without a sender; the
    // arrow-key test reads this to see where navigation landed.
    int OnMouseEnter(GlyphEvent* e) override
    {
        entered << (e->sender ? e->sender->id() : -1);
        return 0;
    }
    // When non-zero, every glyph's right neighbour becomes this id, so disabled glyphs can be made
    // to point back at each other.
    int ringRight = 0;
    QList<int> entered;
};

// Counts OnAction and OffAction calls so updaterSwitching can check which Update, ForceOn and
// ApplyOnAndClear calls actually act.
class CountingUpdater : public UI_updater
{
public:
    void OnAction() override { ++on; }
    void OffAction() override { ++off; }
    int on = 0;
    int off = 0;
};

// Forwards Enable to the base so the state really changes, while counting calls; Draw only counts,
// so a test can see whether painting reached it.
class CountingGlyph : public CGlyph
{
public:
    void Enable(bool enable) override
    {
        ++enableCalls;
        CGlyph::Enable(enable);
    }
    void Draw(QPainter&) override { ++draws; }
    int enableCalls = 0;
    int draws = 0;
};

// Records every index AutoScroller asks it to scroll to.
struct FakePool
{
    void scroll_to(int index) { scrolledTo << index; }
    QList<int> scrolledTo;
};

// Global screen position of the widget's centre, for QCursor::setPos; a 40 x 40 glyph gives local
// (20, 20).
QPoint centreOf(const QWidget* w)
{
    return w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

class GlyphBaseTest : public QObject
{
    Q_OBJECT

    QWidget* top = nullptr;
    // Shared by every recording glyph and callback in a test; init() replaces it so entries never
    // carry over.
    EventLog log;

    // Create takes left, top, right and bottom, so this glyph is 40 x 40 at (x, 10). The callback
    // is set before Create so that it also hears Created, as the first log check shows.
    RecordingGlyph* makeGlyph(int id, int x, RecordingCallback* callback = nullptr)
    {
        auto* g = new RecordingGlyph(&log);
        if (callback) g->SetCallback(callback);
        if (!g->Create(top, x, 10, x + 40, 50, id)) return nullptr;
        return g;
    }

private slots:
    // Fresh 400 x 200 window at (100, 100) for each test.
    void init()
    {
        log = EventLog();
        top = ShownTestWindow(QRect(100, 100, 400, 200));
    }
    // Deleting the window destroys its child glyphs; the count check then catches any glyph a test
    // left behind.
    void cleanup()
    {
        delete top;
        top = nullptr;
        QCOMPARE(CGlyph::GlyphCount(), 0);
    }

    // One AddRef more than Release keeps the object alive; the last Release deletes it.
    void releaseDeletesAtZero()
    {
        bool deleted = false;
        auto* callback = new WatchedCallback(&deleted);
        callback->AddRef();
        callback->AddRef();
        callback->Release();
        QVERIFY(!deleted);
        callback->Release();
        QVERIFY(deleted);

        // A new callback starts unreferenced, so a single Release deletes it.
        deleted = false;
        (new WatchedCallback(&deleted))->Release(); // never referenced: deleted at once
        QVERIFY(deleted);
    }

    // SetCallback takes one reference per glyph, not per call; DestroyWindow drops the glyph's
    // reference and clears Callback(), and the last remaining reference goes with b. Deleting a
    // afterwards shows an object whose window is already gone can still be deleted.
    void callbackDetachedWithTheWindow()
    {
        bool deleted = false;
        auto* callback = new WatchedCallback(&deleted);
        auto* a = new CGlyph;
        auto* b = new CGlyph;
        QVERIFY(a->Create(top, 0, 0, 10, 10, 1));
        QVERIFY(b->Create(top, 20, 0, 30, 10, 2));
        a->SetCallback(callback);
        a->SetCallback(callback); // the same callback again keeps its one reference
        b->SetCallback(callback);
        QCOMPARE(callback->RefCount(), 2u);
        a->DestroyWindow();
        QCOMPARE(callback->RefCount(), 1u);
        QVERIFY(!a->Callback());
        delete b;
        QVERIFY(deleted);
        delete a;
    }

    // Enter and move come from the real cursor moving over the glyph; a press records button flags
    // and local coordinates; a left release inside adds Click after LButtonUp and clears
    // ButtonDown(), while the right button gives no Click.
    void pressAndReleaseInside()
    {
        auto* callback = new RecordingCallback(&log);
        RecordingGlyph* g = makeGlyph(1, 10, callback);
        QVERIFY(g);
        QCOMPARE(log.joined(), QStringLiteral("g1:Created,c:Created"));
        log.entries.clear();

        QCursor::setPos(centreOf(g));
        // QTRY_ because the real cursor's move reaches the widget only through the event loop.
        QTRY_COMPARE(log.joined(), QStringLiteral("g1:MouseEnter,c:MouseEnter,g1:MouseMove,c:MouseMove"));
        log.entries.clear();
        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(5, 6));
        QCOMPARE(callback->LastEvent().flags, MK_LBUTTON);
        QCOMPARE(callback->LastEvent().x, 5);
        QCOMPARE(callback->LastEvent().y, 6);
        QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(5, 6));
        QCOMPARE(log.joined(),
                 QStringLiteral("g1:LButtonDown,c:LButtonDown,g1:LButtonUp,c:LButtonUp,g1:Click,c:Click"));
        QCOMPARE(callback->LastEvent().code, int(Click));
        QCOMPARE(callback->LastEvent().sender, g);
        QVERIFY(!g->ButtonDown());

        log.entries.clear();
        QTest::mousePress(g, Qt::RightButton, {}, QPoint(5, 6));
        QCOMPARE(callback->LastEvent().flags, MK_RBUTTON);
        QTest::mouseRelease(g, Qt::RightButton, {}, QPoint(5, 6));
        QCOMPARE(log.joined(), QStringLiteral("g1:RButtonDown,c:RButtonDown,g1:RButtonUp,c:RButtonUp"));
    }

    // A real double click yields exactly one Click, from the first press and release; the second
    // press arrives as DoubleClick followed by a plain LButtonUp.
    void doubleClickGivesOneClick()
    {
        RecordingGlyph* g = makeGlyph(1, 10);
        log.entries.clear();
        // Through the window, as the platform delivers a real double click.
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, g->mapTo(top, QPoint(5, 5)));
        // Pointer enter and move entries are dropped so only the button sequence is compared.
        log.entries.removeAll(QStringLiteral("g1:MouseEnter"));
        log.entries.removeAll(QStringLiteral("g1:MouseMove"));
        QCOMPARE(log.joined(),
                 QStringLiteral("g1:LButtonDown,g1:LButtonUp,g1:Click,g1:DoubleClick,g1:LButtonUp"));
    }

    // Without the poll, leaving and coming back during a press is a Drag and the release still
    // clicks. If the poll sees the pointer outside first, the glyph sends MouseLeave and drops its
    // pressed state, so coming back is a fresh enter and the release gives no Click.
    void dragLeavingAndComingBack_data()
    {
        QTest::addColumn<bool>("pollNotices");
        QTest::addColumn<QString>("events");
        QTest::newRow("back before the poll")
            << false << QStringLiteral("LButtonDown,MouseMove,Drag,LButtonUp,Click");
        QTest::newRow("poll saw the pointer outside")
            << true << QStringLiteral("LButtonDown,MouseLeave,MouseEnter,MouseMove,LButtonUp");
    }
    void dragLeavingAndComingBack()
    {
        QFETCH(bool, pollNotices);
        QFETCH(QString, events);
        auto* callback = new RecordingCallback(&log);
        RecordingGlyph* g = makeGlyph(1, 10, callback);
        // A 10 ms poll lets the QTRY_ wait below see the pointer-outside check quickly.
        g->SetPollInterval(10);
        QCursor::setPos(centreOf(g));
        QTRY_VERIFY(g->PointerInside());
        log.entries.clear();

        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(5, 5));
        // Qt sends the moves after a press to the pressed widget wherever the pointer is; outside
        // the glyph they are not the glyph's.
        QTest::mouseMove(g, QPoint(200, 5));
        if (pollNotices) {
            // Only the real cursor moving away lets the poll notice; simulated moves do not move
            // it.
            QCursor::setPos(top->mapToGlobal(QPoint(300, 150)));
            QTRY_VERIFY(!g->PointerInside());
            QVERIFY(!g->ButtonDown());
        }
        QTest::mouseMove(g, QPoint(6, 6));
        QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(6, 6));
        // Only the callback's entries are compared, as the glyph logs the same events itself.
        QStringList got;
        for (const QString& e : std::as_const(log.entries))
            if (e.startsWith(QLatin1String("c:"))) got << e.mid(2);
        QCOMPARE(got.join(QLatin1Char(',')), events);
    }

    // withCursor and withTick make SetCursor and Tick loggable, so anything dispatched would
    // appear; timer 99 firing during the wait, the enter and the click must all be swallowed,
    // leaving only SetCursor. Painting is checked separately: a disabled glyph still draws.
    void disabledGlyphDispatchesNothingButCursorAndPaint()
    {
        log.withCursor = true;
        log.withTick = true;
        auto* callback = new RecordingCallback(&log);
        auto* g = new RecordingGlyph(&log);
        g->SetCallback(callback);
        g->Enable(false);
        QVERIFY(g->Create(top, 10, 10, 50, 50, 1));
        QVERIFY(g->SetTimer(99, 1));
        QCursor::setPos(centreOf(g));
        QTest::qWait(20);
        QTest::mouseClick(g, Qt::LeftButton, {}, QPoint(5, 5));
        // SetCursor can repeat as the pointer moves, so duplicates are removed before comparing.
        log.entries.removeDuplicates();
        QCOMPARE(log.joined(), QStringLiteral("g1:SetCursor,c:SetCursor"));
        QCOMPARE(callback->LastEvent().code, int(NoGlyphEvent)); // SetCursor is not recorded

        auto* painted = new CountingGlyph;
        painted->Enable(false);
        QVERIFY(painted->Create(top, 60, 10, 100, 50, 2));
        painted->grab();
        QVERIFY(painted->draws > 0);
    }

    // One callback serving two glyphs keeps only the last event, whichever glyph sent it;
    // releasing a after b's press makes a's Click the latest.
    void sharedCallbackHoldsTheLastEvent()
    {
        auto* callback = new RecordingCallback(&log);
        RecordingGlyph* a = makeGlyph(1, 10, callback);
        RecordingGlyph* b = makeGlyph(2, 60, callback);
        QTest::mousePress(a, Qt::LeftButton, {}, QPoint(1, 2));
        QCOMPARE(callback->LastEvent().sender, a);
        QTest::mousePress(b, Qt::RightButton, {}, QPoint(3, 4));
        QCOMPARE(callback->LastEvent().sender, b);
        QCOMPARE(callback->LastEvent().code, int(RButtonDown));
        QCOMPARE(callback->LastEvent().x, 3);
        QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(1, 2));
        QCOMPARE(callback->LastEvent().sender, a);
        QCOMPARE(callback->LastEvent().code, int(Click));
    }

    // With no callback Dispatch returns 0 but still stamps the sender; with one it returns the
    // handler's value; an unknown code is kept in LastEvent yet returns 0.
    void dispatchResultAndUnknownCodes()
    {
        struct Answering : CCallback
        {
            int OnClick(GlyphEvent*) override { return 7; }
        };
        // On the stack, so it is destroyed when the function returns, before cleanup() deletes
        // top; the Answering callback goes with it through the glyph's reference.
        CGlyph g;
        QVERIFY(g.Create(top, 0, 0, 10, 10, 1));
        GlyphEvent click;
        click.code = Click;
        QCOMPARE(g.Dispatch(&click), 0);
        QCOMPARE(click.sender, &g);
        g.SetCallback(new Answering);
        QCOMPARE(g.Dispatch(&click), 7);
        GlyphEvent odd;
        odd.code = 42;
        QCOMPARE(g.Dispatch(&odd), 0);
        QCOMPARE(g.Callback()->LastEvent().code, 42); // recorded, then dropped
    }

    void arrowKeysSkipDisabledNeighbours()
    {
        auto* callback = new RowCallback;
        QList<CGlyph*> row;
        for (int id = 1; id <= 4; ++id) {
            auto* g = new CGlyph;
            g->SetCallback(callback);
            // Glyphs of 40 x 41 placed 50 pixels apart, ids 1 to 4 from left to right.
            QVERIFY(g->Create(top, 10 + (id - 1) * 50, 10, 50 + (id - 1) * 50, 51, id));
            row << g;
        }
        row[1]->Enable(false);
        row[2]->Enable(false);

        // From glyph 1, Right skips the disabled glyphs 2 and 3 and lands the pointer on 4;
        // navigation leaves the skipped glyphs disabled.
        QTest::keyClick(row[0], Qt::Key_Right);
        QCOMPARE(callback->entered.value(0), 4);
        QCOMPARE(QCursor::pos(), row[3]->mapToGlobal(QPoint(20, 20))); // (40 / 2, 41 / 2)
        QVERIFY(!row[1]->IsEnabled());
        QVERIFY(!row[2]->IsEnabled());

        callback->entered.clear();
        QTest::keyClick(row[3], Qt::Key_Left);
        QCOMPARE(callback->entered.value(0), 1);

        callback->entered.clear();
        QTest::keyClick(row[0], Qt::Key_Up); // no upper neighbour
        QTest::keyClick(row[0], Qt::Key_A);
        QTest::keyClick(row[3], Qt::Key_Right); // no glyph with id 5
        QVERIFY(callback->entered.isEmpty());

        // Disabled glyphs that point at each other pass the key round only so far.
        callback->ringRight = 3;
        // With ringRight 3, glyph 3's right neighbour is itself and disabled, so the search stops
        // without entering any glyph.
        QTest::keyClick(row[2], Qt::Key_Right);
        QVERIFY(callback->entered.isEmpty());
    }

    // From the rows: Update(true) acts only when not already on, Update(false) acts every time,
    // and ApplyOnAndClear performs an on action and leaves the updater off, so a later
    // Update(true) acts again. ForceOn followed by Update(true) gives one on action in all.
    void updaterSwitching_data()
    {
        QTest::addColumn<QString>("steps"); // + Update(true), - Update(false), F ForceOn, A ApplyOnAndClear
        QTest::addColumn<int>("onActions");
        QTest::addColumn<int>("offActions");
        QTest::addColumn<bool>("finallyOn");
        QTest::newRow("on twice acts once") << "++" << 1 << 0 << true;
        QTest::newRow("off twice acts twice") << "--" << 0 << 2 << false;
        QTest::newRow("on off on") << "+-+" << 2 << 1 << true;
        QTest::newRow("forced on, then on") << "F+" << 1 << 0 << true;
        QTest::newRow("applied, then on again") << "A+" << 2 << 0 << true;
        QTest::newRow("on, applied") << "+A" << 2 << 0 << false;
    }
    void updaterSwitching()
    {
        QFETCH(QString, steps);
        CountingUpdater updater;
        // Characters other than the four step letters fall through the switch and do nothing.
        for (QChar step : steps) {
            switch (step.toLatin1()) {
            case '+':
                updater.Update(true);
                break;
            case '-':
                updater.Update(false);
                break;
            case 'F':
                updater.ForceOn();
                break;
            case 'A':
                updater.ApplyOnAndClear();
                break;
            }
        }
        QTEST(updater.on, "onActions");
        QTEST(updater.off, "offActions");
        QTEST(updater.IsOn(), "finallyOn");
    }

    // Checks the concrete updaters: Glyph_updater enables and disables its glyph, BmpButton_shower
    // hides and shows its widget, and AutoScroller scrolls to index 0 on each on while off does
    // nothing.
    void updatersActOnTheirTargets()
    {
        auto* g = new CountingGlyph;
        QVERIFY(g->Create(top, 0, 0, 10, 10, 1));
        Glyph_updater enabler(g);
        enabler.Update(false);
        enabler.Update(false);
        QVERIFY(!g->IsEnabled());
        QCOMPARE(g->enableCalls, 1); // a disabled glyph is not disabled again
        enabler.Update(true);
        QVERIFY(g->IsEnabled());

        // Parented to top, so cleanup() frees it.
        auto* shown = new QWidget(top);
        shown->show();
        BmpButton_shower shower(shown);
        shower.Update(false);
        QVERIFY(shown->isHidden());
        shower.Update(true);
        QVERIFY(!shown->isHidden());

        FakePool pool;
        AutoScroller<FakePool> scroller(&pool);
        scroller.Update(true);
        scroller.Update(false);
        scroller.Update(true);
        QCOMPARE(pool.scrolledTo, QList<int>({0, 0}));

        delete g; // an updater outlives its target quietly
        // These calls must leave the freed glyph alone; the test passes by not crashing.
        enabler.Update(false);
        enabler.Update(true);
    }

    // The shared tip appears with the first glyph window, not the first glyph object, is shared by
    // later windows, survives while any glyph window exists and is deleted with the last one;
    // QPointer turns null on that deletion. A later Create makes a new tip.
    void sharedTipFollowsTheGlyphWindows()
    {
        QVERIFY(!CGlyph::SharedTip());
        auto* a = new CGlyph;
        QVERIFY(!CGlyph::SharedTip()); // made by the first window, not the first object
        QVERIFY(a->Create(top, 0, 0, 10, 10, 1));
        QPointer<CGlyphTip> first = CGlyph::SharedTip();
        QVERIFY(first);
        QVERIFY(first->IsActive());
        auto* b = new CGlyph;
        QVERIFY(b->Create(top, 20, 0, 30, 10, 2));
        QCOMPARE(CGlyph::SharedTip(), first.data());
        // a and b are both counted here; a's window is destroyed below while the object lives on
        // until its delete.
        QCOMPARE(CGlyph::GlyphCount(), 2);
        a->DestroyWindow();
        QVERIFY(first);
        delete b;
        QVERIFY(!first);
        QVERIFY(!CGlyph::SharedTip());
        auto* c = new CGlyph;
        QVERIFY(c->Create(top, 0, 0, 10, 10, 3));
        QVERIFY(CGlyph::SharedTip());
        delete a;
        delete c;
        QCOMPARE(CGlyph::GlyphCount(), 0);
    }

    // Create fails without a parent or on a second call; a good Create sets geometry from left,
    // top, right and bottom, the id FindControl looks up, and a window title that begins
    // "GlyphBase:" and ends ":<id>".
    void createRefusals()
    {
        CGlyph g;
        QVERIFY(!g.Create(nullptr, 0, 0, 10, 10, 1)); // a child needs a parent
        QVERIFY(g.Create(top, 0, 0, 10, 20, 7));
        QCOMPARE(g.geometry(), QRect(0, 0, 10, 20));
        QCOMPARE(g.id(), 7);
        QCOMPARE(FindControl(top, 7), &g);
        QVERIFY(g.windowTitle().startsWith(QLatin1String("GlyphBase:")));
        QVERIFY(g.windowTitle().endsWith(QLatin1String(":7")));
        QVERIFY(!g.Create(top, 0, 0, 10, 10, 1)); // already made
    }

    // SetTimer returns the id it was given and each Tick carries that id in key; after KillTimer a
    // 15 ms wait must log nothing.
    void timersTickWithTheirIds()
    {
        log.withTick = true;
        auto* callback = new RecordingCallback(&log);
        RecordingGlyph* g = makeGlyph(1, 10, callback);
        QCOMPARE(g->SetTimer(138, 1), 138);
        QTRY_COMPARE(callback->last.code, int(Tick));
        QCOMPARE(callback->last.key, 138);
        g->KillTimer(138);
        log.entries.clear();
        QTest::qWait(15);
        QVERIFY(log.entries.isEmpty());
    }

    // A null QString leaves the tip text as it was; only an empty, non-null string clears it.
    void tipTextKeepsOnNull()
    {
        CGlyph g;
        g.SetTipText(QStringLiteral("Render"));
        g.SetTipText(QString());
        QCOMPARE(g.TipText(), QStringLiteral("Render"));
        g.SetTipText(QStringLiteral(""));
        QVERIFY(g.TipText().isEmpty());
    }

    // Pins the Qt key to key-code mapping and checks that MouseKeyFlags ORs button and modifier
    // flags together.
    void virtualKeys()
    {
        QCOMPARE(VirtualKeyFromQt(Qt::Key_Left), 37);
        QCOMPARE(VirtualKeyFromQt(Qt::Key_Down), 40);
        QCOMPARE(VirtualKeyFromQt(Qt::Key_A), 0x41);
        QCOMPARE(VirtualKeyFromQt(Qt::Key_F1), 112);
        QCOMPARE(VirtualKeyFromQt(Qt::Key_Return), 13);
        QCOMPARE(MouseKeyFlags(Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier),
                 MK_LBUTTON | MK_RBUTTON | MK_SHIFT);
    }
};

// QTEST_MAIN builds the application and runs the slots; the .moc include is needed because
// Q_OBJECT is used in a .cpp file.
QTEST_MAIN(GlyphBaseTest)
#include "glyph_base_test.moc"
