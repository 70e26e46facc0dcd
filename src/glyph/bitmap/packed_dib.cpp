/*
 * Reads and writes the header fields of a PackedDib's block, and converts between the block and
 * QImage. Each accessor decodes little-endian bytes at fixed BMP offsets, so the header inside the
 * block is the only record of width, height and depth. colorTableSize and rowSize, both derived
 * from that header, locate the pixels, and isComplete checks that the block is long enough before
 * toImage walks them. create fills a zeroed block's header; fromImage and toImage go through
 * scanLine, which hides the order the rows are stored in.
 */
#include "packed_dib.h"

#include <cstring>
#include <limits>

namespace {
// Offsets of the fields of the 40-byte information header.
constexpr int kWidth = 4, kHeight = 8, kPlanes = 12, kBitCount = 14, kCompression = 16, kImageSize = 20,
              kColorsUsed = 32;
} // namespace

PackedDib::PackedDib(std::vector<std::uint8_t> block) : m_block(std::move(block))
{
    // A block too short for the header is dropped entirely, so a non-null PackedDib has at least a
    // full header.
    if (m_block.size() < std::size_t(kHeaderSize)) m_block.clear();
}

std::int32_t PackedDib::headerField32(int offset) const
{
    if (m_block.size() < std::size_t(offset + 4)) return 0;
    const std::uint8_t* p = m_block.data() + offset;
    // Bytes are assembled least significant first, so 28 00 00 00 gives 40; the cast to a signed
    // value keeps negative heights.
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

void PackedDib::setHeaderField32(int offset, std::int32_t value)
{
    std::uint8_t* p = m_block.data() + offset;
    const auto v = std::uint32_t(value);
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
    p[2] = (v >> 16) & 0xff;
    p[3] = (v >> 24) & 0xff;
}

std::int16_t PackedDib::headerField16(int offset) const
{
    if (m_block.size() < std::size_t(offset + 2)) return 0;
    const std::uint8_t* p = m_block.data() + offset;
    return std::int16_t(std::uint16_t(p[0] | p[1] << 8));
}

void PackedDib::setHeaderField16(int offset, std::int16_t value)
{
    std::uint8_t* p = m_block.data() + offset;
    p[0] = std::uint16_t(value) & 0xff;
    p[1] = (std::uint16_t(value) >> 8) & 0xff;
}

int PackedDib::width() const
{
    return headerField32(kWidth);
}
int PackedDib::height() const
{
    return headerField32(kHeight);
}
int PackedDib::bitCount() const
{
    return headerField16(kBitCount);
}
int PackedDib::compression() const
{
    return headerField32(kCompression);
}
int PackedDib::colorsUsed() const
{
    return headerField32(kColorsUsed);
}

int PackedDib::colorTableSizeFor(int bitCount, int colorsUsed)
{
    // A colours-used count of 0 or above 2^bits means the full table: 8 bits with 0 gives 1024
    // bytes, with 16 gives 64.
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return 0;
    const int full = 1 << bitCount;
    return 4 * (colorsUsed > 0 && colorsUsed <= full ? colorsUsed : full);
}

std::int64_t PackedDib::expectedSize() const
{
    return std::int64_t(kHeaderSize) + colorTableSize() + std::int64_t(rowSize()) * rowCount();
}

bool PackedDib::isComplete() const
{
    const int bpp = bitCount();
    if (isNull() || headerField32(0) != kHeaderSize || width() <= 0 || width() > kMaxWidth || height() == 0 ||
        compression() != 0)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    // The most negative height cannot be negated, so rowCount would overflow on it.
    if (height() == std::numeric_limits<std::int32_t>::min()) return false;
    // A block longer than needed still counts as complete; only a short one fails.
    return expectedSize() <= std::int64_t(m_block.size());
}

int PackedDib::colorTableSize() const
{
    return colorTableSizeFor(bitCount(), colorsUsed());
}

PackedDib PackedDib::create(int width, int height, int bitCount)
{
    if (width <= 0 || height <= 0 || width > kMaxWidth ||
        (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32))
        return {};
    // Colours used stays 0, so an 8-bit bitmap gets the full 1024-byte table and deeper depths get
    // none.
    const int table = colorTableSizeFor(bitCount, 0);
    const std::int64_t imageSize = std::int64_t(rowSizeFor(width, bitCount)) * height;
    // The header holds the image size in 32 bits.
    if (imageSize > std::numeric_limits<std::int32_t>::max() - kHeaderSize - table) return {};
    std::vector<std::uint8_t> block(std::size_t(kHeaderSize + table + imageSize), 0);
    PackedDib dib(std::move(block));
    dib.setHeaderField32(0, kHeaderSize);
    dib.setHeaderField32(kWidth, width);
    dib.setHeaderField32(kHeight, height);
    dib.setHeaderField16(kPlanes, 1);
    dib.setHeaderField16(kBitCount, std::int16_t(bitCount));
    dib.setHeaderField32(kImageSize, std::int32_t(imageSize));
    // Entry i gets blue, green and red all equal to i, with its fourth byte left zero.
    if (bitCount == 8) {
        for (int i = 0; i < 256; ++i) {
            std::uint8_t* e = dib.data() + kHeaderSize + 4 * i;
            e[0] = e[1] = e[2] = std::uint8_t(i);
        }
    }
    return dib;
}

const std::uint8_t* PackedDib::scanLine(int yFromTop) const
{
    const int h = height();
    // Bottom-up storage reverses the index: with height 4, row 0 from the top is stored row 3; a
    // negative height keeps the index as it is.
    const int stored = h > 0 ? h - 1 - yFromTop : yFromTop;
    return bits() + std::size_t(stored) * std::size_t(rowSize());
}

std::uint8_t* PackedDib::scanLine(int yFromTop)
{
    // The writable overload reuses the const one, so both agree on the row order.
    return const_cast<std::uint8_t*>(std::as_const(*this).scanLine(yFromTop));
}

PackedDib PackedDib::fromImage(const QImage& image)
{
    if (image.isNull()) return {};
    // Any format is converted to three bytes per pixel, matching the 24-bit rows on the other
    // side.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    PackedDib dib = create(rgb.width(), rgb.height(), 24);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* src = rgb.constScanLine(y);
        std::uint8_t* dst = dib.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // BMP pixels are stored blue, green, red.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return dib;
}

QImage PackedDib::toImage() const
{
    if (!isComplete()) return {};
    const int w = width(), h = rowCount(), bpp = bitCount();
    // Deeper pictures have no entries, and tableColor is never called for them.
    const int entries = colorTableSize() / 4;
    const std::uint8_t* table = m_block.data() + kHeaderSize;
    // A pixel may name a colour past the end of a short table: it shows black.
    auto tableColor = [&](int index) {
        if (index >= entries) return qRgb(0, 0, 0);
        const std::uint8_t* e = table + 4 * index;
        return qRgb(e[2], e[1], e[0]);
    };
    QImage img(w, h, QImage::Format_RGB32);
    if (img.isNull()) return {};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 32:
            case 24: {
                // 32-bit pixels are read like 24-bit ones with a 4-byte step; the fourth byte is
                // ignored.
                const std::uint8_t* p = row + x * (bpp / 8);
                out[x] = qRgb(p[2], p[1], p[0]);
                break;
            }
            case 16: { // 5-5-5
                const int v = row[2 * x] | row[2 * x + 1] << 8;
                // Stretches five bits to 0..255 with rounding: 31 gives 255, 16 gives 132.
                const auto widen = [](int five) { return (five * 255 + 15) / 31; };
                out[x] = qRgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
                break;
            }
            case 8:
                out[x] = tableColor(row[x]);
                break;
            case 4:
                // The even pixel of each byte is in the high nibble.
                out[x] = tableColor((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
                break;
            case 1:
                // The leftmost pixel is the byte's most significant bit.
                out[x] = tableColor((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            }
        }
    }
    return img;
}
