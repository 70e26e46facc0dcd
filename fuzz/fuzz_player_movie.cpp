// Arbitrary bytes as the movie inside a self-playing file, as the player reads them: every picture and
// stretch of sound the reader finds must lie inside the bytes, and decoding a picture must not fault.
#include "avi_movie.h"
#include "jpeg_picture.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AviMovie movie;
    std::string why;
    if (!movie.parse(data, size, &why)) return 0;
    for (const auto* spans : {&movie.pictures, &movie.sound})
        for (const AviMovie::Span& s : *spans)
            if (s.offset > size || s.size > size - s.offset) std::abort();
    // Big pictures cost time, not coverage.
    if (std::int64_t(movie.width) * movie.height > (1 << 20)) return 0;
    std::vector<std::uint32_t> pixels(std::size_t(movie.width) * movie.height);
    for (std::size_t n = 0; n < movie.pictures.size() && n < 4; ++n)
        DecodeJpegPicture(data + movie.pictures[n].offset, movie.pictures[n].size, movie.width, movie.height,
                          pixels.data());
    return 0;
}
