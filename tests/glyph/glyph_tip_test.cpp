/*
 * Tests the tooltip that glyphs share, as returned by CGlyph::SharedTip(), and how CLabel places
 * and paints its text. Each tip test builds one window holding one glyph through makeGlyph, moves
 * the real pointer, and waits in restAt until the tip's anchor reports the resting point before it
 * checks timers, visibility and geometry. The show delay and the glyph-tip switch are global
 * settings, so init sets them before every test. Cleanup restores the delay after deleting the
 * window, and deleting the window must also remove the shared tip. The label tests create a CLabel
 * over a pixmap and check both the computed Placement and the pixels it paints.
 */
#include "cglyph_tip.h"
#include "clabel.h"
#include "recording.h"

#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <QtTest>

class GlyphTipTest : public QObject
{
    Q_OBJECT

    QWidget* top = nullptr;
    CGlyph* glyph = nullptr;

    // A glyph with a tip whose client point (30, 30) is the screen point (100, 200).
    void makeGlyph(QPoint topLeft = QPoint(60, 160), int width = 100)
    {
        top = new QWidget;
        // The window's client area starts at topLeft. With the default (60, 160) and the glyph's
        // origin at (10, 10), client point (30, 30) lands on screen at (60 + 10 + 30, 160 + 10 +
        // 30) = (100, 200), the point most tests rest on.
        top->setGeometry(QRect(topLeft, QSize(width + 20, 100)));
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        glyph = new CGlyph;
        QVERIFY(glyph->Create(top, 10, 10, 10 + width, 90, 1));
        glyph->SetTipText(QStringLiteral("Render"));
    }
    // Looked up on every call instead of being stored, because cleanup expects the shared tip to
    // be gone once the glyph's window is deleted.
    CGlyphTip* tip() { return CGlyph::SharedTip(); }
    void restAt(QPoint global)
    {
        QCursor::setPos(global);
        // A matching anchor shows that the tip has seen the pointer rest at this exact screen
        // point, which is the starting condition for its show timer.
        QTRY_COMPARE(tip()->Anchor(), global);
    }

private slots:
    void init()
    {
        // Parks the pointer far from every test window, so no glyph sees it before the test moves
        // it.
        QCursor::setPos(5, 5);
        CGlyph::EnableGlyphTips(true);
        // A 1 ms delay keeps the QTRY waits short. Cleanup puts back 500 so later tests start from
        // the usual delay.
        TFXDataTip::SetShowDelay(1);
    }
    void cleanup()
    {
        delete top;
        top = nullptr;
        // The shared tip lives only as long as some glyph does, so deleting the window that owns
        // the glyph must leave none behind.
        QVERIFY(!CGlyph::SharedTip());
        TFXDataTip::SetShowDelay(500);
    }

    void showsBelowTheRestingPoint()
    {
        makeGlyph();
        QCOMPARE(TFXDataTip::ShowDelay(), 1);
        restAt(QPoint(100, 200));
        QTRY_VERIFY(tip()->isVisible());
        QCOMPARE(TFXDataTip::ShownTip(), tip());
        const QFontMetrics metrics(TFXDataTip::TipFont());
        const int w = metrics.horizontalAdvance(QStringLiteral("Render"));
        const int h = metrics.height();
        const QRect box = tip()->geometry();
        // For the rest at (100, 200) the tip's box starts 4 pixels left of the pointer and 22
        // below it. Its width is the text advance plus 8 (4 on each side), and its height is the
        // font height plus 4 (from 222 to 200 + h + 26).
        QCOMPARE(box.left(), 96);
        QCOMPARE(box.left() + box.width(), 100 + w + 4);
        QCOMPARE(box.top(), 222);
        QCOMPARE(box.top() + box.height(), 200 + h + 26);
        // The hot square is 4 by 4 pixels centred on the resting point, covering x 98 to 101 and y
        // 198 to 201.
        QCOMPARE(tip()->HotRect(), QRect(98, 198, 4, 4));
        // Showing the tip must not take activation away from the glyph's window.
        QVERIFY(!tip()->isActiveWindow());
        // A pop-up of the glyph's window, so that a desktop where windows cannot place themselves still
        // puts it under the pointer.
        QCOMPARE(tip()->windowHandle()->transientParent(), top->windowHandle());
    }

    void showsOnlyAfterARestOnOneSpot()
    {
        makeGlyph();
        TFXDataTip::SetShowDelay(60000); // the test fires the timer itself
        restAt(QPoint(100, 200));
        // The pending timer's id, kept so the next step can tell whether the timer was restarted.
        const int pending = tip()->PendingTimer();
        QVERIFY(pending);
        // Another move to the same spot keeps the pending show.
        QTest::mouseMove(glyph, QPoint(30, 30));
        // The same id means the move to the same screen point neither cancelled nor restarted the
        // timer.
        QCOMPARE(tip()->PendingTimer(), pending);
        // One pixel further starts it again.
        restAt(QPoint(101, 200));
        QVERIFY(tip()->PendingTimer());

        // The delay ends while the pointer is one pixel away from where it rested: no tip.
        QCursor::setPos(5, 5);
        // Delivers the expiry directly with the pending id, since the 60-second delay would not
        // fire within the test. The pointer has already left the resting point.
        QTimerEvent expired(tip()->PendingTimer());
        QCoreApplication::sendEvent(tip(), &expired);
        QVERIFY(!tip()->isVisible());
        // The expiry clears the pending id even though it showed nothing.
        QCOMPARE(tip()->PendingTimer(), 0);
    }

    void shiftedToEndAtTheScreenEdge()
    {
        // geometry().right() is the last pixel column, so adding 1 gives the exclusive right edge.
        const int screenRight = QGuiApplication::primaryScreen()->geometry().right() + 1;
        // The window is 120 wide, so its right edge meets the screen edge and a long tip cannot
        // fit to the right of the pointer.
        makeGlyph(QPoint(screenRight - 120, 100));
        glyph->SetTipText(QStringLiteral("A tip far too long to fit beside the pointer"));
        restAt(glyph->mapToGlobal(QPoint(90, 10)));
        QTRY_VERIFY(tip()->isVisible());
        const QRect box = tip()->geometry();
        // The tip is shifted left until it ends exactly at the screen edge instead of running past
        // it.
        QCOMPARE(box.left() + box.width(), screenRight);
        const QFontMetrics metrics(TFXDataTip::TipFont());
        // Same padding as the unshifted tip: the text advance plus 8.
        QCOMPARE(box.width(), metrics.horizontalAdvance(glyph->TipText()) + 8);
    }

    void anyKeyHidesAndStillArrives()
    {
        makeGlyph();
        auto* edit = new QLineEdit(top);
        edit->setGeometry(0, 0, 10, 10);
        edit->show();
        restAt(QPoint(100, 200));
        QTRY_VERIFY(tip()->isVisible());
        // The key goes to a line edit in the glyph's window, not to the tip.
        QTest::keyClick(edit, Qt::Key_A);
        QVERIFY(!tip()->isVisible());
        QVERIFY(!TFXDataTip::ShownTip());
        // Hiding the tip does not swallow the key: the line edit still receives the typed letter.
        QCOMPARE(edit->text(), QStringLiteral("a"));
    }

    void pressesAndLeavingHide()
    {
        makeGlyph();
        // A 10 ms poll lets the test see quickly that the pointer has left.
        glyph->SetPollInterval(10);
        restAt(QPoint(100, 200));
        QTRY_VERIFY(tip()->isVisible());
        // A button press over the glyph hides the tip at once, with no waiting.
        QTest::mousePress(glyph, Qt::RightButton, {}, QPoint(30, 30));
        QVERIFY(!tip()->isVisible());
        QTest::mouseRelease(glyph, Qt::RightButton, {}, QPoint(30, 30));

        // A new resting point one pixel off restarts the show, so the tip appears again.
        restAt(QPoint(101, 201));
        QTRY_VERIFY(tip()->isVisible());
        QCursor::setPos(5, 5);
        QTRY_VERIFY(!tip()->isVisible()); // the leave poll

        // Moving over the tip outside the small square around the resting point hides it; a press on
        // the shared tip does not.
        restAt(QPoint(100, 200));
        QTRY_VERIFY(tip()->isVisible());
        QTest::mousePress(tip(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(tip()->isVisible());
        QTest::mouseRelease(tip(), Qt::LeftButton, {}, QPoint(2, 2));
        // The event's global position (101, 201) is the last pixel inside the hot square (98, 198,
        // 4, 4), and the tip stays. The local position (0, 0) is left unchanged for this event.
        QMouseEvent inside(QEvent::MouseMove, QPointF(0, 0), QPointF(101, 201), Qt::NoButton, {}, {});
        QCoreApplication::sendEvent(tip(), &inside);
        QVERIFY(tip()->isVisible());
        // The tip's local (5, 5) maps to global (96 + 5, 222 + 5) = (101, 227), well below the hot
        // square, so this move hides it.
        QMouseEvent outside(QEvent::MouseMove, QPointF(5, 5), QPointF(96 + 5, 222 + 5), Qt::NoButton, {}, {});
        QCoreApplication::sendEvent(tip(), &outside);
        QVERIFY(!tip()->isVisible());
    }

    void plainTipHidesOnPress()
    {
        makeGlyph();
        // A tip created on its own, not the glyphs' shared one: it must be made active before it
        // schedules anything.
        TFXDataTip plain;
        QVERIFY(plain.CreateTip(nullptr));
        plain.SetActive(true);
        plain.ScheduleTip(glyph, 30, 30, QStringLiteral("Plain"));
        // Scheduling converts the glyph's client point (30, 30) into the same screen anchor (100,
        // 200) that makeGlyph sets up.
        QCOMPARE(plain.Anchor(), QPoint(100, 200));
        // Shows at once, without waiting for the delay.
        plain.ShowTip();
        QVERIFY(plain.isVisible());
        // Unlike the shared tip, a plain tip hides on a press on itself.
        QTest::mouseClick(&plain, Qt::LeftButton);
        QVERIFY(!plain.isVisible());

        TFXDataTip inactive;
        inactive.CreateTip(nullptr);
        inactive.ScheduleTip(glyph, 30, 30, QStringLiteral("Plain"));
        QCOMPARE(inactive.PendingTimer(), 0); // not active: nothing scheduled
        inactive.SetActive(true);
        inactive.ScheduleTip(glyph, 500, 30, QStringLiteral("Plain"));
        // x = 500 lies beyond the glyph's 100-pixel width, so no show is scheduled even for an
        // active tip.
        QCOMPARE(inactive.PendingTimer(), 0); // outside the glyph
    }

    void globalSwitchLeavesOnlyAlwaysTips()
    {
        makeGlyph();
        // Turns tips off for every glyph. The glyph still tracks the pointer, as PointerInside
        // shows.
        CGlyph::EnableGlyphTips(false);
        QCursor::setPos(100, 200);
        QTRY_VERIFY(glyph->PointerInside());
        QCOMPARE(tip()->PendingTimer(), 0);
        // The anchor was never set, so the pointer's rest was not even recorded.
        QCOMPARE(tip()->Anchor(), QPoint(0, 0));
        // An always-tip glyph shows its tip even while the global switch is off.
        glyph->SetAlwaysTip(true);
        restAt(QPoint(101, 200));
        QTRY_VERIFY(tip()->isVisible());
    }

    void labelPlacement_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("draws");
        QTest::addColumn<QString>("expected"); // "left" x = 3, "right" ends at W - 3, "centre"
        QTest::newRow("centred") << 2 << "Ready" << true << "centre";
        // Alignment 2 falls back to the left placement when the text is wider than the label.
        QTest::newRow("centred but too wide") << 2 << "Recording a very long clip indeed" << true << "left";
        QTest::newRow("left") << 3 << "Ready" << true << "left";
        QTest::newRow("right") << 4 << "Ready" << true << "right";
        // Alignment 5 stays centred even when the text overflows.
        QTest::newRow("always centred, too wide")
            << 5 << "Recording a very long clip indeed" << true << "centre";
        // Alignment 7 gives no placement, so nothing is drawn.
        QTest::newRow("no alignment") << 7 << "Ready" << false << "";
    }
    void labelPlacement()
    {
        QFETCH(int, alignment);
        QFETCH(QString, text);
        QFETCH(bool, draws);
        QFETCH(QString, expected);
        makeGlyph();
        // The label comes out one pixel smaller than the picture in each direction, which the size
        // check below confirms.
        const QPixmap picture(101, 31);
        CLabel label;
        label.SetBold(1);
        QVERIFY(label.CreateLabel(top, text, &picture, 0, 0, 2));
        QCOMPARE(label.size(), QSize(100, 30));
        QCOMPARE(label.LabelFont().weight(), QFont::Bold);
        QVERIFY(QFontMetrics(label.LabelFont()).height() <= 20);
        label.SetAlignment(alignment);
        label.SetShadow(true);

        const CLabel::Placement place = label.Place();
        QCOMPARE(place.draw, draws);
        if (!draws) return;
        const QFontMetrics metrics(label.LabelFont());
        const int w = metrics.horizontalAdvance(text);
        // Vertical centring in the 30-pixel label: with a font height of 15, top = 15 - 7 = 8.
        QCOMPARE(place.top, 30 / 2 - metrics.height() / 2);
        if (expected == QLatin1String("left")) {
            QCOMPARE(place.textX, 3);
            // The shadow sits 2 pixels right of the text, both for left placement and for the
            // others below.
            QCOMPARE(place.shadowX, 5);
        } else if (expected == QLatin1String("right")) {
            QCOMPARE(place.textX + w, 100 - 3);
            QCOMPARE(place.shadowX + w, 100 - 1);
        } else {
            // Centred on x = 50: a 40-pixel-wide text starts at 30 and its shadow at 32.
            QCOMPARE(place.textX, 50 - w / 2);
            QCOMPARE(place.shadowX, place.textX + 2);
        }
    }

    void labelDrawsTextAndShadow()
    {
        makeGlyph();
        QPixmap picture(101, 31);
        // The black background is painted through, so any exact white or red pixel must come from
        // the text or its shadow.
        picture.fill(Qt::black);
        CLabel label;
        QVERIFY(label.CreateLabel(top, QStringLiteral("HHHH"), &picture, 0, 0, 2));
        label.SetTextColor(Qt::white);
        label.SetShadowColor(Qt::red);
        label.SetShadow(true);
        const QImage shot = label.grab().toImage();
        bool white = false, red = false;
        // Exact colour matches need pixels fully covered by a glyph stroke; the solid uprights of
        // "HHHH" provide them.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                white |= c == Qt::white;
                red |= c == Qt::red;
            }
        QVERIFY(white);
        QVERIFY(red);
    }
};

QTEST_MAIN(GlyphTipTest)
#include "glyph_tip_test.moc"
