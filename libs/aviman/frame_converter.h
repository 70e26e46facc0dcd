#pragma once

#include "ffmpeg_ptr.h"
#include "packed_dib.h"

#include <QImage>
#include <QSize>

#include <vector>

// Turns decoded pictures into the program's bitmaps, keeping its scaler between calls.
class FrameConverter
{
public:
    // A 24-bit packed bitmap of the picture at its own size (rows bottom-up, as BMP keeps them).
    PackedDib toPackedDib(const AVFrame* frame);
    // An RGB32 image of the picture, scaled to `size` when it is valid.
    QImage toImage(const AVFrame* frame, QSize size = {});

private:
    bool convert(const AVFrame* frame, int width, int height, AVPixelFormat format, uint8_t* top, int stride);

    av::SwsPtr m_scaler;
    std::vector<uint8_t> m_scratch;
};
