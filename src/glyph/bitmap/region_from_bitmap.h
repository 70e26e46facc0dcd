#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QRgb>

#include <optional>

// The region covering exactly the pixels of a mask bitmap whose colour lies outside the key range
// (each of red, green and blue from the key's component up to that plus the tolerance's, capped at 255).
// Rows are scanned top down; runs of kept pixels become rectangles, gathered into the region in batches
// so that a large mask never builds one huge rectangle list. No region for a null bitmap.
std::optional<QRegion> MakeRegionFromBitmap(const QImage& bitmap, QRgb key, QRgb tolerance = qRgb(0, 0, 0));
std::optional<QRegion> MakeRegionFromBitmap(const QPixmap& bitmap, QRgb key, QRgb tolerance = qRgb(0, 0, 0));
