/*
 * Measures how well picture and sound line up in a file recorded from the test camera and test
 * tone. Each video packet is decoded and TestPattern::readClock reads the clock drawn in it. The
 * file time of each picture where that clock passes a whole second is kept. The sound keeps only
 * its first channel, TestToneSource::beepStarts finds the beeps, and each second start is paired
 * with its nearest beep. worst() then reports the largest mismatch.
 */
#include "test_sync_check.h"

#include "ffmpeg_ptr.h"
#include "test_pattern.h"
#include "test_tone_source.h"

#include <QFile>
#include <QImage>

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace video {

// Largest absolute distance, in seconds; 0 when there are none.
double SyncMeasure::worst() const
{
    double w = 0;
    for (double d : distances)
        w = std::max(w, std::abs(d));
    return w;
}

SyncMeasure MeasureTestSync(const QString& path, qint64 firstClockMs)
{
    SyncMeasure m;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        m.why = QStringLiteral("cannot open %1").arg(path);
        return m;
    }
    // Owning the context from here on closes the file on every later early return.
    av::InputFormatPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        m.why = QStringLiteral("cannot read %1").arg(path);
        return m;
    }
    const int v = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Sound packets are read as raw 16-bit samples without decoding, so any other sound codec is
    // refused.
    if (v < 0 || a < 0 || raw->streams[a]->codecpar->codec_id != AV_CODEC_ID_PCM_S16LE) {
        m.why = QStringLiteral("%1 has no pictures or no 16-bit sound").arg(path);
        return m;
    }
    const AVRational fr = raw->streams[v]->r_frame_rate;
    m.rate = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 0;
    const int soundRate = raw->streams[a]->codecpar->sample_rate;
    const int channels = std::max(1, raw->streams[a]->codecpar->ch_layout.nb_channels);
    const AVCodec* codec = avcodec_find_decoder(raw->streams[v]->codecpar->codec_id);
    av::CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), raw->streams[v]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0 || m.rate <= 0 || soundRate <= 0) {
        m.why = QStringLiteral("%1 cannot be decoded").arg(path);
        return m;
    }

    std::vector<qint16> sound;
    av::PacketPtr pkt(av_packet_alloc());
    av::FramePtr frame(av_frame_alloc());
    av::SwsPtr scaler;
    qint64 clock = -1;
    QByteArray previous; // the last picture's bytes: a repeated picture shows the same clock
    int repeats = 0;
    while (av_read_frame(raw, pkt.get()) >= 0) {
        if (pkt->stream_index == a) {
            const auto* samples = reinterpret_cast<const qint16*>(pkt->data);
            // Keeps the first channel of each interleaved frame: a stereo packet of 8 bytes holds
            // 4 samples and gives 2.
            for (int i = 0; i + channels <= pkt->size / 2; i += channels)
                sound.push_back(samples[i]);
        } else if (pkt->stream_index == v && clock >= 0 &&
                   previous == QByteArray::fromRawData(reinterpret_cast<const char*>(pkt->data), pkt->size)) {
            // The camera was late and the recorder repeated its picture; the clock jumps after it.
            ++repeats;
            // A repeated picture still counts as a frame, so the file time m.frames / m.rate stays
            // right.
            ++m.frames;
        } else if (pkt->stream_index == v && avcodec_send_packet(decoder.get(), pkt.get()) >= 0 &&
                   avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            // Pictures of the test camera are intra-only: one packet, one picture, in order.
            QImage image(frame->width, frame->height, QImage::Format_RGB32);
            scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                              AVPixelFormat(frame->format), frame->width, frame->height,
                                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
            const int lines[4] = {int(image.bytesPerLine()), 0, 0, 0};
            if (scaler) sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, lines);
            // Milliseconds per frame, truncated: 30 fps gives 33.
            const qint64 step = qint64(1000 / m.rate);
            // The first picture is searched within 500 ms of firstClockMs. Later ones are searched
            // near the previous clock plus one step per picture since then. After two repeats at
            // 30 fps that means clock + 99, within 126 ms.
            const qint64 next = clock < 0 ? TestPattern::readClock(image, firstClockMs, 500)
                                          : TestPattern::readClock(image, clock + step * (repeats + 1),
                                                                   60 + step * repeats);
            previous = QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size);
            repeats = 0;
            // Taken before this picture is counted: at 30 fps the 31st picture has m.frames = 30
            // and gives 1.0 s.
            if (clock >= 0 && next / 1000 != clock / 1000) m.secondStarts.push_back(m.frames / m.rate);
            clock = next;
            ++m.frames;
            av_frame_unref(frame.get());
        }
        av_packet_unref(pkt.get());
    }
    for (qint64 start : TestToneSource::beepStarts(sound, soundRate))
        m.beeps.push_back(double(start) / soundRate);
    // Each second start with the nearest beep.
    for (double s : m.secondStarts) {
        // With no beeps the distance stays 1e9, and worst() reports it.
        double best = 1e9;
        for (double b : m.beeps)
            if (std::abs(b - s) < std::abs(best)) best = b - s;
        m.distances.push_back(best);
    }
    m.ok = true;
    return m;
}

} // namespace video
