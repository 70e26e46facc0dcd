/*
 * Reads the movie stored inside a self-playing executable, at the offset and length that
 * ReadExeTrailer reports. ExeFirstFrame lets FFmpeg demux straight from that byte range through a
 * custom AVIOContext whose callbacks are readRange and seekRange over a ByteRange. It decodes
 * until the first picture appears and converts it with FrameConverter. ExtractExeMovie copies the
 * same byte range to a new file in 1 MiB chunks through QSaveFile.
 */
#include "exe_movie.h"

#include "exe_trailer.h"
#include "ffmpeg_ptr.h"
#include "frame_converter.h"
#include "plain_file.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <QFile>
#include <QSaveFile>

namespace {
// Pictures larger than this are refused before a buffer is allocated.
constexpr std::int64_t kMaxPixels = 8192LL * 8192LL;
// A first picture needs far fewer packets than this; a movie that gives none by then gives none.
constexpr int kMaxPacketsForFirstPicture = 500;

// A window on the file: positions count from the movie's first byte, and nothing past its last byte
// is ever read, so the player before it and the trailer after it stay invisible to FFmpeg.
struct ByteRange
{
    QFile* file;
    qint64 offset;
    qint64 length;
    // Relative to offset, always from 0 to length.
    qint64 position = 0;
};

// Each read is clamped to what is left of the range: with length 1000, position 900 and size
// 32768, it reads 100 bytes, and the next call returns EOF. Seeking before every read keeps the
// file position equal to offset plus position, whatever moved it.
int readRange(void* opaque, uint8_t* buffer, int size)
{
    auto* r = static_cast<ByteRange*>(opaque);
    const qint64 left = r->length - r->position;
    if (left <= 0) return AVERROR_EOF;
    if (!r->file->seek(r->offset + r->position)) return AVERROR(EIO);
    const qint64 n = r->file->read(reinterpret_cast<char*>(buffer), std::min<qint64>(size, left));
    if (n <= 0) return n == 0 ? AVERROR_EOF : AVERROR(EIO);
    r->position += n;
    return int(n);
}

// AVSEEK_SIZE asks for the size, which is the range length. Targets are taken relative to the
// range: SEEK_END with offset -10 on a length of 1000 goes to 990. Any target outside 0..length is
// refused.
int64_t seekRange(void* opaque, int64_t offset, int whence)
{
    auto* r = static_cast<ByteRange*>(opaque);
    if (whence & AVSEEK_SIZE) return r->length;
    qint64 to = offset;
    // AVSEEK_FORCE is masked off so it does not spoil the match on the seek mode.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        to += r->position;
        break;
    case SEEK_END:
        to += r->length;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (to < 0 || to > r->length) return AVERROR(EINVAL);
    r->position = to;
    return to;
}

struct AvioDeleter
{
    void operator()(AVIOContext* c) const
    {
        // avio_context_free leaves the buffer alone, and FFmpeg may replace the original buffer,
        // so c->buffer is freed rather than the pointer first allocated.
        if (c) av_freep(&c->buffer);
        avio_context_free(&c);
    }
};
using AvioPtr = std::unique_ptr<AVIOContext, AvioDeleter>;

// Sets why when it is given and returns a null bitmap, so callers can write "return refuse(...)".
PackedDib refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return {};
}

// Decodes packets of the video stream until the first picture comes out.
bool decodeFirstPicture(AVFormatContext* format, int stream, AVCodecContext* decoder, AVFrame* picture)
{
    av::PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    for (int packets = 0;;) {
        // Asking for a frame first returns a picture the decoder already holds without reading any
        // more input.
        int ret = avcodec_receive_frame(decoder, picture);
        if (ret == 0) return true;
        // Once drained the decoder answers with its pictures, then AVERROR_EOF, never EAGAIN.
        if (ret != AVERROR(EAGAIN) || packets >= kMaxPacketsForFirstPicture) return false;
        ret = av_read_frame(format, packet.get());
        if (ret < 0) {
            // At the end of input or on a read error, the decoder is drained: the next receive
            // gives a held picture, or EOF, which returns false.
            avcodec_send_packet(decoder, nullptr);
            continue;
        }
        if (packet->stream_index == stream) {
            ++packets;
            avcodec_send_packet(decoder, packet.get()); // a damaged packet costs its picture only
        }
        av_packet_unref(packet.get());
    }
}
} // namespace

PackedDib ExeFirstFrame(const QString& exe, QString* why)
{
    QFile file;
    if (!OpenPlainFile(file, exe, why)) return {};
    const std::optional<ExeTrailer> trailer = ReadExeTrailer(file, why);
    if (!trailer) return {};

    ByteRange range{&file, trailer->offset, trailer->length};
    constexpr int kBuffer = 1 << 15;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    // Write flag 0 and no write callback make the context read-only.
    AvioPtr io(buffer ? avio_alloc_context(buffer, kBuffer, 0, &range, readRange, nullptr, seekRange)
                      : nullptr);
    if (!io) {
        // io never took ownership of the buffer, so it is freed here.
        av_free(buffer);
        return refuse(why, QStringLiteral("out of memory"));
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return refuse(why, QStringLiteral("out of memory"));
    raw->pb = io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context on failure; with a custom I/O context it leaves that alone.
    if (avformat_open_input(&raw, nullptr, nullptr, nullptr) < 0)
        return refuse(why, QStringLiteral("the movie inside the file gives no picture"));
    // Owned only after a successful open, since a failed open has already freed the context.
    av::InputFormatPtr format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return refuse(why, QStringLiteral("the movie inside the file gives no picture"));
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return refuse(why, QStringLiteral("the movie inside the file gives no picture"));
    // Other streams are discarded so the demuxer spends no work on them while the first picture is
    // being searched for.
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (int(i) != stream) raw->streams[i]->discard = AVDISCARD_ALL;
    const AVCodecParameters* par = raw->streams[stream]->codecpar;
    // The size is checked before any decoding: 10000x7000 is 70,000,000 pixels, which is more than
    // 8192*8192 = 67,108,864, so it is refused.
    if (par->width <= 0 || par->height <= 0 || std::int64_t(par->width) * par->height > kMaxPixels)
        return refuse(why, QStringLiteral("the movie inside the file has no usable picture size"));

    av::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    av::FramePtr picture(av_frame_alloc());
    if (!decoder || !picture) return refuse(why, QStringLiteral("out of memory"));
    if (avcodec_parameters_to_context(decoder.get(), par) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return refuse(why, QStringLiteral("the movie inside the file gives no picture"));
    if (!decodeFirstPicture(raw, stream, decoder.get(), picture.get()))
        return refuse(why, QStringLiteral("the movie inside the file gives no picture"));
    FrameConverter converter;
    PackedDib dib = converter.toPackedDib(picture.get());
    if (dib.isNull()) return refuse(why, QStringLiteral("the movie inside the file gives no picture"));
    return dib;
}

bool ExtractExeMovie(const QString& exe, const QString& out, QString* why)
{
    QFile file;
    if (!OpenPlainFile(file, exe, why)) return false;
    const std::optional<ExeTrailer> trailer = ReadExeTrailer(file, why);
    if (!trailer) return false;
    // QSaveFile writes to a temporary file and puts it at out only on commit.
    QSaveFile target(out);
    if (!target.open(QIODevice::WriteOnly)) {
        if (why) *why = QStringLiteral("cannot create %1: %2").arg(out, target.errorString());
        return false;
    }
    if (!file.seek(trailer->offset)) {
        if (why) *why = QStringLiteral("the movie could not be read");
        return false;
    }
    // Uninitialized is enough because each read overwrites the bytes that are then written.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 left = trailer->length; left > 0;) {
        const qint64 n = file.read(chunk.data(), std::min<qint64>(left, chunk.size()));
        // Reached when the file ends before the length the trailer gives, or when a read fails.
        if (n <= 0) {
            if (why) *why = QStringLiteral("the movie could not be read");
            return false;
        }
        if (target.write(chunk.constData(), n) != n) {
            if (why) *why = QStringLiteral("cannot write %1: %2").arg(out, target.errorString());
            return false;
        }
        left -= n;
    }
    // commit moves the finished file into place; on any earlier return, QSaveFile discards the
    // temporary and out is left as it was.
    if (!target.commit()) {
        if (why) *why = QStringLiteral("cannot write %1: %2").arg(out, target.errorString());
        return false;
    }
    return true;
}
