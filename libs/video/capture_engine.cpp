/*
 * Runs one capture thread that turns a named device into a frame source, reads its pictures,
 * publishes them as a QImage for display and hands them to an AviRecorder while a recording runs.
 * Public setters change shared state under m_mutex and wake the thread; run() picks up the
 * reconnect and arming flags, opens, closes and retries the source, notices stalls and passes each
 * frame to deliver(). A second thread reads the microphone for the level meter and, during a
 * recording, pushes its samples to the same recorder, which it holds through its own shared
 * pointer. The destructor stops the capture thread, then the sound thread, then finishes the
 * recording.
 */
#include "capture_engine.h"

#include "test_pattern_source.h"
#include "v4l2_source.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <chrono>
#include <cstring>

namespace video {
namespace {

// Converts `src` into the picture at dst/dstLines of the given size, scaling as needed; dstFullRange for
// JPEG's YUV.
bool convert(av::SwsPtr& scaler, const AVFrame* src, uint8_t* const dst[], const int dstLines[], QSize size,
             AVPixelFormat dstFormat, bool dstFullRange)
{
    // The flag starts from the frame's own range and is handed to plainFormat with the format, so
    // the value given to the scaler below is the one that goes with the format actually used.
    bool srcFullRange = src->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat srcFormat = av::plainFormat(src->format, &srcFullRange);
    // The old context is released before the call because sws_getCachedContext either reuses it or
    // frees it itself; a null result leaves the pointer empty and the conversion fails.
    scaler.reset(sws_getCachedContext(scaler.release(), src->width, src->height, srcFormat, size.width(),
                                      size.height(), dstFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    int* inv;
    int* table;
    int srcRange, dstRange, brightness, contrast, saturation;
    // The cached context is made without ranges, so the source and destination ranges are set here
    // while the matrices, brightness, contrast and saturation it reports are kept as they are.
    if (sws_getColorspaceDetails(scaler.get(), &inv, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0)
        sws_setColorspaceDetails(scaler.get(), inv, srcFullRange, table, dstFullRange, brightness, contrast,
                                 saturation);
    // sws_scale returns the height of the slice it wrote, so zero or less means no picture.
    return sws_scale(scaler.get(), src->data, src->linesize, 0, src->height, dst, dstLines) > 0;
}

} // namespace

// "test" gives the generated pattern, any other non-empty name is opened as a V4L2 device, and an
// empty name gives null, which openSource turns into the Idle state.
std::unique_ptr<FrameSource> CaptureEngine::makeSource(const QString& device, QSize size)
{
    if (device == QLatin1String("test"))
        return std::make_unique<TestPatternSource>(size.width(), size.height());
    if (!device.isEmpty()) return std::make_unique<V4l2Source>(device, size.width(), size.height());
    return nullptr;
}

CaptureEngine::CaptureEngine(Listener* listener, QSize size, SourceFactory factory, Timing timing)
    : m_listener(listener), m_size(size), m_factory(std::move(factory)), m_timing(timing)
{
    // With no source yet, run() only waits until a reconnect, an armed recording or quit wakes it.
    m_thread = std::thread([this] { run(); });
}

// The order matters: the capture thread is joined first so it cannot push more frames, the sound
// thread next because it holds the recorder too, and only then is the recording finished, while
// the engine and its listener still exist for the recorder's callbacks.
CaptureEngine::~CaptureEngine()
{
    std::shared_ptr<AviRecorder> recorder;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        recorder = std::move(m_recorder);
    }
    m_wake.notify_all();
    m_thread.join();
    stopSound();
    if (recorder) recorder->finish(RecordEnd::Stopped);
    recorder.reset(); // waits for the file to be closed
}

void CaptureEngine::setDevice(const QString& device)
{
    {
        std::lock_guard lock(m_mutex);
        m_device = device;
        m_reconnect = true;
    }
    m_wake.notify_all();
}

QString CaptureEngine::device() const
{
    std::lock_guard lock(m_mutex);
    return m_device;
}

void CaptureEngine::setConnected(bool connected)
{
    {
        std::lock_guard lock(m_mutex);
        // Connecting again while connected and live is ignored so a working camera is not closed
        // and reopened; any other call, disconnecting included, forces a reconnect.
        if (m_connected == connected && connected && m_state == SourceState::Live) return;
        m_connected = connected;
        m_reconnect = true;
    }
    m_wake.notify_all();
}

bool CaptureEngine::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_connected;
}

void CaptureEngine::setDisplayActive(bool active)
{
    m_displayActive = active;
}

void CaptureEngine::setLiveRate(int rate)
{
    std::lock_guard lock(m_mutex);
    // Rates below 1 become 1.
    m_liveRate = std::max(1, rate);
}

void CaptureEngine::setSoundDevice(const QString& device)
{
    {
        std::lock_guard lock(m_mutex);
        m_soundDevice = device;
    }
    startListening();
}

void CaptureEngine::startListening()
{
    QString device;
    SoundFactory factory;
    {
        std::lock_guard lock(m_mutex);
        if (m_recorder && !m_recorder->done()) return; // the recording's microphone stays
        device = m_soundDevice;
        factory = m_soundFactory;
    }
    // The listening thread, if any, is joined before a new one starts; with no device or no
    // factory the meter simply stays off.
    stopSound();
    if (device.isEmpty() || !factory) return;
    // The microphone is read while the picture is live too, so that its meter shows it works before
    // a recording. One that cannot be opened now is simply not shown; a recording says why.
    std::unique_ptr<SoundSource> source = factory(device);
    QString why;
    if (!source || !source->open(&why)) return;
    // runSound takes the source back into a unique pointer and closes it; a null recorder means
    // the samples only feed the meter.
    m_soundThread = std::thread([this, raw = source.release()] {
        runSound(std::unique_ptr<SoundSource>(raw), nullptr);
    });
}

QString CaptureEngine::soundDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_soundDevice;
}

void CaptureEngine::setSoundFactory(SoundFactory factory)
{
    {
        std::lock_guard lock(m_mutex);
        m_soundFactory = std::move(factory);
    }
    startListening();
}

// Example: level 10000 and a chunk whose peak is 2000 gives max(2000, 8600) = 8600; a negative
// level (no microphone) counts as 0, and a peak of 32768 from -32768 is held to 32767.
int NextSoundLevel(int level, const std::vector<qint16>& samples)
{
    int peak = 0;
    for (const qint16 s : samples) peak = std::max(peak, std::abs(int(s)));
    // A peak falls to a tenth in about 150 ms of 10-millisecond chunks, so the meter follows speech
    // without flickering.
    const int fallen = int(std::max(0, level) * 0.86);
    return std::min(32767, std::max(peak, fallen));
}

void CaptureEngine::stopSound()
{
    // The flag is cleared after the join so that the next thread started does not stop at once.
    m_soundStop = true;
    if (m_soundThread.joinable()) m_soundThread.join();
    m_soundStop = false;
}

void CaptureEngine::runSound(std::unique_ptr<SoundSource> source, std::shared_ptr<AviRecorder> recorder)
{
    // After the recording the microphone goes on being read for the meter, until the next recording
    // or another microphone takes its place.
    m_soundLevel = 0;
    // m_soundLevel is -1 whenever no microphone is being read, both after a loss and after a
    // normal stop.
    while (!m_soundStop) {
        // Once the file is closed this thread lets go of the recorder but goes on reading for the
        // meter.
        if (recorder && recorder->done()) recorder.reset();
        SoundChunk chunk;
        switch (source->read(chunk)) {
        case SoundSource::Read::Chunk:
            m_soundLevel = NextSoundLevel(m_soundLevel, chunk.samples);
            if (recorder) recorder->pushSound(std::move(chunk.samples), chunk.timeUs);
            break;
        case SoundSource::Read::Again:
            break;
        case SoundSource::Read::Lost:
            // The pictures go on; the file's sound is silent from here to the end.
            source->close();
            m_soundLevel = -1;
            // The loss is reported only while the file is still being written; when only the meter
            // is running it just goes blank.
            if (recorder && !recorder->done())
                m_listener->onSoundProblem(QStringLiteral("the microphone went away"));
            return;
        }
    }
    source->close();
    m_soundLevel = -1;
}

QImage CaptureEngine::picture() const
{
    std::lock_guard lock(m_mutex);
    return m_picture;
}

SourceState CaptureEngine::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

QString CaptureEngine::stateDetail() const
{
    std::lock_guard lock(m_mutex);
    return m_detail;
}

// Refuses while a recording runs, stops the listening thread, opens the microphone, creates the
// file, then starts a sound thread bound to the new recorder and arms run() to put the camera at
// the recording's rate.
bool CaptureEngine::startRecording(const QString& path, int rate, int frameLimit, QString* why)
{
    std::shared_ptr<AviRecorder> previous;
    {
        std::lock_guard lock(m_mutex);
        if (m_recorder && !m_recorder->done()) {
            *why = QStringLiteral("a recording is running");
            return false;
        }
        previous = std::move(m_recorder);
    }
    stopSound();
    // The previous recorder is either null or already done, so this only frees it.
    previous.reset();

    // The microphone is opened before the file is made, so that a recording without one has no sound
    // stream at all.
    std::unique_ptr<SoundSource> sound;
    QString soundProblem;
    {
        QString device;
        SoundFactory factory;
        {
            std::lock_guard lock(m_mutex);
            device = m_soundDevice;
            factory = m_soundFactory;
        }
        if (!device.isEmpty() && factory) {
            sound = factory(device);
            QString reason;
            if (!sound) {
                soundProblem = QStringLiteral("%1 names no microphone").arg(device);
            } else if (!sound->open(&reason)) {
                sound.reset();
                soundProblem = reason.isEmpty() ? QStringLiteral("the microphone cannot be opened") : reason;
            }
        }
    }

    // Both callbacks run on the recorder's writer thread; waking the capture loop when the file
    // closes lets run() see done() at once and return the camera to the live rate.
    auto recorder = std::make_shared<AviRecorder>(
        [this] { m_listener->onRecordingBegan(); },
        [this](const RecordStats& stats, RecordEnd reason, const QString& text) {
            m_listener->onRecordingEnded(stats, reason, text);
            m_wake.notify_all();
        });
    // On failure `why` comes from start, and the microphone opened above is closed when `sound`
    // goes out of scope.
    if (!recorder->start(path, rate, frameLimit, why, sound != nullptr)) return false;
    if (sound) {
        m_soundThread = std::thread([this, source = sound.release(), recorder] {
            runSound(std::unique_ptr<SoundSource>(source), recorder);
        });
    }
    {
        std::lock_guard lock(m_mutex);
        m_recorder = std::move(recorder);
        m_recordRate = std::max(1, rate);
        // Arming tells run() to reopen the camera at this rate if needed, or to end the recording
        // as NotStarted when no camera is live.
        m_recordArmed = true;
    }
    m_wake.notify_all();
    // The recording goes on without sound; the reason is reported only once the file exists.
    if (!soundProblem.isEmpty()) m_listener->onSoundProblem(soundProblem);
    return true;
}

void CaptureEngine::stopRecording()
{
    std::lock_guard lock(m_mutex);
    // finish only asks the writer to end; done() turns true once it has closed the file.
    if (m_recorder) m_recorder->finish(RecordEnd::Stopped);
}

bool CaptureEngine::isRecording() const
{
    std::lock_guard lock(m_mutex);
    return m_recorder && !m_recorder->done();
}

RecordStats CaptureEngine::recordStats() const
{
    std::lock_guard lock(m_mutex);
    return m_recorder ? m_recorder->stats() : RecordStats{};
}

void CaptureEngine::setState(SourceState state, const QString& detail)
{
    {
        std::lock_guard lock(m_mutex);
        // The listener is called only on a change, and outside the lock.
        if (m_state == state && m_detail == detail) return;
        m_state = state;
        m_detail = detail;
    }
    m_listener->onStateChanged();
}

// The source object is remade only when none exists or the device changed; the decoder is dropped
// because a reopened source may describe its packets with new parameters. open may set `failed` to
// a state more specific than Failed.
void CaptureEngine::openSource(int rate)
{
    QString device;
    {
        std::lock_guard lock(m_mutex);
        device = m_device;
    }
    if (!m_source || device != m_sourceDevice) {
        m_source.reset();
        m_sourceDevice = device;
        m_source = m_factory(device, m_size);
    }
    if (!m_source) {
        setState(SourceState::Idle, QString());
        return;
    }
    setState(SourceState::Opening, device);
    SourceState failed = SourceState::Failed;
    QString why;
    m_decoder.reset();
    m_decoderParams = nullptr;
    if (m_source->open(rate, &failed, &why))
        setState(SourceState::Live, device);
    else
        closeSource(failed, why);
}

void CaptureEngine::closeSource(SourceState state, const QString& detail, bool endRecording)
{
    // Read before closing, since close may change what the source reports.
    const bool wasLive = m_source && m_state == SourceState::Live;
    if (m_source) m_source->close();
    m_decoder.reset();
    m_decoderParams = nullptr;
    std::shared_ptr<AviRecorder> recorder;
    {
        std::lock_guard lock(m_mutex);
        recorder = m_recorder;
    }
    // A recording cannot go on without its camera: it ends, keeping what it has.
    if (recorder && wasLive && endRecording) recorder->finish(RecordEnd::CameraLost);
    setState(state, detail);
}

void CaptureEngine::run()
{
    // retryAt is the earliest time a failed source may be reopened, lastFrameUs the time of the
    // last frame for stall detection, and recordingSeen whether the previous pass had a recorder.
    qint64 retryAt = 0;
    qint64 lastFrameUs = 0;
    bool recordingSeen = false;
    for (;;) {
        bool reconnect, connected, armed;
        int rate, liveRate;
        std::shared_ptr<AviRecorder> recorder;
        {
            std::unique_lock lock(m_mutex);
            if (m_quit) break;
            reconnect = m_reconnect;
            m_reconnect = false;
            connected = m_connected;
            armed = m_recordArmed;
            m_recordArmed = false;
            rate = m_recordRate;
            liveRate = m_liveRate;
            recorder = m_recorder;
        }
        if (recorder && recorder->done()) recorder.reset();
        // After a recording the camera goes back to the live rate.
        const bool backToLive = recordingSeen && !recorder && !reconnect;
        recordingSeen = recorder != nullptr;
        if (backToLive && m_source && m_state == SourceState::Live && m_source->wantsReopenFor(liveRate)) {
            openSource(liveRate);
            lastFrameUs = steadyMicros();
        }

        if (reconnect) {
            // A recording asked for just now goes on with the camera opened next.
            closeSource(connected ? SourceState::Idle : SourceState::Released, QString(),
                        !(armed && connected));
            // A recording still running keeps its own rate across a reconnect.
            if (connected) openSource(recorder ? rate : liveRate);
            retryAt = steadyMicros() + m_timing.retryUs;
            lastFrameUs = steadyMicros();
        } else if (armed && recorder && m_source && m_state == SourceState::Live &&
                   m_source->wantsReopenFor(rate)) {
            // A recording asks for its own rate; a camera already running at it is not disturbed.
            openSource(rate);
            lastFrameUs = steadyMicros();
        }
        const bool live = m_source && m_state == SourceState::Live;
        // An armed recording with no live camera is ended so it does not wait forever for a first
        // picture.
        if (armed && recorder && !live) {
            recorder->finish(RecordEnd::NotStarted);
            recorder.reset();
        }

        if (!live) {
            // Idle, Released and Opening are never retried; the others are retried at most once
            // per retryUs.
            const bool canRetry = connected && m_source &&
                                  (m_state == SourceState::Busy || m_state == SourceState::Unplugged ||
                                   m_state == SourceState::NoCamera || m_state == SourceState::Failed);
            if (canRetry && steadyMicros() >= retryAt) {
                openSource(liveRate);
                retryAt = steadyMicros() + m_timing.retryUs;
                lastFrameUs = steadyMicros();
                continue;
            }
            std::unique_lock lock(m_mutex);
            // The 100 ms limit makes the loop check retryAt again even when nothing wakes it.
            m_wake.wait_for(lock, std::chrono::milliseconds(100),
                            [this] { return m_quit || m_reconnect || m_recordArmed; });
            continue;
        }

        SourceFrame frame;
        switch (m_source->read(frame)) {
        case FrameSource::Read::Again:
            // With no picture for stallUs the camera counts as unplugged, and closeSource ends a
            // running recording as CameraLost.
            if (steadyMicros() - lastFrameUs > m_timing.stallUs) {
                closeSource(SourceState::Unplugged,
                            QStringLiteral("%1 sends no pictures").arg(m_sourceDevice));
                retryAt = steadyMicros() + m_timing.retryUs;
            }
            break;
        case FrameSource::Read::Lost:
            closeSource(SourceState::Unplugged, QStringLiteral("%1 went away").arg(m_sourceDevice));
            retryAt = steadyMicros() + m_timing.retryUs;
            break;
        case FrameSource::Read::Frame:
            lastFrameUs = steadyMicros();
            deliver(frame, recorder);
            break;
        }
    }
    if (m_source) m_source->close();
}

// Camera packets of MJPEG at the capture size go to the file untouched; everything else is decoded
// only when the display or the recording needs a picture, then shown and, if recording, converted
// and encoded.
void CaptureEngine::deliver(SourceFrame& frame, const std::shared_ptr<AviRecorder>& recorder)
{
    const bool display = m_displayActive;
    const AVFrame* picture = frame.picture.get();
    bool remux = false;
    if (frame.packet) {
        const AVCodecParameters* params = m_source->parameters();
        // The camera's own JPEG pictures at the capture size go into the file untouched.
        remux = params && params->codec_id == AV_CODEC_ID_MJPEG && params->width == m_size.width() &&
                params->height == m_size.height();
        if (recorder && remux) recorder->pushPacket(frame.packet.get(), params, frame.timeUs);
        if ((display || (recorder && !remux)) && decode(frame.packet.get()))
            picture = m_decoded.get();
        else
            picture = nullptr;
    }
    // A packet that could not be decoded is neither shown nor recorded; a remuxed packet has
    // already reached the file.
    if (!picture) return;
    if (display) publish(picture);
    if (recorder && !remux) {
        if (av::FramePtr yuv = toCaptureFormat(picture)) recorder->pushFrame(std::move(yuv), frame.timeUs);
    }
}

bool CaptureEngine::decode(const AVPacket* packet)
{
    const AVCodecParameters* params = m_source->parameters();
    if (!params) return false;
    // The decoder is rebuilt whenever the source hands out a different parameters pointer, as
    // after a reopen.
    if (!m_decoder || m_decoderParams != params) {
        const AVCodec* codec = avcodec_find_decoder(params->codec_id);
        m_decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), params) < 0 ||
            avcodec_open2(m_decoder.get(), codec, nullptr) < 0) {
            m_decoder.reset();
            return false;
        }
        m_decoderParams = params;
    }
    // The decoded frame is reused across packets; av_frame_unref drops the previous picture's
    // buffers first.
    if (!m_decoded) m_decoded.reset(av_frame_alloc());
    av_frame_unref(m_decoded.get());
    // Camera codecs are intra-only and have no delay: one packet in, one picture out. A damaged
    // picture (cameras send some) is skipped.
    if (avcodec_send_packet(m_decoder.get(), packet) < 0) return false;
    return avcodec_receive_frame(m_decoder.get(), m_decoded.get()) >= 0;
}

void CaptureEngine::publish(const AVFrame* picture)
{
    // BGR0 or BGRA pictures of the display size are copied row by row, honouring the source's line
    // stride; anything else goes through the display scaler.
    QImage image(m_size, QImage::Format_RGB32);
    if ((picture->format == AV_PIX_FMT_BGR0 || picture->format == AV_PIX_FMT_BGRA) &&
        picture->width == m_size.width() && picture->height == m_size.height()) {
        for (int y = 0; y < m_size.height(); ++y)
            std::memcpy(image.scanLine(y), picture->data[0] + y * picture->linesize[0],
                        size_t(m_size.width()) * 4);
    } else {
        uint8_t* const data[4] = {image.bits(), nullptr, nullptr, nullptr};
        const int lines[4] = {int(image.bytesPerLine()), 0, 0, 0};
        // The QImage's buffer is the single destination plane; a failed conversion leaves the
        // previous picture in place.
        if (!convert(m_displayScaler, picture, data, lines, m_size, AV_PIX_FMT_BGRA, false)) return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_picture = std::move(image);
    }
    m_listener->onPictureReady();
}

// The converter is given plain YUV420P with a full-range flag, which has the same layout as
// YUVJ420P; the frame itself is marked YUVJ420P and full range for the recorder's encoder. Null
// means allocation or conversion failed and the picture is skipped.
av::FramePtr CaptureEngine::toCaptureFormat(const AVFrame* picture)
{
    av::FramePtr yuv(av_frame_alloc());
    if (!yuv) return nullptr;
    yuv->format = AV_PIX_FMT_YUVJ420P;
    yuv->width = m_size.width();
    yuv->height = m_size.height();
    yuv->color_range = AVCOL_RANGE_JPEG;
    if (av_frame_get_buffer(yuv.get(), 0) < 0 ||
        !convert(m_recordScaler, picture, yuv->data, yuv->linesize, m_size, AV_PIX_FMT_YUV420P, true))
        return nullptr;
    return yuv;
}

} // namespace video
