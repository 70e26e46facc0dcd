#include "clip_sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

bool ClipSound::Stream::open(const QString& path, qint64 fromUs, QString* why)
{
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
    return qint64(frames) * 4;
}

ClipSound::ClipSound() = default;

ClipSound::~ClipSound()
{
    stop();
}

bool ClipSound::play(const QString& path, qint64 fromUs)
{
    stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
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
    sink->start(stream.get());
    if (sink->error() != QAudio::NoError) return false;
    m_stream = std::move(stream);
    m_sink = std::move(sink);
    return true;
}

void ClipSound::stop()
{
    if (m_sink) m_sink->stop();
    m_sink.reset();
    m_stream.reset();
}
