// CTwain against the program's own source manager and SANE's test backend: the TWAIN states it walks
// through, the modal loop, the images it hands on, and what it does when parts are missing or fail.
#include "ctwain.h"
#include "modal_dialog.h"
#include "sane_test_setup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

// Records every state change, received image and error code in the order they come, so a test can
// compare whole sequences after Acquire returns.
class RecordingTwain : public CTwain
{
public:
    std::vector<int> states;
    std::vector<PackedDib> images;
    std::vector<int> errors;
    int transferCount = 0;             // negotiated when above 0
    bool nestedLoopInReceiver = false; // the receiver runs an event loop, as a message box does

protected:
    // With a positive transferCount, sets CAP_XFERCOUNT on the open source through a TW_ONEVALUE
    // container; the container is freed right after the call, whatever its outcome, and the call's
    // result becomes the negotiation's result.
    bool NegotiateCapabilities() override
    {
        if (transferCount <= 0) return true;
        auto* one = static_cast<TW_ONEVALUE*>(std::malloc(sizeof(TW_ONEVALUE)));
        *one = {TWTY_INT16, TW_UINT32(transferCount)};
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, one};
        const bool ok = CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        std::free(one);
        return ok;
    }
    // The nested loop lasts 30 ms, long enough for events the source queued meanwhile to be
    // dispatched while the image is still being received.
    void ReceiveImage(PackedDib dib) override
    {
        images.push_back(std::move(dib));
        if (nestedLoopInReceiver) {
            QEventLoop loop;
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    void OnStateChange(int newState) override { states.push_back(newState); }
    void ReportError(int code) override { errors.push_back(code); }
};

// Looks through every top-level widget for the source's dialog by object name; null unless it is
// currently shown.
QWidget* visibleScanDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("ScanDialog") && w->isVisible()) return w;
    }
    return nullptr;
}

// Clicks a button of the source's scan dialog as soon as it shows; notes whether the application's
// window was disabled meanwhile.
void clickInScanDialog(QObject* context, const QString& button, QWidget* window, bool* windowWasDisabled)
{
    // Polls every 10 ms because the dialog appears only after Acquire has entered its modal loop;
    // parented to context, the timer is deleted with the test object even if the dialog never
    // shows.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        QWidget* dialog = visibleScanDialog();
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        *windowWasDisabled = !window->isEnabled();
        if (auto* b = dialog->findChild<QPushButton*>(button)) b->click();
    });
    timer->start(10);
}

using States = std::vector<int>;

} // namespace

class CTwainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void threeImagesInOneAcquisition_data();
    void threeImagesInOneAcquisition();
    void scanThroughTheSourceInterface();
    void cancellingInTheSourceInterfaceDropsBack();
    void cancelledTransferDeliversNothing();
    void cancelDuringTheScanStopsIt();
    void failingTransferIsGivenUp();
    void missingManagerFailsSelectAndAcquire();
    void selectSourceRunsTheChoice();

private:
    std::unique_ptr<SaneTestConfig> m_sane;
    std::unique_ptr<TwainModuleDir> m_module;
    SANE_Parameters m_reported{};
};

// Runs once for the class: the SANE test configuration and a module folder holding the source
// manager, plus the size the test backend reports for its image, which delivered images are
// compared with.
void CTwainTest::initTestCase()
{
    m_sane = std::make_unique<SaneTestConfig>();
    m_module = std::make_unique<TwainModuleDir>();
    QVERIFY(QFile::exists(m_module->managerPath()));
    QVERIFY(SaneReportedParameters("test:0", &m_reported));
}

void CTwainTest::init()
{
    // Every test starts from the backend's default options with CINEFOLD_HOME on the module
    // folder, because missingManagerFailsSelectAndAcquire points it at an empty folder.
    m_sane->setOptions({});
    qputenv("CINEFOLD_HOME", QFile::encodeName(m_module->path()));
}

void CTwainTest::threeImagesInOneAcquisition_data()
{
    QTest::addColumn<bool>("nestedLoopInReceiver");
    QTest::newRow("plain receiver") << false;
    // The source's close request arrives while the last image is still being received.
    QTest::newRow("receiver runs an event loop") << true;
}

void CTwainTest::threeImagesInOneAcquisition()
{
    QFETCH(bool, nestedLoopInReceiver);
    RecordingTwain twain;
    // Without the source's interface there is no dialog to press, so the transfers begin as soon
    // as the source is enabled.
    twain.SetShowUI(false);
    twain.transferCount = 3;
    twain.nestedLoopInReceiver = nestedLoopInReceiver;
    QWidget window;
    QCOMPARE(twain.Acquire(&window), 1);

    // TWAIN states: 2 manager loaded, 3 manager open, 4 source open, 5 source enabled, 6 transfer
    // ready, 7 transferring; each of the three images passes through 6 and 7 before the session
    // winds back down to 1.
    QCOMPARE(twain.states, (States{2, 3, 4, 5, 6, 7, 6, 7, 6, 7, 5, 4, 3, 2, 1}));
    QCOMPARE(twain.images.size(), std::size_t(3));
    for (const PackedDib& dib : twain.images) {
        QCOMPARE(dib.width(), m_reported.pixels_per_line);
        QCOMPARE(dib.height(), m_reported.lines);
        QCOMPARE(dib.bitCount(), 24);
        // A packed DIB is the 40-byte header followed by the padded rows, with no colour table at
        // 24 bits.
        QCOMPARE(dib.size(), std::size_t(40 + dib.rowSize() * dib.height()));
    }
    QVERIFY(twain.errors.empty());
    QCOMPARE(twain.State(), 1);
    // Whatever Acquire did to the parent window, it ends enabled.
    QVERIFY(window.isEnabled());
}

void CTwainTest::scanThroughTheSourceInterface()
{
    // Colour mode with a pattern, so the delivered image has content that converts to a valid
    // QImage.
    m_sane->setOptions({QStringLiteral("mode Color"), QStringLiteral("test-picture \"Color pattern\"")});
    RecordingTwain twain;
    QWidget window;
    bool windowWasDisabled = false;
    clickInScanDialog(this, QStringLiteral("scanButton"), &window, &windowWasDisabled);
    QCOMPARE(twain.Acquire(&window), 1);

    // The window was disabled while the scan dialog showed, and is enabled again once Acquire
    // returns.
    QVERIFY(windowWasDisabled);
    QVERIFY(window.isEnabled());
    QCOMPARE(twain.images.size(), std::size_t(1));
    QVERIFY(!twain.images.front().toImage().isNull());
    QCOMPARE(twain.states, (States{2, 3, 4, 5, 6, 7, 5, 4, 3, 2, 1}));
    QVERIFY(!visibleScanDialog());
}

void CTwainTest::cancellingInTheSourceInterfaceDropsBack()
{
    RecordingTwain twain;
    QWidget window;
    bool windowWasDisabled = false;
    clickInScanDialog(this, QStringLiteral("cancelButton"), &window, &windowWasDisabled);
    QCOMPARE(twain.Acquire(&window), 1);

    QVERIFY(windowWasDisabled);
    QVERIFY(twain.images.empty());
    // Cancel in the source's dialog closes it from state 5; no transfer state is ever reached.
    QCOMPARE(twain.states, (States{2, 3, 4, 5, 4, 3, 2, 1}));
    QCOMPARE(twain.State(), 1);
    QVERIFY(window.isEnabled());
    QVERIFY(!visibleScanDialog());
}

void CTwainTest::cancelledTransferDeliversNothing()
{
    m_sane->setOptions({QStringLiteral("read-status-code \"SANE_STATUS_CANCELLED\"")});
    RecordingTwain twain;
    twain.SetShowUI(false);
    QWidget window;
    QCOMPARE(twain.Acquire(&window), 1);

    QVERIFY(twain.images.empty());
    // 7 after the cancelled transfer, 5 once it was ended.
    QCOMPARE(twain.states, (States{2, 3, 4, 5, 6, 7, 5, 4, 3, 2, 1}));
}

void CTwainTest::cancelDuringTheScanStopsIt()
{
    // At 600 dpi with 50 ms after every buffer the scan lasts over 3 seconds unless it is stopped.
    m_sane->setOptions({QStringLiteral("resolution 600"), QStringLiteral("read-delay true"),
                        QStringLiteral("read-delay-duration 50000")});
    RecordingTwain twain;
    QWidget window;
    bool windowWasDisabled = false;
    clickInScanDialog(this, QStringLiteral("scanButton"), &window, &windowWasDisabled);
    auto* cancelWhileBusy = new QTimer(this);
    connect(cancelWhileBusy, &QTimer::timeout, this, [&twain, cancelWhileBusy] {
        // Waits for the transfer-ready state while the dialog is still visible, then stops polling
        // so Cancel is scheduled only once.
        if (twain.State() != 6 || !visibleScanDialog()) return;
        cancelWhileBusy->stop();
        cancelWhileBusy->deleteLater();
        // The scan runs inside the native transfer: only Cancel still works there.
        QTimer::singleShot(200, visibleScanDialog(), [] {
            visibleScanDialog()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        });
    });
    cancelWhileBusy->start(5);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(twain.Acquire(&window), 1);

    // An unstopped scan takes over 3 seconds, so finishing under 2.5 shows Cancel ended it; the
    // elapsed time is printed on failure.
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(twain.images.empty());
    QCOMPARE(twain.states, (States{2, 3, 4, 5, 6, 7, 5, 4, 3, 2, 1}));
}

void CTwainTest::failingTransferIsGivenUp()
{
    m_sane->setOptions({QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")});
    RecordingTwain twain;
    twain.SetShowUI(false);
    QWidget window;
    QCOMPARE(twain.Acquire(&window), 1);

    QVERIFY(twain.images.empty());
    // The transfer fails in 6 a few times; the pending transfers are then reset.
    QCOMPARE(twain.states, (States{2, 3, 4, 5, 6, 5, 4, 3, 2, 1}));
    // The backend's reason for the failed transfer reaches LastFailure as readable text.
    QVERIFY2(twain.LastFailure().contains(QLatin1String("paper jam")), qPrintable(twain.LastFailure()));
}

void CTwainTest::missingManagerFailsSelectAndAcquire()
{
    // False builds the folder without a source manager; ManagerPath follows CINEFOLD_HOME, so it
    // names the place where the manager would have to be.
    TwainModuleDir empty(false);
    qputenv("CINEFOLD_HOME", QFile::encodeName(empty.path()));
    QCOMPARE(CTwain::ManagerPath(), empty.managerPath());

    RecordingTwain twain;
    QWidget window;
    QCOMPARE(twain.SelectSource(&window), 0);
    QCOMPARE(twain.Acquire(&window), 0);
    // Each of the two failed calls reports code 0 once, and neither leaves state 1.
    QCOMPARE(twain.errors, (std::vector<int>{0, 0}));
    QVERIFY(twain.states.empty());
    QCOMPARE(twain.State(), 1);
    QVERIFY(window.isEnabled());
    QVERIFY(twain.LastFailure().contains(empty.managerPath()));
}

void CTwainTest::selectSourceRunsTheChoice()
{
    RecordingTwain twain;
    QWidget window;
    // Arms a handler for the next modal dialog: with choose set and two sources listed it picks
    // the second and presses select; otherwise it rejects, queued so reject runs after the handler
    // returns.
    auto answer = [this](bool choose) {
        WhenModalDialog(this, [choose](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("sourceList"));
            if (choose && list && list->count() == 2) {
                list->setCurrentRow(1);
                dialog->findChild<QPushButton*>(QStringLiteral("selectButton"))->click();
            } else {
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            }
        });
    };
    answer(false);
    QCOMPARE(twain.SelectSource(&window), 0);
    QCOMPARE(twain.State(), 1);
    answer(true);
    QCOMPARE(twain.SelectSource(&window), 1);
    // Each SelectSource call opens the manager and closes it again, whether the user chose or
    // cancelled.
    QCOMPARE(twain.states, (States{2, 3, 2, 1, 2, 3, 2, 1}));
    QVERIFY(twain.errors.empty());
    // Keeps the source chosen here from carrying over into later tests that share the module
    // folder.
    QFile::remove(m_module->path() + QStringLiteral("/twain.ini"));
}

QTEST_MAIN(CTwainTest)
#include "ctwain_test.moc"
