/*
 * Re-encodes one movie into an AVI of MJPEG pictures and signed 16-bit PCM sound, written through
 * an I/O context the caller supplies. open() probes the file, picks the picture and sound streams,
 * opens their decoders and fixes the output size, frame rate and expected frame count. run() then
 * builds an Output holding the muxer, encoders, scaler and resampler for that pass. Packets go
 * from run() to decodeVideo or decodeAudio, decoded frames go to emitPicture or emitSound, and
 * converted frames go to encode(), which hands packets to the muxer. Each step returns false after
 * fail() has stored the message in m_error, so every caller stops at the first false; open() must
 * succeed before run().
 */
#include "movie_repacker.h"
#include "ffmpeg_ptr.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {
// Pictures wider than this are scaled down: the movie goes out by mail.
constexpr int kMaxWidth = 640;
// A jump in the time stamps larger than this many seconds is a damaged stamp, not a pause to fill.
constexpr int kMaxGapSeconds = 10;

// Lets a unique_ptr own a resampler; swr_free wants the address of the pointer, so the by-value
// copy s is passed by address.
struct SwrDeleter
{
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;

// The muxer writes into the caller's I/O context, which it must not close.
struct MuxerDeleter
{
    void operator()(AVFormatContext* c) const
    {
        // Detaching pb keeps avformat_free_context away from the caller's I/O context, which then
        // stays open and usable for avio_flush and later writes.
        if (c) c->pb = nullptr;
        avformat_free_context(c);
    }
};
using MuxerPtr = std::unique_ptr<AVFormatContext, MuxerDeleter>;
} // namespace

// Output-side state for one call of run(): it is created there and destroyed when run() returns.
// videoStream and audioStream point into the muxer, which owns them. Members are destroyed in
// reverse order, so the muxer goes last.
struct MovieRepacker::Output
{
    MuxerPtr muxer;
    av::CodecContextPtr videoEncoder;
    av::CodecContextPtr audioEncoder;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    av::SwsPtr scaler;
    std::array<int, 4> scalerKey{}; // source width, height, format and range the scaler was made for
    SwrPtr resampler;
    av::FramePtr picture; // the scaled picture handed to the encoder
    // Reused for every decoded picture and sound frame; decodeVideo and decodeAudio unreference it
    // after each use.
    av::FramePtr decoded;
    // Gets a fresh buffer in each emitSound call, sized to what the resampler may produce.
    av::FramePtr sound;
    av::PacketPtr packet;
    // Running total of output samples, which gives each sound frame its pts in the 1/sample_rate
    // time base.
    qint64 samplesWritten = 0;
};

// Out-of-range quality is clamped, so 150 is treated as 100 and 0 as 1.
MovieRepacker::MovieRepacker(int quality) : m_quality(std::clamp(quality, 1, 100)) {}

MovieRepacker::~MovieRepacker() = default;

int MovieRepacker::quantiserFor(int quality)
{
    // Integer division makes this a step function: quality 50 gives 1 + 50/5 = 11, and every
    // quality from 96 to 100 gives 1 + 4/5 = 1. A larger quantiser means coarser JPEG pictures.
    return 1 + (100 - std::clamp(quality, 1, 100)) / 5;
}

// Appends the av::errorText text only for a nonzero code, and returns false so callers can write
// "return fail(...)".
bool MovieRepacker::fail(const QString& text, int averror)
{
    m_error = averror ? QStringLiteral("%1: %2").arg(text, av::errorText(averror)) : text;
    return false;
}

// Fills decoder with an opened decoder for stream index, copying the stream's codec parameters.
// pkt_timebase tells the decoder which units the packet stamps use. On failure the allocated
// context may remain in decoder, which open() resets for sound.
bool MovieRepacker::openDecoder(int index, av::CodecContextPtr& decoder)
{
    const AVStream* stream = m_input->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return fail(QStringLiteral("no decoder for the movie's %1")
                        .arg(stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? QStringLiteral("pictures")
                                                                                : QStringLiteral("sound")));
    decoder.reset(avcodec_alloc_context3(codec));
    if (!decoder) return fail(QStringLiteral("out of memory"));
    int ret = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (ret < 0) return fail(QStringLiteral("cannot set up the decoder"), ret);
    decoder->pkt_timebase = stream->time_base;
    ret = avcodec_open2(decoder.get(), codec, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot open the decoder"), ret);
    return true;
}

bool MovieRepacker::open(const QString& source)
{
    // A pipe or a device would block the open or never end.
    const QFileInfo info(source);
    if (!info.exists()) return fail(QStringLiteral("no such file"));
    if (!info.isFile()) return fail(QStringLiteral("not a plain file"));

    const QByteArray name = QFile::encodeName(source);
    AVFormatContext* raw = nullptr;
    // QFile::encodeName gives the local 8-bit name that the file-based open expects.
    int ret = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (ret < 0) return fail(QStringLiteral("not a movie"), ret);
    // Owned from here on, so every later failure in open() still frees the input context.
    m_input.reset(raw);
    ret = avformat_find_stream_info(raw, nullptr);
    if (ret < 0) return fail(QStringLiteral("not a movie"), ret);

    m_videoIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoIndex < 0) return fail(QStringLiteral("the file has no pictures"));
    if (!openDecoder(m_videoIndex, m_videoDecoder)) return false;
    AVStream* video = raw->streams[m_videoIndex];
    // A side below 2 pixels cannot be rounded down to an even 4:2:0 size of at least 2.
    if (m_videoDecoder->width < 2 || m_videoDecoder->height < 2)
        return fail(QStringLiteral("the movie's pictures have no size"));

    // Passing the video index as the related stream makes FFmpeg prefer sound that belongs with
    // the chosen pictures.
    m_audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
    if (m_audioIndex >= 0 && !openDecoder(m_audioIndex, m_audioDecoder)) {
        // A movie whose sound cannot be decoded still plays, silently.
        m_audioIndex = -1;
        m_audioDecoder.reset();
        // openDecoder's fail() stored a message, but open() goes on and succeeds, so the stale
        // text is cleared.
        m_error.clear();
    }
    // Discarding every other stream stops the demuxer from handing run() packets it would only
    // throw away.
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (int(i) != m_videoIndex && int(i) != m_audioIndex) raw->streams[i]->discard = AVDISCARD_ALL;

    const AVRational guessed = av_guess_frame_rate(raw, video, nullptr);
    // A guess is kept only from 1 to 120 frames a second; a guessed 1000/1, for example, leaves
    // the 25/1 default in place.
    if (guessed.num > 0 && guessed.den > 0 && av_q2d(guessed) >= 1 && av_q2d(guessed) <= 120)
        m_rate = av_make_q(guessed.num, guessed.den);

    m_width = m_videoDecoder->width;
    m_height = m_videoDecoder->height;
    // Height is scaled by the same ratio as width, in 64 bits to avoid overflow: 1920x1080 becomes
    // 640 x (1080*640/1920) = 640x360.
    if (m_width > kMaxWidth) {
        m_height = int(qint64(m_height) * kMaxWidth / m_width);
        m_width = kMaxWidth;
    }
    // 4:2:0 pictures need even sizes.
    m_width = std::max(2, m_width & ~1);
    // Clearing the low bit rounds down to even, so a height of 361 becomes 360. The max keeps at
    // least 2 pixels.
    m_height = std::max(2, m_height & ~1);

    // Uses the stream's frame count when it has one. Otherwise the frame count comes from the
    // duration: 10 s is 10,000,000 in AV_TIME_BASE units, and rescaled to a 1/25 time base that
    // gives 250 frames. Both results are capped at INT_MAX.
    if (video->nb_frames > 0)
        m_expected = int(std::min<qint64>(video->nb_frames, INT_MAX));
    else if (raw->duration > 0)
        m_expected =
            int(std::min<qint64>(av_rescale_q(raw->duration, AV_TIME_BASE_Q, av_inv_q(m_rate)), INT_MAX));
    return true;
}

// Creates the MJPEG stream and its encoder at the size and rate open() chose. It then allocates
// the single picture frame that the scaler draws into for every output frame.
bool MovieRepacker::addVideoStream(Output& o)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return fail(QStringLiteral("no MJPEG encoder"));
    o.videoStream = avformat_new_stream(o.muxer.get(), nullptr);
    o.videoEncoder.reset(avcodec_alloc_context3(codec));
    if (!o.videoStream || !o.videoEncoder) return fail(QStringLiteral("out of memory"));
    AVCodecContext* c = o.videoEncoder.get();
    c->width = m_width;
    c->height = m_height;
    // A 1/rate time base lets each frame's pts be its plain index, which is how emitPicture
    // numbers them.
    c->time_base = av_inv_q(m_rate);
    c->framerate = m_rate;
    // Full-range YUV, as JPEG defines it.
    c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // QSCALE with global_quality set to quantiser times FF_QP2LAMBDA asks for fixed-quantiser
    // coding; quality 70 gives quantiser 7 and so 7*FF_QP2LAMBDA.
    c->global_quality = FF_QP2LAMBDA * quantiserFor(m_quality);
    // 0 lets the library choose the number of threads.
    c->thread_count = 0;
    int ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot open the MJPEG encoder"), ret);
    // Copied only after avcodec_open2, so the stream describes the encoder as opened.
    ret = avcodec_parameters_from_context(o.videoStream->codecpar, c);
    if (ret < 0) return fail(QStringLiteral("cannot set the picture stream"), ret);
    // The muxer may change the stream time base when it writes the header; encode() rescales every
    // packet to whatever the stream ends up with.
    o.videoStream->time_base = c->time_base;
    o.videoStream->avg_frame_rate = m_rate;

    o.picture.reset(av_frame_alloc());
    if (!o.picture) return fail(QStringLiteral("out of memory"));
    o.picture->format = c->pix_fmt;
    o.picture->width = c->width;
    o.picture->height = c->height;
    // Alignment 0 lets FFmpeg pick the alignment that suits the CPU.
    ret = av_frame_get_buffer(o.picture.get(), 0);
    if (ret < 0) return fail(QStringLiteral("cannot allocate a picture"), ret);
    return true;
}

// Only called when open() kept a sound decoder. Builds the PCM stream and a resampler that
// converts from the decoder's layout, format and rate to the encoder's.
bool MovieRepacker::addAudioStream(Output& o)
{
    AVCodecContext* in = m_audioDecoder.get();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!codec) return fail(QStringLiteral("no PCM encoder"));
    o.audioStream = avformat_new_stream(o.muxer.get(), nullptr);
    o.audioEncoder.reset(avcodec_alloc_context3(codec));
    if (!o.audioStream || !o.audioEncoder) return fail(QStringLiteral("out of memory"));
    AVCodecContext* c = o.audioEncoder.get();
    // The player knows mono and stereo; every rate a sound card plays stays as it is.
    c->sample_rate = in->sample_rate >= 8000 && in->sample_rate <= 96000 ? in->sample_rate : 44100;
    // Mono stays mono; any other channel count, 6 included, is mixed into the default stereo
    // layout.
    av_channel_layout_default(&c->ch_layout, in->ch_layout.nb_channels == 1 ? 1 : 2);
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    // A 1/sample_rate time base makes a sound frame's pts equal to the index of its first sample.
    c->time_base = AVRational{1, c->sample_rate};
    int ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot open the PCM encoder"), ret);
    ret = avcodec_parameters_from_context(o.audioStream->codecpar, c);
    if (ret < 0) return fail(QStringLiteral("cannot set the sound stream"), ret);
    o.audioStream->time_base = c->time_base;

    SwrContext* swr = nullptr;
    ret = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &in->ch_layout,
                              in->sample_fmt, in->sample_rate, 0, nullptr);
    // Taken into ownership before the check, so a resampler that fails to initialise is still
    // freed.
    o.resampler.reset(swr);
    // If allocation failed, its error code is reported; otherwise swr_init's result is both stored
    // and tested.
    if (ret < 0 || (ret = swr_init(swr)) < 0) return fail(QStringLiteral("cannot convert the sound"), ret);
    o.sound.reset(av_frame_alloc());
    if (!o.sound) return fail(QStringLiteral("out of memory"));
    return true;
}

// Sends one frame, or null to start draining, and writes every packet the encoder returns. Each
// packet is rescaled from the encoder's time base to the stream's before it is written.
// AVERROR_EOF from the send only means the encoder is already drained. EAGAIN and EOF from the
// receive both end the loop with success.
bool MovieRepacker::encode(Output& o, AVCodecContext* encoder, AVStream* stream, const AVFrame* frame)
{
    int ret = avcodec_send_frame(encoder, frame);
    if (ret < 0 && ret != AVERROR_EOF) return fail(QStringLiteral("encoding failed"), ret);
    for (;;) {
        ret = avcodec_receive_packet(encoder, o.packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return fail(QStringLiteral("encoding failed"), ret);
        av_packet_rescale_ts(o.packet.get(), encoder->time_base, stream->time_base);
        o.packet->stream_index = stream->index;
        // av_interleaved_write_frame takes over the packet's data and leaves the packet blank, so
        // o.packet can be reused on the next pass.
        ret = av_interleaved_write_frame(o.muxer.get(), o.packet.get());
        if (ret < 0) return fail(QStringLiteral("cannot write the movie"), ret);
    }
}

bool MovieRepacker::emitPicture(Output& o, const AVFrame* in, const std::function<void(int)>& progress)
{
    // The output has a constant rate: a picture is placed by its time stamp, dropped when its place is
    // taken already and repeated over a gap, so the sound stays in step.
    qint64 target = m_written;
    // best_effort_timestamp is in the stream's time base; when it is missing, the picture simply
    // takes the next free slot.
    const qint64 stamp = in->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE) {
        // The first stamp becomes output frame 0, so a movie whose stamps start late is not padded
        // at the front.
        if (!m_haveFirstStamp) {
            m_firstStamp = stamp;
            m_haveFirstStamp = true;
        }
        const AVRational tb = m_input->streams[m_videoIndex]->time_base;
        // For example, with a 1/90000 time base at 25 fps, a stamp 90000 after the first maps to
        // frame 25. NEAR_INF rounds to the nearest frame.
        target = av_rescale_q_rnd(stamp - m_firstStamp, tb, av_inv_q(m_rate),
                                  AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        // A forward jump of more than 10 s worth of frames (250 at 25 fps), or a stamp before the
        // first one, counts as damaged, so the picture takes the next free slot instead.
        if (target > m_written + kMaxGapSeconds * av_q2d(m_rate) || target < 0) target = m_written;
    }
    // A slot below m_written is already filled, so the picture is dropped; a 50 fps source going
    // into 25 fps output loses about every other picture this way.
    if (target < m_written) return true;

    // The scaler wants the full-range "J" formats named as their plain twins with the range given apart.
    bool fullRange = in->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat from = av::plainFormat(in->format, &fullRange);
    // The scaler is rebuilt only when the size, format or range of incoming pictures changes,
    // which can happen partway through a movie.
    const std::array<int, 4> key{in->width, in->height, int(from), fullRange ? 1 : 0};
    if (!o.scaler || key != o.scalerKey) {
        o.scaler.reset(sws_getContext(in->width, in->height, from, m_width, m_height, AV_PIX_FMT_YUV420P,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!o.scaler) return fail(QStringLiteral("cannot convert the pictures"));
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        // Source range comes from key[3]; the destination range is 1 (full) to match YUVJ420P.
        // Brightness is 0, and contrast and saturation are 1<<16, which is unity in 16.16 fixed
        // point.
        sws_setColorspaceDetails(o.scaler.get(), coefficients, key[3], coefficients, 1, 0, 1 << 16, 1 << 16);
        o.scalerKey = key;
    }
    // Writes the same picture into every slot from m_written up to target: with m_written at 10
    // and target at 13, frames 10 through 13 are all emitted. The picture is scaled again on each
    // pass because av_frame_make_writable may swap in a new buffer.
    for (; m_written <= target; ++m_written) {
        // The encoder may keep a reference to the previous frame, so make it writable before drawing.
        int ret = av_frame_make_writable(o.picture.get());
        if (ret < 0) return fail(QStringLiteral("cannot write a picture"), ret);
        sws_scale(o.scaler.get(), in->data, in->linesize, 0, in->height, o.picture->data,
                  o.picture->linesize);
        o.picture->pts = m_written;
        // With a fixed quantiser the encoder takes it from each frame, not from its own settings.
        o.picture->quality = o.videoEncoder->global_quality;
        if (!encode(o, o.videoEncoder.get(), o.videoStream, o.picture.get())) return false;
        // m_written is only incremented after the body, so adding 1 reports the number of frames
        // written so far.
        if (progress) progress(m_written + 1);
    }
    return true;
}

// Converts one decoded sound frame, or with null flushes the samples the resampler holds, into a
// fresh S16 frame and encodes it. swr_get_out_samples gives an upper bound for the given input.
// The buffer is sized to that bound, and nb_samples is then trimmed to what swr_convert actually
// produced.
bool MovieRepacker::emitSound(Output& o, const AVFrame* in)
{
    AVCodecContext* c = o.audioEncoder.get();
    const int room = swr_get_out_samples(o.resampler.get(), in ? in->nb_samples : 0);
    // Nothing can come out, for example when flushing an empty resampler.
    if (room <= 0) return true;
    // Dropping the previous buffer, which the encoder may still reference, means the new samples
    // never overwrite data still in use.
    av_frame_unref(o.sound.get());
    o.sound->format = c->sample_fmt;
    o.sound->sample_rate = c->sample_rate;
    av_channel_layout_copy(&o.sound->ch_layout, &c->ch_layout);
    o.sound->nb_samples = room;
    int ret = av_frame_get_buffer(o.sound.get(), 0);
    if (ret < 0) return fail(QStringLiteral("cannot allocate sound"), ret);
    const int made =
        swr_convert(o.resampler.get(), o.sound->data, room,
                    in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, in ? in->nb_samples : 0);
    if (made < 0) return fail(QStringLiteral("cannot convert the sound"), made);
    if (made == 0) return true;
    o.sound->nb_samples = made;
    // After three frames of 1024 samples, the next pts is 3072.
    o.sound->pts = o.samplesWritten;
    o.samplesWritten += made;
    return encode(o, c, o.audioStream, o.sound.get());
}

// Feeds one packet, or null to drain, and passes each decoded picture to emitPicture. A frame that
// decodes as invalid is skipped and the loop goes on.
bool MovieRepacker::decodeVideo(Output& o, const AVPacket* packet, const std::function<void(int)>& progress)
{
    int ret = avcodec_send_packet(m_videoDecoder.get(), packet);
    // A damaged packet costs its picture, not the movie.
    if (ret < 0 && ret != AVERROR_INVALIDDATA && ret != AVERROR_EOF)
        return fail(QStringLiteral("decoding failed"), ret);
    for (;;) {
        ret = avcodec_receive_frame(m_videoDecoder.get(), o.decoded.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret == AVERROR_INVALIDDATA) continue;
        if (ret < 0) return fail(QStringLiteral("decoding failed"), ret);
        const bool ok = emitPicture(o, o.decoded.get(), progress);
        // The frame is unreferenced before ok is checked, so it is released on every path.
        av_frame_unref(o.decoded.get());
        if (!ok) return false;
    }
}

// Does for sound what decodeVideo does for pictures, with each decoded frame going to emitSound.
bool MovieRepacker::decodeAudio(Output& o, const AVPacket* packet)
{
    int ret = avcodec_send_packet(m_audioDecoder.get(), packet);
    if (ret < 0 && ret != AVERROR_INVALIDDATA && ret != AVERROR_EOF)
        return fail(QStringLiteral("decoding the sound failed"), ret);
    for (;;) {
        ret = avcodec_receive_frame(m_audioDecoder.get(), o.decoded.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret == AVERROR_INVALIDDATA) continue;
        if (ret < 0) return fail(QStringLiteral("decoding the sound failed"), ret);
        const bool ok = emitSound(o, o.decoded.get());
        av_frame_unref(o.decoded.get());
        if (!ok) return false;
    }
}

// Needs a successful open(). Builds a fresh Output for this call and writes the header, all
// packets, the drained tails and the trailer, in that order.
bool MovieRepacker::run(AVIOContext* out, const std::atomic_bool& cancel,
                        const std::function<void(int)>& progress)
{
    if (!m_input) return fail(QStringLiteral("no movie open"));
    Output o;
    AVFormatContext* raw = nullptr;
    // The AVI muxer is named directly because there is no file name to guess the format from.
    int ret = avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr);
    o.muxer.reset(raw);
    if (ret < 0 || !raw) return fail(QStringLiteral("no AVI muxer"), ret);
    raw->pb = out;
    // CUSTOM_IO marks pb as the caller's, so libavformat does not close it.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    o.decoded.reset(av_frame_alloc());
    o.packet.reset(av_packet_alloc());
    av::PacketPtr in(av_packet_alloc());
    if (!o.decoded || !o.packet || !in) return fail(QStringLiteral("out of memory"));
    if (!addVideoStream(o)) return false;
    if (m_audioDecoder && !addAudioStream(o)) return false;
    ret = avformat_write_header(raw, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot write the movie"), ret);

    bool ok = true;
    while (ok) {
        // Cancel is checked once per packet, so a stop takes effect after at most one packet's
        // worth of decoding and encoding.
        if (cancel) {
            m_cancelled = true;
            return fail(QStringLiteral("stopped"));
        }
        ret = av_read_frame(m_input.get(), in.get());
        if (ret == AVERROR_EOF) break;
        // A read error ends the movie where it is, as a player would.
        if (ret < 0) break;
        if (in->stream_index == m_videoIndex)
            ok = decodeVideo(o, in.get(), progress);
        else if (in->stream_index == m_audioIndex && o.audioEncoder)
            ok = decodeAudio(o, in.get());
        // Every packet is unreferenced after use, whichever stream it came from.
        av_packet_unref(in.get());
    }
    if (!ok) return false;
    // Null packets and frames drain what decoders, resampler and encoders hold back.
    if (!decodeVideo(o, nullptr, progress)) return false;
    if (o.audioEncoder) {
        // The order matters: draining the decoder feeds the resampler, flushing the resampler
        // feeds the encoder, and then the encoder is drained, so each stage's leftovers reach the
        // next.
        if (!decodeAudio(o, nullptr) || !emitSound(o, nullptr)) return false;
        if (!encode(o, o.audioEncoder.get(), o.audioStream, nullptr)) return false;
    }
    if (!encode(o, o.videoEncoder.get(), o.videoStream, nullptr)) return false;
    // This is reached when no picture survived decoding, for example when every video packet was
    // damaged.
    if (m_written == 0) return fail(QStringLiteral("the movie gives no picture"));
    ret = av_write_trailer(raw);
    if (ret < 0) return fail(QStringLiteral("cannot finish the movie"), ret);
    // The flush pushes out bytes still buffered; out->error then catches write errors that avio
    // records instead of returning.
    avio_flush(out);
    if (out->error < 0) return fail(QStringLiteral("cannot write the movie"), out->error);
    return true;
}
