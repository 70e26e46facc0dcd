/*
 * Fits decoded pictures into the movie frame. fittedRect works out a centred rectangle with even
 * position and size that keeps the shown aspect, blank makes a black YUV 4:2:0 frame of the movie
 * size, and fit has the cached scaler write the scaled picture straight into that rectangle. The
 * QImage overload wraps RGB32 pixels as an AVFrame and takes the same path; toImage converts the
 * other way.
 */
#include "frame_fitter.h"

#include <QRect>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstring>

namespace render {
namespace {
// Clears the lowest bit, rounding a non-negative value down to even, because 4:2:0 chroma covers 2
// x 2 luma pixels.
int even(int v)
{
    return v & ~1;
}
} // namespace

QRect FrameFitter::fittedRect(int width, int height, AVRational pixelAspect, int outWidth, int outHeight)
{
    // The picture's shape as shown: its pixels may be wider or narrower than square.
    double shownWidth = width;
    if (pixelAspect.num > 0 && pixelAspect.den > 0) shownWidth = width * av_q2d(pixelAspect);
    // Example: 720 x 576 with pixel aspect 16:15 shows 768 wide; into 352 x 288 the scale is
    // min(0.458, 0.5), giving 352 x 264 at (0, 12).
    const double scale = std::min(outWidth / shownWidth, outHeight / double(height));
    // The clamp keeps at least 2 pixels each way, even for a very thin picture.
    const int w = std::clamp(even(int(shownWidth * scale + 0.5)), 2, outWidth);
    const int h = std::clamp(even(int(height * scale + 0.5)), 2, outHeight);
    return QRect(even((outWidth - w) / 2), even((outHeight - h) / 2), w, h);
}

av::FramePtr FrameFitter::blank() const
{
    av::FramePtr out(av_frame_alloc());
    if (!out) return nullptr;
    out->format = AV_PIX_FMT_YUV420P;
    out->width = m_width;
    out->height = m_height;
    if (av_frame_get_buffer(out.get(), 0) < 0) return nullptr;
    // Black in limited-range YUV.
    for (int y = 0; y < m_height; ++y)
        std::memset(out->data[0] + y * out->linesize[0], 16, std::size_t(m_width));
    for (int p = 1; p < 3; ++p) {
        // The chroma planes are half size in both directions, and 128 is their neutral value.
        for (int y = 0; y < m_height / 2; ++y)
            std::memset(out->data[p] + y * out->linesize[p], 128, std::size_t(m_width / 2));
    }
    return out;
}

av::FramePtr FrameFitter::fit(const AVFrame* picture)
{
    if (!picture || picture->width <= 0 || picture->height <= 0) return nullptr;
    av::FramePtr out = blank();
    if (!out) return nullptr;
    const QRect r =
        fittedRect(picture->width, picture->height, picture->sample_aspect_ratio, m_width, m_height);
    // fullRange is passed by pointer to av::plainFormat, so the range used below is the value
    // after that call.
    bool fullRange = picture->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = av::plainFormat(picture->format, &fullRange);
    // sws_getCachedContext reuses the old context when the parameters match, so a run of
    // same-sized pictures shares one scaler; release and reset pass ownership through the call.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), picture->width, picture->height, format,
                                        r.width(), r.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                        nullptr, nullptr));
    if (!m_scaler) return nullptr;
    int* inv = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // The source range is set only when it differs from the scaler's, and the destination range is
    // set to 0, limited range, to match the black of blank.
    if (sws_getColorspaceDetails(m_scaler.get(), &inv, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0 &&
        srcRange != int(fullRange)) {
        sws_setColorspaceDetails(m_scaler.get(), inv, int(fullRange), table, 0, brightness, contrast,
                                 saturation);
    }
    // The fitted rectangle is at even coordinates, so the chroma planes start at half of them.
    uint8_t* const dst[4] = {out->data[0] + r.y() * out->linesize[0] + r.x(),
                             out->data[1] + r.y() / 2 * out->linesize[1] + r.x() / 2,
                             out->data[2] + r.y() / 2 * out->linesize[2] + r.x() / 2, nullptr};
    if (!av::scaleInto(m_scaler.get(), picture, r.width(), r.height(), AV_PIX_FMT_YUV420P, dst, out->linesize,
                       m_scratch))
        return nullptr;
    return out;
}

av::FramePtr FrameFitter::fit(const QImage& image)
{
    if (image.isNull()) return nullptr;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    av::FramePtr wrapped(av_frame_alloc());
    if (!wrapped) return nullptr;
    // RGB32 is 0xffRRGGBB in a native 32-bit word: bytes B, G, R, 0xff on this little-endian machine.
    wrapped->format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;
    wrapped->width = rgb.width();
    wrapped->height = rgb.height();
    // The frame only points at rgb's pixels and holds no buffer reference, so rgb must outlive the
    // fit call below, which it does as a local.
    wrapped->data[0] = const_cast<uint8_t*>(rgb.constBits());
    wrapped->linesize[0] = int(rgb.bytesPerLine());
    wrapped->sample_aspect_ratio = {1, 1};
    // RGB from a QImage is full range, so fit converts it to the limited range of the movie frame.
    wrapped->color_range = AVCOL_RANGE_JPEG;
    return fit(wrapped.get());
}

QImage toImage(const AVFrame* picture)
{
    if (!picture || picture->width <= 0 || picture->height <= 0) return {};
    QImage image(picture->width, picture->height, QImage::Format_RGB32);
    // A fresh scaler per call, with the same size in and out, changes only the pixel format.
    av::SwsPtr scaler(sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format),
                                     picture->width, picture->height,
                                     Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return {};
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int stride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, dst, stride);
    return image;
}

} // namespace render
