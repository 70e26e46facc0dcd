#pragma once

#include "packed_dib.h"

#include <QString>

// Reads a BMP file of 8, 16, 24 or 32 bits into a packed bitmap: 1 on success, 0 when the file cannot
// be read or is not such a bitmap (`why`, when given, says why). Rows stored top row first and the
// larger information headers are turned into the packed layout (40-byte header, rows bottom-up); the
// colour table of a deeper picture, which nothing reads, is dropped.
// When `dib` already holds a block the call is a header query: `dib` becomes the file's 40-byte header
// alone, no pixels are read.
int ReadDibFile(const QString& path, PackedDib* dib, QString* why = nullptr);

// Writes a packed bitmap as a BMP file: 1 on success, 0 when the bitmap is incomplete or the file cannot
// be written. The file is replaced atomically; a failed write leaves any earlier file as it was.
int WriteDibFile(const QString& path, const PackedDib& dib);
