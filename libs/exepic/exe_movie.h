#pragma once

#include "packed_dib.h"

#include <QString>

// The movie inside a self-playing executable, read where it lies: FFmpeg reads the trailer's byte
// range of the file through an I/O context of ours, so no copy of the movie is ever made.

// The movie's first picture as a 24-bit packed bitmap; null with `why` for a file that carries no
// readable movie.
PackedDib ExeFirstFrame(const QString& exe, QString* why = nullptr);

// Writes the embedded movie, byte for byte, to `out` (atomically: nothing is left on failure).
bool ExtractExeMovie(const QString& exe, const QString& out, QString* why = nullptr);
