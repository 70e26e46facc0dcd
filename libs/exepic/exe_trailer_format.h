#pragma once

// The trailer of a self-playing executable in plain C++, for the player program, which links no Qt.
//
// The last 24 bytes of the file: the movie's offset and length (unsigned 64-bit little-endian each),
// then the 8-byte magic "CFMOVIE1". The movie fills the bytes between the player and the trailer
// exactly, so offset + length + 24 == file size.
#include <cstdint>
#include <cstring>

namespace exe_trailer {

constexpr int kSize = 24;
constexpr char kMagic[9] = "CFMOVIE1";

enum class Fault
{
    None,
    TooShort, // the file cannot hold a trailer
    NoMagic,  // the file carries no movie
    BadPlace, // offset and length do not match the file
};

struct Place
{
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

inline std::uint64_t readLittle64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline void writeLittle64(unsigned char* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i, v >>= 8)
        p[i] = static_cast<unsigned char>(v & 0xff);
}

// Checks the last kSize bytes of a file of `fileSize` bytes and gives the movie's place.
inline Fault decode(const unsigned char* last, std::uint64_t fileSize, Place* place)
{
    if (fileSize < std::uint64_t(kSize)) return Fault::TooShort;
    if (std::memcmp(last + 16, kMagic, 8) != 0) return Fault::NoMagic;
    const std::uint64_t offset = readLittle64(last);
    const std::uint64_t length = readLittle64(last + 8);
    const std::uint64_t movieEnd = fileSize - kSize;
    // Compared without adding, so huge values cannot wrap around.
    if (length == 0 || length > movieEnd || offset != movieEnd - length) return Fault::BadPlace;
    place->offset = offset;
    place->length = length;
    return Fault::None;
}

inline void encode(const Place& place, unsigned char* out)
{
    writeLittle64(out, place.offset);
    writeLittle64(out + 8, place.length);
    std::memcpy(out + 16, kMagic, 8);
}

} // namespace exe_trailer
