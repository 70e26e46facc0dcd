/*
 * Gives the sound of a media file as 16-bit stereo at RenderTimeline's sample rate, starting at a
 * chosen time, through FFmpeg's demuxer, decoder and resampler. open() finds the sound stream,
 * seeks near the start when it is far in, and works out how many samples of leading silence to
 * give and how many decoded samples to drop. read() then hands out, in order, that silence,
 * decoded samples past the dropped ones, and zeros once the sound has ended. decodeMore() fills
 * m_buffer one decoded frame at a time and flushes decoder and resampler at the end. After a
 * failed open or the end of the sound, read() gives only silence.
 */
#include "sound_reader.h"

#include "render_timeline.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <cstring>

namespace render {
namespace {
constexpr int kRate = RenderTimeline::kSampleRate;

// FFmpeg polls this during blocking input; a nonzero result makes it give up. A null cancel flag
// never interrupts.
int interruptRequested(void* opaque)
{
    const auto* cancel = static_cast<const std::atomic_bool*>(opaque);
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Rescales a timestamp from a stream's time base to microseconds.
std::int64_t microseconds(std::int64_t t, AVRational base)
{
    return av_rescale_q(t, base, AVRational{1, 1'000'000});
}
} // namespace

SoundReader::SoundReader() = default;

// The resampler is the one raw pointer; the format and decoder contexts go with their smart
// pointers.
SoundReader::~SoundReader()
{
    swr_free(&m_resampler);
}

// m_buffer is kept, so samples already converted, including the resampler's final flush, can still
// be read after the stream is closed.
void SoundReader::closeStream()
{
    m_ended = true;
    m_decoder.reset();
    m_format.reset();
    swr_free(&m_resampler);
}

bool SoundReader::open(const QString& path, std::int64_t startUs, Origin origin,
                       const std::atomic_bool* cancel, QString* error)
{
    // Closing on failure leaves the reader ended, so a later read() gives silence rather than
    // sound from a previous file.
    auto fail = [&](const QString& text, int averror = 0) {
        if (error) *error = averror ? QStringLiteral("%1 (%2)").arg(text, av::errorText(averror)) : text;
        closeStream();
        return false;
    };
    closeStream();
    // Samples left over from a previously opened file are dropped.
    m_buffer.clear();
    m_bufferAt = 0;
    // The packet and frame are allocated with the object; null means that allocation failed.
    if (!m_packet || !m_frame) return fail(QStringLiteral("out of memory"));

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return fail(QStringLiteral("out of memory"));
    // Set before avformat_open_input so that even opening can be interrupted by the cancel flag.
    raw->interrupt_callback.callback = interruptRequested;
    raw->interrupt_callback.opaque = const_cast<std::atomic_bool*>(cancel);
    int ret = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (ret < 0) return fail(QStringLiteral("%1 is not a sound or movie file").arg(path), ret);
    m_format.reset(raw);
    ret = avformat_find_stream_info(raw, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot read the streams of %1").arg(path), ret);
    const AVCodec* codec = nullptr;
    ret = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (ret < 0 || !codec) return fail(QStringLiteral("%1 has no sound that can be played").arg(path));
    m_stream = ret;
    // Other streams are discarded so the demuxer does not spend work on their packets.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (int(i) != m_stream) raw->streams[i]->discard = AVDISCARD_ALL;
    }
    AVStream* st = raw->streams[m_stream];
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder) return fail(QStringLiteral("out of memory"));
    ret = avcodec_parameters_to_context(m_decoder.get(), st->codecpar);
    if (ret >= 0) {
        m_decoder->pkt_timebase = st->time_base;
        ret = avcodec_open2(m_decoder.get(), codec, nullptr);
    }
    if (ret < 0) return fail(QStringLiteral("cannot decode the sound of %1").arg(path), ret);
    // Rejects stream headers with an unusable sample rate or channel count before the resampler is
    // set up.
    if (m_decoder->sample_rate <= 0 || m_decoder->sample_rate > 768000 ||
        m_decoder->ch_layout.nb_channels <= 0 || m_decoder->ch_layout.nb_channels > 64)
        return fail(QStringLiteral("%1 has a sound format that cannot be played").arg(path));

    // The time of the wanted start on the sound's own clock.
    std::int64_t originUs = 0;
    // With Origin::Video the start counts from the video's first picture. Example: video starting
    // at 0.2 s with startUs 1,000,000 gives wantUs 1.2 s on the sound's clock.
    if (origin == Origin::Video) {
        const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0 && raw->streams[video]->start_time != AV_NOPTS_VALUE)
            originUs = microseconds(raw->streams[video]->start_time, raw->streams[video]->time_base);
    } else if (st->start_time != AV_NOPTS_VALUE) {
        originUs = microseconds(st->start_time, st->time_base);
    }
    const std::int64_t soundStartUs =
        st->start_time != AV_NOPTS_VALUE ? microseconds(st->start_time, st->time_base) : 0;
    const std::int64_t wantUs = originUs + startUs;
    std::int64_t positionUs = soundStartUs;
    // Only a start more than half a second in is worth seeking; a shorter distance is decoded and
    // dropped. If the seek fails, positionUs stays at the sound's start and the skip counts from
    // there.
    if (wantUs > soundStartUs + 500'000) {
        // Seek near the start; the first decoded frame's time says how much is still to drop.
        if (av_seek_frame(raw, m_stream, av_rescale_q(wantUs, AVRational{1, 1'000'000}, st->time_base),
                          AVSEEK_FLAG_BACKWARD) >= 0)
            positionUs = -1; // learnt from the first frame
    }
    // Example: sound starting at 0.5 s and wanted from 0.2 s gives 0.3 x 44,100 = 13,230 samples
    // of silence.
    m_silence = wantUs < soundStartUs ? (soundStartUs - wantUs) * kRate / 1'000'000 : 0;
    // Example without seeking: sound at 0.0 s, wanted from 0.4 s, gives 17,640 samples to drop.
    // After a seek this stays 0 until the first frame is seen.
    m_skip = positionUs >= 0 && wantUs > positionUs ? (wantUs - positionUs) * kRate / 1'000'000 : 0;
    m_wantUs = wantUs;
    m_learnPosition = positionUs < 0;

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    ret = swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, kRate, &m_decoder->ch_layout,
                              m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr);
    // A mono sound is heard at its own level on both sides (the default mix would lower it by 3 dB).
    if (ret >= 0 && m_decoder->ch_layout.nb_channels == 1) {
        const double both[2] = {1.0, 1.0};
        ret = swr_set_matrix(m_resampler, both, 1);
    }
    if (ret >= 0) ret = swr_init(m_resampler);
    if (ret < 0) return fail(QStringLiteral("cannot convert the sound of %1").arg(path), ret);
    // Only a fully successful open clears the ended state.
    m_ended = false;
    m_drained = false;
    return true;
}

// Decodes the next frame of sound into the buffer; false when the sound has ended.
bool SoundReader::decodeMore()
{
    if (m_ended) return false;
    for (;;) {
        int ret = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (ret == 0) {
            // A backward seek may land before or after the wanted time; the first frame's
            // timestamp sets how much to drop, or adds silence when it landed late.
            if (m_learnPosition) {
                m_learnPosition = false;
                const std::int64_t t = m_frame->best_effort_timestamp;
                if (t != AV_NOPTS_VALUE) {
                    const std::int64_t atUs = microseconds(t, m_format->streams[m_stream]->time_base);
                    if (m_wantUs > atUs)
                        m_skip = (m_wantUs - atUs) * kRate / 1'000'000;
                    else
                        m_silence += (atUs - m_wantUs) * kRate / 1'000'000;
                }
            }
            // An upper bound on the output samples for this frame, including samples the resampler
            // held back from earlier frames.
            const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
            if (room < 0) break;
            const std::size_t at = m_buffer.size();
            // Two values per sample pair, since the output is interleaved stereo.
            m_buffer.resize(at + std::size_t(room) * 2);
            uint8_t* out = reinterpret_cast<uint8_t*>(m_buffer.data() + at);
            const int got =
                swr_convert(m_resampler, &out, room, const_cast<const uint8_t**>(m_frame->extended_data),
                            m_frame->nb_samples);
            av_frame_unref(m_frame.get());
            // The buffer is cut back to what was converted; a failed conversion adds nothing.
            m_buffer.resize(at + std::size_t(std::max(got, 0)) * 2);
            return true;
        }
        if (ret == AVERROR_EOF) break;
        if (ret != AVERROR(EAGAIN)) continue; // a damaged frame of sound is left out
        // The decoder wants more input but the file is used up.
        if (m_drained) break;
        ret = av_read_frame(m_format.get(), m_packet.get());
        // A read error or the end of the file puts the decoder in drain mode with a null packet;
        // it then returns its last frames and finally AVERROR_EOF.
        if (ret < 0) {
            m_drained = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream) avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }
    // What the resampler still holds.
    if (m_resampler) {
        // Null input makes swr_convert return the samples still held in the resampler.
        const int room = swr_get_out_samples(m_resampler, 0);
        if (room > 0) {
            const std::size_t at = m_buffer.size();
            m_buffer.resize(at + std::size_t(room) * 2);
            uint8_t* out = reinterpret_cast<uint8_t*>(m_buffer.data() + at);
            const int got = swr_convert(m_resampler, &out, room, nullptr, 0);
            m_buffer.resize(at + std::size_t(std::max(got, 0)) * 2);
        }
    }
    // Closing here makes every later call return false at once.
    closeStream();
    return false;
}

void SoundReader::read(std::int16_t* out, int frames)
{
    // Each pass serves one source in order: leading silence, a buffer refill, dropped samples,
    // then copying.
    std::int64_t left = frames;
    while (left > 0) {
        if (m_silence > 0) {
            const std::int64_t n = std::min(left, m_silence);
            std::memset(out, 0, std::size_t(n) * 2 * sizeof(std::int16_t));
            out += n * 2;
            left -= n;
            m_silence -= n;
            continue;
        }
        const std::size_t have = (m_buffer.size() - m_bufferAt) / 2;
        if (have == 0) {
            m_buffer.clear();
            m_bufferAt = 0;
            // decodeMore can return false and still have put flushed samples in the buffer, so
            // only an empty buffer ends the sound with zeros.
            if (!decodeMore() && m_buffer.empty()) {
                std::memset(out, 0, std::size_t(left) * 2 * sizeof(std::int16_t));
                return;
            }
            continue;
        }
        // The skip is applied only once decoded samples are at hand, so it removes sound and never
        // the leading silence.
        if (m_skip > 0) {
            const std::int64_t n = std::min<std::int64_t>(m_skip, std::int64_t(have));
            m_bufferAt += std::size_t(n) * 2;
            m_skip -= n;
            continue;
        }
        const std::int64_t n = std::min<std::int64_t>(left, std::int64_t(have));
        std::memcpy(out, m_buffer.data() + m_bufferAt, std::size_t(n) * 2 * sizeof(std::int16_t));
        m_bufferAt += std::size_t(n) * 2;
        out += n * 2;
        left -= n;
    }
}

} // namespace render
