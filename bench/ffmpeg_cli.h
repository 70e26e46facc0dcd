#pragma once

#include <QStringList>

#include <vector>

// Helpers the frame benchmarks share: the ffmpeg program as the yardstick, and medians.
namespace bench {
// Before the application object: no screen needed (offscreen platform), FFmpeg's messages kept to errors.
void prepare();
// Runs `ffmpeg ARGS` (an argument list, no shell); returns its wall time in milliseconds, -1 when it
// could not run or failed.
double timeFfmpeg(const QStringList& args, int timeoutMs = 60000);
// Runs `program ARGS` (an argument list, no shell); returns its wall time in milliseconds, -1 when it
// could not run or failed. Its standard output goes to `output` when given.
double timeProgram(const QString& program, const QStringList& args, QByteArray* output = nullptr,
                   int timeoutMs = 60000);
double median(std::vector<double> values);
} // namespace bench
