/*
 * Shared by the benchmarks: prepare runs before the application object exists, timeProgram starts
 * a child with an argument list and times it from start to exit, timeFfmpeg adds quiet, no-stdin
 * and overwrite flags in front of the caller's arguments, and median summarises repeated runs.
 */
#include "ffmpeg_cli.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>

extern "C" {
#include <libavutil/log.h>
}

namespace bench {
void prepare()
{
    // Drawing the frame numbers needs fonts, hence a GUI application object, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    av_log_set_level(AV_LOG_ERROR);
}

double timeFfmpeg(const QStringList& args, int timeoutMs)
{
    return timeProgram(QStringLiteral("ffmpeg"),
                       QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                                   QStringLiteral("-y")} +
                           args,
                       nullptr, timeoutMs);
}

double timeProgram(const QString& program, const QStringList& args, QByteArray* output, int timeoutMs)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    // A timeout, a crash or a nonzero exit all give -1, and the output is then left unread, so
    // callers test for a negative result.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    if (output) *output = process.readAllStandardOutput();
    return ms;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    // The vector is taken by value, so sorting leaves the caller's copy in its order.
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // An odd count takes the middle value, an even count the mean of the two middle ones: {3, 1,
    // 2} gives 2, {4, 1, 3, 2} gives 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
} // namespace bench
