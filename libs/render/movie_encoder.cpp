/*
 * Writes the rendered movie as an AVI with MPEG-4 Part 2 video and PCM sound, under a private
 * dot-name beside the final name. open makes that private file, sets up the muxer, the encoder and
 * the two streams, and writes the header. writeVideo and writeSound both pass their packets
 * through writePacket, which converts timestamps and interleaves them. finish drains the encoder,
 * writes the trailer, closes the file and renames it to the final name; abandon deletes the
 * private file instead. fail stores the first error, and from then on the write calls refuse to
 * work and finish abandons the movie.
 */
#include "movie_encoder.h"

#include "render_timeline.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace render {
namespace {
// These errno values mean no space, quota exceeded and file too large; they become
// Status::DiskFull so a caller can tell a full disk apart from other failures.
bool diskFull(int averror)
{
    return averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT) || averror == AVERROR(EFBIG);
}
} // namespace

// Integer arithmetic, with out-of-range quality clamped first: quality 75 gives 1 + 25*8/100 = 1 +
// 2 = 3, and quality 150 acts as 100.
int MovieEncoder::quantiser(int quality)
{
    // Quality 100 gives quantiser 1, the default 50 gives 5, and 0 gives 9: beyond 9 the blocks of
    // MPEG-4 Part 2 show plainly at 352 x 288, and below 5 the file grows fast for little gain.
    const int q = 1 + (100 - std::clamp(quality, 0, 100)) * 8 / 100;
    // The formula already yields 1 to 9; this clamp keeps the result inside the 1 to 31 range the
    // header gives.
    return std::clamp(q, 1, 31);
}

MovieEncoder::~MovieEncoder()
{
    abandon();
}

// Only the first failure is kept, so a later error caused by it cannot hide the cause. It always
// returns false, which lets callers write `return fail(...)`; with averror 0 the text stands
// alone.
bool MovieEncoder::fail(const QString& text, int averror)
{
    if (m_status == Status::Ok) {
        m_status = diskFull(averror) ? Status::DiskFull : Status::Failed;
        m_error = averror ? QStringLiteral("%1 (%2)").arg(text, av::errorText(averror)) : text;
    }
    return false;
}

void MovieEncoder::sweepStaleParts(const QDir& folder)
{
    // A render or recording that was killed leaves its private file behind: the part being written, or
    // the whole movie a self-playing one is packed from. One that has not been written to for an hour
    // belongs to no running program: writers touch their file every frame, and packing takes minutes.
    static const QRegularExpression partName(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}\\.(part|avi)$"));
    // The cut-off is one hour before now; only matching files last modified before it are removed.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-3600);
    // Hidden is needed because the private names begin with a dot; NoSymLinks keeps links out of
    // the sweep.
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (partName.match(f.fileName()).hasMatch() && f.lastModified() < stale) QFile::remove(f.filePath());
    }
}

// Every failure goes through fail. Anything already created is then freed by abandon, either from
// finish or from the destructor, and that includes the private file.
bool MovieEncoder::open(const QString& finalName, int width, int height, int frameRate, int quality)
{
    m_finalName = finalName;
    const QFileInfo target(finalName);
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("the folder of %1 does not exist").arg(finalName));
    if (target.isDir()) return fail(QStringLiteral("%1 is a folder").arg(finalName));
    sweepStaleParts(target.absoluteDir());
    {
        // The file is created here with a unique name. The inner braces close the QTemporaryFile
        // handle before avio_open reopens the file by name, and setAutoRemove(false) keeps the
        // file on disk when the object goes away.
        QTemporaryFile part(
            target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
        part.setAutoRemove(false);
        if (!part.open()) return fail(QStringLiteral("cannot write in the folder of %1").arg(finalName));
        m_partName = part.fileName();
    }
    // The packet member is allocated in its initializer, which cannot report failure, so it is
    // checked here.
    if (!m_packet) return fail(QStringLiteral("out of memory"));

    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr);
    if (ret < 0 || !raw) return fail(QStringLiteral("no AVI writer"), ret);
    // The context is handed to its owner at once, so every later early return frees it.
    m_output.reset(raw);

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return fail(QStringLiteral("no MPEG-4 encoder"));
    m_video = avformat_new_stream(raw, nullptr);
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_video || !m_encoder) return fail(QStringLiteral("out of memory"));
    AVCodecContext* c = m_encoder.get();
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, frameRate};
    c->framerate = AVRational{frameRate, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    // A key frame every two seconds keeps seeking in the movie quick; no B-frames, so AVI's frame
    // order is the order shown.
    c->gop_size = std::max(1, 2 * frameRate);
    c->max_b_frames = 0;
    m_quantiser = quantiser(quality);
    // Fixed-quantiser mode: global_quality holds the quantiser as a lambda, and writeVideo copies
    // it into every frame.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * m_quantiser;
    // Two slice threads.
    c->thread_count = 2;
    c->thread_type = FF_THREAD_SLICE;
    // This is set only when the container wants codec headers once in the file header.
    if (raw->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ret = avcodec_open2(c, codec, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot open the MPEG-4 encoder"), ret);
    ret = avcodec_parameters_from_context(m_video->codecpar, c);
    if (ret < 0) return fail(QStringLiteral("cannot set up the video stream"), ret);
    m_video->time_base = c->time_base;
    m_video->avg_frame_rate = c->framerate;

    // The sound stream has no encoder: the raw samples are described by hand and written as they
    // come.
    m_sound = avformat_new_stream(raw, nullptr);
    if (!m_sound) return fail(QStringLiteral("out of memory"));
    AVCodecParameters* p = m_sound->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->format = AV_SAMPLE_FMT_S16;
    p->sample_rate = RenderTimeline::kSampleRate;
    av_channel_layout_default(&p->ch_layout, RenderTimeline::kChannels);
    p->bits_per_coded_sample = 16;
    // Bytes per sample frame: 2 bytes times the channel count, so 4 for stereo.
    p->block_align = 2 * RenderTimeline::kChannels;
    // For example, 44100 Hz stereo gives 44100 × 16 × 2 = 1411200 bits per second.
    p->bit_rate = std::int64_t(RenderTimeline::kSampleRate) * 16 * RenderTimeline::kChannels;
    // With a time base of one sample, a packet's pts is its sample number, the same number that
    // writeSound receives as `first`.
    m_sound->time_base = AVRational{1, RenderTimeline::kSampleRate};

    ret = avio_open(&raw->pb, QFile::encodeName(m_partName).constData(), AVIO_FLAG_WRITE);
    if (ret < 0) return fail(QStringLiteral("cannot write %1").arg(m_partName), ret);
    ret = avformat_write_header(raw, nullptr);
    if (ret < 0) return fail(QStringLiteral("cannot write the movie's header"), ret);
    // The write calls and finish check this flag, so nothing is written before a header exists.
    m_headerWritten = true;
    return true;
}

// `from` is the time base of the packet's timestamps: the encoder's 1/frameRate for video, and the
// stream's own time base for sound, which makes that rescale a no-op.
bool MovieEncoder::writePacket(AVPacket* packet, AVStream* stream, AVRational from)
{
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, from, stream->time_base);
    // av_interleaved_write_frame takes the packet's reference and leaves the packet blank for
    // reuse.
    const int ret = av_interleaved_write_frame(m_output.get(), packet);
    if (ret < 0) return fail(QStringLiteral("cannot write the movie"), ret);
    // Write errors of the buffered file surface here, not only at the end.
    if (m_output->pb && m_output->pb->error < 0)
        return fail(QStringLiteral("cannot write the movie"), m_output->pb->error);
    return true;
}

// A null frame starts the encoder's drain; the result of that send is not checked.
bool MovieEncoder::drain(bool flush)
{
    if (flush) avcodec_send_frame(m_encoder.get(), nullptr);
    for (;;) {
        const int ret = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        // EAGAIN means the encoder needs more input and EOF means it is fully drained; both end
        // the loop without error.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return fail(QStringLiteral("the MPEG-4 encoder failed"), ret);
        if (!writePacket(m_packet.get(), m_video, m_encoder->time_base)) return false;
    }
}

// Several packets can come out of a single call because of slice threads and delayed output;
// drain(false) writes out whatever is ready.
bool MovieEncoder::writeVideo(AVFrame* picture, std::int64_t frame)
{
    if (m_status != Status::Ok || !m_headerWritten) return false;
    // In the encoder's time base of 1/frameRate, the frame number serves directly as the pts.
    picture->pts = frame;
    // In fixed-quantiser mode the encoder takes its quantiser from each frame's quality field.
    picture->quality = m_encoder->global_quality;
    // NONE lets the encoder choose the frame type itself, which keeps the two-second key-frame
    // spacing.
    picture->pict_type = AV_PICTURE_TYPE_NONE;
    const int ret = avcodec_send_frame(m_encoder.get(), picture);
    if (ret < 0) return fail(QStringLiteral("the MPEG-4 encoder failed"), ret);
    return drain(false);
}

bool MovieEncoder::writeSound(const std::int16_t* samples, int count, std::int64_t first)
{
    if (m_status != Status::Ok || !m_headerWritten) return false;
    if (count <= 0) return true;
    // With stereo, 1920 sample pairs take 1920 × 2 × 2 = 7680 bytes.
    const int bytes = count * 2 * RenderTimeline::kChannels;
    // av_new_packet does not release old data, so any reference the packet still holds is dropped
    // first.
    av_packet_unref(m_packet.get());
    int ret = av_new_packet(m_packet.get(), bytes);
    if (ret < 0) return fail(QStringLiteral("out of memory"), ret);
    std::memcpy(m_packet->data, samples, std::size_t(bytes));
    m_packet->pts = m_packet->dts = first;
    m_packet->duration = count;
    // Every PCM packet can be decoded on its own, so each one is marked as a key packet.
    m_packet->flags |= AV_PKT_FLAG_KEY;
    return writePacket(m_packet.get(), m_sound, m_sound->time_base);
}

// The order is fixed: drain the encoder, write the trailer, flush and check the buffered file,
// close it, then rename. Any failure on the way abandons the movie, so the final name only ever
// receives a complete file.
bool MovieEncoder::finish()
{
    if (m_status != Status::Ok || !m_headerWritten) {
        abandon();
        return false;
    }
    if (!drain(true)) {
        abandon();
        return false;
    }
    int ret = av_write_trailer(m_output.get());
    if (ret < 0) fail(QStringLiteral("cannot finish the movie"), ret);
    if (m_status == Status::Ok && m_output->pb) {
        avio_flush(m_output->pb);
        if (m_output->pb->error < 0) fail(QStringLiteral("cannot write the movie"), m_output->pb->error);
        ret = avio_closep(&m_output->pb);
        if (ret < 0) fail(QStringLiteral("cannot write the movie"), ret);
    }
    if (m_status != Status::Ok) {
        abandon();
        return false;
    }
    // The file was closed above; this frees the muxer context before the rename.
    m_output.reset();
    // On POSIX, rename replaces any file already at the final name in one step.
    if (::rename(QFile::encodeName(m_partName).constData(), QFile::encodeName(m_finalName).constData()) !=
        0) {
        fail(QStringLiteral("cannot name the movie %1").arg(m_finalName), AVERROR(errno));
        abandon();
        return false;
    }
    // The private name was made for the owner alone; the movie gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(m_finalName).constData(), 0666 & ~mask);
    // Clearing the name means a later abandon, or the destructor, deletes nothing.
    m_partName.clear();
    return true;
}

// The encoder and the output are freed first, so the private file is closed before it is removed.
// A second call finds the name empty and does nothing.
void MovieEncoder::abandon()
{
    m_encoder.reset();
    m_output.reset(); // closes the file
    if (!m_partName.isEmpty()) {
        QFile::remove(m_partName);
        m_partName.clear();
    }
}

} // namespace render
