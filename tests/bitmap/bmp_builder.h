/*
 * Writes a whole BMP file in memory from a small picture and a BmpVariant that chooses header
 * size, depth, compression code, masks, colour table, row order and a filler gap. makeBmp packs
 * the pixel rows first, bottom-up unless topDown, each padded to four bytes. It then adds the
 * information header, the masks and the table, and last the 14-byte file header, whose offset and
 * size need the lengths of the rest. At 1, 4 and 8 bits each pixel is looked up in the table, so
 * the table must hold every colour the picture uses.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <array>
#include <cstdint>

// Builds BMP files byte by byte in the variants other programs write, from a small picture whose
// colours the chosen depth can hold exactly.
struct BmpVariant
{
    int infoSize = 40;
    int bits = 24;
    int compression = 0;
    std::array<std::uint32_t, 4> masks{}; // for compression 3
    QList<QRgb> table{};                  // colour table written (palette depths, or an unused one)
    int colorsUsed = 0;
    bool topDown = false;
    int gapBeforePixels = 0; // bytes between the colour table and the pixels, named by the pixel offset
};

inline void put16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}

inline void put32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// Scales each 8-bit channel to its mask's width with rounding and shifts it into place, and sets
// the fourth mask whole. For mask 0x7e0 the shift is 5 and the maximum 63, so green 128 gives (128
// * 63 + 127) / 255 = 32, stored as 32 << 5.
inline std::uint32_t packMasked(QRgb c, const std::array<std::uint32_t, 4>& m)
{
    auto channel = [](int v8, std::uint32_t mask) {
        // __builtin_ctz is undefined for zero, so an empty mask returns before reaching it.
        if (!mask) return 0u;
        const int shift = __builtin_ctz(mask);
        const std::uint32_t max = mask >> shift;
        return ((std::uint32_t(v8) * max + 127) / 255) << shift;
    };
    return channel(qRed(c), m[0]) | channel(qGreen(c), m[1]) | channel(qBlue(c), m[2]) | m[3];
}

inline QByteArray makeBmp(const QImage& picture, const BmpVariant& v)
{
    const int w = picture.width(), h = picture.height();
    // Rows round up to whole 32-bit words: 3 pixels at 24 bits are 9 bytes, stored as 12.
    const int rowSize = ((w * v.bits + 31) / 32) * 4;
    std::array<std::uint32_t, 4> masks = v.masks;
    // Uncompressed 16-bit and 24/32-bit pixels use the fixed 5-5-5 and 8-8-8 layouts, whatever the
    // variant's masks say.
    if (v.compression == 0 && v.bits == 16) masks = {0x7c00, 0x3e0, 0x1f, 0};
    if (v.compression == 0 && v.bits >= 24) masks = {0xff0000, 0xff00, 0xff, 0};

    QByteArray pixels;
    for (int i = 0; i < h; ++i) {
        const int y = v.topDown ? i : h - 1 - i;
        QByteArray row(rowSize, '\0');
        auto* r = reinterpret_cast<unsigned char*>(row.data());
        for (int x = 0; x < w; ++x) {
            const QRgb c = picture.pixel(x, y);
            const int index = int(v.table.indexOf(qRgb(qRed(c), qGreen(c), qBlue(c))));
            switch (v.bits) {
            case 1:
                // The leftmost pixel takes the highest bits: bit 7 at one bit, and the high nibble
                // at four bits.
                r[x / 8] |= index << (7 - x % 8);
                break;
            case 4:
                r[x / 2] |= index << (x % 2 ? 0 : 4);
                break;
            case 8:
                r[x] = std::uint8_t(index);
                break;
            case 24:
                r[3 * x] = qBlue(c), r[3 * x + 1] = qGreen(c), r[3 * x + 2] = qRed(c);
                break;
            default:
                for (int k = 0; k < v.bits / 8; ++k)
                    r[v.bits / 8 * x + k] = (packMasked(c, masks) >> (8 * k)) & 0xff;
            }
        }
        pixels += row;
    }

    QByteArray info;
    put32(info, std::uint32_t(v.infoSize));
    put32(info, std::uint32_t(w));
    // A negative height marks top-down rows; cast to uint32 it is written in two's complement.
    put32(info, std::uint32_t(v.topDown ? -h : h));
    put16(info, 1);
    put16(info, std::uint16_t(v.bits));
    put32(info, std::uint32_t(v.compression));
    put32(info, std::uint32_t(pixels.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, std::uint32_t(v.colorsUsed));
    put32(info, 0);
    QByteArray afterInfo;
    // A 40-byte header takes three masks after it, before the table; longer headers hold four
    // masks inside themselves, from byte 40 on.
    if (v.compression == 3) {
        if (v.infoSize == 40) {
            for (int i = 0; i < 3; ++i)
                put32(afterInfo, masks[i]);
        } else {
            for (int i = 0; i < 4; ++i)
                put32(info, masks[i]);
        }
    }
    info.append(QByteArray(v.infoSize - info.size(), '\0'));
    for (QRgb c : v.table) {
        afterInfo.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    afterInfo.append(QByteArray(v.gapBeforePixels, '\x55'));

    QByteArray file("BM");
    // For the default 24-bit picture of 3 x 2 the offset is 14 + 40 = 54, and its 24 pixel bytes
    // make a file of 78 bytes.
    const int offset = 14 + int(info.size() + afterInfo.size());
    put32(file, std::uint32_t(offset + pixels.size()));
    put32(file, 0);
    put32(file, std::uint32_t(offset));
    return file + info + afterInfo + pixels;
}
