#include "ffmpeg_ptr.h"

namespace av {

QString errorText(int averror)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(averror, buffer, sizeof buffer) < 0) return QStringLiteral("error %1").arg(averror);
    return QString::fromUtf8(buffer);
}

} // namespace av
