#pragma once

#include "packed_dib.h"

#include <QString>

// The first pictures of self-playing executables, kept once made: every pool, storyboard copy and
// repaint of the same file shares one decoding. A file is decoded again only when its size or time of
// change differ; a file that gives no picture is remembered as such too.
namespace ExePictureCache {

// The movie's first picture, or null for a file that carries no readable movie. Safe from any thread.
PackedDib firstFrame(const QString& exe);

// For tests: how many files were decoded since the start, and forgetting everything.
int decodings();
void clear();

} // namespace ExePictureCache
