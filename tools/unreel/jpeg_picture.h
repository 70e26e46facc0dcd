#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one JPEG picture (a frame of the movie) into 32-bit pixels, blue-green-red-unused in memory,
// rows top-down, `width` x `height` exactly. False for a damaged picture or one of another size; the
// buffer is then left as it was, so the previous picture stays on screen.
bool DecodeJpegPicture(const unsigned char* data, std::size_t size, int width, int height,
                       std::uint32_t* pixels);
