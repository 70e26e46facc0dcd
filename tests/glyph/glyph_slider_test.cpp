/*
 * Qt Test suite for CGlyphSlider: creation from a track picture and a four-picture thumb strip,
 * conversion between values and thumb position, jumping on a click, dragging under mouse capture,
 * thumb states and the slider updaters. Sliders are 200 x 20 or 20 x 200 with a 20 x 20 thumb, so
 * the thumb travels 180 pixels over the default range 0 to 10. leading() and along() let one data
 * row serve both orientations, and cleanup() requires that no widget still holds the mouse grab.
 */
#include "cglyph_slider.h"
#include "recording.h"
#include "slider_auto_scroller.h"
#include "slider_updater.h"

#include <QPainter>
#include <QtTest>

namespace {

// A track of the given size and a strip of four thumb pictures of 20 x 20 (normal red, pressed
// green, highlighted blue, disabled grey).
QPixmap track(QSize size)
{
    // Plain white track; the tests only need its size.
    QPixmap p(size);
    p.fill(Qt::white);
    return p;
}

QPixmap thumbStrip()
{
    // Four 20 x 20 pictures side by side, 80 pixels wide.
    QImage image(80, 20, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::gray};
    for (int i = 0; i < 4; ++i)
        p.fillRect(i * 20, 0, 20, 20, colours[i]);
    return QPixmap::fromImage(image);
}

// Reads the slider's value whenever the slider reports a drag, as the owners' callbacks do.
class ValueReader : public CCallback
{
public:
    explicit ValueReader(CGlyphSlider* slider) : m_slider(slider) {}
    // Reads GetPos during OnDrag, so the thumb must already have moved when Drag is dispatched.
    int OnDrag(GlyphEvent*) override
    {
        values << m_slider->GetPos();
        return 0;
    }
    QList<int> values;

private:
    CGlyphSlider* m_slider;
};

} // namespace

class GlyphSliderTest : public QObject
{
    Q_OBJECT

    QWidget* top = nullptr;

    CGlyphSlider* makeSlider(bool vertical)
    {
        auto* slider = new CGlyphSlider;
        const QSize size = vertical ? QSize(20, 200) : QSize(200, 20);
        // The slider is placed at (10, 10); nullptr on any refused creation.
        if (!slider->CreateAt(top, track(size), thumbStrip(), 10, 10, 100, vertical)) return nullptr;
        return slider;
    }
    // Leading edge of the thumb along the slider's axis, so rows compare one number in either
    // orientation.
    int leading(CGlyphSlider* s) { return s->IsVertical() ? s->ThumbRect().top() : s->ThumbRect().left(); }
    // A point pos pixels along the axis and 10 across, the middle of the 20-pixel track.
    QPoint along(CGlyphSlider* s, int pos) { return s->IsVertical() ? QPoint(10, pos) : QPoint(pos, 10); }

private slots:
    void init() { top = ShownTestWindow(QRect(100, 100, 400, 300)); }
    void cleanup()
    {
        delete top;
        // A drag left holding the grab would take the mouse from later tests.
        QVERIFY(!QWidget::mouseGrabber());
    }

    // A null track, a null thumb strip or a strip too narrow for four pictures is refused. A good
    // slider takes the track's full size, starts with the thumb at the origin, range 0 to 10, step
    // 1 and jump on click.
    void creation()
    {
        CGlyphSlider slider;
        QVERIFY(!slider.CreateAt(top, QPixmap(), thumbStrip(), 0, 0, 1, false));
        QVERIFY(!slider.CreateAt(top, track({200, 20}), QPixmap(), 0, 0, 1, false));
        QVERIFY(!slider.WindowExists());
        CGlyphSlider narrow;
        QVERIFY(!narrow.CreateAt(top, track({200, 20}), QPixmap(3, 20), 0, 0, 1, false));

        CGlyphSlider* s = makeSlider(false);
        QVERIFY(s);
        QCOMPARE(s->geometry(), QRect(10, 10, 200, 20)); // the full size of the track picture
        QCOMPARE(s->ThumbRect(), QRect(0, 0, 20, 20));
        // Preset to 99 so the check shows GetRange writes both outputs.
        std::uint32_t lo = 99, hi = 99;
        s->GetRange(&lo, &hi);
        QCOMPARE(lo, 0u);
        QCOMPARE(hi, 10u);
        QCOMPARE(s->Step(), 1);
        QVERIFY(s->JumpOnClick());
    }

    // SetPos maps value to leading edge over 180 pixels, truncating: 3 * 180 / 10 = 54. Values
    // outside the range leave the thumb and value at 0. MoveThumb clamps to 0..180 and maps back,
    // 100 * 10 / 180 = 5.
    void positions_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("expectedLeading");
        QTest::addColumn<int>("expectedValue");
        for (bool vertical : {false, true}) {
            const char* kind = vertical ? "vertical" : "horizontal";
            QTest::addRow("%s SetPos 5", kind) << vertical << "SetPos" << 5 << 90 << 5;
            QTest::addRow("%s SetPos 10", kind) << vertical << "SetPos" << 10 << 180 << 10;
            QTest::addRow("%s SetPos 3 truncates", kind) << vertical << "SetPos" << 3 << 54 << 3;
            QTest::addRow("%s SetPos 11 outside", kind) << vertical << "SetPos" << 11 << 0 << 0;
            QTest::addRow("%s SetPos -1 outside", kind) << vertical << "SetPos" << -1 << 0 << 0;
            QTest::addRow("%s MoveThumb -15", kind) << vertical << "MoveThumb" << -15 << 0 << 0;
            QTest::addRow("%s MoveThumb 500", kind) << vertical << "MoveThumb" << 500 << 180 << 10;
            QTest::addRow("%s MoveThumb 100", kind) << vertical << "MoveThumb" << 100 << 100 << 5;
        }
    }
    void positions()
    {
        QFETCH(bool, vertical);
        QFETCH(QString, operation);
        QFETCH(int, argument);
        CGlyphSlider* s = makeSlider(vertical);
        QVERIFY(s);
        if (operation == QLatin1String("SetPos"))
            s->SetPos(argument);
        else
            s->MoveThumb(argument);
        QTEST(leading(s), "expectedLeading");
        QTEST(s->GetPos(), "expectedValue");
        // LastValue follows the value after either operation.
        QCOMPARE(s->LastValue(), s->GetPos());
    }

    // ValueToPixel scales over the full 200-pixel track: 5 gives 100, 3 gives 60, and with range 0
    // to 7 it gives 85. A one-value range and a thumb as long as the track must not divide by
    // zero, and the 0 to 4000000000 range must reach its top at full travel although the
    // intermediate product exceeds 32 bits.
    void valueToPixelAndOddRanges()
    {
        CGlyphSlider* s = makeSlider(false);
        QCOMPARE(s->ValueToPixel(5), 100);
        QCOMPARE(s->ValueToPixel(3), 60);
        s->SetRange(0, 7);
        QCOMPARE(s->ValueToPixel(3), 85); // 200 * 3 / 7
        s->SetRange(4, 4);                // one value only: no division by nothing
        QCOMPARE(s->ValueToPixel(4), 0);
        s->MoveThumb(50);
        s->SetPos(4);
        QCOMPARE(leading(s), 0);
        QCOMPARE(s->GetPos(), 0);
        s->SetRange(0, 4000000000u); // spans beyond a signed 32-bit value
        s->MoveThumb(180);
        QCOMPARE(s->GetPos(), int(4000000000LL * 180 / 180));

        CGlyphSlider full; // a thumb as long as the track
        QVERIFY(full.CreateAt(top, track({20, 20}), thumbStrip(), 0, 100, 101, false));
        QCOMPARE(full.GetPos(), 0);
    }

    // The thumb's leading edge jumps to the press point, clamped to 180 near the end; a jump
    // starts no drag and takes no grab. With jumping off, a click leaves the thumb in place.
    void clickOnTheTrackJumps_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("expectedLeading");
        QTest::newRow("horizontal at 150") << false << 150 << 150;
        QTest::newRow("horizontal at 195") << false << 195 << 180;
        QTest::newRow("vertical at 195") << true << 195 << 180;
    }
    void clickOnTheTrackJumps()
    {
        QFETCH(bool, vertical);
        QFETCH(int, press);
        CGlyphSlider* s = makeSlider(vertical);
        QTest::mousePress(s, Qt::LeftButton, {}, along(s, press));
        QTEST(leading(s), "expectedLeading");
        QVERIFY(!s->IsDragging());
        QVERIFY(!QWidget::mouseGrabber());
        QTest::mouseRelease(s, Qt::LeftButton, {}, along(s, press));

        s->SetJumpOnClick(false);
        s->MoveThumb(0);
        QTest::mouseClick(s, Qt::LeftButton, {}, along(s, press));
        QCOMPARE(leading(s), 0);
    }

    // Pressing 3 pixels right of the thumb centre keeps that offset through the drag: moving to
    // 150 puts the centre at 147, leading edge 137 and value 137 * 10 / 180 = 7. QRect::center
    // rounds down for the 20-pixel thumb, hence the + 1.
    void dragKeepsTheGrabOffset()
    {
        CGlyphSlider* s = makeSlider(false);
        auto* reader = new ValueReader(s);
        s->SetCallback(reader);
        s->SetPos(5); // thumb 90..110, centre 100
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(103, 10));
        QVERIFY(s->IsDragging());
        QCOMPARE(QWidget::mouseGrabber(), s);
        QCOMPARE(s->ThumbState(), int(CGlyphSlider::Pressed));

        QTest::mouseMove(s, QPoint(150, 10));
        QCOMPARE(s->ThumbRect().center().x() + 1, 147);  // the centre stays 3 pixels left of the pointer
        QCOMPARE(reader->values.last(), 137 * 10 / 180); // the callback reads the moved thumb
        // Captured: moves far outside the slider still drag (the thumb stops at the end).
        QTest::mouseMove(s, QPoint(400, 80));
        QCOMPARE(leading(s), 180);
        QCOMPARE(reader->values.last(), 10);

        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(400, 80));
        QVERIFY(!s->IsDragging());
        QVERIFY(!QWidget::mouseGrabber());
        QCOMPARE(s->ThumbState(), int(CGlyphSlider::Normal));
    }

    // The thumb is highlighted with the pointer over the track at x 100, well past the thumb at
    // 0..20, and pixel (10, 10) inside the thumb shows which picture is drawn. A disabled slider
    // shows grey and ignores a click that would otherwise jump.
    void thumbStates()
    {
        CGlyphSlider* s = makeSlider(false);
        s->SetPollInterval(10);
        QCursor::setPos(s->mapToGlobal(QPoint(100, 10)));
        QTRY_COMPARE(s->ThumbState(), int(CGlyphSlider::Highlighted));
        QCOMPARE(s->grab().toImage().pixelColor(10, 10), QColor(Qt::blue));
        QCursor::setPos(5, 5);
        QTRY_COMPARE(s->ThumbState(), int(CGlyphSlider::Normal));

        s->Enable(false);
        QCOMPARE(s->ThumbState(), int(CGlyphSlider::Disabled));
        QCOMPARE(s->grab().toImage().pixelColor(10, 10), QColor(Qt::gray));
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(150, 10));
        QCOMPARE(leading(s), 0); // a disabled slider does not move
        s->Enable(true);
        QCOMPARE(s->ThumbState(), int(CGlyphSlider::Normal));
    }

    // Disabling mid-drag must release the grab and end the drag; the later release then finds
    // nothing to finish.
    void disablingMidDragLetsTheMouseGo()
    {
        CGlyphSlider* s = makeSlider(false);
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(QWidget::mouseGrabber(), s);
        s->Enable(false);
        QVERIFY(!QWidget::mouseGrabber());
        QVERIFY(!s->IsDragging());
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5, 10));
    }

    // Slider_updater switches between Disabled and Normal; Slider_AutoScroller leaves the thumb on
    // off and moves it back to 0 on on.
    void updaters()
    {
        CGlyphSlider* s = makeSlider(true);
        Slider_updater enabler(s);
        enabler.Update(false);
        QCOMPARE(s->ThumbState(), int(CGlyphSlider::Disabled));
        enabler.Update(true);
        QCOMPARE(s->ThumbState(), int(CGlyphSlider::Normal));

        s->SetPos(7);
        Slider_AutoScroller scroller(s);
        scroller.Update(false);
        QVERIFY(leading(s) > 0);
        scroller.Update(true);
        QCOMPARE(leading(s), 0);
    }
};

QTEST_MAIN(GlyphSliderTest)
#include "glyph_slider_test.moc"
