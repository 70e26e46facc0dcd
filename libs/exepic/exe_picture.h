#pragma once

#include <QString>

// Writes the first frame of the movie inside a self-playing executable as a 24-bit BMP file.
// 1 when the picture was written; 0 for any other file (no trailer, a trailer that does not match the
// file, a movie that gives no frame) or when the BMP cannot be written (`why` says why).
int ExeToBitmap(const QString& exe, const QString& bmp, QString* why = nullptr);
