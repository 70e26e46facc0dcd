/*
 * Runs the preview's picture area. It shows a still picture, plays a video file through an AviMan
 * session together with its sound, or shows the live capture window and records from it. All
 * visible feedback goes to the ClipView_owner: slider position, marks, enabling and indicator
 * text. Two 10 ms timers share timerEvent: the poll timer copies the play position to the owner,
 * and the clock timer shows the recording time and stops the capture at the time limit or when
 * disk space runs low. Notices of play end, recording begin and end, and snapshot requests arrive
 * as WindowMessage events. Handlers run inside guarded, which reports exceptions and restores the
 * state.
 */
#include "clip_view.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bitmap_draw.h"
#include "bitmap_file.h"
#include "capture_window.h"
#include "clip_sound.h"
#include "clip_view_owner.h"
#include "control_id.h"
#include "dib_file.h"
#include "error.h"
#include "message_box.h"
#include "qvideo.h"
#include "recording_handover.h"
#include "settings_device_choice.h"
#include "video_updater.h"
#include "window_message.h"
#include "wnd_serializer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimerEvent>

#include <sys/statvfs.h>

#include <cerrno>
#include <climits>
#include <exception>

namespace {

// The creation block of the capture window.
const quint32 kCaptureParams[5] = {0x000C0001, 0, 0, 0, 0};
constexpr quint32 kCaptureStyle = 0x54000000;

qint64 monotonicMs()
{
    // The clock starts on first use, and every later call measures from that moment.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Runs a handler; an exception is reported as the design wants: our own errors and unknown ones go to
// the error sink with the handler's text, the platform's (std::exception) are shown with their own
// text. `reset` puts the state right in both cases.
template <typename Body, typename Reset> void guarded(const char* text, Body body, Reset reset)
{
    try {
        body();
        return;
    } catch (const Error&) {
        Error::handled();
        err_wnd() << text << "\r\n";
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        err_wnd() << text << "\r\n";
    }
    // Reached only when the body threw; a normal return skips the reset.
    reset();
}

} // namespace

ClipView::ClipView(ClipView_owner* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    m_sound = std::make_unique<ClipSound>();
    // The recording clock reads the time through m_ticks.
    m_ticks = monotonicMs;
    // The recording's own file system: where the capture file is written (the module directory).
    m_freeSpace = [this] {
        return free_kilobytes(m_captureWindow ? PathDirectory(m_captureWindow->captureFile()) : ModuleDir());
    };
    if (!create_window()) Raise(Error("ClipView(), cannot create window"));
    m_liveSwitch = std::make_unique<Video_updater>(this);
    // The capture window is made only when the debug setting "video on" is 1, which is the
    // default. A failure only shows a message, and video_on, video_off and connect_camera return
    // early without the window.
    if (SettingInt("debug", "video on", 1) == 1 && !create_capture_window())
        ShowMessageBox(LangString("Common", "Video error", ""));
}

ClipView::~ClipView()
{
    // The picture and the session are dropped first, each one updating the owner; then the capture
    // source is disconnected before its window is destroyed.
    clear_image();
    close_avi_session();
    m_liveSwitch.reset();
    if (m_captureWindow) {
        ConnectSource(m_captureWindow, 0);
        DestroyCaptureWindow(m_captureWindow);
        m_captureWindow = nullptr;
    }
}

bool ClipView::create_window()
{
    bool ok = false;
    guarded(
        "ClipView::CreateWnd(), exp",
        [&] {
            const int x = SettingInt("CtrlDim", "Clip view.x", 0);
            const int y = SettingInt("CtrlDim", "Clip view.y", 0);
            const QString file = SettingString("Bitmap", "Clip view", "");
            // When no picture is named, or the picture does not load, ok stays false and nothing
            // is reported. The view takes its size from the picture.
            if (file.isEmpty() || !LoadBitmapFile(ModulePath(file), &m_background)) return;
            setObjectName(QStringLiteral("ClipView"));
            SetControlId(this, kId);
            setGeometry(x, y, m_background.width(), m_background.height());
            show();
            ok = true;
        },
        [] {});
    return ok;
}

bool ClipView::create_capture_window()
{
    SettingsDeviceChoice::Use();
    m_captureWindow = CreateCaptureWindow(nullptr, kCaptureStyle, 0, 0, 0, 0, this, 0, kCaptureParams);
    if (!m_captureWindow) return false;
    m_captureWindow->setGeometry(0, 0, CaptureWindow::kWidth, CaptureWindow::kHeight);
    m_captureWindow->setCaptureFile(CaptureFile());
    SetCaptureSize(m_captureWindow, CaptureWindow::kWidth, CaptureWindow::kHeight);
    SetDisplayFlag(m_captureWindow, 0);
    SetCaptureFlag(m_captureWindow, 0);
    m_captureWindow->setFocus();
    // The recording time limit in minutes, which record_clock compares with whole minutes; 5 by
    // default.
    m_recordLimit = SettingInt("capture", "time", 5);
    // How many frames the free space holds at frame_kilobytes each; record_clock uses this to put
    // off disk checks. A -1 from free_kilobytes gives 0 frames, so the disk is then checked from
    // the first tick.
    m_framesThatFit = m_freeSpace() / frame_kilobytes();
    return true;
}

int ClipView::free_kilobytes(const QString& path)
{
    // The drive of the path: the nearest folder that exists (the temporary folder may not yet).
    QString at = QDir::cleanPath(QDir(path).absolutePath());
    struct statvfs fs
    {
    };
    // Climbs one folder at a time while the path does not exist: "/tmp/a/b" tries "/tmp/a" next,
    // then "/tmp". Any other error, or a failure at "/", gives -1.
    while (::statvfs(QFile::encodeName(at).constData(), &fs) != 0) {
        if (errno != ENOENT || at == QLatin1String("/")) return -1;
        at = QDir::cleanPath(at + QLatin1String("/.."));
    }
    // Blocks free to unprivileged users times the fragment size, converted to kilobytes.
    const qint64 kilobytes = qint64((unsigned long long)fs.f_bavail * fs.f_frsize >> 10);
    // A drive of more than 2 TB free does not fit the 32-bit count: it counts as that much.
    return int(std::min<qint64>(kilobytes, INT_MAX));
}

int ClipView::frame_kilobytes() const
{
    int kilobytes = kFrameKilobytes;
    if (m_captureWindow && !m_captureWindow->soundDevice().isEmpty()) {
        const int rate = std::max(1, SettingInt("Preference", "CaptureFrameRate", 3));
        // With a sound device, each frame also carries 1/rate of a second of sound, rounded up to
        // whole kilobytes; a rate setting of 0 or less counts as 1.
        kilobytes += (video::kSoundBytesPerSecond / rate + 1023) / 1024;
    }
    return kilobytes;
}

QString ClipView::stand_by() const
{
    return LangString("Common", "Stand by", "");
}

quint32 ClipView::frame_count() const
{
    // The count applies only to the file it was taken from; with no clip, or while the count is
    // still being worked out, the result is 0.
    return !m_videoPath.isEmpty() && m_videoPath == m_countedPath ? m_frameCount : 0;
}

void ClipView::count_frames(const QString& path)
{
    // Cleared first, so frame_count reports 0 for the new path until its count arrives.
    m_countedPath.clear();
    quint32 count = 0;
    if (AviMan::TryFrameCount(path, &count)) {
        m_countedPath = path;
        m_frameCount = count;
        return;
    }
    // Only decoding the whole file tells: the clip shows at once, its count follows.
    AviMan::RequestFrameCount(path, this, [this, path](quint32 counted) {
        if (m_videoPath != path) return; // another clip by now
        m_countedPath = path;
        m_frameCount = counted;
        // The owner is told only about counts that arrive later; a count found at once is not
        // announced.
        if (m_owner) m_owner->frame_count_known();
    });
}

bool ClipView::sel_avi_file(const QString& path)
{
    bool ok = false;
    guarded(
        "ClipView::sel_avi_file(), exp",
        [&] {
            // Whatever was shown goes first: a picture if there is one, otherwise an open session.
            // A failed close is only reported, and the new session is opened regardless.
            if (has_image())
                clear_image();
            else if (m_session && !close_avi_session())
                err_wnd() << "ClipView::sel_avi_file(), err"
                          << "\r\n";
            // A session of 0 means none; the view's own size is passed for the picture.
            m_session = AviMan::OpenSession(this, 0, 0, width(), height());
            if (!m_session) return;
            if (!AviMan::LoadFile(m_session, path)) {
                AviMan::CloseSession(m_session);
                m_session = 0;
                return;
            }
            // Every newly loaded clip starts on its first frame.
            AviMan::Seek(m_session, 0);
            m_position = 0;
            m_loaded = true;
            m_videoPath = path;
            m_shownPath = path;
            count_frames(path);
            ok = true;
        },
        [this] {
            m_session = 0;
            m_loaded = false;
            m_videoPath.clear();
            m_shownPath.clear();
        });
    return ok;
}

bool ClipView::sel_img_file(const QString& path)
{
    bool ok = false;
    guarded(
        "ClipView::sel_img_file(), exp",
        [&] {
            if (has_image())
                clear_image();
            else if (m_session && !close_avi_session())
                err_wnd() << "ClipView::sel_img_file(), close avi session err"
                          << "\r\n";
            PackedDib dib;
            // ReadDibFile must return 1 and produce a picture; anything else is reported to the
            // user and leaves nothing shown.
            if (ReadDibFile(path, &dib) == 1 && !dib.isNull()) {
                m_image = std::move(dib);
                update();
                m_shownPath = path;
                ok = true;
                return;
            }
            err_wnd() << "ClipView::sel_img_file(), file err"
                      << "\r\n";
            ShowMessageBox(LangString("Common", "Unknown error", ""));
            m_shownPath.clear();
        },
        [this] { m_shownPath.clear(); });
    return ok;
}

bool ClipView::close_avi_session()
{
    bool ok = false;
    guarded(
        "ClipView::close_avi_session(), exp",
        [&] {
            // The sound stops first, whatever happens to the steps below.
            m_sound->stop();
            if (m_loaded) {
                AviMan::StopPlay(m_session);
                AviMan::UnloadFile(m_session);
                m_loaded = false;
            }
            if (m_session) {
                AviMan::CloseSession(m_session);
                m_session = 0;
                kill_timer(kPollTimer);
                // Only when a session existed does the owner's slider go back to 0, with marks (0,
                // 1), and get disabled; the slider reset below runs in every case.
                m_owner->set_position(0, false);
                m_owner->set_marks(0, 1);
                m_owner->disable_slider();
            }
            m_videoPath.clear();
            m_shownPath.clear();
            m_owner->indicator_text(stand_by());
            m_owner->reset_slider();
            ok = true;
        },
        [this] {
            m_session = 0;
            m_loaded = false;
            kill_timer(kPollTimer);
            m_videoPath.clear();
            m_shownPath.clear();
            m_owner->indicator_text(stand_by());
        });
    return ok;
}

void ClipView::clear_image()
{
    m_image = PackedDib();
    update();
    m_owner->reset_slider();
    m_owner->indicator_text(stand_by());
    m_shownPath.clear();
}

quint32 ClipView::play_start()
{
    // Starts polling so that the owner's slider follows playback, and disables the slider so it
    // cannot be dragged in the meantime.
    start_timer(kPollTimer);
    m_owner->disable_slider();
    m_playing = true;
    // After a pause, play resumes where it stopped; otherwise it starts from m_startPosition,
    // which mark_in sets.
    const quint32 from = m_paused ? m_position : m_startPosition;
    m_paused = false;
    // The sound begins where the pictures do; a clip without sound, or no sound output, plays silently.
    m_sound->play(m_videoPath, qint64(from) * AviMan::GetFileTiming(m_videoPath));
    return from;
}

bool ClipView::sound_playing() const
{
    return m_sound->isPlaying();
}

void ClipView::stop()
{
    m_sound->stop();
    kill_timer(kPollTimer);
    // Stopping returns to the start position, not to the point play had reached.
    m_position = m_startPosition;
    m_owner->set_position(m_startPosition, false);
    m_owner->enable_slider();
    AviMan::Seek(m_session, m_startPosition);
    m_playing = false;
    // A close requested for the end of play, or for stop, happens now; both flags are then cleared
    // so the next stop does not close again.
    if (m_closeWhenFinished || m_closeWhenStopped) {
        close_avi_session();
        m_closeWhenFinished = false;
        m_closeWhenStopped = false;
        m_owner->indicator_text(stand_by());
    }
}

void ClipView::pause()
{
    m_sound->stop();
    kill_timer(kPollTimer);
    m_position = AviMan::GetPosition(m_session);
    m_owner->enable_slider();
    m_paused = true;
    m_playing = false;
    // A pause cancels any close planned for the end of play.
    m_closeWhenFinished = false;
}

void ClipView::after_step()
{
    m_sound->stop();
    kill_timer(kPollTimer);
    m_position = AviMan::GetPosition(m_session);
    m_owner->set_position(m_position, false);
    m_owner->enable_slider();
}

void ClipView::mark_in()
{
    m_position = AviMan::GetPosition(m_session);
    m_startPosition = m_position;
    // When the owner has a clip with marks, the new start also becomes that clip's mark-in, and
    // its mark-out is kept.
    m_owner->set_mark_in(int(m_position));
    int in = 0, out = 0;
    if (m_owner->clip_marks(&in, &out)) m_owner->set_clip_marks(int(m_position), out);
}

void ClipView::mark_out()
{
    m_position = AviMan::GetPosition(m_session);
    m_owner->set_mark_out(int(m_position));
    int in = 0, out = 0;
    // Likewise, the clip's mark-out is moved and its mark-in is kept.
    if (m_owner->clip_marks(&in, &out)) m_owner->set_clip_marks(in, int(m_position));
}

void ClipView::seek(quint32 frame)
{
    m_sound->stop();
    AviMan::Seek(m_session, frame);
    m_position = frame;
}

void ClipView::refresh_live()
{
    // Live video is wanted only when no video is loaded, no picture is shown and no close is
    // pending for the end of play.
    m_liveSwitch->Update(!m_closeWhenFinished && !m_loaded && !has_image());
}

void ClipView::video_on()
{
    if (!m_captureWindow) return;
    FreezeDisplay(m_captureWindow, 0);
    SetDisplayFlag(m_captureWindow, 0);
    SetCaptureFlag(m_captureWindow, 0);
    m_captureWindow->show();
    m_captureWindow->setFocus();
}

void ClipView::video_off()
{
    if (!m_captureWindow) return;
    FreezeDisplay(m_captureWindow, 1);
    m_captureWindow->hide();
    m_captureWindow->setFocus();
}

void ClipView::connect_camera(bool connect)
{
    if (!m_captureWindow) return;
    m_captureWindow->show();
    FreezeDisplay(m_captureWindow, 0);
    ConnectSource(m_captureWindow, connect ? 1 : 0);
}

void ClipView::start_timer(int id)
{
    // Any id other than kPollTimer selects the clock timer. A running timer of the same kind is
    // replaced, so there is at most one of each.
    int& timer = id == kPollTimer ? m_pollTimer : m_clockTimer;
    if (timer) killTimer(timer);
    timer = startTimer(10, Qt::PreciseTimer);
}

void ClipView::kill_timer(int id)
{
    int& timer = id == kPollTimer ? m_pollTimer : m_clockTimer;
    if (timer) killTimer(timer);
    // 0 means no timer; timerEvent checks for it before comparing ids.
    timer = 0;
}

void ClipView::timerEvent(QTimerEvent* event)
{
    if (m_pollTimer && event->timerId() == m_pollTimer)
        playback_poll();
    else if (m_clockTimer && event->timerId() == m_clockTimer)
        record_clock();
    else
        QWidget::timerEvent(event);
}

void ClipView::playback_poll()
{
    m_position = AviMan::GetPosition(m_session);
    m_owner->set_position(m_position, true);
}

void ClipView::record_clock()
{
    // m_ticks gives milliseconds. Example: 125400 ms since the start gives 125 whole seconds and 2
    // whole minutes, shown as "02:05"; minutes are shown modulo 60.
    const qint64 elapsedUs = (m_ticks() - m_recordStart) * 1000;
    const qint64 wholeSeconds = elapsedUs / 1000000;
    const qint64 wholeMinutes = wholeSeconds / 60;
    const QString time = QString::asprintf("%02d:%02d", int(wholeMinutes % 60), int(wholeSeconds % 60));

    // stopped keeps the disk check below from stopping the capture a second time within the same
    // tick.
    bool stopped = false;
    // Example: with a limit of 5, the capture stops at the first tick at or past 5:00.
    if (wholeMinutes >= m_recordLimit) {
        kill_timer(kClockTimer);
        StopCapture(m_captureWindow);
        stopped = true;
        ShowMessageBox(LangString("Common", "Record timeout", ""));
    }
    m_owner->indicator_text(time);
    // The disk is measured again only once the frames so far could have filled what was free at the
    // start; from then on at every tick.
    if (!stopped && qint64(m_recordRate) * wholeSeconds >= m_framesThatFit &&
        m_freeSpace() < kMinFreeKilobytes) {
        kill_timer(kClockTimer);
        StopCapture(m_captureWindow);
        ShowMessageBox(LangString("Common", "HD is not enough", "Disk space is not enough."));
    }
}

bool ClipView::event(QEvent* event)
{
    // Other events go to QWidget; every WindowMessage is treated as handled, whether its message
    // is known or not.
    if (event->type() != WindowMessage::type()) return QWidget::event(event);
    const auto* m = static_cast<const WindowMessage*>(event);
    switch (m->message()) {
    case kPlayEndMessage:
        OnStopPlakback(m->wParam());
        break;
    case kRecordBeganMessage:
        OnVdoCompressBegin();
        break;
    case kRecordEndedMessage:
        // The reason is stored before the handler runs, so it is set even if the handler fails.
        m_lastEndReason = int(m->lParam());
        OnVdoCompressEnd(int(m->wParam()), m->text());
        break;
    case kTakePictureMessage:
        m_owner->camera_snapshot();
        break;
    default: // 0x4000 and anything else: nothing to do
        break;
    }
    return true;
}

void ClipView::OnStopPlakback(qintptr session)
{
    // A notice from a session closed meanwhile is stale.
    if (!m_session || AviMan::Session(session) != m_session) return;
    guarded(
        "ClipView::OnStopPlakback(), error",
        [this] {
            stop();
            if (m_closeWhenFinished) {
                close_avi_session();
                m_closeWhenFinished = false;
                m_closeWhenStopped = false;
            }
            // The indicator goes back to stand-by whether or not the clip was closed.
            m_owner->indicator_text(stand_by());
        },
        [] {});
}

void ClipView::OnVdoCompressBegin()
{
    guarded(
        "ClipView::OnVdoCompressBegin(), error",
        [this] {
            m_owner->recording_begun();
            m_owner->disable_slider();
            // Sets the start time for record_clock. The free-space estimate is taken again below,
            // because the disk may have changed since the capture window was made.
            m_recordStart = m_ticks();
            // Read once per recording: the clock ticks every 10 ms.
            m_recordRate = SettingInt("Preference", "CaptureFrameRate", 3);
            start_timer(kClockTimer);
            m_recording = true;
            m_framesThatFit = m_freeSpace() / frame_kilobytes();
        },
        [] {});
}

void ClipView::OnVdoCompressEnd(int frames, const QString& file)
{
    guarded(
        "ClipView::OnVdoCompressEnd(), error",
        [&] {
            kill_timer(kClockTimer);
            SetDisplayFlag(m_captureWindow, 0);
            SetCaptureFlag(m_captureWindow, 0);
            // The indicator shows a zero time once recording ends.
            m_owner->indicator_text(QStringLiteral("00:00"));
            m_recording = false;
            // The owner is told last, after the clock timer has stopped and m_recording is false.
            m_owner->recording_ended(frames, file);
        },
        [this] { m_recording = false; });
}

void ClipView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (has_image()) {
        const QRect area = FitPicture(m_image.pictureSize(), rect());
        // When the fitted area does not fill the whole view, the uncovered part shows black.
        if (area != rect()) p.fillRect(rect(), Qt::black);
        DrawDibStretched(&p, area.x(), area.y(), area.width(), area.height(), m_image, 0, 0);
    } else
        p.drawPixmap(0, 0, m_background);
}
