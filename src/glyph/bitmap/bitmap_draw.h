#pragma once

#include "packed_dib.h"
#include "palette.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

// Drawing of packed bitmaps and bitmap objects through a painter. Source positions count from the
// top-left corner of the picture. Palettes are accepted for the callers written for palette devices;
// on a true-colour painter they change nothing.

// Copies a width x height part of a packed bitmap, from (srcX, srcY), to (x, y) without scaling; the
// part is cut to the bitmap. False when the bitmap cannot be drawn.
bool DrawDibPart(QPainter* dc, int x, int y, int width, int height, const PackedDib& dib, int srcX, int srcY,
                 QPainter::CompositionMode rop = QPainter::CompositionMode_Source);
// Stretches the packed bitmap, from (srcX, srcY) to its far corner, into the destination rectangle.
bool DrawDibStretched(QPainter* dc, int x, int y, int width, int height, const PackedDib& dib, int srcX,
                      int srcY, QPainter::CompositionMode rop = QPainter::CompositionMode_Source);

// Where a picture of `picture`'s size goes in `area`: the whole area when the two shapes differ by at
// most a quarter (a camera's 352 x 288 fills a 4:3 frame, as it always has), else the largest rectangle
// of the picture's shape, centred, so that an upright phone movie or a wide one is not pulled out of
// shape. An empty picture fills the area.
QRect FitPicture(QSize picture, const QRect& area);

// The whole bitmap at (x, y).
void DrawBitmap(int x, int y, QPainter* dc, const QPixmap& bitmap, const Palette* palette = nullptr);
void DrawBitmap(int x, int y, QPainter* dc, const QImage& bitmap, const Palette* palette = nullptr);
// A width x height part from (srcX, srcY) at (x, y), unscaled.
void DrawBitmapPart(int x, int y, int width, int height, int srcX, int srcY, QPainter* dc,
                    const QPixmap& bitmap, const Palette* palette = nullptr);
void DrawBitmapPart(int x, int y, int width, int height, int srcX, int srcY, QPainter* dc,
                    const QImage& bitmap, const Palette* palette = nullptr);
// The source rectangle stretched into the destination rectangle, smoothly filtered.
void StretchBitmap(int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                   QPainter* dc, const QPixmap& bitmap, const Palette* palette = nullptr);
void StretchBitmap(int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                   QPainter* dc, const QImage& bitmap, const Palette* palette = nullptr);
