/*
 * Reads a BMP file into a 32-bit RGB QImage. loadImage opens the file and has ReadBmpHeaders parse
 * and check the headers. decode then reads the colour table and every pixel row into memory. It
 * converts each pixel by depth: 1 to 8 bits through the table, 24 bits as blue-green-red bytes,
 * and 16 or 32 bits through one mask per channel. Each failure writes a reason into `why` when
 * given and returns false. The caller's bitmap is written only once everything has succeeded. The
 * two public overloads give 1 or 0, and the pixmap overload converts the finished image at the
 * end.
 */
#include "bitmap_file.h"

#include "bmp_headers.h"
#include "plain_file.h"

#include <QFile>

#include <bit>
#include <new>
#include <vector>

namespace {
bool refuse(QString* why, const QString& text)
{
    if (why) *why = text;
    return false;
}

// One colour channel of a bit-field pixel, widened to 8 bits.
struct Channel
{
    // shift is the mask's lowest set bit and max is the largest value its width can hold. For
    // 0x7c00, shift is 10 and max is 31. A field of 16 becomes (16 * 255 + 15) / 31 = 132, and 31
    // becomes 255. A zero mask gives 0.
    explicit Channel(std::uint32_t m)
        : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? (std::uint64_t(1) << std::popcount(m)) - 1 : 0)
    {}
    int operator()(std::uint32_t pixel) const
    {
        return max ? int((std::uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max) : 0;
    }
    std::uint32_t mask;
    int shift;
    std::uint64_t max;
};

bool decode(QFile& file, const BmpHeaders& h, QImage* image, Palette* palette, QString* why)
{
    QList<QRgb> table;
    if (h.tableEntries > 0) {
        // Each table entry is four bytes in the order blue, green, red, reserved. The loop below
        // reorders them into qRgb and drops the fourth byte.
        QByteArray raw(4 * h.tableEntries, '\0');
        if (!file.seek(h.tableOffset) || file.read(raw.data(), raw.size()) != raw.size())
            return refuse(why, QStringLiteral("the colour table could not be read"));
        const auto* e = reinterpret_cast<const unsigned char*>(raw.constData());
        for (int i = 0; i < h.tableEntries; ++i)
            table.append(qRgb(e[4 * i + 2], e[4 * i + 1], e[4 * i]));
    }

    // Bounded by the file's length (ReadBmpHeaders checked that the rows lie inside the file).
    const std::int64_t rowSize = h.rowSize();
    const int rows = h.rowCount();
    std::vector<unsigned char> pixels;
    try {
        // rowSize * rows can still be large after the header checks. A failed allocation becomes a
        // refusal rather than an exception.
        pixels.resize(std::size_t(rowSize * rows));
    } catch (const std::bad_alloc&) {
        return refuse(why, QStringLiteral("not enough memory for the picture"));
    }
    if (!file.seek(h.pixelOffset) ||
        file.read(reinterpret_cast<char*>(pixels.data()), qint64(pixels.size())) != qint64(pixels.size()))
        return refuse(why, QStringLiteral("the pixels could not be read"));

    QImage img(h.width, rows, QImage::Format_RGB32);
    if (img.isNull()) return refuse(why, QStringLiteral("not enough memory for the picture"));
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    // A pixel may name a colour past the end of a short table: it shows black.
    auto indexed = [&table](int i) { return i < table.size() ? table[i] : qRgb(0, 0, 0); };
    for (int y = 0; y < rows; ++y) {
        // A bottom-up file stores the picture's last row first, so output row y reads stored row
        // rows - 1 - y.
        const unsigned char* row = pixels.data() + std::size_t(h.topDown() ? y : rows - 1 - y) * rowSize;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1:
                // The leftmost pixel sits in the high bit. For x = 10, that is byte 1 shifted
                // right by 5.
                out[x] = indexed((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                // An even x takes the high nibble and an odd x the low one.
                out[x] = indexed((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
                break;
            case 8:
                out[x] = indexed(row[x]);
                break;
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 16:
            case 32: {
                const unsigned char* p = row + x * (h.bitCount / 8);
                // The bytes are little-endian. For 16 bits only two bytes are read, and the upper
                // half of v stays zero.
                const std::uint32_t v = h.bitCount == 16 ? std::uint32_t(p[0] | p[1] << 8)
                                                         : std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) |
                                                               std::uint32_t(p[3]) << 24;
                out[x] = qRgb(red(v), green(v), blue(v));
                break;
            }
            }
        }
    }
    // A file without a table leaves the caller's palette as it was.
    if (palette && !table.isEmpty()) *palette = Palette::fromEntries(table);
    *image = std::move(img);
    return true;
}

bool loadImage(const QString& path, QImage* bitmap, Palette* palette, QString* why)
{
    QFile file;
    if (!OpenPlainFile(file, path, why)) return false;
    BmpHeaders h;
    return ReadBmpHeaders(file, &h, why) && decode(file, h, bitmap, palette, why);
}
} // namespace

int LoadBitmapFile(const QString& path, QImage* bitmap, Palette* palette, QString* why)
{
    // A null bitmap pointer gives 0 without opening the file, and `why` is left unchanged.
    return bitmap && loadImage(path, bitmap, palette, why) ? 1 : 0;
}

int LoadBitmapFile(const QString& path, QPixmap* bitmap, Palette* palette, QString* why)
{
    QImage image;
    // By this point loadImage may already have written the palette, even if the pixmap conversion
    // below fails.
    if (!bitmap || !loadImage(path, &image, palette, why)) return 0;
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    if (pixmap.isNull()) {
        refuse(why, QStringLiteral("the picture could not be made into a pixmap"));
        return 0;
    }
    *bitmap = std::move(pixmap);
    return 1;
}
