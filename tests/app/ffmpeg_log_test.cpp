// FFmpeg's messages reach the log sink, not standard error. (A program of its own: the sink binds
// once for the process.)
#include "ffmpeg_log.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <QFile>
#include <QTemporaryDir>

TEST(FfmpegLog, MessagesGoToTheLogSinkLineByLine)
{
    QTemporaryDir home;
    qputenv("CINEFOLD_HOME", QFile::encodeName(home.path()));
    const QString logFile = home.filePath(QStringLiteral("Cinefold.log.txt"));
    // The log file is created empty before the sink is set up, so the read below sees only these
    // messages.
    QFile(logFile).open(QIODevice::WriteOnly);

    SendFfmpegLogToSink();
    av_log_set_level(AV_LOG_INFO);
    testing::internal::CaptureStderr();
    // Text without a line break is held until a later call ends the line, so the two warnings
    // become one line.
    av_log(nullptr, AV_LOG_WARNING, "deprecated pixel format used, ");
    av_log(nullptr, AV_LOG_WARNING, "make sure you did set range correctly\n");
    // A single call with two line breaks yields two log lines, each with the "FFmpeg: " prefix and
    // CRLF. The debug message is below the INFO level and never appears.
    av_log(nullptr, AV_LOG_ERROR, "first\nsecond %d\n", 2);
    av_log(nullptr, AV_LOG_DEBUG, "below the level: dropped\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("FFmpeg: deprecated pixel format used, make sure you did set range correctly\r\n"
                                      "FFmpeg: first\r\n"
                                      "FFmpeg: second 2\r\n"));
}
