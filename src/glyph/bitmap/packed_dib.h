#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// An in-memory bitmap laid out exactly as a BMP file without its 14-byte file header: the 40-byte
// information header, the colour table, then the pixel rows bottom-up, each padded to 4 bytes.
// It owns its one contiguous block; handing it out is a move, freeing it is destruction.
class PackedDib
{
public:
    static constexpr int kHeaderSize = 40;
    // Wider bitmaps are refused: their rows would not fit the 32-bit sizes of the header.
    static constexpr int kMaxWidth = 1 << 24;

    PackedDib() = default;
    // Takes a block as it is (the caller has checked it); empty when the block is shorter than a header.
    explicit PackedDib(std::vector<std::uint8_t> block);
    // A zeroed bitmap of the given depth (8, 16, 24 or 32; 8 gets a 256-entry grey colour table).
    static PackedDib create(int width, int height, int bitCount);
    // A 24-bit packed bitmap of an image.
    static PackedDib fromImage(const QImage& image);

    bool isNull() const { return m_block.empty(); }
    int width() const;
    int height() const; // as stored: positive for bottom-up rows
    // The picture's width and number of rows, whichever way the rows are stored.
    QSize pictureSize() const { return QSize(width(), height() < 0 ? -height() : height()); }
    int bitCount() const;
    int compression() const;
    int colorsUsed() const;
    // Row size in bytes, padded to a multiple of 4. Whole bits are rounded up to bytes, so a 1- or 4-bit
    // row whose width does not fill its last byte still gets that byte.
    int rowSize() const { return rowSizeFor(width(), bitCount()); }
    static int rowSizeFor(int width, int bitCount)
    {
        return int(((std::int64_t(width) * bitCount + 31) / 32) * 4);
    }
    // Absolute height: the number of pixel rows, whichever way they are stored.
    int rowCount() const { return height() < 0 ? -height() : height(); }
    // True when the block holds the whole header, colour table and every pixel row of an uncompressed
    // bitmap of 1 to 32 bits: what drawing, scaling and writing need before touching the pixels.
    bool isComplete() const;
    // Bytes of header, colour table and pixels that a complete bitmap of this header occupies.
    std::int64_t expectedSize() const;
    // Bytes of colour table that follow the header: 4 x colours used (4 x 2^bits when 0) for 1, 4 and 8
    // bits, none for deeper pictures.
    int colorTableSize() const;
    static int colorTableSizeFor(int bitCount, int colorsUsed);

    std::uint8_t* data() { return m_block.data(); }
    const std::uint8_t* data() const { return m_block.data(); }
    std::size_t size() const { return m_block.size(); }
    std::uint8_t* bits() { return m_block.data() + kHeaderSize + colorTableSize(); }
    const std::uint8_t* bits() const { return m_block.data() + kHeaderSize + colorTableSize(); }
    // The first byte of the row y counted from the top of the picture.
    const std::uint8_t* scanLine(int yFromTop) const;
    std::uint8_t* scanLine(int yFromTop);

    // Header fields, little-endian at their BMP offsets inside the block.
    std::int32_t headerField32(int offset) const;
    void setHeaderField32(int offset, std::int32_t value);
    std::int16_t headerField16(int offset) const;
    void setHeaderField16(int offset, std::int16_t value);

    // The picture as an image (RGB32), or a null image for a depth it cannot show.
    QImage toImage() const;

    const std::vector<std::uint8_t>& block() const { return m_block; }
    std::vector<std::uint8_t>& block() { return m_block; }

private:
    std::vector<std::uint8_t> m_block;
};
