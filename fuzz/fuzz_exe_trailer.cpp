// Arbitrary bytes as a self-playing executable: the trailer reader accepts only a trailer whose movie
// lies exactly between the player and the trailer.
#include "exe_trailer.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!buffer.open(QIODevice::ReadOnly)) return 0;
    const auto trailer = ReadExeTrailer(buffer);
    if (!trailer) return 0;
    if (trailer->offset < 0 || trailer->length <= 0 ||
        trailer->offset + trailer->length + ExeTrailer::kSize != qint64(size))
        std::abort();
    return 0;
}
