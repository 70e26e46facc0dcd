/*
 * Helpers for the decoding code: error codes turned into text, JPEG-range pixel formats mapped to
 * their plain forms with the range reported separately, and a scaling routine. The scaler writes
 * each plane into a padded scratch buffer laid out here, then only each row's visible bytes are
 * copied into the caller's planes. The one-plane overload wraps its target as the four-plane
 * arrays and forwards, so both share the same sizing and copy loop.
 */
#include "ffmpeg_ptr.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace av {

QString errorText(int averror)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // When FFmpeg has no text for the code, the bare number is shown instead.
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
               uint8_t* const dst[4], const int dstStride[4], std::vector<uint8_t>& scratch)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    int rowBytes[4] = {};
    if (!scaler || !frame || !desc || width <= 0 || height <= 0 ||
        av_image_fill_linesizes(rowBytes, format, width) < 0)
        return false;
    // Each plane's rows in the scratch are aligned and have room to spare after them.
    int strides[4] = {};
    int rows[4] = {};
    std::size_t offsets[4] = {};
    std::size_t total = 0;
    // The loop stops at the first plane with no row bytes, so a packed format such as BGR24 uses
    // plane 0 only; a used plane without a destination fails.
    for (int p = 0; p < 4 && rowBytes[p] > 0; ++p) {
        if (!dst[p]) return false;
        // For example, BGR24 at 360 pixels has 1080 row bytes, aligned up to 1088, plus 64 spare
        // gives a stride of 1152.
        strides[p] = FFALIGN(rowBytes[p], 64) + 64;
        // Chroma planes 1 and 2 have fewer rows; with 4:2:0 (log2_chroma_h 1) a height of 101
        // gives ceil(101/2) = 51 rows.
        rows[p] = p == 1 || p == 2 ? AV_CEIL_RSHIFT(height, desc->log2_chroma_h) : height;
        offsets[p] = total;
        total += std::size_t(strides[p]) * std::size_t(rows[p]);
    }
    scratch.resize(total + 64);
    uint8_t* planes[4] = {};
    for (int p = 0; p < 4 && rowBytes[p] > 0; ++p) planes[p] = scratch.data() + offsets[p];
    // sws_scale returns the rows it made; anything short of the full height fails before the
    // caller's planes are touched.
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != height) return false;
    for (int p = 0; p < 4 && rowBytes[p] > 0; ++p) {
        // Only rowBytes per row are copied, so padding stays in the scratch; a negative
        // destination stride walks the rows upward.
        for (int y = 0; y < rows[p]; ++y)
            std::memcpy(dst[p] + std::ptrdiff_t(y) * dstStride[p], planes[p] + std::size_t(y) * std::size_t(strides[p]),
                        std::size_t(rowBytes[p]));
    }
    return true;
}

bool scaleInto(SwsContext* scaler, const AVFrame* frame, int width, int height, AVPixelFormat format,
               uint8_t* top, int stride, std::vector<uint8_t>& scratch)
{
    uint8_t* const dst[4] = {top, nullptr, nullptr, nullptr};
    const int dstStride[4] = {stride, 0, 0, 0};
    return scaleInto(scaler, frame, width, height, format, dst, dstStride, scratch);
}

} // namespace av
