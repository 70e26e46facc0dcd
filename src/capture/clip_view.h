#pragma once

#include "aviman.h"
#include "capture_window.h"
#include "packed_dib.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CaptureWindow;
class ClipSound;
class ClipView_owner;
class Video_updater;

// The picture area of the preview. It shows one thing at a time: the live camera picture (its capture
// window), a video clip in the playback session, a still image, or its own background. It owns the
// program's one capture window and one playback session, runs the playback poll and the record
// clock, stops a recording at the time limit or when the disk fills, and answers both libraries'
// notices.
class ClipView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kId = 110;
    // Window messages it handles.
    static constexpr int kPlayEndMessage = 0x432;
    static constexpr int kRecordBeganMessage = 0x4028;
    static constexpr int kRecordEndedMessage = 0x402A;
    static constexpr int kTakePictureMessage = 0x402B;
    static constexpr int kIgnoredMessage = 0x4000;
    // The design's timer identifiers: the playback poll and the record clock, 10 ms each.
    static constexpr int kPollTimer = 99;
    static constexpr int kClockTimer = 138;
    // Kilobytes of one 352 x 288 frame at 4 bytes a pixel, for the disk-space estimate.
    static constexpr int kFrameKilobytes = 396;
    // Below this many free kilobytes a recording stops.
    static constexpr int kMinFreeKilobytes = 32768;

    // Makes the window and, unless settings "debug"/"video on" is not 1, the capture window. Raises
    // Error("ClipView(), cannot create window") when the window cannot be made.
    ClipView(ClipView_owner* owner, QWidget* parent);
    ~ClipView() override;

    bool sel_avi_file(const QString& path);
    bool sel_img_file(const QString& path);
    bool close_avi_session();
    void clear_image();

    bool has_image() const { return !m_image.isNull(); }
    bool has_session() const { return m_session != 0; }
    bool is_loaded() const { return m_loaded; }
    bool is_recording() const { return m_recording; }
    bool is_playing() const { return m_playing; }
    void set_playing(bool playing) { m_playing = playing; }
    bool close_when_finished() const { return m_closeWhenFinished; }
    void set_close_when_finished(bool on) { m_closeWhenFinished = on; }
    bool close_when_stopped() const { return m_closeWhenStopped; }
    void set_close_when_stopped(bool on) { m_closeWhenStopped = on; }
    AviMan::Session session() const { return m_session; }
    quint32 position() const { return m_position; }
    quint32 start_position() const { return m_startPosition; }
    // The shown video's frame count; 0 until it is known (see frame_count_known of the owner).
    quint32 frame_count() const;
    const QString& video_path() const { return m_videoPath; }
    const QString& shown_path() const { return m_shownPath; }
    const PackedDib& image() const { return m_image; }
    CaptureWindow* capture_window() const { return m_captureWindow; }
    int record_limit() const { return m_recordLimit; }
    // Why the last recording ended, as its end notice said (a video::RecordEnd value).
    int last_end_reason() const { return m_lastEndReason; }
    int frames_that_fit() const { return m_framesThatFit; }
    // Kilobytes one recorded frame may take on disk for the estimate: the picture, and the sound that
    // goes with it when a microphone is recorded too.
    int frame_kilobytes() const;

    quint32 play_start();
    void stop();
    void pause();
    // True while the clip's sound is heard with its pictures.
    bool sound_playing() const;
    void after_step();
    void mark_in();
    void mark_out();
    void seek(quint32 frame);
    void set_start_position(quint32 frame) { m_startPosition = frame; }

    // At every idle pass: the live picture on while nothing else is shown, else off.
    void refresh_live();
    // The live switch's actions.
    void video_on();
    void video_off();
    // Around long conversions: shows the live picture and releases (0) or retakes (1) the camera.
    void connect_camera(bool connect);

    // Free kilobytes of the file system that holds path (or its nearest existing parent), -1 when
    // unknown. The recording's guard measures where the capture file is written.
    static int free_kilobytes(const QString& path);

    // For tests: the millisecond clock of the record clock and the free-space measure.
    void set_tick_source(std::function<qint64()> ticks) { m_ticks = std::move(ticks); }
    void set_free_space_probe(std::function<int()> probe) { m_freeSpace = std::move(probe); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool create_window();
    bool create_capture_window();
    void start_timer(int id);
    void kill_timer(int id);
    void playback_poll();
    void record_clock();
    void OnStopPlakback(qintptr session);
    void OnVdoCompressBegin();
    void OnVdoCompressEnd(int frames, const QString& file);
    QString stand_by() const;

    void count_frames(const QString& path);

    ClipView_owner* m_owner;
    QString m_countedPath; // the video whose frame count m_frameCount is
    quint32 m_frameCount = 0;
    QPixmap m_background;
    AviMan::Session m_session = 0;
    bool m_loaded = false;
    bool m_paused = false;
    quint32 m_position = 0;
    quint32 m_startPosition = 0;
    PackedDib m_image;
    CaptureWindow* m_captureWindow = nullptr;
    qint64 m_recordStart = 0;
    int m_recordLimit = 5;
    QString m_videoPath;
    bool m_closeWhenFinished = false;
    bool m_closeWhenStopped = false;
    bool m_playing = false;
    bool m_recording = false;
    int m_framesThatFit = 0;
    int m_lastEndReason = 0;
    int m_recordRate = 3; // frames per second of the running recording, for the disk-space estimate
    std::unique_ptr<Video_updater> m_liveSwitch;
    QString m_shownPath;

    // The clip's sound while its pictures play.
    std::unique_ptr<ClipSound> m_sound;
    int m_pollTimer = 0;  // Qt's id of timer 99, 0 when not running
    int m_clockTimer = 0; // Qt's id of timer 138
    std::function<qint64()> m_ticks;
    std::function<int()> m_freeSpace;
};
