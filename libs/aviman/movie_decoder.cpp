#include "movie_decoder.h"

#include "movie_rotation.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
// Pictures larger than this are refused before a buffer is allocated: a corrupt header must not
// make the decoder ask for gigabytes.
constexpr std::int64_t kMaxPixels = 8192LL * 8192LL;

int interruptRequested(void* opaque)
{
    const auto* cancel = static_cast<const std::atomic_bool*>(opaque);
    return cancel && cancel->load(std::memory_order_relaxed);
}
} // namespace

bool MovieDecoder::fail(const QString& text, int averror)
{
    m_error = averror ? QStringLiteral("%1 (%2)").arg(text, av::errorText(averror)) : text;
    m_decoder.reset();
    m_format.reset();
    return false;
}

bool MovieDecoder::open(const QString& path, bool scanOnly, const std::atomic_bool* cancel, int threads)
{
    m_decoder.reset();
    m_format.reset();
    m_stream = -1;
    m_drained = false;
    m_readEnd = 0;
    m_cancel = cancel;
    // FFmpeg would wait on a FIFO for ever and read a device without end: only plain files are movies.
    if (const QFileInfo info(path); !info.exists())
        return fail(QStringLiteral("no such file: %1").arg(path));
    else if (!info.isFile())
        return fail(QStringLiteral("not a plain file: %1").arg(path));

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return fail(QStringLiteral("out of memory"));
    raw->interrupt_callback.callback = interruptRequested;
    raw->interrupt_callback.opaque = const_cast<std::atomic_bool*>(cancel);
    // avformat_open_input frees the context on failure.
    int ret = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (ret < 0) return fail(QStringLiteral("not a movie file: %1").arg(path), ret);
    m_format.reset(raw);
    ret = avformat_find_stream_info(raw, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot read the streams of %1").arg(path), ret);

    const AVCodec* codec = nullptr;
    ret = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (ret < 0 || !codec)
        return fail(ret == AVERROR_DECODER_NOT_FOUND
                        ? QStringLiteral("no decoder for the video of %1").arg(path)
                        : QStringLiteral("no video in %1").arg(path));
    m_stream = ret;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (int(i) != m_stream) raw->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVCodecParameters* par = raw->streams[m_stream]->codecpar;
    if (par->width <= 0 || par->height <= 0 || std::int64_t(par->width) * par->height > kMaxPixels)
        return fail(
            QStringLiteral("unusable picture size %1 x %2 in %3").arg(par->width).arg(par->height).arg(path));

    m_width = par->width;
    m_height = par->height;
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder) return fail(QStringLiteral("out of memory"));
    ret = avcodec_parameters_to_context(m_decoder.get(), par);
    if (ret < 0) return fail(QStringLiteral("cannot use the video of %1").arg(path), ret);
    AVCodecContext* c = m_decoder.get();
    c->pkt_timebase = raw->streams[m_stream]->time_base;
    c->thread_count = threads; // the frames and their order are the same with any number of threads
    av_opt_set_int(c, "max_pixels", kMaxPixels, 0);
    if (scanOnly) {
        c->skip_loop_filter = AVDISCARD_ALL;
        c->skip_idct = AVDISCARD_ALL;
        c->flags2 |= AV_CODEC_FLAG2_FAST;
        // Decoders that can decode at a fraction of the size (MJPEG, MPEG-4 Part 2) count the same frames.
        c->lowres = codec->max_lowres;
    }
    ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot open the decoder for %1").arg(path), ret);
    m_error.clear();
    return true;
}

bool MovieDecoder::readPacket(AVPacket* packet)
{
    if (!m_format) return false;
    for (;;) {
        const int ret = av_read_frame(m_format.get(), packet);
        if (ret < 0) {
            m_readEnd = ret;
            return false;
        }
        // An empty packet would tell the decoder to drain; AVI uses them for dropped frames.
        if (packet->stream_index == m_stream && packet->size > 0) return true;
        av_packet_unref(packet);
    }
}

bool MovieDecoder::send(const AVPacket* packet)
{
    if (!m_decoder || m_drained) return false;
    if (!packet) m_drained = true;
    // A damaged packet is the decoder's to skip, as a straight decode does: its error is not the end
    // of the stream. The caller always takes every waiting picture first, so EAGAIN cannot occur.
    avcodec_send_packet(m_decoder.get(), packet);
    return true;
}

int MovieDecoder::receive(AVFrame* frame)
{
    if (!m_decoder) return AVERROR_EOF;
    // A decoding error drops that one picture and decoding goes on, as in a straight decode; pictures
    // may still wait behind the error, so ask again (a bounded number of times).
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int ret = avcodec_receive_frame(m_decoder.get(), frame);
        if (ret == 0 || ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return ret;
    }
    return m_drained ? AVERROR_EOF : AVERROR(EAGAIN);
}

bool MovieDecoder::seek(std::int64_t timestamp)
{
    if (!m_format || !m_decoder) return false;
    if (av_seek_frame(m_format.get(), m_stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(m_decoder.get());
    m_drained = false;
    return true;
}

int MovieDecoder::width() const
{
    return m_decoder ? m_width : 0;
}

int MovieDecoder::height() const
{
    return m_decoder ? m_height : 0;
}

AVRational MovieDecoder::timeBase() const
{
    return m_format ? m_format->streams[m_stream]->time_base : AVRational{0, 1};
}

AVCodecID MovieDecoder::codecId() const
{
    return m_format ? m_format->streams[m_stream]->codecpar->codec_id : AV_CODEC_ID_NONE;
}

bool MovieDecoder::bareStream() const
{
    // The demuxers of bare streams are the ones that build their seek index from the packets they read.
    return m_format && (m_format->iformat->flags & AVFMT_GENERIC_INDEX);
}

int MovieDecoder::videoDelay() const
{
    return m_format ? std::max(m_format->streams[m_stream]->codecpar->video_delay, 0) : 0;
}

AVRational MovieDecoder::frameRate() const
{
    if (!m_format) return {0, 1};
    const AVStream* st = m_format->streams[m_stream];
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) return st->avg_frame_rate;
    if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) return st->r_frame_rate;
    return {0, 1};
}

std::uint32_t MovieDecoder::frameTiming() const
{
    const AVRational rate = frameRate();
    return rate.num > 0 ? std::uint32_t(std::llround(1e6 * rate.den / rate.num)) : 0;
}

int MovieDecoder::rotation() const
{
    return m_format ? DisplayRotation(m_format->streams[m_stream]) : 0;
}
