// The clip view with the real libraries: the test camera, playback sessions on movies made here,
// still images, the record clock with an injected clock and free-space measure, and the notices.
#include "app_paths.h"
#include "app_profiles.h"
#include "camera_override.h"
#include "clip_view.h"
#include "clip_view_owner.h"
#include "dib_file.h"
#include "error.h"
#include "message_box.h"
#include "movie_writer.h"
#include "qvideo.h"
#include "window_message.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the preview: keeps what the clip view tells it.
class FakeOwner : public ClipView_owner
{
public:
    // Plain texts of the calls, so that tests can look for one with contains().
    QStringList calls;
    QString indicator;
    // These are what clip_marks hands back; set_clip_marks overwrites them, so the mark tests read
    // the view's updates here.
    int markIn = 0, markOut = 30;
    bool hasClip = true;
    // Counters of the camera and recording notices, plus the frame count and file of the last
    // ended recording.
    int snapshots = 0, begun = 0, ended = 0, endedFrames = -1;
    QString endedFile;
    bool sliderEnabled = true;
    // Positions from playback are kept apart, so their stream does not crowd calls.
    QList<quint32> playbackPositions;

    void set_position(quint32 frame, bool fromPlayback) override
    {
        if (fromPlayback)
            playbackPositions.append(frame);
        else
            calls.append(QStringLiteral("position %1").arg(frame));
    }
    void set_marks(int in, int out) override
    {
        calls.append(QStringLiteral("slider marks %1 %2").arg(in).arg(out));
    }
    void set_mark_in(int in) override { calls.append(QStringLiteral("slider in %1").arg(in)); }
    void set_mark_out(int out) override { calls.append(QStringLiteral("slider out %1").arg(out)); }
    bool clip_marks(int* in, int* out) const override
    {
        *in = markIn;
        *out = markOut;
        return hasClip;
    }
    void set_clip_marks(int in, int out) override
    {
        markIn = in;
        markOut = out;
    }
    void enable_slider() override { sliderEnabled = true; }
    void disable_slider() override { sliderEnabled = false; }
    void reset_slider() override { calls.append(QStringLiteral("slider reset")); }
    void indicator_text(const QString& text) override { indicator = text; }
    void camera_snapshot() override { ++snapshots; }
    void recording_begun() override { ++begun; }
    void recording_ended(int frames, const QString& file) override
    {
        ++ended;
        endedFrames = frames;
        endedFile = file;
    }
};

// A missing or unreadable file reads as an empty string.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What the record action does (Part of the preview's buttons), against the view's capture window.
void startRecording(ClipView& view)
{
    // Sets frame rate 10 and frame size 352 x 288, the view's own size, before capturing starts.
    CaptureWindow* w = view.capture_window();
    SetCaptureRate(w, 10);
    SetCaptureSize(w, 352, 288);
    SetCaptureFlag(w, 1);
    StartCapture(w, 10);
}

} // namespace

// Each private slot is one test, run in order after initTestCase. Every file lives in m_home, and
// several tests put back a setting they changed, for the tests that follow.
class ClipViewTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_movie;
    QString m_picture;

    QString errorLog() const { return readAll(ModulePath(QStringLiteral("Cinefold.error.txt"))); }

private slots:
    void initTestCase()
    {
        // Only FFmpeg errors reach the log, which keeps the test output short.
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(m_home.isValid());
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        // The error sink writes where its file exists at first use.
        QFile log(ModulePath(QStringLiteral("Cinefold.error.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        // The clip view's picture is 352 x 288, the size later asserted for the view, and is named
        // through the Bitmap / Clip view setting.
        QVERIFY(WriteDibFile(ModulePath(QStringLiteral("clipview.bmp")), PackedDib::create(352, 288, 24)) ==
                1);
        QVERIFY(SettingsProfile().WriteProfileString("Bitmap", "Clip view", "clipview.bmp"));
        // "Ready" is the text the indicator is expected to show whenever the view goes back to
        // live.
        QVERIFY(LanguageProfile().WriteProfileString("Common", "Stand by", "Ready"));
        m_movie = m_home.filePath(QStringLiteral("clip.avi"));
        MovieWriter::Settings s;
        QString why;
        // A 30-frame movie; frame_count is later expected to be 30.
        QVERIFY2(MovieWriter::writeStamped(m_movie, s, 30, &why), qPrintable(why));
        m_picture = m_home.filePath(QStringLiteral("picture.bmp"));
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QCOMPARE(WriteDibFile(m_picture, PackedDib::fromImage(img)), 1);
        SetCameraOverride(QStringLiteral("test"));
        // Pictures alone, unless a test asks for sound.
        SetMicrophoneOverride(QStringLiteral("none"));
    }

    void refusesToExistWithoutItsPicture()
    {
        SettingsProfile().WriteProfileString("Bitmap", "Clip view", "missing.bmp");
        FakeOwner owner;
        QWidget parent;
        // The constructor throws Error when its picture is missing; the setting is put back
        // afterwards for the other tests.
        QVERIFY_THROWS_EXCEPTION(Error, ClipView(&owner, &parent));
        Error::handled();
        SettingsProfile().WriteProfileString("Bitmap", "Clip view", "clipview.bmp");
    }

    void withoutACameraSaysSoOnceAndGoesOn()
    {
        SetCameraOverride(QStringLiteral("none"));
        MessageBoxRecorder boxes;
        FakeOwner owner;
        QWidget parent;
        {
            ClipView view(&owner, &parent);
            QVERIFY(!view.capture_window());
            QCOMPARE(boxes.texts().size(), 1); // "Video error"
            view.refresh_live();               // every camera call is skipped
            QVERIFY(view.sel_img_file(m_picture));
        }
        // With "video on" at 0 the view uses no camera, although the test camera is available
        // again, and shows no second message.
        SettingsProfile().WriteProfileInt("debug", "video on", 0);
        SetCameraOverride(QStringLiteral("test"));
        {
            ClipView view(&owner, &parent);
            QVERIFY(!view.capture_window()); // switched off: no camera and no message
            QCOMPARE(boxes.texts().size(), 1);
        }
        SettingsProfile().WriteProfileInt("debug", "video on", 1);
    }

    void switchingViewsLeavesNoSessionOpen()
    {
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        QCOMPARE(view.objectName(), QStringLiteral("ClipView"));
        QCOMPARE(view.size(), QSize(352, 288));
        CaptureWindow* camera = view.capture_window();
        QVERIFY(camera);
        view.refresh_live();
        QVERIFY(!camera->isHidden());

        // live -> video: the live picture is frozen and hidden at the next idle pass
        QVERIFY(view.sel_avi_file(m_movie));
        QVERIFY(view.has_session() && view.is_loaded());
        QCOMPARE(view.shown_path(), m_movie);
        QCOMPARE(view.frame_count(), 30u);
        // refresh_live does the hiding and freezing, so the camera is checked after it.
        view.refresh_live();
        QVERIFY(camera->isHidden() && camera->isFrozen());

        // video -> image closes the session, which disables the slider
        owner.calls.clear();
        QVERIFY(view.sel_img_file(m_picture));
        QVERIFY(!view.has_session() && !view.is_loaded() && view.has_image());
        QVERIFY(!owner.sliderEnabled);
        // Closing the session resets the slider marks to 0 and 1.
        QVERIFY(owner.calls.contains(QStringLiteral("slider marks 0 1")));
        QCOMPARE(view.shown_path(), m_picture);
        QCOMPARE(view.frame_count(), 0u);

        // image -> video drops the image
        QVERIFY(view.sel_avi_file(m_movie));
        QVERIFY(!view.has_image() && view.has_session());

        // a file that is no movie: no session, and the view goes back to live
        const QString notes = m_home.filePath(QStringLiteral("notes.avi"));
        QFile text(notes);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("these are notes, not a movie\n");
        text.close();
        QVERIFY(!view.sel_avi_file(notes));
        QVERIFY(!view.has_session() && !view.is_loaded());
        QVERIFY(view.shown_path().isEmpty());
        view.refresh_live();
        QVERIFY(!camera->isHidden() && !camera->isFrozen());
        QCOMPARE(owner.indicator, QStringLiteral("Ready"));
    }

    void aBadPictureIsReportedAndShowsNothing()
    {
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        MessageBoxRecorder boxes;
        const QString bad = m_home.filePath(QStringLiteral("bad picture.bmp"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BM not really");
        f.close();
        QVERIFY(!view.sel_img_file(bad));
        QVERIFY(!view.has_image());
        QVERIFY(view.shown_path().isEmpty());
        QCOMPARE(boxes.texts().size(), 1);
        // The error log line ends in CR LF.
        QVERIFY(errorLog().contains(QLatin1String("ClipView::sel_img_file(), file err\r\n")));
    }

    void playPauseStepStopAndMarks()
    {
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        QVERIFY(view.sel_avi_file(m_movie));
        view.set_start_position(5);
        // After setting the start position and seeking to 5, play_start reports 5 and the slider
        // stays disabled while playing.
        view.seek(5);

        QCOMPARE(view.play_start(), 5u);
        QVERIFY(view.is_playing() && !owner.sliderEnabled);
        // Library calls and view calls come in pairs here: AviMan changes playback, and the
        // matching view method keeps its own state and the slider in step.
        AviMan::Play(view.session());
        // Waits until playback has reported a frame past 6, which proves that the movie really
        // plays.
        QTRY_VERIFY(!owner.playbackPositions.isEmpty() && owner.playbackPositions.last() > 6);
        AviMan::Pause(view.session());
        view.pause();
        QVERIFY(!view.is_playing() && owner.sliderEnabled);
        const quint32 paused = view.position();
        QVERIFY(paused > 5);
        QCOMPARE(view.play_start(), paused); // Play resumes where it paused
        AviMan::StopPlay(view.session());
        view.stop();
        // Stop returns to start position 5 and reports it as a position that is not from playback.
        QCOMPARE(view.position(), 5u);
        QCOMPARE(AviMan::GetPosition(view.session()), 5u);
        QVERIFY(owner.calls.contains(QStringLiteral("position 5")));
        QVERIFY(view.has_session()); // neither close flag was set

        AviMan::StepForward(view.session());
        view.after_step();
        QCOMPARE(view.position(), 6u);

        view.seek(10);
        // mark_in at frame 10 also becomes the start position, and the out mark stays at 30 until
        // mark_out sets 20.
        view.mark_in();
        QCOMPARE(view.start_position(), 10u);
        QCOMPARE(owner.markIn, 10);
        QCOMPARE(owner.markOut, 30);
        view.seek(20);
        view.mark_out();
        QCOMPARE(owner.markIn, 10);
        QCOMPARE(owner.markOut, 20);
        QVERIFY(owner.calls.contains(QStringLiteral("slider in 10")));
        QVERIFY(owner.calls.contains(QStringLiteral("slider out 20")));
    }

    void endOfPlayingWithCloseWhenFinishedReturnsToLive()
    {
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        QVERIFY(view.sel_avi_file(m_movie));
        const AviMan::Session session = view.session();
        // A notice from another session is not ours.
        WindowMessage stale(ClipView::kPlayEndMessage, session + 1);
        QCoreApplication::sendEvent(&view, &stale);
        QVERIFY(view.has_session());

        view.set_close_when_finished(true);
        owner.indicator.clear();
        AviMan::Play(session);
        view.play_start();
        // The session closes on the library's end-of-play notice, and the long timeout covers
        // playing all 30 frames.
        QTRY_VERIFY_WITH_TIMEOUT(!view.has_session(), 10000); // the library's own end notice
        QVERIFY(!view.close_when_finished() && !view.close_when_stopped());
        QCOMPARE(owner.indicator, QStringLiteral("Ready"));
        view.refresh_live();
        QVERIFY(!view.capture_window()->isHidden());
    }

    void timeLimitOfZeroStopsAtTheFirstTick()
    {
        // The limit is read when the view is made, so 0 holds for this view only and 5 goes back
        // right after.
        SettingsProfile().WriteProfileInt("capture", "time", 0);
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        SettingsProfile().WriteProfileInt("capture", "time", 5);
        QCOMPARE(view.record_limit(), 0);
        // With plenty of free space, only the time limit can stop the recording.
        view.set_free_space_probe([] { return 1 << 30; });
        MessageBoxRecorder boxes;
        startRecording(view);
        QTRY_COMPARE_WITH_TIMEOUT(owner.ended, 1, 10000);
        QCOMPARE(owner.begun, 1);
        QVERIFY(!view.is_recording());
        QCOMPARE(boxes.texts().size(), 1); // "Record timeout"
        QCOMPARE(owner.indicator, QStringLiteral("00:00"));
        // What was recorded before the stop is handed on, in the capture file.
        QCOMPARE(owner.endedFile, ModulePath(QStringLiteral("Cinefold.avi")));
        QVERIFY(owner.endedFrames >= 1);
    }

    void unmeasurableDiskStopsAtTheFirstTick()
    {
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        // A probe result of -1, space that cannot be measured, counts as no frame fitting and ends
        // the recording with the disk message.
        view.set_free_space_probe([] { return -1; });
        MessageBoxRecorder boxes;
        startRecording(view);
        QTRY_COMPARE_WITH_TIMEOUT(owner.ended, 1, 10000);
        QCOMPARE(view.frames_that_fit(), 0);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Disk space is not enough.")});
    }

    void soundCountsInTheDiskEstimate()
    {
        SettingsProfile().WriteProfileInt("Preference", "CaptureFrameRate", 3);
        FakeOwner owner;
        QWidget parent;
        // The test microphone is on only while the view is made, and the per-frame estimate read
        // afterwards still includes sound.
        SetMicrophoneOverride(QStringLiteral("test"));
        ClipView view(&owner, &parent);
        SetMicrophoneOverride(QStringLiteral("none"));
        // 48000 samples of 2 bytes a second, a third of it with each frame: 32 KB (31.25, rounded up).
        QCOMPARE(view.frame_kilobytes(), ClipView::kFrameKilobytes + 32);
        // Room for 100 frames and 100 KB more.
        int free = 100 * view.frame_kilobytes() + 100;
        view.set_free_space_probe([&] { return free; });
        MessageBoxRecorder boxes;
        startRecording(view);
        QTRY_VERIFY_WITH_TIMEOUT(view.is_recording(), 10000);
        QCOMPARE(view.frames_that_fit(), 100);
        StopCapture(view.capture_window());
        QTRY_COMPARE_WITH_TIMEOUT(owner.ended, 1, 10000);
    }

    void plentyOfSpaceIsMeasuredOnlyOnceTheFramesCouldFillIt()
    {
        SettingsProfile().WriteProfileInt("Preference", "CaptureFrameRate", 3);
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        qint64 now = 1000000;
        int measured = 0;
        int free = 101 * ClipView::kFrameKilobytes + 100; // 101 frames fit, and more than 32 MB
        // With the clock and the probe injected, the test decides the elapsed time and counts
        // every measurement.
        view.set_tick_source([&] { return now; });
        view.set_free_space_probe([&] {
            ++measured;
            return free;
        });
        MessageBoxRecorder boxes;
        startRecording(view);
        QTRY_VERIFY_WITH_TIMEOUT(view.is_recording(), 10000);
        QCOMPARE(view.frames_that_fit(), 101);
        measured = 0;

        // At 3 frames a second, 65 s is 195 frames, more than the 101 that fit, so the probe is
        // called again at each tick.
        now += 65000;               // 3 x 65 s = 195 frames: more than fit
        QTRY_VERIFY(measured >= 3); // measured again, at every tick
        QCOMPARE(owner.indicator, QStringLiteral("01:05"));
        QVERIFY(view.is_recording()); // still plenty
        // Back at 33 s, 99 frames is fewer than fit. The first wait lets a tick already under way
        // finish before counting from zero, and after that no measurement may follow.
        now -= 65000 - 33000;         // 3 x 33 s = 99 frames: fewer than fit
        QTest::qWait(50);
        measured = 0;
        QTest::qWait(100);
        QCOMPARE(measured, 0);
        QCOMPARE(owner.indicator, QStringLiteral("00:33"));

        // With free space below the minimum and 34 s giving 102 frames, the probe runs again and
        // the recording ends with the disk message.
        free = ClipView::kMinFreeKilobytes - 1; // the disk fills up
        now += 1000;                            // 3 x 34 s = 102 frames
        QTRY_COMPARE_WITH_TIMEOUT(owner.ended, 1, 10000);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Disk space is not enough.")});
        SettingsProfile().WriteProfileInt("Preference", "CaptureFrameRate", 10);
    }

    void cameraNoticesReachTheOwner()
    {
        FakeOwner owner;
        QWidget parent;
        ClipView view(&owner, &parent);
        // A posted take-picture notice reaches the owner once as a snapshot, and the ignored
        // notice changes nothing.
        QCoreApplication::postEvent(&view, new WindowMessage(ClipView::kTakePictureMessage));
        QCoreApplication::postEvent(&view, new WindowMessage(ClipView::kIgnoredMessage));
        QTRY_COMPARE(owner.snapshots, 1);

        // Disconnecting releases the camera and connecting makes it live again; the test waits for
        // each state.
        view.connect_camera(false);
        QTRY_COMPARE(view.capture_window()->state(), video::SourceState::Released);
        view.connect_camera(true);
        QTRY_COMPARE(view.capture_window()->state(), video::SourceState::Live);
    }
};

// QTEST_MAIN supplies main with an application object, and the moc include is needed because
// ClipViewTest, declared in this file, uses Q_OBJECT.
QTEST_MAIN(ClipViewTest)
#include "clip_view_test.moc"
