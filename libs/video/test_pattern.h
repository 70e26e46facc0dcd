#pragma once

#include <QImage>
#include <QtGlobal>

namespace video {

// The built-in test camera's picture: colour bars that move with time and a running clock
// ("MM:SS.CC") in seven-segment digits. The picture depends only on the clock time, so the same time
// always gives the same pixels, on every machine (no fonts are involved).
class TestPattern
{
public:
    // Draws the picture for clockMs into 32-bit pixels laid out as QImage::Format_RGB32.
    static void draw(uchar* bits, qsizetype stride, int width, int height, qint64 clockMs);
    static QImage image(int width, int height, qint64 clockMs);

    // Pixels the bars move per second, to the left.
    static constexpr int kBarSpeed = 120;
    // The clock's box: the rows it covers, for tests that look at bars and clock apart.
    static QRect clockBox(int width, int height);
    // The clock a picture of the test camera shows (after JPEG and back), to the hundredth: the time
    // within guessMs +- spanMs whose drawn clock is nearest to the picture's. For tests and benchmarks
    // that check recorded files.
    static qint64 readClock(const QImage& picture, qint64 guessMs, qint64 spanMs);
};

// The test sources' common clock: the steady-clock time (microseconds) at which the test camera's
// clock shows 00:00.00, fixed at the first call in the process. The test sound source beeps at its
// whole seconds, so picture and sound can be checked against each other.
qint64 TestClockOriginUs();

} // namespace video
