#pragma once

#include "packed_dib.h"

// Scales a packed bitmap of 8 to 32 bits to a new size by nearest neighbour, walking the source in
// 8.8 fixed point from the first stored row and column. The source stays as it is.
// Returns 1 with the new bitmap in `out`; -1 when the source or `out` is missing, the source is
// incomplete or below 8 bits, or a new dimension is not positive; -2 when memory is exhausted.
int ScaleDib(const PackedDib* source, int newWidth, int newHeight, PackedDib* out);
