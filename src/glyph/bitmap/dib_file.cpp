/*
 * Turns a BMP file into a PackedDib and writes a PackedDib back as a BMP file. Reading opens the
 * path with OpenPlainFile, lets ReadBmpHeaders check the file, builds a fresh 40-byte header with
 * fillPackedHeader, then copies the colour table and pixel rows into one block. Writing puts a
 * 14-byte file header before the block and hands both pieces to WriteFileAtomically.
 */
#include "dib_file.h"

#include "bmp_headers.h"
#include "plain_file.h"
#include "regular_file.h"

#include <QFile>

#include <cstring>
#include <limits>
#include <new>

namespace {
// Information header offsets of the packed layout.
constexpr int kPlanes = 12, kBitCount = 14, kCompression = 16, kImageSize = 20, kXPpm = 24, kYPpm = 28,
              kColorsUsed = 32, kColorsImportant = 36;

// Stores the reason only when the caller asked for one, so each failure above is a single return.
bool refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return false;
}

// The packed header a file's headers describe: rows bottom-up, uncompressed, no table above 8 bits.
void fillPackedHeader(PackedDib& dib, const BmpHeaders& h)
{
    // Only 1- to 8-bit pictures carry a colour table; deeper ones get zero colours used and
    // important.
    const bool palette = h.bitCount <= 8;
    dib.setHeaderField32(0, PackedDib::kHeaderSize);
    dib.setHeaderField32(4, h.width);
    dib.setHeaderField32(8, h.rowCount());
    dib.setHeaderField16(kPlanes, 1);
    dib.setHeaderField16(kBitCount, std::int16_t(h.bitCount));
    dib.setHeaderField32(kCompression, 0);
    // The image size is recomputed from the padded row size: 10 pixels at 24 bits make a 32-byte
    // row, so 5 rows give 160.
    dib.setHeaderField32(kImageSize, std::int32_t(h.rowSize() * h.rowCount()));
    dib.setHeaderField32(kXPpm, h.xPixelsPerMeter);
    dib.setHeaderField32(kYPpm, h.yPixelsPerMeter);
    dib.setHeaderField32(kColorsUsed, palette ? h.colorsUsed : 0);
    dib.setHeaderField32(kColorsImportant, palette ? h.colorsImportant : 0);
}

bool readDib(const QString& path, PackedDib* dib, QString* why)
{
    QFile file;
    if (!OpenPlainFile(file, path, why)) return false;
    BmpHeaders h;
    if (!ReadBmpHeaders(file, &h, why)) return false;
    if (h.bitCount < 8)
        return refuse(why, QStringLiteral("%1-bit pictures are not read as packed bitmaps").arg(h.bitCount));
    if (!h.isPlainLayout())
        return refuse(why, QStringLiteral("bit fields other than the standard layout are not read"));

    // A block already present makes this a header query: the result is the 40-byte header alone,
    // and neither the table nor the pixels are read.
    if (!dib->isNull()) {
        PackedDib header(std::vector<std::uint8_t>(PackedDib::kHeaderSize, 0));
        fillPackedHeader(header, h);
        *dib = std::move(header);
        return true;
    }

    // Every size below is bounded by the file's length, checked by ReadBmpHeaders.
    const int table = h.bitCount <= 8 ? 4 * h.tableEntries : 0;
    const std::int64_t rowSize = h.rowSize();
    const int rows = h.rowCount();
    std::vector<std::uint8_t> block;
    try {
        // A failed allocation becomes a refusal instead of escaping as an exception.
        block.resize(std::size_t(PackedDib::kHeaderSize + table + rowSize * rows));
    } catch (const std::bad_alloc&) {
        return refuse(why, QStringLiteral("not enough memory for the picture"));
    }
    PackedDib out(std::move(block));
    fillPackedHeader(out, h);
    // The table goes straight after the 40-byte header, so any extra bytes of a larger information
    // header are left out.
    if (table > 0 &&
        (!file.seek(h.tableOffset) ||
         file.read(reinterpret_cast<char*>(out.data()) + PackedDib::kHeaderSize, table) != table))
        return refuse(why, QStringLiteral("the colour table could not be read"));
    if (!file.seek(h.pixelOffset)) return refuse(why, QStringLiteral("the pixels could not be read"));
    std::uint8_t* bits = out.bits();
    // Bottom-up rows already match the packed order and are read in one call.
    if (!h.topDown()) {
        const qint64 n = rowSize * rows;
        if (file.read(reinterpret_cast<char*>(bits), n) != n)
            return refuse(why, QStringLiteral("the pixels could not be read"));
    } else {
        // Stored top row first: the packed layout keeps the bottom row first.
        for (int y = 0; y < rows; ++y) {
            // File row y lands at stored row rows - 1 - y: with 3 rows, the file's first row
            // becomes the block's last.
            char* row = reinterpret_cast<char*>(bits + std::size_t(rows - 1 - y) * std::size_t(rowSize));
            if (file.read(row, rowSize) != rowSize)
                return refuse(why, QStringLiteral("the pixels could not be read"));
        }
    }
    *dib = std::move(out);
    return true;
}
} // namespace

int ReadDibFile(const QString& path, PackedDib* dib, QString* why)
{
    if (!dib) return 0;
    return readDib(path, dib, why) ? 1 : 0;
}

int WriteDibFile(const QString& path, const PackedDib& dib)
{
    if (!dib.isComplete()) return 0;
    const std::int64_t imageSize = std::int64_t(dib.rowSize()) * dib.rowCount();
    const std::int64_t total = PackedDib::kHeaderSize + dib.colorTableSize() + imageSize;
    const std::int64_t fileSize = total + BmpHeaders::kFileHeaderSize;
    // The file header holds the length in 32 bits, so a larger file is refused before anything is
    // written.
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) return 0;
    unsigned char header[BmpHeaders::kFileHeaderSize] = {'B', 'M'};
    auto put32 = [&header](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = (v >> (8 * i)) & 0xff;
    };
    put32(2, std::uint32_t(fileSize));
    // The pixel offset is everything before the pixels: 14 + 40 + table bytes, which is 1078 for
    // an 8-bit picture with a full 256-entry table.
    put32(10, std::uint32_t(fileSize - imageSize));

    // Written to a fresh name and renamed into place: a full disk keeps the former file, and a link
    // planted under the name (in a shared folder) is replaced, never written through.
    return WriteFileAtomically(path,
                               {QByteArrayView(reinterpret_cast<const char*>(header), sizeof header),
                                QByteArrayView(reinterpret_cast<const char*>(dib.data()), qsizetype(total))})
               ? 1
               : 0;
}
