#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>
#include <vector>

// Owning pointers for FFmpeg objects: each deleter calls the matching av_*_free, so every object has
// exactly one clean-up path, whatever step of a pipeline fails.
namespace av {

struct InputFormatDeleter
{
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputFormatDeleter
{
    void operator()(AVFormatContext* c) const
    {
        if (c && c->oformat && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecContextDeleter
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter
{
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// FFmpeg's description of an error code (av_err2str cannot be used from C++).
QString errorText(int averror);

// The JPEG pixel formats are the plain ones at full range; the scaler wants the plain format and to be
// told the range. Sets *fullRange for a JPEG format and leaves it alone otherwise.
AVPixelFormat plainFormat(int format, bool* fullRange);

// sws_scale of a whole picture into the caller's planes: rows of a packed bitmap or a QImage, or a place
// inside a larger frame. `dst` and `dstStride` are as sws_scale takes them (a negative stride for a
// bottom-up bitmap). The scaler's vector code writes whole blocks of pixels, past the end of a row whose
// width is no multiple of its block (a 360-pixel-wide phone movie overran its picture and broke the heap,
// and inside a frame it painted a stripe beside the picture), so it writes into rows of `scratch`, aligned
// and with room to spare, which are then copied. False when not every row was made.
bool scaleInto(SwsContext* scaler, const AVFrame* frame, int width, int height, AVPixelFormat format,
               uint8_t* const dst[4], const int dstStride[4], std::vector<uint8_t>& scratch);
// The same into one plane: `top` is the first row shown, `stride` the step to the next.
bool scaleInto(SwsContext* scaler, const AVFrame* frame, int width, int height, AVPixelFormat format,
               uint8_t* top, int stride, std::vector<uint8_t>& scratch);

} // namespace av
