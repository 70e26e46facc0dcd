/*
 * Decodes the best video stream of a file once, from its first packet to the drained end without
 * seeking, and turns every frame into a 32-bit Qt image. StraightDecode opens the container and a
 * decoder for that stream, feeds its packets in file order and collects the ready frames after
 * each one, then sends a null packet to drain the rest. toImage converts each frame at its own
 * size. A failure before decoding starts returns an empty list.
 */
#include "straight_decode.h"

#include "ffmpeg_ptr.h"

#include <QFile>

namespace {
QImage toImage(const AVFrame* frame)
{
    // Source and destination sizes match, so point sampling only converts the pixel format.
    av::SwsPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                  frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    std::vector<uint8_t> scratch;
    if (!av::scaleInto(sws.get(), frame, frame->width, frame->height, AV_PIX_FMT_BGRA, image.bits(),
                       int(image.bytesPerLine()), scratch))
        return {};
    return image;
}
} // namespace

std::vector<QImage> StraightDecode(const QString& path)
{
    std::vector<QImage> pictures;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return pictures;
    av::InputFormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return pictures;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0) return pictures;
    av::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return pictures;

    av::PacketPtr packet(av_packet_alloc());
    av::FramePtr frame(av_frame_alloc());
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            pictures.push_back(toImage(frame.get()));
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // An empty packet would count as the end-of-stream signal, so it is not sent.
        if (packet->stream_index == stream && packet->size > 0) {
            avcodec_send_packet(decoder.get(), packet.get());
            receive();
        }
        av_packet_unref(packet.get());
    }
    // The null packet starts draining, and the receive after it collects the frames the decoder
    // was still holding back.
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return pictures;
}
