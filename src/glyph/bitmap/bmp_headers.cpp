/*
 * Parses and checks a BMP file's file header and information header, read from the device's
 * current position. The results fill BmpHeaders so the pixel decoder can seek and allocate without
 * further bounds checks. The headers are read in order: the file header, then the information
 * header's size field, then the rest of it, then any separate bit-field masks. After that come
 * checks on dimensions, pixel count, depth and compression, default masks, the colour table's size
 * and place, and whether the table and the pixel block lie inside the file. Each refusal returns
 * false with a reason in `why`. isPlainLayout reports whether the pixels use one of the two
 * standard channel layouts.
 */
#include "bmp_headers.h"

#include <QIODevice>

#include <limits>

namespace {
// Pictures larger than this are refused before any allocation: 128 M pixels (half a gigabyte as an
// image) is far beyond any skin, snapshot or scan this program handles.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;
// Each side is limited on its own. Height may be negative down to -65535.
constexpr int kMaxDimension = 65535;

// BMP fields are little-endian. The bytes are assembled by hand, so the host's byte order does not
// matter.
std::uint32_t u32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint16_t u16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}

bool refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return false;
}
} // namespace

bool BmpHeaders::isPlainLayout() const
{
    // Bit fields count as plain only with the standard 5-5-5 masks at 16 bits or 8-8-8 at 32 bits.
    if (compression == Rgb) return true;
    if (compression != BitFields) return false;
    if (bitCount == 16) return masks[0] == 0x7c00 && masks[1] == 0x03e0 && masks[2] == 0x001f;
    if (bitCount == 32) return masks[0] == 0xff0000 && masks[1] == 0xff00 && masks[2] == 0xff;
    return false;
}

bool ReadBmpHeaders(QIODevice& file, BmpHeaders* h, QString* why)
{
    *h = BmpHeaders{};
    h->fileLength = file.size();
    char fileHeader[BmpHeaders::kFileHeaderSize];
    if (file.read(fileHeader, sizeof fileHeader) != qint64(sizeof fileHeader))
        return refuse(why, QStringLiteral("the file is shorter than a BMP file header"));
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return refuse(why, QStringLiteral("the file does not begin with \"BM\""));
    h->declaredFileSize = u32(fileHeader + 2);
    h->pixelOffset = u32(fileHeader + 10);

    // Sized for the largest accepted information header, 124 bytes. Only infoSize bytes of it are
    // filled.
    char info[124] = {};
    if (file.read(info, 4) != 4)
        return refuse(why, QStringLiteral("the file ends inside the information header"));
    h->infoSize = int(u32(info));
    // 12 is the old OS/2 kind with 16-bit dimensions and 3-byte colours: not read here.
    if (h->infoSize != 40 && h->infoSize != 52 && h->infoSize != 56 && h->infoSize != 108 &&
        h->infoSize != 124)
        return refuse(why, QStringLiteral("unknown information header size %1").arg(u32(info)));
    if (file.read(info + 4, h->infoSize - 4) != h->infoSize - 4)
        return refuse(why, QStringLiteral("the file ends inside the information header"));

    h->width = std::int32_t(u32(info + 4));
    h->height = std::int32_t(u32(info + 8));
    h->planes = u16(info + 12);
    h->bitCount = u16(info + 14);
    h->compression = int(u32(info + 16));
    h->imageSize = u32(info + 20);
    h->xPixelsPerMeter = std::int32_t(u32(info + 24));
    h->yPixelsPerMeter = std::int32_t(u32(info + 28));
    const std::uint32_t colorsUsed = u32(info + 32);
    const std::uint32_t colorsImportant = u32(info + 36);

    // A negative height means the rows are stored top-down. A zero width or height, or a negative
    // width, is refused.
    if (h->width <= 0 || h->width > kMaxDimension || h->height == 0 || h->height < -kMaxDimension ||
        h->height > kMaxDimension)
        return refuse(why, QStringLiteral("absurd dimensions %1 x %2").arg(h->width).arg(h->height));
    // Multiplied in 64 bits, so two maximal sides cannot overflow. 16384 x 8192 is exactly 2^27
    // and passes, while 16384 x 8193 is refused.
    if (std::int64_t(h->width) * h->rowCount() > kMaxPixels)
        return refuse(why,
                      QStringLiteral("the picture is too large (%1 x %2)").arg(h->width).arg(h->rowCount()));
    if (h->bitCount != 1 && h->bitCount != 4 && h->bitCount != 8 && h->bitCount != 16 && h->bitCount != 24 &&
        h->bitCount != 32)
        return refuse(why, QStringLiteral("unsupported depth of %1 bits").arg(h->bitCount));
    if (h->compression == BmpHeaders::BitFields) {
        if (h->bitCount != 16 && h->bitCount != 32)
            return refuse(why, QStringLiteral("bit fields on a %1-bit picture").arg(h->bitCount));
    } else if (h->compression != BmpHeaders::Rgb) {
        return refuse(why,
                      QStringLiteral("compressed pixels (compression %1) are not read").arg(h->compression));
    }
    // Uncompressed 16 and 32-bit pixels get the standard masks. This lets the decoder read them
    // through the same channel path as bit fields.
    if (h->compression == BmpHeaders::Rgb && h->bitCount == 16)
        h->masks = {0x7c00, 0x03e0, 0x001f, 0};
    else if (h->compression == BmpHeaders::Rgb && h->bitCount >= 24)
        h->masks = {0xff0000, 0xff00, 0xff, 0};

    // The colour table: up to 2^bits entries for palette pictures; deeper pictures may carry an
    // optional table of "colours used" entries that nothing reads. Bit fields of the 40-byte kind sit
    // between the header and the table; the later kinds hold them inside the header.
    h->tableOffset = BmpHeaders::kFileHeaderSize + h->infoSize;
    if (h->compression == BmpHeaders::BitFields) {
        // The 40-byte header has no room for masks, so three extra 4-byte masks follow it. The
        // colour table therefore starts 12 bytes later.
        if (h->infoSize == 40) {
            char masks[12];
            if (file.read(masks, sizeof masks) != qint64(sizeof masks))
                return refuse(why, QStringLiteral("the file ends inside the bit fields"));
            h->masks = {u32(masks), u32(masks + 4), u32(masks + 8), 0};
            h->tableOffset += 12;
        } else {
            h->masks = {u32(info + 40), u32(info + 44), u32(info + 48),
                        h->infoSize >= 56 ? u32(info + 52) : 0};
        }
        // With all three masks zero, every channel would decode as 0, so the file is refused
        // instead.
        if (h->masks[0] == 0 && h->masks[1] == 0 && h->masks[2] == 0)
            return refuse(why, QStringLiteral("empty bit fields"));
    }
    if (h->bitCount <= 8) {
        // A palette picture's table holds at most 2^bits entries. An 8-bit file with colorsUsed 0
        // gets all 256, while a 4-bit file claiming 20 is refused.
        const std::uint32_t full = 1u << h->bitCount;
        if (colorsUsed > full)
            return refuse(why,
                          QStringLiteral("%1 colours in a %2-bit picture").arg(colorsUsed).arg(h->bitCount));
        h->tableEntries = int(colorsUsed == 0 ? full : colorsUsed);
    } else {
        if (colorsUsed > 256)
            return refuse(why, QStringLiteral("a colour table of %1 entries").arg(colorsUsed));
        h->tableEntries = int(colorsUsed);
    }
    h->colorsUsed = int(colorsUsed);
    // A count of important colours above the used count is recorded as 0.
    h->colorsImportant = colorsImportant > colorsUsed ? 0 : int(colorsImportant);

    const std::int64_t tableEnd = h->tableOffset + 4 * std::int64_t(h->tableEntries);
    // A pixel offset of 0 is taken to mean the pixels start right after the colour table.
    if (h->pixelOffset == 0) h->pixelOffset = std::uint32_t(tableEnd);
    if (tableEnd > h->fileLength) return refuse(why, QStringLiteral("the file ends inside the colour table"));
    // The pixel block may not overlap the headers or the table.
    if (std::int64_t(h->pixelOffset) < tableEnd)
        return refuse(why, QStringLiteral("the pixel offset %1 points into the headers").arg(h->pixelOffset));
    // The whole pixel block must fit inside the file's length. decode relies on this when it sizes
    // and reads its buffer.
    const std::int64_t pixelBytes = h->rowSize() * h->rowCount();
    if (std::int64_t(h->pixelOffset) + pixelBytes > h->fileLength)
        return refuse(
            why, QStringLiteral("the file is truncated: %1 bytes of pixels from offset %2, the file has %3")
                     .arg(pixelBytes)
                     .arg(h->pixelOffset)
                     .arg(h->fileLength));
    return true;
}
