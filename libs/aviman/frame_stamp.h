#pragma once

#include <QImage>
#include <QSize>

// Pictures that carry their own frame number, so a test can tell "exactly frame n" from a decoded
// picture even after lossy compression. The top quarter of the picture is a row of 16 black or white
// cells: a white marker, 14 bits of the number (most significant first), a black marker. Below it the
// number is drawn in big digits on a background whose colour changes with the number.
namespace FrameStamp {

constexpr int kMaxNumber = (1 << 14) - 1;
// The smallest picture whose cells survive 8 x 8 block compression.
constexpr int kMinWidth = 128;
constexpr int kMinHeight = 64;

// A picture of the given size showing number n (0 ... kMaxNumber), in QImage::Format_RGB32.
QImage draw(int n, QSize size);
// The number a stamped picture shows, or -1 when its cells do not read as a stamp.
int read(const QImage& picture);

} // namespace FrameStamp
