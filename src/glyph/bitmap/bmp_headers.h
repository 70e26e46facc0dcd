#pragma once

#include <QString>

#include <array>
#include <cstdint>

class QIODevice;

// The headers of a BMP file as read from disk, each field checked against the file's length before
// anything is allocated. Both BMP readers start here; the tool prints it.
struct BmpHeaders
{
    static constexpr int kFileHeaderSize = 14;
    enum Compression
    {
        Rgb = 0,
        Rle8 = 1,
        Rle4 = 2,
        BitFields = 3
    };

    std::int64_t fileLength = 0;
    std::uint32_t declaredFileSize = 0; // the file header's own idea of the length (not trusted)
    std::uint32_t pixelOffset = 0;      // where the pixel rows start, from the beginning of the file
    int infoSize = 0;                   // 40, or 52, 56, 108 and 124 for the later kinds
    int width = 0;
    int height = 0; // as stored: negative for rows stored top row first
    int planes = 0;
    int bitCount = 0;
    int compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPixelsPerMeter = 0;
    std::int32_t yPixelsPerMeter = 0;
    int colorsUsed = 0;
    int colorsImportant = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha (bit fields only)

    std::int64_t tableOffset = 0; // first colour-table entry
    int tableEntries = 0;         // 4-byte entries present in the file

    bool topDown() const { return height < 0; }
    int rowCount() const { return height < 0 ? -height : height; }
    std::int64_t rowSize() const { return ((std::int64_t(width) * bitCount + 31) / 32) * 4; }
    // True for uncompressed pixels, or bit fields whose masks are the standard layout of the depth
    // (5-5-5 for 16 bits, 8-8-8 for 32): both are stored exactly like plain pixels.
    bool isPlainLayout() const;
};

// Reads the file and information headers from the start of `file` and checks them: the magic, a known
// header kind, dimensions and depth in range, a colour table and pixel rows that lie inside the file.
// Returns false with a short reason in `why` when the file cannot be a usable BMP.
bool ReadBmpHeaders(QIODevice& file, BmpHeaders* headers, QString* why = nullptr);
