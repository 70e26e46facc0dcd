#pragma once

#include <QImage>
#include <QString>

// Reads the photos people bring: every format Qt's image readers know on this machine (BMP of every
// kind, JPEG, PNG, GIF, WebP, TIFF ...) and HEIF through libheif, recognised by their content, not their
// name. The picture comes out as it should be seen: turned as its orientation tag says, and no larger
// than kMaxLongSide on its long side.
namespace PictureReader {

constexpr int kMaxLongSide = 1920;
// Larger pictures are refused before they are decoded (a small PNG can announce 50000 x 50000).
constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;
// Qt refuses to allocate more than this for one picture while decoding, in megabytes.
constexpr int kAllocationLimitMB = 320;

// True when the file's content is a picture one of the readers takes.
bool IsPicture(const QString& path);

// The picture, upright, scaled down when it is larger than kMaxLongSide; its alpha channel is kept.
// Null with `why` when the file is not a readable picture.
QImage Read(const QString& path, QString* why);

} // namespace PictureReader
