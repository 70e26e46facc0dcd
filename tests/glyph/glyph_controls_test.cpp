/*
 * Qt Test suite for the picture-based controls: CImage, CButtonCtrl and CBmpButton cutting a
 * horizontal strip into equal state pictures, hover and tip handling through the leave poll and
 * leave events, disabled buttons, the button updater and CCursor's override-cursor handling.
 * strip() fills each picture with one kStates colour, and shownColour() samples the widget's
 * centre, so a colour names the picture on show. Each test gets a fresh shown window and cleanup()
 * requires every glyph to be gone.
 */
#include "bmp_button_updater.h"
#include "cbmp_button.h"
#include "ccursor.h"
#include "cglyph_exception.h"
#include "cglyph_tip.h"
#include "cimage.h"
#include "recording.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

namespace {

// A strip of `count` pictures side by side, picture i filled with colour i of the list.
QPixmap strip(int pictureWidth, int height, const QList<QColor>& colours)
{
    // Width is picture width times picture count: 50 x 4 gives a 200-pixel strip.
    QImage image(pictureWidth * int(colours.size()), height, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < colours.size(); ++i)
        p.fillRect(i * pictureWidth, 0, pictureWidth, height, colours[i]);
    return QPixmap::fromImage(image);
}

// Index order matches the button pictures the tests check: red normal, green pressed, grey
// disabled.
const QList<QColor> kStates = {Qt::red, Qt::green, Qt::blue, Qt::gray};

QColor shownColour(QWidget* w)
{
    // grab() renders the widget, so the centre pixel shows which picture is drawn.
    return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
}

} // namespace

class GlyphControlsTest : public QObject
{
    Q_OBJECT

    QWidget* top = nullptr;

private slots:
    void init() { top = ShownTestWindow(QRect(100, 100, 400, 200)); }
    // Deleting the window frees its child controls; the count must then be zero.
    void cleanup()
    {
        delete top;
        QCOMPARE(CGlyph::GlyphCount(), 0);
    }

    // A null picture is refused; otherwise the image sits at the given point and is one pixel
    // narrower and shorter than its picture, 64 x 48 giving 63 x 47.
    void imageIsOnePixelSmallerThanItsPicture()
    {
        const QPixmap picture(64, 48);
        CImage image;
        QVERIFY(!image.CreateAt(top, nullptr, 0, 0, 1));
        QVERIFY(image.CreateAt(top, &picture, 5, 7, 1));
        QCOMPARE(image.geometry(), QRect(5, 7, 63, 47));
    }

    void imageRepaintsOnlyTheInvalidatedPart()
    {
        // Every pixel gets a distinct colour so a wrong offset would show as a mismatch.
        QImage pictureImage(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                pictureImage.setPixel(x, y, qRgb(x * 4, y * 5, 7));
        const QPixmap picture = QPixmap::fromImage(pictureImage);
        CImage image;
        QVERIFY(image.CreateAt(top, &picture, 0, 0, 1));

        QImage canvas(63, 47, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter dc(&canvas);
            // Clip of 5 x 3 at (10, 20) covers x 10 to 14 and y 20 to 22; the checks take both
            // corners inside and the pixels just past each edge, which must stay black.
            dc.setClipRect(QRect(10, 20, 5, 3));
            image.Draw(dc);
        }
        QCOMPARE(canvas.pixel(10, 20), pictureImage.pixel(10, 20)); // same pixel, same place
        QCOMPARE(canvas.pixel(14, 22), pictureImage.pixel(14, 22));
        QCOMPARE(canvas.pixel(9, 20), qRgb(0, 0, 0));
        QCOMPARE(canvas.pixel(15, 22), qRgb(0, 0, 0));
        QCOMPARE(canvas.pixel(10, 23), qRgb(0, 0, 0));
    }

    // A 200 x 40 strip of four pictures gives a button the size of one, 50 x 40; each picture
    // keeps its colour to both corners, and a new button shows the first.
    void buttonCutsItsStrip()
    {
        CButtonCtrl button;
        QVERIFY(button.CreateAt(top, strip(50, 40, kStates), 10, 10, 105));
        QCOMPARE(button.geometry(), QRect(10, 10, 50, 40));
        QCOMPARE(button.ImageCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(button.Image(i).size(), QSize(50, 40));
            QCOMPARE(button.Image(i).toImage().pixelColor(0, 0), kStates[i]);
            QCOMPARE(button.Image(i).toImage().pixelColor(49, 39), kStates[i]);
        }
        QVERIFY(button.windowTitle().startsWith(QLatin1String("GlyphButton:")));
        QCOMPARE(shownColour(&button), QColor(Qt::red));
    }

    // A null strip makes no window; a strip too narrow for four pictures leaves the window but no
    // images; a count of 0 throws CGlyphException with code 0; a null strip is ignored; a second
    // strip replaces the first; ClearImages empties both pictures and source.
    void buttonStripErrors()
    {
        CButtonCtrl button;
        QVERIFY(!button.CreateAt(top, QPixmap(), 0, 0, 1)); // nothing made
        QVERIFY(!button.WindowExists());
        // Three pixels cannot make four pictures: the window stays, the result is failure.
        QVERIFY(!button.CreateAt(top, QPixmap(3, 10), 0, 0, 1));
        QVERIFY(button.WindowExists());
        QVERIFY(!button.HasImages());
        try {
            button.SetImages(QPixmap(8, 8), 0);
            QFAIL("no exception");
        } catch (const CGlyphException& e) {
            QCOMPARE(e.code(), 0);
            QCOMPARE(e.message(), QStringLiteral("Failed to initializes an image list"));
        }
        button.SetImages(QPixmap(), 4); // a null strip changes nothing
        QVERIFY(!button.HasImages());

        const QPixmap first = strip(10, 10, kStates);
        button.SetImages(first, 4);
        button.SetImages(strip(20, 10, {Qt::white, Qt::black}), 2); // replaces the first
        QCOMPARE(button.ImageCount(), 2);
        // The replacing strip is two 20-pixel pictures, 40 wide.
        QCOMPARE(button.SourceBitmap().width(), 40);
        button.ClearImages();
        QVERIFY(!button.HasImages());
        QVERIFY(button.SourceBitmap().isNull());
    }

    // Pressing shows the pressed picture; once the poll sees the real pointer outside, the button
    // returns to Normal and a release there sends no Click. A click with the pointer inside sends
    // Click and leaves the button highlighted.
    void pressLeaveReleaseOutsideIssuesNoCommand()
    {
        EventLog log;
        auto* callback = new RecordingCallback(&log);
        CBmpButton button;
        QVERIFY(button.CreateAt(top, strip(50, 40, kStates), 10, 10, 105));
        button.SetCallback(callback);
        button.SetPollInterval(10);

        QCursor::setPos(button.mapToGlobal(QPoint(25, 20)));
        QTRY_COMPARE(button.State(), int(CButtonCtrl::Highlighted));
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(25, 20));
        QCOMPARE(button.State(), int(CButtonCtrl::Pressed));
        QCOMPARE(shownColour(&button), QColor(Qt::green));

        // Qt delivers this move to the pressed button even though x 300 is outside its 50-pixel
        // width.
        QTest::mouseMove(&button, QPoint(300, 20));
        QCursor::setPos(top->mapToGlobal(QPoint(300, 150)));
        QTRY_COMPARE(button.State(), int(CButtonCtrl::Normal));
        QCOMPARE(shownColour(&button), QColor(Qt::red));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 20));
        QVERIFY(!log.entries.contains(QStringLiteral("c:Click")));
        QCOMPARE(button.State(), int(CButtonCtrl::Normal));

        // A click inside: pressed, then highlighted, and the callback hears Click.
        QCursor::setPos(button.mapToGlobal(QPoint(25, 20)));
        QTRY_COMPARE(button.State(), int(CButtonCtrl::Highlighted));
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(25, 20));
        QVERIFY(log.entries.contains(QStringLiteral("c:Click")));
        QCOMPARE(button.State(), int(CButtonCtrl::Highlighted));
    }

    // Where the window system stops reporting the pointer once it has left the program (Wayland), the
    // global position stays inside the button; its leave event alone must end the hover and the tip.
    void leaveEventUnhighlightsWithTheCursorStillInside()
    {
        // A 1 ms show delay lets the tip appear within QTRY_; the default of 500 is put back at
        // the end because the delay is shared by all tips.
        TFXDataTip::SetShowDelay(1);
        CBmpButton button;
        QVERIFY(button.CreateAt(top, strip(50, 40, kStates), 10, 10, 105));
        button.SetTipText(QStringLiteral("Record"));
        button.SetPollInterval(10);
        const QPoint inside = button.mapToGlobal(QPoint(25, 20));
        QCursor::setPos(inside);
        QTRY_COMPARE(button.State(), int(CButtonCtrl::Highlighted));
        QTRY_VERIFY(CGlyph::SharedTip()->isVisible());

        // A drag holding the capture keeps its button whatever the window system says.
        button.grabMouse();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QCOMPARE(button.State(), int(CButtonCtrl::Highlighted));
        button.releaseMouse();

        // Without the grab, Leave alone ends the hover, hides the tip, clears PointerInside and
        // stops the leave poll, although the real cursor has not moved.
        QApplication::sendEvent(&button, &leave);
        QCOMPARE(QCursor::pos(), inside);
        QCOMPARE(button.State(), int(CButtonCtrl::Normal));
        QCOMPARE(shownColour(&button), QColor(Qt::red));
        QVERIFY(!CGlyph::SharedTip()->isVisible());
        QVERIFY(!button.PointerInside());
        QCOMPARE(button.LeavePollTimer(), 0);
        // The poll, finding the pointer still inside, does not bring the hover back; a move does.
        QTest::qWait(30);
        QCOMPARE(button.State(), int(CButtonCtrl::Normal));
        // A real move event is what brings the hover back.
        QTest::mouseMove(&button, QPoint(26, 20));
        QTRY_COMPARE(button.State(), int(CButtonCtrl::Highlighted));
        TFXDataTip::SetShowDelay(500);
    }

    // SetState(Disabled) also disables the widget and shows the grey picture; clicks then change
    // nothing and reach no callback, and SetState(Normal) enables it again.
    void disabledButtonIgnoresThePointer()
    {
        EventLog log;
        auto* callback = new RecordingCallback(&log);
        CBmpButton button;
        QVERIFY(button.CreateAt(top, strip(50, 40, kStates), 10, 10, 105));
        button.SetCallback(callback);

        button.SetState(CButtonCtrl::Disabled);
        QVERIFY(!button.IsEnabled());
        QCOMPARE(shownColour(&button), QColor(Qt::gray));
        QCursor::setPos(button.mapToGlobal(QPoint(25, 20)));
        QTest::qWait(5);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(25, 20));
        QCOMPARE(button.State(), int(CButtonCtrl::Disabled));
        QVERIFY(log.entries.isEmpty());

        button.SetState(CButtonCtrl::Normal);
        QVERIFY(button.IsEnabled());
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(25, 20));
        QVERIFY(log.entries.contains(QStringLiteral("c:Click")));
    }

    // Update(false) disables and Update(true) returns to Normal; an Update(true) while already on
    // leaves a pressed button pressed.
    void buttonUpdater()
    {
        CBmpButton button;
        QVERIFY(button.CreateAt(top, strip(50, 40, kStates), 10, 10, 105));
        BmpButton_updater updater(&button);
        updater.Update(false);
        QCOMPARE(button.State(), int(CButtonCtrl::Disabled));
        updater.Update(true);
        QCOMPARE(button.State(), int(CButtonCtrl::Normal));
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(25, 20));
        updater.Update(true); // already on: a pressed button stays pressed
        QCOMPARE(button.State(), int(CButtonCtrl::Pressed));
    }

    // CCursor pushes an override cursor and takes it back when released or destroyed, so the IBeam
    // set beforehand shows again. Unregistered resource ids and unknown standard ids fail and
    // change nothing, and kArrow drops the held shape.
    void cursorPutsThePreviousShapeBack()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        QGuiApplication::setOverrideCursor(Qt::IBeamCursor); // what showed before
        {
            auto* cursor = new CCursor;
            cursor->AddRef();
            QVERIFY(!cursor->SetFromResource(132)); // not registered: nothing changes
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
            CCursor::RegisterResource(132, QCursor(Qt::DragCopyCursor));
            QVERIFY(cursor->SetFromResource(132));
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
            QVERIFY(cursor->SetStandard(CCursor::kNo));
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
            QCOMPARE(CCursor::LastLoaded()->shape(), Qt::ForbiddenCursor);
            QVERIFY(!cursor->SetStandard(1)); // no such pointer
            cursor->Release();
        }
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
        {
            CCursor cursor;
            QVERIFY(cursor.SetStandard(CCursor::kWait));
            QVERIFY(cursor.SetStandard(CCursor::kArrow)); // the windows' own shapes again
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
            QVERIFY(!cursor.HoldsShape());
        }
        // Removes this test's own IBeam override and the registered resource, both process-wide,
        // so later tests start clean.
        QGuiApplication::restoreOverrideCursor();
        CCursor::UnregisterResource(132);
    }
};

// Builds the application and runs every slot; the .moc include serves the Q_OBJECT class in this
// file.
QTEST_MAIN(GlyphControlsTest)
#include "glyph_controls_test.moc"
