/*
 * Opens a microphone through libavdevice by trying each candidate format and device in order and
 * keeping the first one that gives 16-bit PCM, with a resampler added when its rate or channel
 * count differs from kSoundRate and kSoundChannels. read pulls packets of that audio stream,
 * converts them into the chunk's samples and stamps the chunk with a steady-clock time for its
 * first sample. close frees the resampler and the input and resets the stream index, and open
 * calls it first, so a source can be reopened.
 */
#include "device_sound_source.h"

#include "frame_source.h"

#include <QFile>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
}

#include <cstring>
#include <mutex>

namespace video {
namespace {

void registerDevices()
{
    static std::once_flag once;
    // call_once registers the devices a single time, even when several sound threads open at once.
    std::call_once(once, [] { avdevice_register_all(); });
}

} // namespace

bool DeviceSoundSource::open(QString* why)
{
    // Closing first drops any earlier input and resampler before the candidates are tried.
    close();
    registerDevices();
    QStringList reasons;
    for (const Candidate& c : m_candidates) {
        QString reason;
        if (openOne(c, &reason)) return true;
        reasons.append(reason);
    }
    *why = QStringLiteral("no microphone could be opened (%1)").arg(reasons.join(QStringLiteral("; ")));
    return false;
}

bool DeviceSoundSource::openOne(const Candidate& c, QString* why)
{
    AVDictionary* options = nullptr;
    // These are requests only: the device may still deliver another rate or channel count, which
    // the checks below handle.
    av_dict_set(&options, "sample_rate", QByteArray::number(kSoundRate).constData(), 0);
    av_dict_set(&options, "channels", QByteArray::number(kSoundChannels).constData(), 0);
    // PulseAudio hands over 20 ms at a time: small enough for the level meter, large enough to cost
    // nothing.
    if (c.format == QLatin1String("pulse"))
        av_dict_set(&options, "fragment_size", QByteArray::number(kSoundBytesPerSecond / 50).constData(), 0);
    AVFormatContext* raw = avformat_alloc_context();
    const int err = avformat_open_input(&raw, c.device.toUtf8().constData(),
                                        av_find_input_format(c.format.toLatin1().constData()), &options);
    av_dict_free(&options);
    const QString name = c.format + QLatin1Char(':') + c.device;
    if (err < 0) {
        *why = QStringLiteral("%1: %2").arg(name, av::errorText(err));
        return false;
    }
    // The input is owned by m_input before the format checks, so close() on a failed check also
    // releases it.
    m_input.reset(raw);
    m_stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodecParameters* p = m_stream >= 0 ? raw->streams[m_stream]->codecpar : nullptr;
    if (!p || p->codec_id != AV_CODEC_ID_PCM_S16LE || p->ch_layout.nb_channels < 1 || p->sample_rate < 1) {
        close();
        *why = QStringLiteral("%1 gives no 16-bit sound").arg(name);
        return false;
    }
    m_inRate = p->sample_rate;
    m_inChannels = p->ch_layout.nb_channels;
    if (m_inRate != kSoundRate || m_inChannels != kSoundChannels) {
        AVChannelLayout out;
        av_channel_layout_default(&out, kSoundChannels);
        AVChannelLayout in;
        av_channel_layout_copy(&in, &p->ch_layout);
        // A layout with unspecified order is replaced by the default layout for its channel count,
        // so the resampler receives a usable input layout.
        if (in.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, m_inChannels);
        const int e = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, kSoundRate, &in,
                                          AV_SAMPLE_FMT_S16, m_inRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (e < 0 || swr_init(m_resampler) < 0) {
            close();
            *why = QStringLiteral("%1: its sound cannot be converted").arg(name);
            return false;
        }
    }
    return true;
}

void DeviceSoundSource::close()
{
    swr_free(&m_resampler);
    m_input.reset();
    m_stream = -1;
}

bool DeviceSoundSource::convert(const AVPacket* packet, std::vector<qint16>& out)
{
    // The packet holds interleaved 16-bit frames; for example, 3840 bytes of stereo are 960
    // frames.
    const int inSamples = packet->size / (2 * m_inChannels);
    if (!m_resampler) {
        out.resize(size_t(inSamples));
        std::memcpy(out.data(), packet->data, size_t(inSamples) * 2);
        return true;
    }
    // This is an upper bound on the frames out, which includes any the resampler still holds; out
    // is trimmed to the real count n afterwards.
    const int room = swr_get_out_samples(m_resampler, inSamples);
    if (room < 0) return false;
    out.resize(size_t(room) * kSoundChannels);
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const uint8_t* src[1] = {packet->data};
    const int n = swr_convert(m_resampler, dst, room, src, inSamples);
    if (n < 0) return false;
    out.resize(size_t(n) * kSoundChannels);
    return true;
}

SoundSource::Read DeviceSoundSource::read(SoundChunk& out)
{
    if (!m_input) return Read::Lost;
    av::PacketPtr pkt(av_packet_alloc());
    for (;;) {
        const int err = av_read_frame(m_input.get(), pkt.get());
        if (err == AVERROR(EAGAIN)) return Read::Again;
        if (err < 0) return Read::Lost; // the server went away, the device was unplugged
        // Packets of any other stream are freed and the read goes on.
        if (pkt->stream_index == m_stream) break;
        av_packet_unref(pkt.get());
    }
    if (!convert(pkt.get(), out.samples)) return Read::Lost;
    // The pulse and alsa inputs stamp packets with the wall clock at their first sample (the device's
    // latency taken off); moved onto the steady clock here. A stamp that makes no sense is replaced by
    // the time of reading less the chunk's length.
    const qint64 now = steadyMicros();
    const qint64 length = qint64(out.samples.size()) * 1000000 / (kSoundRate * kSoundChannels);
    qint64 taken = now - length;
    if (pkt->pts != AV_NOPTS_VALUE) {
        const qint64 wall =
            av_rescale_q(pkt->pts, m_input->streams[m_stream]->time_base, AVRational{1, 1000000});
        // Adding the gap between the steady clock and the wall clock moves the stamp onto the
        // steady clock. For example, a 20 ms chunk read at now = 5,000,000 µs keeps the fallback
        // 4,980,000 unless the stamp falls within the two seconds before now.
        const qint64 stamp = wall + (now - av_gettime());
        if (stamp <= now && stamp > now - 2000000) taken = stamp;
    }
    out.timeUs = taken;
    return Read::Chunk;
}

} // namespace video
