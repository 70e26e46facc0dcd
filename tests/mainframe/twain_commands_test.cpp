// The main window's TWAIN buttons against the program's source manager and SANE's test backend:
// choosing a source enables Acquire, and a scanned picture becomes a new bitmap of the image pool.
#include "app_profiles.h"
#include "bitmap_file.h"
#include "cbmp_button.h"
#include "clip_obj.h"
#include "cmainframe.h"
#include "error.h"
#include "frame_home.h"
#include "main_buttons.h"
#include "message_box.h"
#include "pool_page.h"
#include "sane_test_setup.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Calls idle_update first so the button states reflect the frame's current state before reading
// them. Any state other than Disabled counts as enabled.
bool Enabled(CMainFrame& frame, int id)
{
    frame.idle_update();
    return frame.button(id)->State() != CButtonCtrl::Disabled;
}

// Runs `act` on the top-level window named `name` as soon as it shows.
void WhenShown(QObject* context, const QString& name, std::function<void(QWidget*)> act)
{
    // The timer is parented to context and polls every 10 ms with no time limit, so it keeps
    // polling until the window shows or context is destroyed. It stops and schedules its own
    // deletion before calling act, so a nested event loop started inside act cannot fire it a
    // second time.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, name, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != name || !w->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            act(w);
            return;
        }
    });
    timer->start(10);
}

} // namespace

class TwainCommandsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaneTestConfig> m_sane; // before anything starts SANE
    // Set up in initTestCase, after the SANE configuration exists.
    FrameHome m_home;
    // Created last in initTestCase and released in cleanupTestCase, so it records every message
    // box the tests raise.
    std::unique_ptr<MessageBoxRecorder> m_boxes;

    // Clicks at (5, 5), inside the button, then processes events so that work queued by the click
    // runs before the caller checks the result.
    void click(CMainFrame& frame, int id)
    {
        QTest::mouseClick(frame.button(id), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
    }

    // The watcher is armed before the click because the click opens the dialog. If choose is false
    // or the list is empty, the dialog is rejected instead. The reject is queued so it runs from
    // the dialog's own event loop after act returns.
    void chooseSource(CMainFrame& frame, bool choose)
    {
        WhenShown(this, QStringLiteral("SelectSourceDialog"), [choose](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("sourceList"));
            if (choose && list && list->count() > 0) {
                list->setCurrentRow(0);
                dialog->findChild<QPushButton*>(QStringLiteral("selectButton"))->click();
            } else {
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            }
        });
        click(frame, MainButtonId::SelectDevice);
    }

private slots:
    void initTestCase()
    {
        m_sane = std::make_unique<SaneTestConfig>();
        m_sane->setOptions({QStringLiteral("mode Color"), QStringLiteral("test-picture \"Color pattern\"")});
        m_home.setUp();
        // QFile::copy does not overwrite an existing file, so this fails if a manager file is
        // already at ManagerPath.
        QVERIFY(QFile::copy(TwainModuleDir::stagedManager(), CTwain::ManagerPath()));
        m_boxes = std::make_unique<MessageBoxRecorder>();
    }

    void cleanupTestCase() { m_boxes.reset(); }

    void chooseASourceAndScan()
    {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        // No source has been chosen yet, so Acquire starts disabled.
        QVERIFY(!Enabled(*frame, MainButtonId::AcquireImage));

        // A selection the user cancels chooses nothing: Acquire stays off.
        chooseSource(*frame, false);
        QVERIFY(!frame->twain_chosen());
        QVERIFY(!Enabled(*frame, MainButtonId::AcquireImage));

        chooseSource(*frame, true);
        QVERIFY(frame->twain_chosen());
        QVERIFY(Enabled(*frame, MainButtonId::AcquireImage));

        // Captured by reference, which is sound because the watcher fires during the click below,
        // while this test is still running. It records whether the main window was disabled while
        // the scan dialog was open.
        bool windowWasDisabled = false;
        CMainFrame* window = frame.get();
        WhenShown(this, QStringLiteral("ScanDialog"), [&windowWasDisabled, window](QWidget* dialog) {
            windowWasDisabled = !window->isEnabled();
            dialog->findChild<QPushButton*>(QStringLiteral("scanButton"))->click();
        });
        click(*frame, MainButtonId::AcquireImage);

        // On failure, the recorded box texts are shown, joined with '|'.
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
        QVERIFY(windowWasDisabled);
        QVERIFY(frame->isEnabled());
        // One scan gives exactly one pool item, and the image page becomes the current page.
        QCOMPARE(frame->image_page()->count(), 1);
        QCOMPARE(frame->current_page(), frame->image_page());
        // The picture was written through our BMP writer under the next image name.
        const QString path = frame->image_page()->current_item()->path();
        QCOMPARE(path, ResultPoolDir() + QStringLiteral("/I00001.bmp"));
        QImage scanned;
        QVERIFY(LoadBitmapFile(path, &scanned));
        QVERIFY(scanned.width() > 1 && scanned.height() > 1);
        QCOMPARE(frame->State(), 1);
    }
};

QTEST_MAIN(TwainCommandsTest)
#include "twain_commands_test.moc"
