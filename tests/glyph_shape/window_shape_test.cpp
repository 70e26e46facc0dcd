// Window shapes from mask bitmaps, and dragging a caption-less window where no window manager helps.
#include "window_shape.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

class WindowShapeTest : public QObject
{
    Q_OBJECT

private slots:
    void shapeKeepsEveryPixelButTheKey()
    {
        QImage mask(6, 4, QImage::Format_RGB32);
        mask.fill(qRgb(255, 255, 255));
        for (int y = 0; y < 4; ++y)
            mask.setPixel(0, y, qRgb(0, 0, 0)); // the left column is cut away
        // With black as the key, the left column and the pixel at (5, 3) are cut. What remains is
        // columns 1 to 5 of rows 0 to 2, plus columns 1 to 4 of row 3: the two rectangles compared
        // below.
        mask.setPixel(5, 3, qRgb(0, 0, 0));
        QWidget w;
        w.resize(6, 4);
        QVERIFY(SetWindowShape(&w, mask, qRgb(0, 0, 0)));
        QCOMPARE(w.mask(), QRegion(1, 0, 5, 3) + QRegion(1, 3, 4, 1));
    }

    void wholeKeyMaskLeavesTheShape()
    {
        QWidget w;
        w.resize(4, 4);
        w.setMask(QRegion(0, 0, 2, 2));
        QImage black(4, 4, QImage::Format_RGB32);
        black.fill(qRgb(0, 0, 0));
        // A mask made entirely of the key colour is refused, and so is a null image.
        QVERIFY(!SetWindowShape(&w, black, qRgb(0, 0, 0)));
        QVERIFY(!SetWindowShape(&w, QImage(), qRgb(0, 0, 0)));
        // After both refusals the widget keeps the mask it already had.
        QCOMPARE(w.mask(), QRegion(0, 0, 2, 2));
    }

    void dragMovesTheTopWindowAndReleasesTheControl()
    {
        QWidget top;
        top.setWindowFlag(Qt::FramelessWindowHint);
        top.setGeometry(100, 100, 200, 150);
        auto* control = new Recorder(&top);
        control->setGeometry(10, 10, 50, 50);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));

        const QPoint press = top.mapToGlobal(QPoint(20, 20));
        // DragWindow either completes at once, in which case the control has already had its
        // release, or it starts a pointer drag that the test drives below.
        DragWindow(control, press);
        if (top.pos() == QPoint(100, 100) && control->released == 0) {
            // The pointer drag: moves follow the pointer, the release ends the drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(press + QPoint(30, -7)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&top, &move);
            // The window moves by the pointer's offset: (100 + 30, 100 - 7) = (130, 93).
            QCOMPARE(top.pos(), QPoint(130, 93));
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(press + QPoint(31, -7)),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&top, &up);
            QMouseEvent later(QEvent::MouseMove, QPointF(0, 0), QPointF(press + QPoint(90, 90)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&top, &later);
            // After the release, later moves no longer carry the window.
            QCOMPARE(top.pos(), QPoint(130, 93));
        }
        // Either way the control gets exactly one release, and no widget keeps the mouse grabbed.
        QCOMPARE(control->released, 1);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

private:
    struct Recorder : QWidget
    {
        using QWidget::QWidget;
        // Counts releases so the test can tell whether the drag handed the release back to the
        // control.
        void mouseReleaseEvent(QMouseEvent*) override { ++released; }
        int released = 0;
    };
};

QTEST_MAIN(WindowShapeTest)
#include "window_shape_test.moc"
