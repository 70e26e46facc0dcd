#pragma once

#include "ffmpeg_ptr.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace video {

// Counts of one recording. Written frames are the frames in the file, repeats included.
struct RecordStats
{
    int written = 0;
    int repeated = 0; // slots that got the previous picture again: the camera was late
    int dropped = 0;  // pictures left out: two fell into one slot, or the writer was behind
    // Sound, in samples: written to the file (silence added included), silence added where the
    // microphone was behind the picture's clock or stopped, and samples left out where it was ahead.
    qint64 soundSamples = 0;
    qint64 soundStretched = 0;
    qint64 soundTrimmed = 0;
};

// Why a recording ended.
enum class RecordEnd
{
    Stopped,     // the caller stopped it
    Limit,       // the frame limit was reached
    CameraLost,  // the camera went away or was released
    WriteFailed, // the file could not be written (disk full ...)
    NotStarted,  // no picture ever arrived
};

// Writes one MJPEG-in-AVI recording at a constant frame rate on its own thread. Pictures arrive with
// the time they were taken; picture n of the file is the one taken nearest to n/rate seconds after the
// first, so the file keeps the clock: a late camera gets its previous picture repeated, an early one
// has pictures left out. MJPEG packets of the capture size are written as they are (no re-encoding);
// decoded pictures are encoded. With sound, a second stream holds 16-bit PCM placed on the same clock:
// each run of samples goes where its time stamp says, by adding silence or leaving samples out when
// the microphone's clock and the camera's part by more than a few milliseconds, so the pictures are
// never moved and the sound stays with them.
class AviRecorder
{
public:
    using Began = std::function<void()>;
    using Ended = std::function<void(const RecordStats&, RecordEnd, const QString& why)>;

    // Both callbacks run on the writer thread: `began` once the first frame is in the file, `ended`
    // once the file is closed (it is the last thing the thread does).
    AviRecorder(Began began, Ended ended);
    ~AviRecorder();
    AviRecorder(const AviRecorder&) = delete;
    AviRecorder& operator=(const AviRecorder&) = delete;

    // Creates the file and starts the writer thread; false (and no callback ever) when the file cannot
    // be created. frameLimit 0 means no limit. withSound adds the sound stream (pushSound).
    bool start(const QString& path, int rate, int frameLimit, QString* why, bool withSound = false);

    // Hands a camera packet, described by params, to be written as it is.
    void pushPacket(const AVPacket* packet, const AVCodecParameters* params, qint64 timeUs);
    // Hands a YUVJ420P picture of the capture size to be encoded.
    void pushFrame(av::FramePtr frame, qint64 timeUs);
    // Hands samples (kSoundRate, kSoundChannels) whose first was taken at timeUs; ignored without sound.
    void pushSound(std::vector<qint16> samples, qint64 timeUs);
    // No more pictures: the writer writes what it has, closes the file and calls `ended`.
    void finish(RecordEnd why);

    // The writer has closed the file (on finish, on reaching the limit, or on a write error).
    bool done() const { return m_done; }
    RecordStats stats() const;

private:
    struct Item
    {
        av::PacketPtr packet;
        av::FramePtr frame;
        std::vector<qint16> sound;
        qint64 timeUs = 0;
    };

    void run();
    bool writeItem(Item& item, QString* why);
    bool setUpStream(const Item& item, QString* why);
    bool encode(AVFrame* frame, QString* why);
    bool writeAt(const AVPacket* packet, qint64 slot, QString* why);
    bool setUpSoundStream(QString* why);
    bool placeSound(const Item& item, QString* why);
    // Writes the placed samples up to sample `end` of the stream (the end of the pictures so far).
    bool flushSound(qint64 end, QString* why);
    // At the end: the sound made exactly as long as the pictures.
    bool finishSound(QString* why);
    bool writeSamples(const qint16* samples, qint64 count, QString* why);
    bool writeSilence(qint64 count, QString* why);
    void closeFile(bool keep);

    Began m_began;
    Ended m_ended;
    QString m_path;
    int m_rate = 0;
    int m_limit = 0;
    bool m_withSound = false;

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    std::size_t m_queuedSound = 0; // sound items in m_queue
    bool m_finishing = false;
    RecordEnd m_endReason = RecordEnd::Stopped;
    std::atomic<bool> m_done{false};
    RecordStats m_stats;                         // guarded by m_mutex
    AVCodecParameters* m_packetParams = nullptr; // the camera stream's parameters, copied at the first packet

    // Writer thread only.
    av::OutputFormatPtr m_output;
    AVStream* m_stream = nullptr;
    av::CodecContextPtr m_encoder;
    av::PacketPtr m_last; // the last picture written, for repeats
    qint64 m_firstUs = 0;
    qint64 m_nextSlot = 0;
    bool m_headerWritten = false;
    AVStream* m_soundStream = nullptr;
    std::deque<Item> m_earlySound;      // sound that came before the first picture
    std::vector<qint16> m_soundPending; // placed, waiting for the pictures to reach them
    qint64 m_soundPlaced = 0;           // samples placed: written and pending
    qint64 m_soundWritten = 0;          // samples in the file
};

} // namespace video
