/*
 * Plays a clip's sound from a given time on the default audio output, as 16-bit stereo at 44100
 * Hz, while the pictures play. play opens a Stream over the sound reader, starts a QAudioSink in
 * push mode and starts a 10 ms timer. On each tick, feed gives the SoundPacer the time since play
 * began and the frames still queued in the sink, and the pacer decides how many frames to skip and
 * how many to write. Stream reads whole 4-byte frames, and skip reads and drops frames in blocks
 * of at most one second. play calls stop first, and stop ends the timer, the sink and the stream
 * together.
 */
#include "clip_sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

bool ClipSound::Stream::open(const QString& path, qint64 fromUs, QString* why)
{
    // A negative start time is read from 0.
    if (!m_reader.open(path, std::max<qint64>(0, fromUs), render::SoundReader::Origin::Video, nullptr, why))
        return false;
    return QIODevice::open(QIODevice::ReadOnly);
}

qint64 ClipSound::Stream::readData(char* data, qint64 maxSize)
{
    // Whole stereo pairs; past the clip's end the reader gives silence, and the pictures' end stops us.
    const int frames = int(std::min<qint64>(maxSize, 1 << 20) / 4);
    if (frames <= 0) return 0;
    m_reader.read(reinterpret_cast<std::int16_t*>(data), frames);
    // Always reports the full amount, so the stream never ends by itself.
    return qint64(frames) * 4;
}

void ClipSound::Stream::skip(qint64 frames)
{
    // One buffer of up to kRate frames, one second, is reused for each block. Example: 100000
    // frames are read as 44100, 44100 and 11800.
    std::vector<std::int16_t> unheard(std::size_t(std::min<qint64>(frames, kRate)) * 2);
    while (frames > 0) {
        const int n = int(std::min<qint64>(frames, kRate));
        m_reader.read(unheard.data(), n);
        frames -= n;
    }
}

ClipSound::ClipSound()
{
    // Small writes often: the output never runs dry, and a correction is heard soon after it is made.
    m_feeder.setInterval(10);
    m_feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_feeder, &QTimer::timeout, [this] { feed(); });
}

ClipSound::~ClipSound()
{
    stop();
}

bool ClipSound::play(const QString& path, qint64 fromUs)
{
    stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    // With no output device, or a format it does not support, play returns false before anything
    // is opened, and nothing is left playing.
    if (output.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(Stream::kRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!output.isFormatSupported(format)) return false;
    auto stream = std::make_unique<Stream>();
    QString why;
    if (!stream->open(path, fromUs, &why)) return false;
    auto sink = std::make_unique<QAudioSink>(output, format);
    QIODevice* device = sink->start();
    // The members are set only once every step has succeeded; on an early return, the unique_ptrs
    // free the stream and the sink.
    if (!device || sink->error() != QAudio::NoError) return false;
    m_stream = std::move(stream);
    m_sink = std::move(sink);
    m_output = device;
    // The pacer and the clock restart together, so elapsed time counts from this play.
    m_pacer.emplace(Stream::kRate);
    m_clock.start();
    // One feed runs at once, so the sink gets sound before the first timer tick.
    feed();
    m_feeder.start();
    return true;
}

void ClipSound::feed()
{
    if (!m_sink || !m_output) return;
    const qint64 freeBytes = std::max<qint64>(m_sink->bytesFree(), 0);
    // Frames still waiting in the sink are the buffer size less the free bytes, divided by 4 bytes
    // per frame.
    const qint64 queued = std::max<qint64>(m_sink->bufferSize() - freeBytes, 0) / 4;
    // Elapsed time in frames. Example: 0.5 s gives 22050.
    const qint64 elapsed = m_clock.nsecsElapsed() * Stream::kRate / 1'000'000'000;
    const SoundPacer::Plan plan = m_pacer->plan(elapsed, queued, freeBytes / 4);
    // Frames the pacer wants dropped are passed over before writing, so the frames written next
    // come from later in the clip.
    if (plan.skip > 0) m_stream->skip(plan.skip);
    if (plan.sound <= 0) return;
    m_samples.resize(std::size_t(plan.sound) * 2);
    const qint64 bytes = m_stream->read(reinterpret_cast<char*>(m_samples.data()), plan.sound * 4);
    if (bytes > 0) m_output->write(reinterpret_cast<const char*>(m_samples.data()), bytes);
}

void ClipSound::stop()
{
    m_feeder.stop();
    // The device belongs to the sink and is cleared before the sink goes, so feed finds nothing to
    // write to.
    m_output = nullptr;
    if (m_sink) m_sink->stop();
    m_sink.reset();
    m_stream.reset();
}
