#pragma once

#include <QString>

#include <vector>

namespace video {

// How well picture and sound of a recording from the two test sources meet, measured in the file:
// the clock is read from every picture, the beeps are found in the sound, and each second's first
// picture is paired with its beep.
struct SyncMeasure
{
    bool ok = false;
    QString why; // when not ok
    int frames = 0;
    double rate = 0;
    std::vector<double> secondStarts; // file time (s) of each picture where the clock's second changes
    std::vector<double> beeps;        // file time (s) of each beep
    std::vector<double> distances;    // beep minus picture (s), one for each second start
    double worst() const;             // the largest distance, in seconds (0 for none)
};

// firstClockMs: about where the test clock stood at the first picture (within 500 ms).
SyncMeasure MeasureTestSync(const QString& path, qint64 firstClockMs);

} // namespace video
