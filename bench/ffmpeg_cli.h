#pragma once

#include <QStringList>

#include <vector>

// Helpers the frame benchmarks share: the ffmpeg program as the yardstick, and medians.
namespace bench {
// Before the application object: no screen needed (offscreen platform), FFmpeg's messages kept to errors.
void prepare();
// Runs `ffmpeg ARGS` (an argument list, no shell); returns its wall time in milliseconds, -1 when it
// could not run or failed.
double timeFfmpeg(const QStringList& args);
double median(std::vector<double> values);
} // namespace bench
