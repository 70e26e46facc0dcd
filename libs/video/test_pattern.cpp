#include "test_pattern.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace video {
namespace {

// The eight bars of a colour-bar chart at 75 % intensity, as 0xffRRGGBB.
constexpr std::array<quint32, 8> kBars = {0xffbfbfbf, 0xffbfbf00, 0xff00bfbf, 0xff00bf00,
                                          0xffbf00bf, 0xffbf0000, 0xff0000bf, 0xff101010};

// Segments a..g of each digit, bit 0 = a (top), clockwise, g = middle.
constexpr std::array<quint8, 10> kSegments = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

struct Canvas
{
    uchar* bits;
    qsizetype stride;
    int width;
    int height;

    void fill(int x, int y, int w, int h, quint32 colour) const
    {
        const int x0 = std::max(0, x), y0 = std::max(0, y);
        const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
        for (int row = y0; row < y1; ++row) {
            auto* line = reinterpret_cast<quint32*>(bits + row * stride);
            std::fill(line + x0, line + std::max(x0, x1), colour);
        }
    }
};

void drawDigit(const Canvas& c, int x, int y, int w, int h, int t, int digit, quint32 colour)
{
    const quint8 s = kSegments[digit];
    const int half = h / 2;
    if (s & 0x01) c.fill(x, y, w, t, colour);                       // a
    if (s & 0x02) c.fill(x + w - t, y, t, half + t / 2, colour);    // b
    if (s & 0x04) c.fill(x + w - t, y + half, t, h - half, colour); // c
    if (s & 0x08) c.fill(x, y + h - t, w, t, colour);               // d
    if (s & 0x10) c.fill(x, y + half, t, h - half, colour);         // e
    if (s & 0x20) c.fill(x, y, t, half + t / 2, colour);            // f
    if (s & 0x40) c.fill(x, y + half - t / 2, w, t, colour);        // g
}

} // namespace

QRect TestPattern::clockBox(int width, int height)
{
    const int h = height / 5;
    return QRect(width / 8, height - h - height / 12, width - width / 4, h);
}

void TestPattern::draw(uchar* bits, qsizetype stride, int width, int height, qint64 clockMs)
{
    const Canvas c{bits, stride, width, height};
    if (width <= 0 || height <= 0) return;

    // One row of bars, shifted by the time, copied down the picture.
    const int barWidth = std::max(1, width / int(kBars.size()));
    const int period = barWidth * int(kBars.size());
    const int shift = int((clockMs * kBarSpeed / 1000) % period);
    auto* first = reinterpret_cast<quint32*>(bits);
    for (int x = 0; x < width; ++x)
        first[x] = kBars[((x + shift) % period) / barWidth];
    for (int row = 1; row < height; ++row)
        std::memcpy(bits + row * stride, bits, size_t(width) * 4);

    // The clock: minutes, seconds and hundredths, white on black.
    const QRect box = clockBox(width, height);
    c.fill(box.x(), box.y(), box.width(), box.height(), 0xff000000);
    // Centiseconds within the hour: the clock shows minutes 00 to 59.
    const qint64 cs = (clockMs / 10) % (60 * 60 * 100);
    const int minutes = int(cs / 6000), seconds = int(cs / 100 % 60), hundredths = int(cs % 100);
    const int digits[6] = {minutes / 10, minutes % 10,    seconds / 10,
                           seconds % 10, hundredths / 10, hundredths % 10};
    const int dh = box.height() * 3 / 4;
    const int dw = dh / 2;
    const int t = std::max(2, dh / 9);
    const int gap = dw / 3;
    const int sep = dw / 2; // room for ':' and '.'
    const int total = 6 * dw + 5 * gap + 2 * sep;
    int x = box.x() + (box.width() - total) / 2;
    const int y = box.y() + (box.height() - dh) / 2;
    const quint32 white = 0xffffffff;
    for (int i = 0; i < 6; ++i) {
        drawDigit(c, x, y, dw, dh, t, digits[i], white);
        x += dw + gap;
        if (i == 1) { // ':'
            c.fill(x + (sep - gap - t) / 2, y + dh / 3 - t / 2, t, t, white);
            c.fill(x + (sep - gap - t) / 2, y + 2 * dh / 3 - t / 2, t, t, white);
            x += sep;
        } else if (i == 3) { // '.'
            c.fill(x + (sep - gap - t) / 2, y + dh - t, t, t, white);
            x += sep;
        }
    }
}

QImage TestPattern::image(int width, int height, qint64 clockMs)
{
    QImage img(width, height, QImage::Format_RGB32);
    draw(img.bits(), img.bytesPerLine(), width, height, clockMs);
    return img;
}

} // namespace video

namespace video {
namespace {

// How far the picture's clock area is from the pattern drawn for clockMs: the sum of grey-level
// differences (JPEG leaves a little everywhere, a wrong digit a lot).
qint64 clockDistance(const QImage& picture, qint64 clockMs)
{
    const QImage expected = TestPattern::image(picture.width(), picture.height(), clockMs);
    const QRect box = TestPattern::clockBox(picture.width(), picture.height());
    qint64 sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            sum += std::abs(qGray(picture.pixel(x, y)) - qGray(expected.pixel(x, y)));
    }
    return sum;
}

} // namespace

qint64 TestPattern::readClock(const QImage& picture, qint64 guessMs, qint64 spanMs)
{
    qint64 best = -1, bestDistance = 0;
    for (qint64 ms = std::max<qint64>(0, (guessMs - spanMs) / 10 * 10); ms <= guessMs + spanMs; ms += 10) {
        const qint64 d = clockDistance(picture, ms);
        if (best < 0 || d < bestDistance) best = ms, bestDistance = d;
    }
    return best;
}

} // namespace video
