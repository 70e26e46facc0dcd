#include "ffmpeg_log.h"

#include "wnd_serializer.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QByteArray>

#include <cstdarg>

namespace {

void toLogSink(void* context, int level, const char* format, va_list args)
{
    if (level > av_log_get_level()) return;
    // A message may come in pieces; each thread gathers its own up to the end of the line.
    thread_local QByteArray pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    va_list copy;
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, piece, int(sizeof piece), &printPrefix);
    va_end(copy);
    pending += piece;
    if (pending.size() > 64 * 1024) pending += '\n'; // a runaway message is cut, not kept for ever
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        if (!line.isEmpty()) log_wnd().PutText("FFmpeg: " + line + "\r\n");
    }
}

} // namespace

void SendFfmpegLogToSink()
{
    av_log_set_callback(toLogSink);
}
