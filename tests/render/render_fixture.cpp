/*
 * Builds and inspects media files for render tests: stamped AVI movies with an optional PCM track,
 * WAV and BMP files, the raw samples of a movie's sound and a summary of its streams. MakeMovie
 * writes the pictures with MovieWriter and, when sound is asked for, writes them to a temporary
 * silent file first and lets addSound remux them beside a generated track. Every picture and every
 * stretch of sound carries the number tag * 1000 + n, so a test can match what it reads back with
 * ReadSound against the frame it came from. All FFmpeg contexts and packets are held in the av::
 * owning pointers, so early returns close them.
 */
#include "render_fixture.h"

#include "dib_file.h"
#include "ffmpeg_ptr.h"
#include "frame_stamp.h"
#include "movie_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace fixture {

// Copies the video packets of a silent movie into a new AVI and adds the PCM track beside them.
static bool addSound(const QString& silent, const QString& path, const MovieSpec& spec, QString* error)
{
    auto fail = [&](const char* what) {
        if (error) *error = QString::fromLatin1(what);
        return false;
    };
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(silent).constData(), nullptr, nullptr) < 0)
        return fail("cannot open the silent movie");
    av::InputFormatPtr in(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return fail("no streams");
    // Takes the first stream as the video; every packet read below is written to the output's
    // video stream.
    AVStream* inVideo = raw->streams[0];

    AVFormatContext* rawOut = nullptr;
    avformat_alloc_output_context2(&rawOut, nullptr, "avi", nullptr);
    av::OutputFormatPtr out(rawOut);
    if (!rawOut) return fail("no avi muxer");
    AVStream* video = avformat_new_stream(rawOut, nullptr);
    avcodec_parameters_copy(video->codecpar, inVideo->codecpar);
    // A zero tag lets the AVI muxer choose its own tag for the copied codec.
    video->codecpar->codec_tag = 0;
    video->time_base = inVideo->time_base;
    video->avg_frame_rate = inVideo->avg_frame_rate;
    AVStream* sound = avformat_new_stream(rawOut, nullptr);
    AVCodecParameters* p = sound->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->format = AV_SAMPLE_FMT_S16;
    p->sample_rate = 44100;
    av_channel_layout_default(&p->ch_layout, 2);
    p->bits_per_coded_sample = 16;
    p->block_align = 4;
    p->bit_rate = 44100 * 32;
    sound->time_base = AVRational{1, 44100};
    if (avio_open(&rawOut->pb, QFile::encodeName(path).constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(rawOut, nullptr) < 0)
        return fail("cannot write the movie");

    av::PacketPtr packet(av_packet_alloc());
    while (av_read_frame(raw, packet.get()) >= 0) {
        // Timestamps are rescaled from the input's time base to the output stream's, which the
        // muxer may have changed when the header was written.
        av_packet_rescale_ts(packet.get(), inVideo->time_base, video->time_base);
        packet->stream_index = video->index;
        packet->pos = -1;
        // The muxer takes over the packet's data and leaves it blank, so it can be reused for the
        // next read without unref.
        av_interleaved_write_frame(rawOut, packet.get());
    }
    // One packet of sound per frame; the level during frame n is tag * 1000 + n.
    const std::int64_t total = std::int64_t(spec.frames) * 44100 / spec.rate;
    for (int n = 0; n < spec.frames; ++n) {
        const std::int64_t first = std::int64_t(n) * 44100 / spec.rate;
        // Boundaries are truncated per frame and the last frame runs to the total, so no sample is
        // lost: at 24 fps and 2 frames the total is 3675, frame 0 gets 0..1837 and frame 1 gets
        // 1837..3675, 1838 samples.
        const std::int64_t end = n + 1 == spec.frames ? total : std::int64_t(n + 1) * 44100 / spec.rate;
        const int count = int(end - first);
        // Four bytes per sample frame: two channels of 16 bits, matching block_align above.
        av_new_packet(packet.get(), count * 4);
        auto* s = reinterpret_cast<std::int16_t*>(packet->data);
        for (int i = 0; i < count * 2; ++i)
            s[i] = std::int16_t(spec.tag * 1000 + n);
        // pts is counted in samples because the sound stream's time base is 1/44100.
        packet->pts = packet->dts = first;
        packet->duration = count;
        packet->stream_index = sound->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        av_interleaved_write_frame(rawOut, packet.get());
    }
    // fail() always returns false, so this yields false with the error set when the trailer cannot
    // be written.
    return av_write_trailer(rawOut) >= 0 || fail("cannot finish the movie");
}

bool MakeMovie(const QString& path, const MovieSpec& spec, QString* error)
{
    MovieWriter::Settings s;
    s.rateNum = spec.rate;
    s.codec = spec.mpeg4 ? MovieWriter::Codec::Mpeg4 : MovieWriter::Codec::Mjpeg;
    // MPEG-4 movies get B-frames and a key frame every 12 pictures; MJPEG makes every picture a
    // key frame.
    s.maxBFrames = spec.mpeg4 ? 2 : 0;
    s.keyInterval = spec.mpeg4 ? 12 : 1;
    QTemporaryDir dir;
    // With sound the pictures go to a file in the temporary directory, which lives until this
    // function returns, after addSound has read it.
    const QString silent = spec.sound ? dir.filePath(QStringLiteral("silent.avi")) : path;
    MovieWriter writer(s);
    if (!writer.open(silent)) {
        if (error) *error = writer.errorString();
        return false;
    }
    for (int n = 0; n < spec.frames; ++n)
        writer.write(FrameStamp::draw(spec.tag * 1000 + n, s.size));
    if (!writer.close()) {
        if (error) *error = writer.errorString();
        return false;
    }
    return !spec.sound || addSound(silent, path, spec, error);
}

bool MakeWav(const QString& path, double seconds, int rate, int channels, std::int16_t level)
{
    // Truncates to whole frames: 0.5 s at 44100 Hz gives 22050.
    const std::uint32_t frames = std::uint32_t(seconds * rate);
    const std::uint32_t bytes = frames * std::uint32_t(channels) * 2;
    QByteArray wav;
    auto u32 = [&](std::uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    // The RIFF size counts everything after this field: the 36 bytes of header that follow plus
    // the data.
    u32(36 + bytes);
    wav.append("WAVEfmt ");
    u32(16);
    // Format 1 is uncompressed PCM; byte rate and block align below are derived from 16-bit
    // samples.
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    wav.append("data");
    u32(bytes);
    for (std::uint32_t i = 0; i < frames * std::uint32_t(channels); ++i)
        u16(std::uint16_t(level));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

bool MakeBmp(const QString& path, const QImage& picture)
{
    // WriteDibFile's result counts as success whenever it is nonzero.
    return WriteDibFile(path, PackedDib::fromImage(picture)) != 0;
}

std::vector<std::int16_t> ReadSound(const QString& path)
{
    std::vector<std::int16_t> samples;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return samples;
    av::InputFormatPtr in(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return samples;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Only 16-bit little-endian PCM is read, since packet bytes are taken directly as samples; any
    // other codec or no sound yields an empty vector.
    if (stream < 0 || raw->streams[stream]->codecpar->codec_id != AV_CODEC_ID_PCM_S16LE) return samples;
    av::PacketPtr packet(av_packet_alloc());
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            const auto* s = reinterpret_cast<const std::int16_t*>(packet->data);
            // Samples stay interleaved across channels, in packet order.
            samples.insert(samples.end(), s, s + packet->size / 2);
        }
        av_packet_unref(packet.get());
    }
    return samples;
}

MovieFacts Probe(const QString& path)
{
    MovieFacts facts;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return facts;
    av::InputFormatPtr in(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return facts;
    // If a movie has several video or sound streams, the last of each kind fills the facts; a kind
    // with no stream keeps MovieFacts' defaults.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVStream* st = raw->streams[i];
        const AVCodecParameters* p = st->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            facts.videoCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            facts.width = p->width;
            facts.height = p->height;
            facts.rateNum = st->avg_frame_rate.num;
            facts.rateDen = st->avg_frame_rate.den;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.soundCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            facts.sampleRate = p->sample_rate;
            facts.channels = p->ch_layout.nb_channels;
        }
    }
    return facts;
}

} // namespace fixture
