/*
 * Saves the first movie frame of a self-playing executable as a BMP file; the optional reason
 * explains a failure.
 */
#include "exe_picture.h"

#include "dib_file.h"
#include "exe_movie.h"

int ExeToBitmap(const QString& exe, const QString& bmp, QString* why)
{
    const PackedDib frame = ExeFirstFrame(exe, why);
    if (frame.isNull()) return 0;
    if (!WriteDibFile(bmp, frame)) {
        if (why) *why = QStringLiteral("the picture could not be written to %1").arg(bmp);
        return 0;
    }
    return 1;
}
