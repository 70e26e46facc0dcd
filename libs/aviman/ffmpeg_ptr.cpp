#include "ffmpeg_ptr.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstring>

namespace av {

QString errorText(int averror)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(averror, buffer, sizeof buffer) < 0) return QStringLiteral("error %1").arg(averror);
    return QString::fromUtf8(buffer);
}

AVPixelFormat plainFormat(int format, bool* fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return AVPixelFormat(format);
    }
}

bool scaleInto(SwsContext* scaler, const AVFrame* frame, int width, int height, AVPixelFormat format,
               uint8_t* top, int stride, std::vector<uint8_t>& scratch)
{
    if (!scaler || !frame || !top || width <= 0 || height <= 0) return false;
    const int rowBytes = av_image_get_linesize(format, width, 0);
    if (rowBytes <= 0) return false;
    const int scratchStride = FFALIGN(rowBytes, 64) + 64;
    scratch.resize(std::size_t(scratchStride) * std::size_t(height) + 64);
    uint8_t* dst[4] = {scratch.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {scratchStride, 0, 0, 0};
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride) != height) return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(top + std::ptrdiff_t(y) * stride, scratch.data() + std::size_t(y) * std::size_t(scratchStride),
                    std::size_t(rowBytes));
    return true;
}

} // namespace av
