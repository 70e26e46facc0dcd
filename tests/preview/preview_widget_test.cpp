// The preview with the real libraries and the program's own skin: recording from the test camera,
// handing recordings and snapshots over to the main window, the pool limits, showing clips with their
// marks, playback that ends at the mark-out, stepping and the slider's mark band.
#include "../support/test_files.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "bmp_obj.h"
#include "camera_override.h"
#include "cbmp_button.h"
#include "clabel.h"
#include "clip_indicator.h"
#include "clip_slider.h"
#include "clip_view.h"
#include "control_id.h"
#include "dib_file.h"
#include "file_naming.h"
#include "frame_stamp.h"
#include "message_box.h"
#include "movie_writer.h"
#include "preview.h"
#include "preview_actions.h"
#include "window_message.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {

// One window message the preview sent to the main window: its number, and its text, which is the
// file path for recordings and snapshots.
struct Message
{
    int number;
    QString text;
};

// Stands in for the main window: keeps the messages the preview sends it.
class MainStandIn : public QWidget
{
public:
    QList<Message> messages;

protected:
    // Keeps and accepts WindowMessage events only, and passes every other event to QWidget. The
    // messages arrive as posted events, so the tests call sendPostedEvents before reading them.
    bool event(QEvent* e) override
    {
        if (e->type() == WindowMessage::type()) {
            const auto* m = static_cast<const WindowMessage*>(e);
            messages.append({m->message(), m->text()});
            return true;
        }
        return QWidget::event(e);
    }
};

// Any button state other than Disabled counts as enabled.
bool Enabled(PreviewActions* actions, int id)
{
    return actions->button(id)->State() != CButtonCtrl::Disabled;
}

} // namespace

class PreviewTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // At 30 fps, playing all of it would take 10 s, so a stop at the mark-out is easy to tell
    // apart from the end of the file.
    QString m_long;  // 300 stamped frames at 30 fps
    QString m_short; // 30 stamped frames
    QString m_picture;
    std::unique_ptr<MainStandIn> m_main;
    // The preview is a child of m_main, so resetting m_main deletes it. The pointer is cleared in
    // cleanup.
    Preview* m_preview = nullptr;

    ClipView* view() const { return m_preview->clip_view(); }
    PreviewActions* actions() const { return m_preview->actions(); }
    QString indicator() const { return m_preview->clip_indicator()->text(); }
    void click(int id) { QTest::mouseClick(actions()->button(id), Qt::LeftButton, {}, QPoint(10, 10)); }
    // A new clip with the given file and marks. The caller keeps it alive while the preview shows
    // it.
    std::unique_ptr<AviObj> video(const QString& path, int in, int out)
    {
        auto clip = std::make_unique<AviObj>();
        clip->SetFile(path);
        clip->SetMarks(in, out);
        return clip;
    }

private slots:
    // The environment is set before the program's files are copied. The empty error log made here
    // must still be empty when the last test, nothingWentToTheErrorSink, runs; tests that expect
    // logging empty it themselves.
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(m_home.isValid());
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        qputenv("TMPDIR", QFile::encodeName(m_home.path()));
        // The program's own skin, settings and texts, as the build staged them.
        const QString stage = qEnvironmentVariable("CINEFOLD_STAGE_DIR");
        QVERIFY(QFile::copy(stage + QStringLiteral("/qCinefold.ini"),
                            ModulePath(QStringLiteral("qCinefold.ini"))));
        QVERIFY(QFile::copy(stage + QStringLiteral("/qCinefold.str.us"),
                            ModulePath(QStringLiteral("qCinefold.str.us"))));
        QVERIFY(CopyTree(stage + QStringLiteral("/skin"), ModulePath(QStringLiteral("skin"))));
        QFile log(ModulePath(QStringLiteral("Cinefold.error.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();

        MovieWriter::Settings s;
        s.size = QSize(176, 144);
        QString why;
        m_long = m_home.filePath(QStringLiteral("long.avi"));
        // Both movies are 176×144 with stamped frame numbers, which snapshotsOfAClipAndOfTheCamera
        // reads back.
        QVERIFY2(MovieWriter::writeStamped(m_long, s, 300, &why), qPrintable(why));
        m_short = m_home.filePath(QStringLiteral("short.avi"));
        QVERIFY2(MovieWriter::writeStamped(m_short, s, 30, &why), qPrintable(why));
        m_picture = m_home.filePath(QStringLiteral("picture.bmp"));
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        // WriteDibFile reports success as 1.
        QCOMPARE(WriteDibFile(m_picture, PackedDib::fromImage(img)), 1);
        // From here on, every Preview created uses the test camera.
        SetCameraOverride(QStringLiteral("test"));
    }

    void init()
    {
        m_main = std::make_unique<MainStandIn>();
        m_main->resize(900, 664);
        m_preview = new Preview(m_main.get());
        Preview::Host host;
        host.mainWindow = m_main.get();
        m_preview->set_host(host);
        m_main->show();
        m_preview->idle_refresh();
    }

    void cleanup()
    {
        m_main.reset();
        m_preview = nullptr;
        QDir(ResultPoolDir()).removeRecursively();
        for (const char* name : {"Cinefold.avi", "Cinefold-2.avi", "video.dat", "image.dat"})
            QFile::remove(ModulePath(QString::fromLatin1(name)));
    }

    void buildsItsChildrenFromTheSkin()
    {
        // The preview's place comes from the skin's CtrlDim settings. Its size is fixed at
        // 384×438.
        QCOMPARE(m_preview->pos(),
                 QPoint(SettingInt("CtrlDim", "Preview.x", -1), SettingInt("CtrlDim", "Preview.y", -1)));
        QCOMPARE(m_preview->size(), QSize(384, 438));
        // The transport buttons, the slider and the clip view must all exist as children under
        // their control ids.
        for (int id : {111, 112, 113, 114, 115, 116, 117, 118, 119, 137, Clip_slider::kId, ClipView::kId})
            QVERIFY2(FindControl(m_preview, id), qPrintable(QString::number(id)));
        QCOMPARE(actions()->button(PreviewActions::kRecordId)->TipText(),
                 LangString("tooltip", "Record", "?"));
        QCOMPARE(indicator(), QStringLiteral("Ready"));
        // The skin's display is dark: the indicator writes light text on it.
        QVERIFY(m_preview->clip_indicator()->label()->TextColor().lightness() > 200);
        // Live picture: Record and Snapshot are what the user can press.
        QVERIFY(view()->capture_window());
        QVERIFY(actions()->button(PreviewActions::kRecordId)->isVisible());
        QVERIFY(!actions()->button(PreviewActions::kBackToRecordId)->isVisible());
        QVERIFY(actions()->button(PreviewActions::kPlayId)->isVisible());
        QVERIFY(!actions()->button(PreviewActions::kPauseId)->isVisible());
        QVERIFY(Enabled(actions(), PreviewActions::kRecordId));
        QVERIFY(Enabled(actions(), PreviewActions::kSnapshotId));
        QVERIFY(!Enabled(actions(), PreviewActions::kPlayId));
        QVERIFY(!Enabled(actions(), PreviewActions::kStopId));
    }

    void recordsTwoSecondsAndAnnouncesTheFile()
    {
        click(PreviewActions::kRecordId);
        QVERIFY(actions()->is_recording());
        QCOMPARE(indicator(), LangString("Common", "init recording", "?"));
        // Recording starts asynchronously. The actions count as recording at once, but the view
        // only once the library has begun, and Stop is enabled only after the next idle refresh.
        QTRY_VERIFY_WITH_TIMEOUT(view()->is_recording(), 5000);
        m_preview->idle_refresh();
        QVERIFY(Enabled(actions(), PreviewActions::kStopId));
        QVERIFY(!Enabled(actions(), PreviewActions::kRecordId));
        QTest::qWait(2000);
        // After two seconds the indicator shows a running clock below ten seconds.
        QVERIFY2(indicator().startsWith(QStringLiteral("00:0")), qPrintable(indicator())); // the clock runs
        click(PreviewActions::kStopId);
        QVERIFY(!actions()->is_recording());
        // Stopping does not hand the file over yet. The hand-over waits for the library's end
        // notice.
        QVERIFY(m_preview->recording_pending()); // the file comes with the end notice
        QTRY_VERIFY_WITH_TIMEOUT(!m_preview->recording_pending(), 5000);

        // The capture file is moved into the result pool as V00001.avi and announced to the main
        // window. Cinefold.avi itself is gone.
        const QString target = ResultPoolDir() + QStringLiteral("/V00001.avi");
        QTRY_COMPARE_WITH_TIMEOUT(m_main->messages.size(), 1, 5000);
        QCOMPARE(m_main->messages[0].number, PreviewActions::kRecordedMessage);
        QCOMPARE(m_main->messages[0].text, target);
        QVERIFY(QFile::exists(target));
        QVERIFY(!QFile::exists(ModulePath(QStringLiteral("Cinefold.avi"))));
        QCOMPARE(indicator(),
                 LangFormat("String format", "File size", QString(), {SizeText(QFileInfo(target).size())}));
        // About 2 s at the configured rate.
        const int rate = SettingInt("Preference", "CaptureFrameRate", -1);
        QVERIFY(rate > 0);
        const quint32 frames = AviMan::GetFrameCount(target);
        // Accepts between 1.2 and 4 times the configured rate. For example, at 15 fps this is
        // 18..60 frames for about two seconds.
        QVERIFY2(frames >= quint32(rate * 6 / 5) && frames <= quint32(rate * 4), qPrintable(QString::number(frames)));
        m_preview->idle_refresh();
        QVERIFY(Enabled(actions(), PreviewActions::kRecordId));
    }

    void handsOverTheRecordedFile_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("poolBlocked");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("keptAs");
        // Twenty-five frames are moved and announced. Zero frames announce nothing and leave the
        // capture file in place. When the move fails, the capture is kept beside it as
        // Cinefold-2.avi, with a box and a log entry.
        QTest::newRow("moved and announced") << 25 << false << "result_pool/V00001.avi"
                                             << "";
        QTest::newRow("nothing recorded") << 0 << false << ""
                                          << "Cinefold.avi";
        QTest::newRow("move fails: kept beside, not announced") << 25 << true << ""
                                                                << "Cinefold-2.avi";
    }
    void handsOverTheRecordedFile()
    {
        QFETCH(int, frames);
        QFETCH(bool, poolBlocked);
        QFETCH(QString, announced);
        QFETCH(QString, keptAs);
        const QString capture = ModulePath(QStringLiteral("Cinefold.avi"));
        QVERIFY(QFile::copy(m_short, capture));
        // A plain file where the result pool folder should be stops the folder from being made.
        if (poolBlocked) { // a plain file where the result pool folder should be
            QFile blocker(ResultPoolDir());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        MessageBoxRecorder boxes;
        // Drives the hand-over directly, with no camera recording: mark the recording as begun,
        // then end it with the given frame count.
        actions()->recording_begun();
        m_preview->recording_ended(frames, capture);
        QVERIFY(!actions()->is_recording());
        // The announcement is a posted event and arrives only here.
        QCoreApplication::sendPostedEvents();

        if (announced.isEmpty()) {
            QVERIFY(m_main->messages.isEmpty());
        } else {
            QCOMPARE(m_main->messages.size(), 1);
            QCOMPARE(m_main->messages[0].text, ModulePath(announced));
            QVERIFY(QFile::exists(ModulePath(announced)));
        }
        if (!keptAs.isEmpty()) QVERIFY(QFile::exists(ModulePath(keptAs)));
        if (poolBlocked) {
            QFile log(ModulePath(QStringLiteral("Cinefold.error.txt")));
            QVERIFY(log.open(QIODevice::ReadWrite));
            // The log must start with the failed move. Emptying it afterwards keeps
            // nothingWentToTheErrorSink passing, and removing the blocker lets later rows create
            // the folder.
            QVERIFY(log.readAll().startsWith("PreviewActions::recording_ended(), cannot move "));
            log.resize(0);
            QCOMPARE(boxes.texts().size(), 1);
            QVERIFY2(boxes.texts()[0].contains(ModulePath(keptAs)), qPrintable(boxes.texts()[0]));
            QFile::remove(ResultPoolDir());
        } else {
            QVERIFY(boxes.texts().isEmpty());
        }
    }

    // A camera that goes away ends the recording: the user is told in words, and what was recorded
    // is handed over all the same.
    void aLostCameraIsToldAndTheFramesKept()
    {
        const QString capture = ModulePath(QStringLiteral("Cinefold.avi"));
        QVERIFY(QFile::copy(m_short, capture));
        MessageBoxRecorder boxes;
        actions()->recording_begun();
        // Ends the recording as the capture library would, with 12 frames and the camera-lost
        // reason.
        SendWindowMessage(view(), ClipView::kRecordEndedMessage, 12, qintptr(video::RecordEnd::CameraLost),
                          capture);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("The camera went away, so the recording ended after 12 "
                                            "frames. They are kept.")});
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_main->messages.size(), 1);
        QVERIFY(QFile::exists(m_main->messages[0].text));
    }

    void aRecordingThatCannotStartIsExplained()
    {
        // A folder where the capture file should go: the capture library cannot write it.
        QVERIFY(QDir().mkpath(ModulePath(QStringLiteral("Cinefold.avi"))));
        MessageBoxRecorder boxes;
        click(PreviewActions::kRecordId);
        // The refused start turns the actions back off within five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!actions()->is_recording(), 5000);
        QCOMPARE(boxes.texts().size(), 1);
        const QString why = view()->capture_window()->lastEndText();
        QVERIFY(!why.isEmpty());
        // The box quotes the reason the capture window last reported.
        QVERIFY2(boxes.texts()[0].contains(why), qPrintable(boxes.texts()[0]));
        QCOMPARE(indicator(), QStringLiteral("Ready"));
        QCoreApplication::sendPostedEvents();
        QVERIFY(m_main->messages.isEmpty());
        // The folder is removed so later tests can record to Cinefold.avi.
        QVERIFY(QDir().rmdir(ModulePath(QStringLiteral("Cinefold.avi"))));
    }

    void fullPoolsRefuseRecordAndSnapshot()
    {
        Preview::Host host = m_preview->host();
        // With the host reporting 64 videos and 70 images, both Record and Snapshot refuse with
        // the pool-limit texts, which quote those counts.
        host.videoPoolCount = [] { return 64; };
        host.imagePoolCount = [] { return 70; };
        m_preview->set_host(host);
        MessageBoxRecorder boxes;
        click(PreviewActions::kRecordId);
        click(PreviewActions::kSnapshotId);
        QCOMPARE(boxes.texts(),
                 QStringList({LangFormat("String format", "Video pool size limit", QString(), {64}),
                              LangFormat("String format", "Image pool size limit", QString(), {70})}));
        QVERIFY(boxes.texts()[0].contains(QStringLiteral("64")));
        QVERIFY(!actions()->is_recording());
        // The wait gives a wrongly started recording time to show up in the view before the check.
        QTest::qWait(300);
        QVERIFY(!view()->is_recording());
        QCoreApplication::sendPostedEvents();
        QVERIFY(m_main->messages.isEmpty());
        // Nothing was written to the result pool: it is either absent or empty.
        QVERIFY(!QDir(ResultPoolDir()).exists() || QDir(ResultPoolDir()).isEmpty());
    }

    void showsAClipWithItsMarks()
    {
        auto clip = video(m_short, 10, 20);
        QVERIFY(m_preview->select_clip(clip.get()));
        QCOMPARE(m_preview->current_clip(), clip.get());
        Clip_slider* slider = m_preview->clip_slider();
        // The 9s show whether GetRange wrote both bounds.
        quint32 min = 9, max = 9;
        slider->GetRange(&min, &max);
        QCOMPARE(min, 0u);
        // The range runs to the frame count, 30, for the 30-frame movie.
        QCOMPARE(max, 30u);
        QCOMPARE(slider->mark_in(), 10);
        QCOMPARE(slider->mark_out(), 20);
        // The slider, the session and the view's start position all begin at the mark-in, 10.
        QCOMPARE(slider->value(), 10);
        QVERIFY(slider->IsEnabled());
        QCOMPARE(AviMan::GetPosition(view()->session()), 10u);
        QCOMPARE(view()->start_position(), 10u);
        m_preview->idle_refresh();
        QVERIFY(actions()->button(PreviewActions::kBackToRecordId)->isVisible());
        QVERIFY(!actions()->button(PreviewActions::kRecordId)->isVisible());
        QVERIFY(Enabled(actions(), PreviewActions::kPlayId));

        // The clip shown is not opened again; one whose session was closed meanwhile is.
        const AviMan::Session session = view()->session();
        QVERIFY(m_preview->select_clip(clip.get()));
        QCOMPARE(view()->session(), session);
        // Once the session is closed from outside, selecting the same clip loads it again.
        QVERIFY(view()->close_avi_session());
        QVERIFY(m_preview->select_clip(clip.get()));
        QVERIFY(view()->is_loaded());

        // An image closes the video's session, which disables the slider.
        BmpObj picture;
        picture.SetFile(m_picture);
        QVERIFY(m_preview->select_clip(&picture));
        QVERIFY(!view()->has_session());
        QVERIFY(view()->has_image());
        QVERIFY(!slider->IsEnabled());

        QVERIFY(m_preview->deselect());
        QVERIFY(!m_preview->current_clip());
        QVERIFY(!view()->has_image());
        QCOMPARE(indicator(), QStringLiteral("Ready"));
    }

    // A movie whose frames only decoding can count (H.264 with B-frames in AVI: no presentation
    // stamps) shows at once; the count is made on a worker thread while the event loop turns, and the
    // marks and the slider's range arrive with it. The workers are held busy at first, so the test sees
    // the loop turn with the count still to come whatever the machine's load.
    void aLongMovieShowsAtOnceAndItsCountFollows()
    {
        const QString path = m_home.filePath(QStringLiteral("long h264.avi"));
        MovieWriter::Settings s;
        s.size = QSize(320, 240);
        s.codec = MovieWriter::Codec::H264;
        s.maxBFrames = 3;
        s.keyInterval = 250;
        QString why;
        constexpr int kFrames = 600;
        QVERIFY2(MovieWriter::writeStamped(path, s, kFrames, &why), qPrintable(why));
        // The frame count is not available without decoding, so the preview has to count on a
        // worker thread.
        QVERIFY(!AviMan::TryFrameCount(path, nullptr));

        // Each thread of the counting pool gets a task that blocks on the semaphore, so the count
        // job waits in the queue until the gate is released.
        QThreadPool* pool = AviMan::CountingPool();
        QSemaphore gate;
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&gate] { gate.acquire(); });

        AviObj clip;
        clip.SetFile(path); // a new clip: its mark-out comes with the count
        // A new clip has mark-out 0 until the count arrives.
        QCOMPARE(clip.markOut(), 0);
        QVERIFY(m_preview->select_clip(&clip));
        QVERIFY(view()->is_loaded());

        // A real event loop: a timer ticks every 10 ms; the workers are let go after five ticks, and the
        // loop ends when the count is known.
        int ticks = 0;
        int ticksWithoutCount = 0;
        QEventLoop loop;
        QTimer tick;
        // Counts ticks while no frame count is known and releases the workers at tick five. At
        // least five ticks without a count show the event loop kept turning while the preview
        // waited.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            ++ticks;
            if (view()->frame_count() > 0)
                loop.quit();
            else
                ++ticksWithoutCount;
            if (ticks == 5) gate.release(pool->maxThreadCount());
        });
        tick.start(10);
        // A safety stop in case the count never arrives.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY2(ticksWithoutCount >= 5, qPrintable(QString::number(ticksWithoutCount)));
        quint32 min = 9, max = 9;
        m_preview->clip_slider()->GetRange(&min, &max);
        QCOMPARE(max, quint32(kFrames));
        QCOMPARE(view()->frame_count(), quint32(kFrames));
        // With the count, the marks become 0..600, and the slider's range and mark-out follow.
        QCOMPARE(clip.markIn(), 0);
        QCOMPARE(clip.markOut(), kFrames);
        QCOMPARE(m_preview->clip_slider()->mark_out(), kFrames);
        QVERIFY(m_preview->deselect());
    }

    void playingEndsAtTheMarkOut()
    {
        auto clip = video(m_long, 10, 20);
        QVERIFY(m_preview->select_clip(clip.get()));

        // Positions from the poll below the mark-out move the slider; the mark-out ends playing.
        view()->play_start();
        // Positions passed as from the playback poll: 19 lies below the mark-out, so the slider
        // and indicator follow it. 20 is the mark-out, so playing stops and the view goes back to
        // the mark-in, 10.
        m_preview->set_position(19, true);
        QVERIFY(view()->is_playing());
        QCOMPARE(m_preview->clip_slider()->value(), 19);
        QCOMPARE(indicator(), Preview::time_text(19, clip->timing()));
        m_preview->set_position(20, true);
        QVERIFY(!view()->is_playing());
        QCOMPARE(view()->position(), 10u);
        QCOMPARE(m_preview->clip_slider()->value(), 10);

        // Played for real: 300 frames would take 10 s; it stops at frame 20 and goes back to 10.
        m_preview->idle_refresh();
        click(PreviewActions::kPlayId);
        QVERIFY(view()->is_playing());
        // Ten frames at 30 fps take about a third of a second, well inside the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!view()->is_playing(), 5000);
        QCOMPARE(AviMan::GetPosition(view()->session()), 10u);
        QCOMPARE(view()->position(), 10u);
        QCOMPARE(m_preview->clip_slider()->mark_in(), 10);
        QCOMPARE(m_preview->clip_slider()->mark_out(), 20);
    }

    void marksSetFromTheButtonsReachTheClip()
    {
        auto clip = video(m_short, 0, 30);
        QVERIFY(m_preview->select_clip(clip.get()));
        m_preview->idle_refresh();
        // The position is set to 5 before each button, so both marks fall on frame 5. The clip
        // keeps 5..5, while the slider shows 4..5, as Clip_slider::normalise_marks does.
        AviMan::Seek(view()->session(), 5);
        click(PreviewActions::kMarkinId);
        AviMan::Seek(view()->session(), 5);
        click(PreviewActions::kMarkoutId);
        // The clip keeps what was marked; the slider shows it pulled apart.
        QCOMPARE(clip->markIn(), 5);
        QCOMPARE(clip->markOut(), 5);
        QCOMPARE(m_preview->clip_slider()->mark_in(), 4);
        QCOMPARE(m_preview->clip_slider()->mark_out(), 5);
        AviMan::Seek(view()->session(), 12);
        click(PreviewActions::kMarkoutId);
        QCOMPARE(clip->markOut(), 12);
        QCOMPARE(m_preview->clip_slider()->mark_out(), 12);
    }

    void steppingRepeatsWhileForwardIsHeld()
    {
        auto clip = video(m_short, 0, 30);
        QVERIFY(m_preview->select_clip(clip.get()));
        m_preview->idle_refresh();
        CBmpButton* forward = actions()->button(PreviewActions::kForwardId);
        // A poll-timer tick steps the view once for each tick while Forward is held down.
        GlyphEvent tick;
        tick.code = Tick;
        tick.key = CGlyph::kLeavePollTimer;
        forward->Dispatch(&tick); // not held: nothing
        QCOMPARE(view()->position(), 0u);
        QTest::mousePress(forward, Qt::LeftButton, {}, QPoint(10, 10));
        for (int i = 0; i < 3; ++i)
            forward->Dispatch(&tick);
        QCOMPARE(view()->position(), 3u);
        // The release also counts as a click, so three held ticks plus the click end at frame 4.
        QTest::mouseRelease(forward, Qt::LeftButton, {}, QPoint(10, 10)); // the click: one more
        QCOMPARE(view()->position(), 4u);
        QCOMPARE(indicator(), Preview::time_text(4, clip->timing()));
        QCOMPARE(m_preview->clip_slider()->value(), 4);
        m_preview->idle_refresh();
        click(PreviewActions::kBackwardId);
        // Backward steps one frame, from 4 to 3.
        QCOMPARE(view()->position(), 3u);

        // The last frame is as far as Forward goes: there it is disabled.
        m_preview->seek(28);
        m_preview->idle_refresh();
        QVERIFY(Enabled(actions(), PreviewActions::kForwardId));
        click(PreviewActions::kForwardId);
        QCOMPARE(view()->position(), 29u);
        m_preview->idle_refresh();
        QVERIFY(!Enabled(actions(), PreviewActions::kForwardId));
    }

    void snapshotsOfAClipAndOfTheCamera()
    {
        // Live: the camera's picture.
        QTRY_VERIFY_WITH_TIMEOUT(!view()->capture_window()->picture().isNull(), 5000);
        // The live snapshot becomes I00001.bmp, taken from the test camera at 352 pixels wide.
        click(PreviewActions::kSnapshotId);
        // A clip: the frame at its position.
        auto clip = video(m_short, 0, 30);
        QVERIFY(m_preview->select_clip(clip.get()));
        // The clip's snapshot becomes I00002.bmp. Its stamp must read 17, the frame the session
        // was set to.
        AviMan::Seek(view()->session(), 17);
        click(PreviewActions::kSnapshotId);
        QCoreApplication::sendPostedEvents();

        QCOMPARE(m_main->messages.size(), 2);
        const QString live = ResultPoolDir() + QStringLiteral("/I00001.bmp");
        const QString frame = ResultPoolDir() + QStringLiteral("/I00002.bmp");
        QCOMPARE(m_main->messages[0].number, PreviewActions::kSnapshotMessage);
        QCOMPARE(m_main->messages[0].text, live);
        QCOMPARE(m_main->messages[1].text, frame);
        PackedDib dib;
        QCOMPARE(ReadDibFile(live, &dib), 1);
        QCOMPARE(dib.width(), 352);
        PackedDib shot;
        QCOMPARE(ReadDibFile(frame, &shot), 1);
        QCOMPARE(FrameStamp::read(shot.toImage()), 17);
    }

    // A snapshot that cannot be taken says why: no picture from the camera yet, or a disk that takes
    // no more (here the file size limit, as a full disk would stop the write).
    void snapshotsThatCannotBeTakenSaySo()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!view()->capture_window()->picture().isNull(), 5000);
        MessageBoxRecorder boxes;
        {
            // A 1000-byte file size limit makes the snapshot write fail. SIGXFSZ is ignored
            // meanwhile, so the process gets a write error instead of the signal. Both the limit
            // and the handler are restored right after the click.
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            small.rlim_cur = 1000;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            click(PreviewActions::kSnapshotId);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
        const QString path = ResultPoolDir() + QStringLiteral("/I00001.bmp");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("The snapshot could not be saved as %1: the file "
                                                           "cannot be written there.")
                                                .arg(path)});
        QVERIFY(!QFile::exists(path));

        // Rebuilds the preview with a camera path that never gives a picture. The override is set
        // only around init, so later tests use the test camera again.
        m_main.reset();
        SetCameraOverride(QStringLiteral("/dev/null")); // there, but no camera: never a picture
        init();
        SetCameraOverride(QStringLiteral("test"));
        boxes.clear();
        click(PreviewActions::kSnapshotId);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                    "There is no picture from the camera yet, so no snapshot was taken.")});
        QCoreApplication::sendPostedEvents();
        QVERIFY(m_main->messages.isEmpty());
        // What the error sink was told here is expected.
        QFile log(ModulePath(QStringLiteral("Cinefold.error.txt")));
        // Both failures here wrote to the error log. Truncating it keeps the final check
        // meaningful.
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }

    void backToRecordModeDropsTheClip()
    {
        int unhighlights = 0;
        Preview::Host host = m_preview->host();
        // Back to Record must call the host's unhighlight exactly once. Here that call deselects
        // the clip, which closes its session and brings back the Record button.
        host.unhighlight = [&] {
            ++unhighlights;
            m_preview->deselect();
        };
        m_preview->set_host(host);
        auto clip = video(m_short, 0, 30);
        QVERIFY(m_preview->select_clip(clip.get()));
        m_preview->idle_refresh();
        click(PreviewActions::kBackToRecordId);
        QCOMPARE(unhighlights, 1);
        QVERIFY(!m_preview->current_clip());
        QVERIFY(!view()->has_session());
        m_preview->idle_refresh();
        QVERIFY(actions()->button(PreviewActions::kRecordId)->isVisible());
        QVERIFY(Enabled(actions(), PreviewActions::kRecordId));
    }

    void sliderShowsTheMarkedPartInGreen()
    {
        auto clip = video(m_long, 60, 180);
        QVERIFY(m_preview->select_clip(clip.get()));
        Clip_slider* slider = m_preview->clip_slider();
        const QImage picture = slider->grab().toImage();
        // Row 12 lies inside the band. The band's top edge is row 6, row 5 above it and the row
        // four from the bottom are outside.
        const int y = 12;
        const QRgb green = qRgb(0, 255, 0);
        // The slider's pixel positions of the mark-in (60) and mark-out (180) frames.
        const int in = slider->ValueToPixel(60), out = slider->ValueToPixel(180);
        // Inside the band but clear of the thumb (which stands at the mark-in).
        const int inside = slider->ThumbRect().right() + 4;
        QVERIFY(inside < out - 1);
        QCOMPARE(picture.pixel(inside, y), green);
        QCOMPARE(picture.pixel(out - 1, y), green);
        QVERIFY(picture.pixel(out + 1, y) != green);
        // Left of the mark-in by more than a thumb's width, the track is not green.
        QVERIFY(picture.pixel(std::max(0, in - 1 - slider->ThumbRect().width()), y) != green);
        QCOMPARE(picture.pixel(inside, 6), green);
        QVERIFY(picture.pixel(inside, 5) != green);
        QVERIFY(picture.pixel(inside, picture.height() - 4) != green);

        // After a reset the slider draws no band.
        m_preview->reset_slider();
        const QImage reset = slider->grab().toImage();
        QVERIFY(reset.pixel(inside, y) != green);
    }

    void theIndicatorFollowsTheThumbAndTheVideoSeeksOnRelease()
    {
        auto clip = video(m_long, 0, 300);
        QVERIFY(m_preview->select_clip(clip.get()));
        Clip_slider* slider = m_preview->clip_slider();
        // The seek and the position display both put the video and the thumb at frame 100.
        m_preview->seek(100);
        m_preview->set_position(100, false);

        // A press on the thumb that does not move it leaves the frame where it was.
        const QPoint thumb = slider->ThumbRect().center();
        QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb);
        QCOMPARE(AviMan::GetPosition(view()->session()), 100u);

        // A press on the track moves the thumb there; the release seeks to its frame.
        const QPoint far(slider->width() - 40, slider->height() / 2);
        // A press near the right end of the track moves the thumb past frame 250 of 300. The
        // indicator follows at once, but the session seeks only on release.
        QTest::mousePress(slider, Qt::LeftButton, {}, far);
        const int value = slider->value();
        QVERIFY2(value > 250, qPrintable(QString::number(value)));
        QCOMPARE(indicator(), Preview::time_text(value, clip->timing()));
        QCOMPARE(AviMan::GetPosition(view()->session()), 100u);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, far);
        QCOMPARE(AviMan::GetPosition(view()->session()), quint32(value));
    }

    void nothingWentToTheErrorSink()
    {
        // Runs last, as QTest runs slots in declaration order. Any unexpected log entry from the
        // earlier tests fails it.
        QCOMPARE(ReadAll(ModulePath(QStringLiteral("Cinefold.error.txt"))), QString());
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_widget_test.moc"
