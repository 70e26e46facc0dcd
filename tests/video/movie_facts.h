/*
 * Reads a recorded movie through libavformat into plain values a test can compare: video codec,
 * size, frame rate, each raw video packet and the first channel of 16-bit little-endian PCM sound.
 * read opens the file, probes its stream info, picks the best video and audio streams, then reads
 * every packet once and sorts it by stream index. decodeJpeg turns one MJPEG packet back into a
 * QImage with FFmpeg's MJPEG decoder and swscale. Both functions release the FFmpeg objects they
 * allocate before returning.
 */
#pragma once

// What a test needs to know of a recorded movie, read straight from libavformat.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

struct MovieFacts
{
    // True only when the file opened, its stream info was found and it has a video stream;
    // otherwise every other field keeps its default.
    bool ok = false;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    double rate = 0;           // frames per second of the stream
    QList<QByteArray> frames;  // every video packet, in file order
    int soundRate = 0;         // 0 when the file has no sound
    std::vector<qint16> sound; // every sample of 16-bit PCM sound, first channel

    static MovieFacts read(const QString& path)
    {
        MovieFacts f;
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return f;
        if (avformat_find_stream_info(fmt, nullptr) >= 0) {
            const int s = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            if (s >= 0) {
                const AVStream* st = fmt->streams[s];
                f.codec = st->codecpar->codec_id;
                f.width = st->codecpar->width;
                f.height = st->codecpar->height;
                // avg_frame_rate has a zero numerator when it is unknown, and then r_frame_rate is
                // used instead; a rate of 15/1 gives exactly 15.0.
                f.rate = av_q2d(st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate);
                const int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
                // Stays 1 unless usable sound is found, so the sample loop's step is never zero.
                int channels = 1;
                // Sound in any other format is ignored: soundRate stays 0 and no samples are
                // gathered.
                if (a >= 0 && fmt->streams[a]->codecpar->codec_id == AV_CODEC_ID_PCM_S16LE) {
                    f.soundRate = fmt->streams[a]->codecpar->sample_rate;
                    // The max with 1 guards against a layout that reports 0 channels, which would
                    // stop the sample loop from advancing.
                    channels = std::max(1, fmt->streams[a]->codecpar->ch_layout.nb_channels);
                }
                AVPacket* pkt = av_packet_alloc();
                while (av_read_frame(fmt, pkt) >= 0) {
                    if (pkt->stream_index == s)
                        f.frames.append(QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size));
                    // With no audio stream, a is negative and matches no packet; the soundRate
                    // test also shuts out audio that is not PCM S16LE.
                    if (pkt->stream_index == a && f.soundRate) {
                        const auto* samples = reinterpret_cast<const qint16*>(pkt->data);
                        // Samples are interleaved, so stepping by channels keeps the first channel
                        // only. A trailing partial group is dropped: a 10-byte stereo packet holds
                        // 5 samples, and i takes 0 and 2 only, since 4 + 2 > 5.
                        for (int i = 0; i + channels <= pkt->size / 2; i += channels)
                            f.sound.push_back(samples[i]);
                    }
                    // Each packet's data is released before the next read, while the packet object
                    // itself is reused.
                    av_packet_unref(pkt);
                }
                av_packet_free(&pkt);
                f.ok = true;
            }
        }
        // Also reached when stream info fails, so the opened context is closed on that path too.
        avformat_close_input(&fmt);
        return f;
    }
};

extern "C" {
#include <libswscale/swscale.h>
}
#include <QImage>

// One JPEG picture decoded by FFmpeg, as RGB32.
inline QImage decodeJpeg(const QByteArray& jpeg)
{
    // Stays a null QImage if the decoder does not open, the packet cannot be allocated or no frame
    // comes out.
    QImage out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(dec, codec, nullptr) >= 0 && av_new_packet(pkt, int(jpeg.size())) >= 0) {
        memcpy(pkt->data, jpeg.constData(), size_t(jpeg.size()));
        // One send and one receive: if the decoder does not hand back a frame at once, receive
        // fails and the result stays null.
        if (avcodec_send_packet(dec, pkt) >= 0 && avcodec_receive_frame(dec, frame) >= 0) {
            out = QImage(frame->width, frame->height, QImage::Format_RGB32);
            // On little-endian hosts, BGRA byte order is the memory layout of
            // QImage::Format_RGB32.
            SwsContext* sws =
                sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                               frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
            // QImage rows may be padded, so the destination stride is bytesPerLine rather than
            // width * 4.
            int lines[4] = {int(out.bytesPerLine()), 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines);
            sws_freeContext(sws);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    return out;
}
