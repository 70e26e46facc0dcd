#pragma once

#include "capture_engine.h"

#include <QRect>
#include <QWidget>

#include <atomic>
#include <memory>

// The capture window: a child widget that shows the live picture of one camera at 352 x 288, records
// it into an MJPEG AVI file and grabs single pictures. The camera is read, and a recording encoded and
// written, on the library's own threads; this widget only paints the latest picture. It tells its
// parent widget of a recording's start and end, and of the camera's snapshot key, by window messages
// (see qvideo.h).
class CaptureWindow : public QWidget, private video::CaptureEngine::Listener
{
    Q_OBJECT

public:
    static constexpr int kWidth = 352;
    static constexpr int kHeight = 288;

    // device: "test" for the test pattern or a V4L2 device path; the camera is opened at once.
    CaptureWindow(QWidget* parent, const QString& device);
    ~CaptureWindow() override;

    QString device() const;
    // Switches to another camera (a running recording ends).
    void setDevice(const QString& device);
    void connectSource(bool connected);
    bool isConnected() const;

    video::SourceState state() const;
    // What the window shows instead of a picture ("No camera" ...), empty while live.
    QString stateText() const;

    // The latest picture, or a null image before the first one arrived.
    QImage picture() const;
    bool grabFrameToFile(const QString& path) const;

    void setDisplayFlag(bool on);
    bool displayFlag() const { return m_displayFlag; }
    void setCaptureFlag(bool on) { m_captureFlag = on; }
    bool captureFlag() const { return m_captureFlag; }
    void freezeDisplay(bool frozen);
    bool isFrozen() const { return m_frozen; }

    void setCaptureRate(int rate);
    int captureRate() const { return m_rate; }
    bool setCaptureSize(int width, int height);
    // Where StartCapture records, told by the program; StartCapture refuses while there is none.
    void setCaptureFile(const QString& path) { m_captureFile = path; }
    QString captureFile() const;
    // The recording ends by itself after this many frames; 0 for no limit.
    void setFrameLimit(int frames) { m_frameLimit = std::max(0, frames); }

    // Starts recording at rate frames per second; false when refused (the end notice follows then
    // too, reporting no frames, so a caller waiting for it is never left waiting).
    bool startCapture(int rate, QString* why = nullptr);
    void stopCapture();
    bool isRecording() const;
    video::RecordStats recordStats() const;
    // Why the last recording ended badly (a write error ...), or empty.
    QString lastEndText() const { return m_endText; }

    // The microphone recorded with the pictures ("test", "auto", "pulse:NAME" ...; empty for none).
    void setSoundDevice(const QString& device);
    QString soundDevice() const;
    // Why the running (or last) recording has no sound, or has lost it; empty when all is well.
    QString soundProblem() const { return m_soundProblem; }
    // The microphone's level (0 to 32767) while it is read, -1 when it is not; see CaptureEngine.
    int soundLevel() const;
    // Where the level meter is drawn on the picture.
    QRect soundMeterRect() const;

signals:
    void pictureArrived();
    void stateChanged();
    void recordingBegan();
    void recordingEnded(int framesWritten, int reason);
    // The recording goes on without sound, for the reason given; once per recording.
    void soundLost(const QString& why);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onPictureReady() override;
    void onStateChanged() override;
    void onRecordingBegan() override;
    void onRecordingEnded(const video::RecordStats& stats, video::RecordEnd reason,
                          const QString& why) override;
    void onSoundProblem(const QString& why) override;
    void notifyEnded(int frames, video::RecordEnd reason, const QString& path);

    std::unique_ptr<video::CaptureEngine> m_engine;
    std::atomic<bool> m_updateQueued{false};
    bool m_displayFlag = false;
    bool m_captureFlag = false;
    bool m_frozen = false;
    int m_rate = 30;
    int m_frameLimit = 0;
    QString m_captureFile;
    QString m_recordingFile;
    QString m_endText;
    QString m_soundProblem;
};
