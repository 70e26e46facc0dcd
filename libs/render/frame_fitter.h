#pragma once

#include "ffmpeg_ptr.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace render {

// Makes the movie's pictures: any decoded picture becomes a YUV 4:2:0 picture of the movie's size, scaled
// to fit with its shape kept and black bars on the sides it does not fill. Scaling, format and range
// conversion happen in one pass of the scaler straight into the movie picture.
class FrameFitter
{
public:
    FrameFitter(int width, int height) : m_width(width), m_height(height) {}

    // A new picture of the movie's size; null when the picture cannot be converted.
    av::FramePtr fit(const AVFrame* picture);
    // The same for an image (any format QImage converts to RGB32).
    av::FramePtr fit(const QImage& image);

    // The rectangle a picture of that size and pixel shape fills (even position and size).
    static QRect fittedRect(int width, int height, AVRational pixelAspect, int outWidth, int outHeight);

private:
    av::FramePtr blank() const;

    int m_width;
    int m_height;
    av::SwsPtr m_scaler;
    std::vector<uint8_t> m_scratch; // the scaler writes here first (see av::scaleInto)
};

// An RGB32 image of a movie picture, for showing progress.
QImage toImage(const AVFrame* picture);

} // namespace render
