#pragma once

#include "avi_recorder.h"
#include "frame_source.h"
#include "sound_source.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace video {

// How long a camera that went away or was busy waits before it is tried again, and how long a camera
// may send nothing before it is taken as gone.
struct CaptureTiming
{
    qint64 retryUs = 2000000;
    qint64 stallUs = 5000000;
};

// The level a microphone's meter shows after a run of samples: the run's loudest sample, or the
// level before it a little fallen, whichever is higher (0 to 32767).
int NextSoundLevel(int level, const std::vector<qint16>& samples);

// The capture thread of a capture window: it opens the chosen camera, reads its pictures, keeps the
// latest one for the display and hands pictures to the running recording. It tries a camera that went
// away or was busy again every two seconds. Every call is made from the user-interface thread; the
// listener is called from the library's threads.
class CaptureEngine
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onPictureReady() = 0;
        virtual void onStateChanged() = 0;
        virtual void onRecordingBegan() = 0;
        virtual void onRecordingEnded(const RecordStats& stats, RecordEnd reason, const QString& why) = 0;
        // A recording goes on without sound: the microphone could not be opened or went away. Said
        // once per recording, from any thread.
        virtual void onSoundProblem(const QString&) {}
    };

    // Makes the camera for a device name; null for none.
    using SourceFactory = std::function<std::unique_ptr<FrameSource>(const QString& device, QSize size)>;
    using Timing = CaptureTiming;
    // Makes the microphone for a device name (see MakeSoundSource); null for none.
    using SoundFactory = std::function<std::unique_ptr<SoundSource>(const QString& device)>;

    // The built-in cameras: "test" is the test pattern, anything else a V4L2 device path.
    static std::unique_ptr<FrameSource> makeSource(const QString& device, QSize size);

    CaptureEngine(Listener* listener, QSize size, SourceFactory factory = makeSource, Timing timing = {});
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // "test" for the test pattern, a device path ("/dev/video0"), or empty for none.
    void setDevice(const QString& device);
    QString device() const;
    // false releases the camera (a running recording ends), true takes it again.
    void setConnected(bool connected);
    bool isConnected() const;
    // While false, pictures are not converted for the display and picture() keeps the last one.
    void setDisplayActive(bool active);
    // The rate the camera runs at while nothing is recorded.
    void setLiveRate(int rate);
    // The microphone recorded with the pictures: "test", "auto", "pulse:NAME" ..., or empty for none.
    // Read from now on for its level, and opened afresh at the start of each recording.
    void setSoundDevice(const QString& device);
    QString soundDevice() const;
    void setSoundFactory(SoundFactory factory);

    // The latest picture at the capture size, or a null image before the first.
    QImage picture() const;
    SourceState state() const;
    QString stateDetail() const;

    // Starts a recording into path; false (and no callback) when one runs or the file cannot be made.
    // The recording begins with the next picture, after the camera has been set to `rate`.
    bool startRecording(const QString& path, int rate, int frameLimit, QString* why);
    void stopRecording();
    bool isRecording() const;
    // Counts of the running recording, or of the last one.
    RecordStats recordStats() const;
    // The microphone's level while it is read (live and recording): the loudest recent sample, 0 to 32767,
    // falling back within a few tenths of a second; -1 when no microphone is being read.
    int soundLevel() const { return m_soundLevel.load(std::memory_order_relaxed); }

private:
    void run();
    void openSource(int rate);
    void closeSource(SourceState state, const QString& detail, bool endRecording = true);
    void setState(SourceState state, const QString& detail);
    void deliver(SourceFrame& frame, const std::shared_ptr<AviRecorder>& recorder);
    bool decode(const AVPacket* packet);
    void publish(const AVFrame* picture);
    av::FramePtr toCaptureFormat(const AVFrame* picture);
    void stopSound();
    void startListening();
    void runSound(std::unique_ptr<SoundSource> source, std::shared_ptr<AviRecorder> recorder);

    Listener* m_listener;
    const QSize m_size;
    const SourceFactory m_factory;
    const Timing m_timing;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    QString m_device;
    bool m_connected = true;
    bool m_reconnect = true; // the device or the connection changed: (re)open now
    int m_liveRate = 30;
    std::shared_ptr<AviRecorder> m_recorder;
    int m_recordRate = 0;
    bool m_recordArmed = false; // the capture thread has not yet prepared the camera for the recording
    QImage m_picture;
    SourceState m_state = SourceState::Idle;
    QString m_detail;
    std::atomic<bool> m_displayActive{true};

    // Capture thread only.
    std::unique_ptr<FrameSource> m_source;
    QString m_sourceDevice;
    av::CodecContextPtr m_decoder;
    const AVCodecParameters* m_decoderParams = nullptr;
    av::FramePtr m_decoded;
    av::SwsPtr m_displayScaler;
    av::SwsPtr m_recordScaler;

    std::thread m_thread;

    // The sound thread of the running recording; user-interface thread only.
    QString m_soundDevice;
    SoundFactory m_soundFactory = MakeSoundSource;
    std::thread m_soundThread;
    std::atomic<bool> m_soundStop{false};
    std::atomic<int> m_soundLevel{-1};
};

} // namespace video
