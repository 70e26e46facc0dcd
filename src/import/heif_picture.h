#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// HEIF pictures (HEIC from phones, AVIF) through libheif.

// True when the first bytes of a file (at least 12) are those of a HEIF picture libheif can read.
bool IsHeifPicture(const QByteArray& head);

// The file's primary picture, turned and mirrored as the file says, in an RGBA image. A picture of more
// than `maxPixels` is refused before it is decoded. Null with `why` when it cannot be read.
QImage ReadHeifPicture(const QString& path, qint64 maxPixels, QString* why);
