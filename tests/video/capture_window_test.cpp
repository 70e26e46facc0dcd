// The capture window as the clip view drives it: the configured camera, the live test pattern,
// snapshots, recordings with their notices, a released or missing camera, and the source dialog.
#include "app_paths.h"
#include "app_profiles.h"
#include "camera_override.h"
#include "capture_source_db.h"
#include "capture_window.h"
#include "dib_file.h"
#include "movie_facts.h"
#include "qvideo.h"
#include "settings_device_choice.h"
#include "test_pattern.h"
#include "window_message.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Holds one posted window message as the receiver saw it.
struct Message
{
    int number;
    qintptr wParam;
    qintptr lParam;
    QString text;
};

// Stands in for the clip view: records the window messages the capture window posts to it.
class Receiver : public QWidget
{
public:
    QList<Message> messages;
    QList<int> numbers() const
    {
        QList<int> n;
        for (const Message& m : messages)
            n.append(m.number);
        return n;
    }
    const Message* find(int number) const
    {
        for (const Message& m : messages)
            if (m.number == number) return &m;
        return nullptr;
    }

protected:
    // Stores each WindowMessage event and consumes it; every other event goes to QWidget.
    bool event(QEvent* e) override
    {
        if (e->type() == WindowMessage::type()) {
            const auto* m = static_cast<const WindowMessage*>(e);
            messages.append({m->message(), m->wParam(), m->lParam(), m->text()});
            return true;
        }
        return QWidget::event(e);
    }
};

// How far a decoded row is from the test pattern's bars at their best shift: mean difference per channel.
double barDistance(const QImage& picture, int y)
{
    // Row 0 of the pattern at time 0 is the reference. Every shift is tried because the bars move
    // with time.
    const QImage bars = video::TestPattern::image(352, 288, 0);
    double best = 1e9;
    for (int shift = 0; shift < 352; ++shift) {
        double sum = 0;
        // Takes every fourth pixel, giving 88 samples, so sum / (88 × 3) is the mean difference
        // per channel, from 0 to 255.
        for (int x = 0; x < 352; x += 4) {
            const QRgb a = picture.pixel(x, y), b = bars.pixel((x + shift) % 352, 0);
            sum +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
        best = std::min(best, sum / (88 * 3));
    }
    return best;
}

const quint32 kParams[5] = {0x000C0001, 0, 0, 0, 0};

CaptureWindow* create(QWidget* parent)
{
    return CreateCaptureWindow(nullptr, 0x54000000, 0, 0, 0, 0, parent, 0, kParams);
}

} // namespace

class CaptureWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(m_home.isValid());
        // Points the home environment variable at the temporary directory before any setting is
        // read.
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        SettingsDeviceChoice::Use(); // the program's own: --camera, else the settings
    }
    void cleanup()
    {
        // Each test function starts with no camera override and no settings file.
        SetCameraOverride(QString());
        QFile::remove(SettingsFile());
    }

    // device is the expected result: empty when no window is made or the window has no device. The
    // override wins over the setting.
    void creationFollowsTheConfiguredDevice_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("device");
        QTest::newRow("--camera test") << "test"
                                       << ""
                                       << "test";
        QTest::newRow("--camera none beats the setting") << "none"
                                                         << "test"
                                                         << "";
        QTest::newRow("setting test") << ""
                                      << "test"
                                      << "test";
        QTest::newRow("a device that is not there") << "/dev/video99"
                                                    << ""
                                                    << "";
        QTest::newRow("nothing configured and no camera") << ""
                                                          << ""
                                                          << "";
    }
    void creationFollowsTheConfiguredDevice()
    {
        QFETCH(QString, override);
        QFETCH(QString, setting);
        QFETCH(QString, device);
        // On a machine with a camera, the row with nothing configured would pick that camera, so
        // it is skipped there.
        if (override.isEmpty() && setting.isEmpty() && !video::listCameras().isEmpty())
            QSKIP("this machine has a camera");
        SetCameraOverride(override);
        if (!setting.isEmpty()) QVERIFY(SettingsProfile().WriteProfileString("capture", "device", setting));
        QWidget parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QCOMPARE(w ? w->device() : QString(), device);
        if (w) {
            QCOMPARE(w->parentWidget(), &parent);
            QVERIFY(!w->isHidden()); // the style asked for a visible window
        }
    }

    void liveTestPatternAndSnapshot()
    {
        SetCameraOverride(QStringLiteral("test"));
        Receiver parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QVERIFY(w);
        // Waits until the first picture arrives.
        QTRY_VERIFY(!w->picture().isNull());
        QCOMPARE(w->state(), video::SourceState::Live);
        QVERIFY(w->stateText().isEmpty());
        QCOMPARE(w->picture().size(), QSize(352, 288));
        // Row 10 lies within one level of the bars, so the live pattern arrives undistorted.
        QVERIFY(barDistance(w->picture(), 10) < 1.0);

        // The program's snapshot order: freeze, grab, let it run again.
        QCOMPARE(FreezeDisplay(w.get(), 1), 1);
        const QImage frozen = w->picture();
        // 150 ms spans several frames, yet the frozen picture stays the same.
        QTest::qWait(150);
        QCOMPARE(w->picture(), frozen);
        const QString bmp = m_home.filePath(QStringLiteral("snap shot.bmp"));
        QCOMPARE(GrabFrameToFile(w.get(), bmp), 1);
        QCOMPARE(FreezeDisplay(w.get(), 0), 1);
        PackedDib dib;
        QCOMPARE(ReadDibFile(bmp, &dib), 1);
        QCOMPARE(dib.bitCount(), 24);
        // The BMP reads back as 24-bit and equals the frozen picture.
        QCOMPARE(dib.toImage().convertToFormat(QImage::Format_RGB32), frozen);
        QTRY_VERIFY(w->picture() != frozen); // running again

        // A folder that does not exist, or a null window, makes the grab return 0.
        QCOMPARE(GrabFrameToFile(w.get(), m_home.filePath(QStringLiteral("missing/x.bmp"))), 0);
        QCOMPARE(GrabFrameToFile(nullptr, bmp), 0);
    }

    void recordsAtTheAskedRateWithItsNotices()
    {
        SetCameraOverride(QStringLiteral("test"));
        Receiver parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QVERIFY(w);
        // A limit of 15 frames makes the recording end by itself.
        w->setFrameLimit(15);
        w->setCaptureFile(ModulePath(QStringLiteral("Cinefold.avi")));
        QSignalSpy ended(w.get(), &CaptureWindow::recordingEnded);
        // Rate, size and the enabling flag are set before StartCapture; flag 1 allows recording.
        QCOMPARE(SetCaptureRate(w.get(), 15), 1);
        QCOMPARE(SetCaptureSize(w.get(), 352, 288), 1);
        QCOMPARE(SetCaptureFlag(w.get(), 1), 1);
        QCOMPARE(StartCapture(w.get(), 15), 1);
        QVERIFY(ended.wait(10000));
        // The parent gets exactly a began notice and then an ended notice.
        QTRY_COMPARE(parent.numbers(), (QList<int>{kCapNoticeRecordBegan, kCapNoticeRecordEnded}));

        const QString file = ModulePath(QStringLiteral("Cinefold.avi"));
        const Message* end = parent.find(kCapNoticeRecordEnded);
        // The ended notice carries the frame count in wParam, the end reason in lParam and the
        // file path in text.
        QCOMPARE(end->wParam, 15);
        QCOMPARE(end->lParam, qintptr(video::RecordEnd::Limit));
        QCOMPARE(end->text, file);
        QCOMPARE(w->recordStats().written, 15);

        const MovieFacts m = MovieFacts::read(file);
        QVERIFY(m.ok);
        QCOMPARE(m.codec, AV_CODEC_ID_MJPEG);
        QCOMPARE(QSize(m.width, m.height), QSize(352, 288));
        QCOMPARE(m.rate, 15.0);
        QCOMPARE(m.frames.size(), 15);
        const QImage first = decodeJpeg(m.frames.first());
        // A tolerance of 12 levels allows for JPEG loss, where the live picture needed 1.
        QVERIFY2(barDistance(first, 10) < 12, "the recording shows the colour bars");
        QVERIFY(first != decodeJpeg(m.frames.last())); // and they move
    }

    void stopEndsTheRecordingAndKeepsIt()
    {
        SetCameraOverride(QStringLiteral("test"));
        Receiver parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QVERIFY(w);
        QSignalSpy began(w.get(), &CaptureWindow::recordingBegan);
        QSignalSpy ended(w.get(), &CaptureWindow::recordingEnded);
        w->setCaptureFile(m_home.filePath(QStringLiteral("stopped.avi")));
        SetCaptureFlag(w.get(), 1);
        QCOMPARE(StartCapture(w.get(), 30), 1);
        QVERIFY(began.wait(5000));
        QVERIFY(w->isRecording());
        // A second start while recording returns 0; the checks below confirm that it adds no end.
        QCOMPARE(StartCapture(w.get(), 30), 0); // one recording at a time, and no extra notice
        QTest::qWait(300);
        StopCapture(w.get());
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().at(1).toInt(), int(video::RecordEnd::Stopped));
        const int frames = ended.first().at(0).toInt();
        QVERIFY(frames >= 5);
        QCOMPARE(MovieFacts::read(w->captureFile()).frames.size(), frames);
        // Gives a duplicate end 50 ms to show up before counting.
        QTest::qWait(50);
        QCOMPARE(ended.size(), 1);
    }

    void refusedStartStillSendsTheEndNotice()
    {
        SetCameraOverride(QStringLiteral("test"));
        Receiver parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QVERIFY(w);
        w->setCaptureFile(m_home.filePath(QStringLiteral("refused.avi")));
        SetCaptureFlag(w.get(), 0); // recording not enabled
        // With recording not enabled, the start is refused but an end notice with 0 frames is
        // still posted.
        QCOMPARE(StartCapture(w.get(), 10), 0);
        QTRY_COMPARE(parent.numbers(), QList<int>{kCapNoticeRecordEnded});
        QCOMPARE(parent.messages.first().wParam, 0);
        QVERIFY(!QFile::exists(w->captureFile()));

        // Nothing is recorded before the program says where to.
        w->setCaptureFile(QString());
        SetCaptureFlag(w.get(), 1);
        QCOMPARE(StartCapture(w.get(), 10), 0);
        QTRY_COMPARE(parent.numbers(), (QList<int>{kCapNoticeRecordEnded, kCapNoticeRecordEnded}));
        // An empty capture file also refuses the start and posts an end with this text.
        QCOMPARE(w->lastEndText(), QStringLiteral("no file to record into was given"));
    }

    void releasingTheCameraEndsTheRecordingKeepingIt()
    {
        SetCameraOverride(QStringLiteral("test"));
        Receiver parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QVERIFY(w);
        QSignalSpy began(w.get(), &CaptureWindow::recordingBegan);
        QSignalSpy ended(w.get(), &CaptureWindow::recordingEnded);
        w->setCaptureFile(m_home.filePath(QStringLiteral("released.avi")));
        SetCaptureFlag(w.get(), 1);
        StartCapture(w.get(), 30);
        QVERIFY(began.wait(5000));
        QTest::qWait(200);
        // Releasing the camera ends the recording as CameraLost and keeps what was written.
        QCOMPARE(ConnectSource(w.get(), 0), 1);
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().at(1).toInt(), int(video::RecordEnd::CameraLost));
        const int frames = ended.first().at(0).toInt();
        QVERIFY(frames > 0);
        QCOMPARE(MovieFacts::read(w->captureFile()).frames.size(), frames);
        QTRY_COMPARE(w->state(), video::SourceState::Released);
        QVERIFY(!w->stateText().isEmpty());

        // Connecting again brings the window back to Live.
        QCOMPARE(ConnectSource(w.get(), 1), 1);
        QTRY_COMPARE(w->state(), video::SourceState::Live);
    }

    void missingCameraGivesAClearStateAndNoRecording()
    {
        Receiver parent;
        // Uses a device path that does not exist in the temporary directory.
        CaptureWindow w(&parent, m_home.filePath(QStringLiteral("video9")));
        QTRY_COMPARE(w.state(), video::SourceState::NoCamera);
        QVERIFY2(w.stateText().startsWith(QLatin1String("No camera")), qPrintable(w.stateText()));
        QSignalSpy ended(&w, &CaptureWindow::recordingEnded);
        w.setCaptureFile(m_home.filePath(QStringLiteral("never.avi")));
        w.setCaptureFlag(true);
        // The start is accepted, then ends with 0 frames as NotStarted, leaves no file, and a grab
        // has no picture to save.
        QVERIFY(w.startCapture(10));
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().at(0).toInt(), 0);
        QCOMPARE(ended.first().at(1).toInt(), int(video::RecordEnd::NotStarted));
        QVERIFY(!QFile::exists(w.captureFile()));
        QCOMPARE(GrabFrameToFile(&w, m_home.filePath(QStringLiteral("none.bmp"))), 0);
    }

    void cameraKeyAsksForAPicture()
    {
        SetCameraOverride(QStringLiteral("test"));
        Receiver parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QVERIFY(w);
        // The camera key makes the window post a take-picture notice to its parent.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Camera, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &press);
        QTRY_COMPARE(parent.numbers(), QList<int>{kCapNoticeTakePicture});
    }

    void sourceDialogKeepsTheChoice()
    {
        SetCameraOverride(QStringLiteral("test"));
        QWidget parent;
        std::unique_ptr<CaptureWindow> w(create(&parent));
        QVERIFY(w);
        QCOMPARE(HasSourceDialog(w.get()), 1);
        // Queues a click that runs inside the modal dialog's event loop. It checks that the
        // current list item is "test" and then presses the button.
        auto answer = [](QDialogButtonBox::StandardButton button) {
            QTimer::singleShot(0, [button] {
                auto* dialog = qobject_cast<CaptureSource_db*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QListWidget* list = dialog->findChild<QListWidget*>();
                QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("test"));
                dialog->findChild<QDialogButtonBox*>()->button(button)->click();
            });
        };
        answer(QDialogButtonBox::Cancel);
        // Cancel returns 0 and writes nothing, so the default "unset" comes back.
        QCOMPARE(ShowSourceDialog(w.get()), 0);
        QCOMPARE(SettingString("capture", "device", "unset"), QStringLiteral("unset"));
        answer(QDialogButtonBox::Ok);
        // Ok returns 1 and saves the chosen device in the settings.
        QCOMPARE(ShowSourceDialog(w.get()), 1);
        QCOMPARE(SettingString("capture", "device", "unset"), QStringLiteral("test"));
    }
};

QTEST_MAIN(CaptureWindowTest)
#include "capture_window_test.moc"
