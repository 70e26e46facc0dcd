/*
 * Encodes QImage frames into a single-stream movie through FFmpeg. open() creates the container
 * from the path, addStream() picks and configures the encoder and allocates one reusable frame,
 * and only then is the header written. write() converts each picture to RGB24, scales it into that
 * frame with swscale, numbers it with a running count and passes it to the encoder. writePackets()
 * moves every ready packet to the muxer. close() drains the encoder with a null frame and writes
 * the trailer. Every failure goes through fail(), which records the text and returns false.
 */
#include "movie_writer.h"

#include "ffmpeg_ptr.h"
#include "frame_stamp.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <QFile>

// The container, encoder, frame, packet and scaler are each held by an av:: owner. The stream
// belongs to the container and has no owner of its own.
struct MovieWriter::Private
{
    Settings settings;
    QString path;
    QString error;
    av::OutputFormatPtr format;
    av::CodecContextPtr encoder;
    av::FramePtr frame;
    av::PacketPtr packet;
    av::SwsPtr scaler;
    AVStream* stream = nullptr;
    // Frames encoded so far; it is also the pts of the next frame.
    int written = 0;
    // Set only after avformat_write_header succeeds; write() refuses without it, and close() owes
    // a trailer only when it is set.
    bool headerWritten = false;

    // A nonzero averror adds FFmpeg's text for that code. It always returns false, so callers can
    // write return fail(...).
    bool fail(const QString& what, int averror = 0)
    {
        error = averror ? QStringLiteral("%1: %2").arg(what, av::errorText(averror)) : what;
        return false;
    }
    bool addStream();
    bool writePackets();
    bool encode(AVFrame* input);
};

namespace {
// libx264 and libvpx-vp9 are external encoders, so the lookup in addStream can find nothing when
// FFmpeg lacks them. That case is reported as "no encoder".
const char* encoderName(MovieWriter::Codec codec)
{
    switch (codec) {
    case MovieWriter::Codec::Mjpeg:
        return "mjpeg";
    case MovieWriter::Codec::Mpeg4:
        return "mpeg4";
    case MovieWriter::Codec::H264:
        return "libx264";
    case MovieWriter::Codec::Vp9:
        return "libvpx-vp9";
    case MovieWriter::Codec::Raw:
        return "rawvideo";
    }
    return "";
}

AVPixelFormat pixelFormatFor(MovieWriter::Codec codec, const AVOutputFormat* container)
{
    switch (codec) {
    case MovieWriter::Codec::Mjpeg:
        // Full-range YUV, as JPEG defines it.
        return AV_PIX_FMT_YUVJ420P;
    case MovieWriter::Codec::Raw:
        // Raw frames go to AVI as packed BGR24 and to every other container as planar YUV 4:2:0.
        return container && QByteArray(container->name) == "avi" ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUV420P;
    default:
        return AV_PIX_FMT_YUV420P;
    }
}
} // namespace

// The encoder is opened before its parameters are copied to the stream, so the stream also
// receives what opening produced.
bool MovieWriter::Private::addStream()
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(settings.codec));
    if (!codec) return fail(QStringLiteral("no encoder %1").arg(QLatin1String(encoderName(settings.codec))));
    stream = avformat_new_stream(format.get(), nullptr);
    if (!stream) return fail(QStringLiteral("cannot add a stream"));
    encoder.reset(avcodec_alloc_context3(codec));
    if (!encoder) return fail(QStringLiteral("cannot allocate the encoder"));

    AVCodecContext* c = encoder.get();
    c->width = settings.size.width();
    c->height = settings.size.height();
    // The time base is the inverse of the rate. For example, 30000/1001 fps gives a time base of
    // 1001/30000, so each pts step lasts exactly one frame.
    c->time_base = AVRational{settings.rateDen, settings.rateNum};
    c->framerate = AVRational{settings.rateNum, settings.rateDen};
    c->pix_fmt = pixelFormatFor(settings.codec, format->oformat);
    c->gop_size = settings.keyInterval;
    c->thread_count = 1; // deterministic output, and tests run side by side
    // A negative maxBFrames leaves the encoder's default.
    if (settings.maxBFrames >= 0) c->max_b_frames = settings.maxBFrames;
    switch (settings.codec) {
    case Codec::Mjpeg:
    case Codec::Mpeg4:
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // With a fixed quantiser, the quality is given in lambda units: quantiser 3 becomes 3 ×
        // FF_QP2LAMBDA.
        c->global_quality = FF_QP2LAMBDA * settings.quantiser;
        break;
    case Codec::H264:
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set(c->priv_data, "crf", "23", 0);
        // A key frame exactly every keyInterval frames, so tests know where they are.
        c->keyint_min = settings.keyInterval;
        av_opt_set(c->priv_data, "x264-params", "scenecut=0", 0);
        break;
    case Codec::Vp9:
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(c->priv_data, "crf", 32, 0);
        // A bit rate of zero leaves the crf value alone to set the quality.
        c->bit_rate = 0;
        break;
    case Codec::Raw:
        break;
    }
    // Some containers keep codec headers outside the packets; with this flag the encoder puts them
    // in extradata instead.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0)
        return fail(QStringLiteral("cannot open the encoder %1").arg(QLatin1String(codec->name)), ret);
    ret = avcodec_parameters_from_context(stream->codecpar, c);
    if (ret < 0) return fail(QStringLiteral("cannot set the stream parameters"), ret);
    stream->time_base = c->time_base;
    stream->avg_frame_rate = c->framerate;
    // Only a rotation that is not a multiple of 360 gets a matrix, so 0 and 360 write none.
    if (settings.rotation % 360) {
        // The muxer writes the display matrix as the track's matrix, as phones do.
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (!matrix) return fail(QStringLiteral("out of memory"));
        av_display_rotation_set(matrix, settings.rotation);
    }

    // One frame is reused for every picture. Its buffer is allocated once, at the encoder's size
    // and pixel format.
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !packet) return fail(QStringLiteral("out of memory"));
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    ret = av_frame_get_buffer(frame.get(), 0);
    if (ret < 0) return fail(QStringLiteral("cannot allocate a frame"), ret);
    return true;
}

bool MovieWriter::Private::writePackets()
{
    for (;;) {
        int ret = avcodec_receive_packet(encoder.get(), packet.get());
        // EAGAIN means the encoder wants more input, and EOF comes after draining. Both end the
        // loop with success.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return fail(QStringLiteral("encoding failed"), ret);
        // avformat_write_header may change the stream's time base, so packets are rescaled from
        // the encoder's time base to it.
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ret = av_interleaved_write_frame(format.get(), packet.get());
        if (ret < 0) return fail(QStringLiteral("cannot write %1").arg(path), ret);
    }
}

// A null input puts the encoder into draining mode; writePackets then collects everything it held
// back.
bool MovieWriter::Private::encode(AVFrame* input)
{
    const int ret = avcodec_send_frame(encoder.get(), input);
    if (ret < 0) return fail(QStringLiteral("encoding failed"), ret);
    return writePackets();
}

MovieWriter::MovieWriter() : MovieWriter(Settings{}) {}

// Only stores the settings; nothing is allocated until open().
MovieWriter::MovieWriter(const Settings& settings) : d(std::make_unique<Private>())
{
    d->settings = settings;
}

MovieWriter::~MovieWriter()
{
    // The result is dropped, so an error while finishing is lost.
    close();
}

bool MovieWriter::open(const QString& path)
{
    if (d->format) return d->fail(QStringLiteral("already open"));
    const Settings& s = d->settings;
    // Frames with an odd size cannot be held in 4:2:0, which halves the chroma in both directions.
    // For example, 352 × 288 passes, while 351 × 288 is refused.
    if (s.size.width() < 2 || s.size.height() < 2 || s.size.width() % 2 || s.size.height() % 2)
        return d->fail(QStringLiteral("the frame size must be even and at least 2 x 2"));
    if (s.rateNum <= 0 || s.rateDen <= 0 || s.keyInterval <= 0)
        return d->fail(QStringLiteral("invalid frame rate or key frame interval"));
    d->path = path;
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* raw = nullptr;
    // The container is chosen from the file name's extension.
    int ret = avformat_alloc_output_context2(&raw, nullptr, nullptr, file.constData());
    d->format.reset(raw);
    if (ret < 0 || !raw) return d->fail(QStringLiteral("no container for %1").arg(path), ret);
    if (!d->addStream()) {
        // Dropping the container frees it together with the half-built stream.
        d->format.reset();
        return false;
    }
    // Containers with AVFMT_NOFILE do their own I/O and get no AVIOContext.
    if (!(d->format->oformat->flags & AVFMT_NOFILE)) {
        ret = avio_open(&d->format->pb, file.constData(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            d->format.reset();
            return d->fail(QStringLiteral("cannot create %1").arg(path), ret);
        }
    }
    ret = avformat_write_header(d->format.get(), nullptr);
    if (ret < 0) {
        d->format.reset();
        // avio_open has already created the file, so it is deleted here.
        QFile::remove(path);
        return d->fail(QStringLiteral("the container refuses this stream"), ret);
    }
    d->headerWritten = true;
    return true;
}

bool MovieWriter::write(const QImage& picture)
{
    if (!d->headerWritten) return d->fail(QStringLiteral("not open"));
    if (picture.isNull()) return d->fail(QStringLiteral("empty frame"));
    // Every picture is converted to one known layout, so the scaler always has an RGB24 source.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    AVCodecContext* c = d->encoder.get();
    // sws_getCachedContext reuses the scaler while the source size stays the same. Otherwise it
    // builds a new one, so pictures of different sizes may be mixed.
    d->scaler.reset(sws_getCachedContext(d->scaler.release(), rgb.width(), rgb.height(), AV_PIX_FMT_RGB24,
                                         c->width, c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr,
                                         nullptr));
    if (!d->scaler) return d->fail(QStringLiteral("cannot convert the frame"));
    // The encoder may keep a reference to the previous frame, so make it writable before drawing.
    int ret = av_frame_make_writable(d->frame.get());
    if (ret < 0) return d->fail(QStringLiteral("cannot write the frame"), ret);
    // Packed RGB has a single plane, so one pointer and one stride are enough.
    const uint8_t* src[1] = {rgb.constBits()};
    const int srcStride[1] = {int(rgb.bytesPerLine())};
    sws_scale(d->scaler.get(), src, srcStride, 0, rgb.height(), d->frame->data, d->frame->linesize);
    // For example, the third frame written gets pts 2, shown at 2/30 s at 30 fps.
    d->frame->pts = d->written;
    // With a fixed quantiser the encoder takes it from each frame, not from its own settings.
    d->frame->quality = c->global_quality;
    if (!d->encode(d->frame.get())) return false;
    // Counted only once the encoder has accepted the frame.
    ++d->written;
    return true;
}

bool MovieWriter::close()
{
    // Never opened or already closed: there is nothing to finish.
    if (!d->format) return true;
    bool ok = true;
    if (d->headerWritten) {
        ok = d->encode(nullptr); // a null frame drains the frames the encoder holds back
        const int ret = av_write_trailer(d->format.get());
        // A trailer error is recorded only when draining succeeded, so the first error is kept.
        if (ret < 0 && ok) ok = d->fail(QStringLiteral("cannot finish %1").arg(d->path), ret);
    }
    // The frame and packet stay allocated, and written keeps its count, so framesWritten() still
    // answers after close.
    d->format.reset();
    d->encoder.reset();
    d->scaler.reset();
    d->headerWritten = false;
    return ok;
}

int MovieWriter::framesWritten() const
{
    return d->written;
}

QString MovieWriter::errorString() const
{
    return d->error;
}

bool MovieWriter::writeStamped(const QString& path, const Settings& settings, int count, QString* error)
{
    MovieWriter writer(settings);
    bool ok = writer.open(path);
    // The loop stops at the first failed open or write.
    for (int n = 0; ok && n < count; ++n)
        ok = writer.write(FrameStamp::draw(n, settings.size));
    // close() is called first so the file is finished even after a failure.
    ok = writer.close() && ok;
    if (!ok && error) *error = writer.errorString();
    return ok;
}
