/*
 * Converts decoded frames into a bottom-up 24-bit packed bitmap or an RGB32 image through one
 * convert step, which keeps its scaler and scratch buffer in the object between calls so frames of
 * unchanged size and format reuse them.
 */
#include "frame_converter.h"

bool FrameConverter::convert(const AVFrame* frame, int width, int height, AVPixelFormat format, uint8_t* top,
                             int stride)
{
    if (!frame || frame->width <= 0 || frame->height <= 0) return false;
    // sws_getCachedContext reuses the released context when its parameters match, else frees it
    // and makes another; null leaves m_scaler empty. Point sampling suffices when the size is
    // unchanged.
    m_scaler.reset(sws_getCachedContext(
        m_scaler.release(), frame->width, frame->height, AVPixelFormat(frame->format), width, height, format,
        width == frame->width && height == frame->height ? SWS_POINT : SWS_BILINEAR, nullptr, nullptr,
        nullptr));
    if (!m_scaler) return false;
    return av::scaleInto(m_scaler.get(), frame, width, height, format, top, stride, m_scratch);
}

PackedDib FrameConverter::toPackedDib(const AVFrame* frame)
{
    if (!frame) return {};
    PackedDib dib = PackedDib::create(frame->width, frame->height, 24);
    if (dib.isNull()) return {};
    // BGR24 is the byte order of a 24-bit BMP row; a negative stride writes the rows bottom-up.
    if (!convert(frame, frame->width, frame->height, AV_PIX_FMT_BGR24, dib.scanLine(0), -dib.rowSize()))
        return {};
    return dib;
}

QImage FrameConverter::toImage(const AVFrame* frame, QSize size)
{
    if (!frame) return {};
    // An invalid or empty size, such as the default QSize(), means the frame's own size.
    if (!size.isValid() || size.isEmpty()) size = QSize(frame->width, frame->height);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return {};
    // AV_PIX_FMT_RGB32 is 0xAARRGGBB in native byte order, as QImage::Format_RGB32.
    if (!convert(frame, size.width(), size.height(), AV_PIX_FMT_RGB32, image.bits(),
                 int(image.bytesPerLine())))
        return {};
    return image;
}
