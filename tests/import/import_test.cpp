// Bringing photos and movies in: every picture format converted upright into the program's bitmaps,
// movies recognised by their content, phone rotation honoured, and bad files refused with nothing left
// behind.
#include "aviman.h"
#include "bmp_builder.h"
#include "dib_file.h"
#include "file_import.h"
#include "media_probe.h"
#include "movie_writer.h"
#include "picture_reader.h"

#include <libheif/heif.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <QTest>
#include <unistd.h>

namespace {

// Succeeds only when the file opened and every byte was written, so a short write also fails the
// QVERIFY around it.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which then differs from any non-empty original in
    // the comparisons below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Four coloured quarters: a turned or mirrored picture shows at once.
QImage quarters(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    // The right and bottom quarters take w - w / 2 and h - h / 2, so odd sizes leave no unpainted
    // column or row.
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 30, 30));                  // red, top left
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 40));          // green, top right
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(30, 40, 210));          // blue, bottom left
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(240, 230, 20)); // yellow, bottom right
    return img;
}

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failing writer gives an empty array, which everyFormatBecomesAnUprightBitmap rejects
    // before importing.
    return writer.write(img) ? bytes : QByteArray();
}

// A GIF of a picture with at most four colours. Qt writes no GIF, so the file is made here: a clear
// code after every two pixels keeps the LZW codes at three bits, which needs no compressor.
QByteArray gif(const QImage& picture)
{
    // The palette is the first four distinct colours in scan order. A shorter palette is padded
    // with black up to the four entries the header announces.
    QList<QRgb> colors;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!colors.contains(picture.pixel(x, y)) && colors.size() < 4) colors << picture.pixel(x, y);
    while (colors.size() < 4)
        colors << qRgb(0, 0, 0);
    QByteArray out("GIF89a");
    // Writes a 16-bit field low byte first, as GIF stores its sizes.
    auto put16le = [&](int v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    put16le(picture.width()), put16le(picture.height());
    out.append(char(0x81)).append('\0').append('\0'); // global table of 4 entries
    for (QRgb c : colors)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    out.append(',');
    // One image descriptor at the origin, covering the whole picture.
    put16le(0), put16le(0), put16le(picture.width()), put16le(picture.height());
    out.append('\0').append('\2'); // no local table; LZW minimum code size 2
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs each 3-bit code into the stream from the lowest bit up and moves every completed byte
    // into data. For example, codes 4 then 1 leave bits = 4 + (1 << 3) = 12 in six bits, waiting
    // for a third code to complete the byte.
    auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8, count -= 8;
        }
    };
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // With minimum code size 2, the clear code is 4 and the end-of-information code is 5.
            if (n++ % 2 == 0) code(4);
            code(int(colors.indexOf(picture.pixel(x, y))));
        }
    code(5);
    // Flushes the last, partly filled byte so the end code is not lost.
    if (count) data.append(char(bits & 0xff));
    // GIF data goes in sub-blocks of at most 255 bytes, each preceded by its length. A zero-length
    // block ends the data and ';' ends the file.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(';');
    return out;
}

// A HEIC file made with libheif's HEVC encoder.
QByteArray heic(const QImage& picture)
{
    // Three bytes per pixel, to match the interleaved 8-bit RGB plane added below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    QByteArray out;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code ==
            heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Copied row by row because the plane's stride and the QImage scanline padding need not
        // match.
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(plane + y * stride, rgb.constScanLine(y), size_t(3 * rgb.width()));
        heif_encoder_set_lossy_quality(encoder, 90);
        // Writer API version 1. The callback appends every chunk to the QByteArray passed as
        // userdata, here out.
        heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* userdata) {
                               static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data),
                                                                          qsizetype(size));
                               return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                           }};
        // The file is written only when encoding succeeded. Any earlier failure leaves out empty,
        // which the tests check.
        if (heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok)
            heif_context_write(ctx, &writer, &out);
    }
    // Releases whatever was allocated, whichever step failed.
    if (image) heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

// A JPEG carrying an EXIF orientation tag, as phones write them.
QByteArray jpegWithOrientation(const QImage& picture, quint16 orientation)
{
    const QByteArray jpeg = encoded(picture, "jpeg");
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const char entry[] = {1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation), 0, 0, 0, 0, 0, 0, 0};
    tiff.append(entry, sizeof entry);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    app1.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff));
    // The APP1 segment goes directly after the two-byte start-of-image marker. Its length field
    // counts its own two bytes and the payload, but not the marker.
    return jpeg.left(2) + app1 + payload + jpeg.mid(2);
}

quint32 crc32(const QByteArray& bytes)
{
    // CRC-32 as PNG chunks use it: start with all ones and complement the result at the end. The
    // term 0u - (crc & 1u) is all ones only when the low bit is set, so the polynomial is XORed in
    // only then.
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid small PNG whose header announces another size: the decompression bomb's first bytes.
QByteArray pngAnnouncing(quint32 width, quint32 height)
{
    QByteArray png = encoded(quarters(8, 8), "png");
    // IHDR's data starts at byte 16: width, height; its CRC covers the type and the 13 data bytes.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // Bytes 12 to 28 hold "IHDR" and its 13 data bytes, so the CRC goes at 12 + 17 = 29. The fresh
    // CRC keeps the file valid, so only the announced size is unusual.
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// One second of silence as a WAV file: a movie container without pictures.
QByteArray silentWav()
{
    // 8000 samples per second, 2 bytes each, one channel: 16000 bytes make one second.
    QByteArray data(16000, '\0');
    QByteArray wav("RIFF");
    auto put32 = [&](quint32 v) {
        wav.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
    };
    auto put16 = [&](quint16 v) { wav.append(char(v)).append(char(v >> 8)); };
    // The RIFF size counts everything after its own field: "WAVE" (4) + the fmt chunk (24) + the
    // data header (8) + the samples, that is 36 plus the data.
    put32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    // The fmt chunk fields are: size 16, PCM, mono, 8000 Hz, 16000 bytes per second, 2-byte
    // frames, 16 bits per sample.
    put32(16), put16(1), put16(1), put32(8000), put32(16000), put16(2), put16(16);
    wav.append("data");
    put32(quint32(data.size()));
    return wav + data;
}

// Colour distance small enough for lossy formats.
bool near(QRgb a, QRgb b, int tolerance)
{
    // Compares each channel separately and ignores alpha. A tolerance of 0 demands an exact RGB
    // match.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage readBitmap(const QString& path)
{
    PackedDib dib;
    // Gives a null image when the program's reader refuses the file, so the callers' size checks
    // then fail.
    return ReadDibFile(path, &dib) ? dib.toImage() : QImage();
}

// --- BMP files of every kind, byte by byte ---

QByteArray bmpFile(const QByteArray& info, const QByteArray& table, const QByteArray& pixels)
{
    QByteArray file("BM");
    // The pixels follow the 14-byte file header, the info header and the table. With the 40-byte
    // header and a two-colour table of 8 bytes, offset = 14 + 40 + 8 = 62.
    const int offset = 14 + int(info.size() + table.size());
    put32(file, quint32(offset + pixels.size()));
    put32(file, 0);
    put32(file, quint32(offset));
    return file + info + table + pixels;
}

// A picture of `colors` whose rows hold runs and single pixels, in palette indices.
QImage palettePicture(const QList<QRgb>& colors, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colors[(y % 2 ? x / 3 + y : x + y) % colors.size()]);
    return img;
}

// The 40-byte header in field order: size, width, height (positive, so rows run bottom-up), one
// plane, bit count, compression, image size, two resolutions, colours used, and colours important
// (0).
QByteArray info40(int w, int h, int bits, int compression, int sizeImage, int colors)
{
    QByteArray info;
    put32(info, 40), put32(info, quint32(w)), put32(info, quint32(h)), put16(info, 1),
        put16(info, quint16(bits));
    put32(info, quint32(compression)), put32(info, quint32(sizeImage)), put32(info, 2835), put32(info, 2835);
    put32(info, quint32(colors)), put32(info, 0);
    return info;
}

QByteArray table4(const QList<QRgb>& colors)
{
    QByteArray t;
    for (QRgb c : colors)
        t.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    return t;
}

// RLE8 or RLE4: each row (bottom-up) as runs of one index; RLE8's first row as one absolute run.
QByteArray rleBmp(const QImage& img, const QList<QRgb>& colors, int bits)
{
    QByteArray px;
    const int w = img.width(), h = img.height();
    for (int row = 0; row < h; ++row) {
        // Rows are stored bottom-up, so the first row encoded is the picture's last.
        const int y = h - 1 - row;
        QList<int> idx;
        for (int x = 0; x < w; ++x)
            idx << int(colors.indexOf(img.pixel(x, y)));
        // Absolute mode is a zero byte followed by a count. Counts 1 and 2 after a zero are
        // escapes, so only rows of three or more pixels can use it. The run is padded to an even
        // length: 13 indices take 14 bytes.
        if (bits == 8 && row == 0 && w >= 3) {
            px.append('\0').append(char(w));
            for (int i : idx)
                px.append(char(i));
            if (w % 2) px.append('\0');
        } else {
            for (int x = 0; x < w;) {
                int n = 1;
                // The count is a single byte, so runs stop at 255 pixels.
                while (x + n < w && idx[x + n] == idx[x] && n < 255)
                    ++n;
                // In RLE4 a run alternates the two nibbles, so putting the same index in both
                // gives every pixel of the run that index.
                px.append(char(n)).append(char(bits == 8 ? idx[x] : (idx[x] << 4 | idx[x])));
                x += n;
            }
        }
        // Each row ends with the end-of-line escape 0, 0, and the file ends with the end-of-bitmap
        // escape 0, 1.
        px.append('\0').append('\0');
    }
    px.append('\0').append('\1');
    // Compression 1 is RLE8 and 2 is RLE4. The image size is the encoded length, since it cannot
    // be derived from the dimensions.
    return bmpFile(info40(w, h, bits, bits == 8 ? 1 : 2, int(px.size()), int(colors.size())), table4(colors),
                   px);
}

// An OS/2 bitmap: the 12-byte header with 16-bit sizes and 3-byte colour table entries.
QByteArray os2Bmp(const QImage& img, const QList<QRgb>& colors, int bits)
{
    const int w = img.width(), h = img.height();
    QByteArray info;
    put32(info, 12), put16(info, quint16(w)), put16(info, quint16(h)), put16(info, 1),
        put16(info, quint16(bits));
    QByteArray table;
    // Only 8-bit files get a table; 24-bit pixels carry their colours directly.
    if (bits == 8) {
        for (QRgb c : colors)
            table.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
    }
    QByteArray px;
    // Rows are padded to 4 bytes. For width 13, 8 bits give (104 + 31) / 32 * 4 = 16 bytes and 24
    // bits give (312 + 31) / 32 * 4 = 40, one more than the 39 used.
    const int rowSize = ((w * bits + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(rowSize, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            if (bits == 8) {
                row[x] = char(colors.indexOf(c));
            } else {
                row[3 * x] = char(qBlue(c)), row[3 * x + 1] = char(qGreen(c)), row[3 * x + 2] = char(qRed(c));
            }
        }
        px += row;
    }
    return bmpFile(info, table, px);
}

const QList<QRgb> kTwo = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
const QList<QRgb> kSixteen = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                              qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                              qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                              qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// Colours a 5-bit or 5-6-5 channel holds exactly.
QImage coarsePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 8) % 256 | 0, (y * 33) % 256 & 0xf8, ((x + y) * 40) % 256 & 0xf8));
    return img;
}

} // namespace

class ImportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Paths for source files sit beside the pool, inside the temporary directory.
    QString file(const QString& name) const { return m_home.filePath(name); }
    QString pool() const { return m_home.filePath(QStringLiteral("result_pool")); }
    QStringList poolFiles() const
    {
        // Counts hidden and system entries too, so a stray leftover is noticed. Sorting by name
        // lets two lists compare equal regardless of listing order.
        return QDir(pool()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Imports a picture and returns the new bitmap as read back by the program's own reader.
    QImage importPicture(const QString& source)
    {
        const QStringList before = poolFiles();
        const ImportedFile r = ImportFile(source);
        if (!r.ok() || r.kind != MediaKind::Picture) {
            qWarning("refused: %s", qPrintable(r.error));
            return {};
        }
        // The directory part of the result has to be the pool directory itself.
        if (QFileInfo(r.file).absolutePath() != QFileInfo(pool()).absoluteFilePath()) return {};
        if (poolFiles().size() != before.size() + 1) return {};
        return readBitmap(r.file);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The checks below rely on the import writing its pool under this directory. TMPDIR keeps
        // any temporary files there as well.
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        qputenv("TMPDIR", QFile::encodeName(m_home.path()));
    }

    void everyFormatBecomesAnUprightBitmap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tolerance");
        // Quarters of 64 by 48 split at x 32 and y 24.
        const QImage p = quarters(64, 48);
        QTest::newRow("png") << "photo.png" << encoded(p, "png") << 0;
        // Lossy formats get a tolerance of 40 per channel; lossless ones must match exactly.
        QTest::newRow("jpeg") << "photo.JPG" << encoded(p, "jpeg") << 40;
        QTest::newRow("gif") << "photo.gif" << gif(p) << 0;
        QTest::newRow("webp") << "photo.webp" << encoded(p, "webp") << 40;
        QTest::newRow("tiff") << "photo.tif" << encoded(p, "tiff") << 0;
        QTest::newRow("heic") << "IMG_0001.HEIC" << heic(p) << 40;
        // The content decides the format: a PNG named .jpg, a file without an extension, and a
        // name full of shell characters and a newline must all import.
        QTest::newRow("png named .jpg") << "lies.jpg" << encoded(p, "png") << 0;
        QTest::newRow("no extension") << "photo" << encoded(p, "png") << 0;
        QTest::newRow("odd name") << "-x 'a\"b' $(y)\n.png" << encoded(p, "png") << 0;
    }
    void everyFormatBecomesAnUprightBitmap()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, tolerance);
        QVERIFY(!bytes.isEmpty());
        const QString source = file(name);
        QVERIFY(writeAll(source, bytes));
        const QImage out = importPicture(source);
        QCOMPARE(out.size(), QSize(64, 48));
        const QImage expected = quarters(64, 48);
        // One point well inside each quarter, away from the borders where lossy compression blurs
        // colours.
        for (QPoint at : {QPoint(8, 8), QPoint(56, 8), QPoint(8, 40), QPoint(56, 40)})
            QVERIFY2(near(out.pixel(at), expected.pixel(at), tolerance), qPrintable(name));
        QCOMPARE(readAll(source), bytes); // the original is only read
    }

    void phonePhotosStandUpright_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("topLeft");
        // Orientation 6: the camera was turned right; the stored landscape turns 90 degrees clockwise
        // and its bottom-left (blue) quarter becomes the top left.
        const QImage stored = quarters(80, 40);
        QTest::newRow("jpeg orientation 6")
            << jpegWithOrientation(stored, 6) << QSize(40, 80) << qRgb(30, 40, 210);
        // Orientation 3 is a half turn, so the yellow bottom-right quarter comes to the top left
        // and the size stays.
        QTest::newRow("jpeg orientation 3")
            << jpegWithOrientation(stored, 3) << QSize(80, 40) << qRgb(240, 230, 20);
        // Orientation 1 means stored as shown, so the picture keeps red at the top left.
        QTest::newRow("jpeg orientation 1")
            << jpegWithOrientation(stored, 1) << QSize(80, 40) << qRgb(220, 30, 30);
    }
    void phonePhotosStandUpright()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QRgb, topLeft);
        const QString source = file(QStringLiteral("phone.jpg"));
        QVERIFY(writeAll(source, bytes));
        const QImage out = importPicture(source);
        QCOMPARE(out.size(), size);
        QVERIFY(near(out.pixel(4, 4), topLeft, 40));
    }

    void largePhotosAreScaledDown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        // The longer side is scaled to 1920 and the aspect is kept: 4000 x 1000 gets factor 0.48
        // and becomes 1920 x 480, and 1200 x 2400 gets factor 0.8 and becomes 960 x 1920. A side
        // already at 1920 is left as it is.
        QTest::newRow("wide png") << "png" << QSize(4000, 1000) << QSize(1920, 480);
        QTest::newRow("tall jpeg") << "jpeg" << QSize(1200, 2400) << QSize(960, 1920);
        QTest::newRow("exactly the limit") << "png" << QSize(1920, 100) << QSize(1920, 100);
    }
    void largePhotosAreScaledDown()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        const QString source = file(QStringLiteral("large.") + format);
        QVERIFY(writeAll(source, encoded(quarters(size.width(), size.height()), qPrintable(format))));
        const QImage out = importPicture(source);
        QCOMPARE(out.size(), expected);
        // Red near the top left and yellow near the bottom right show that the picture was scaled,
        // not cropped or turned.
        QVERIFY(near(out.pixel(2, 2), qRgb(220, 30, 30), 40));
        QVERIFY(near(out.pixel(expected.width() - 3, expected.height() - 3), qRgb(240, 230, 20), 40));
    }

    // Every valid kind of BMP file becomes the same pixels Qt reads from it.
    void everyBmpKindConvertsToQtsPixels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const int w = 13, h = 7; // odd width: every row is padded
        const QImage two = palettePicture(kTwo, w, h);
        const QImage sixteen = palettePicture(kSixteen, w, h);
        QList<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey << qRgb(i, 255 - i, i / 2);
        // The picture uses only the first 200 entries, while the 8-bit file below carries all 256.
        const QImage many = palettePicture(grey.mid(0, 200), w, h);
        const QImage coarse = coarsePicture(w, h);
        BmpVariant v;
        v.bits = 1, v.table = kTwo;
        QTest::newRow("1-bit") << makeBmp(two, v);
        v.bits = 4, v.table = kSixteen;
        QTest::newRow("4-bit") << makeBmp(sixteen, v);
        v.bits = 8, v.table = grey;
        QTest::newRow("8-bit") << makeBmp(many, v);
        // Resets every variant field to its default before the next kind.
        v = {};
        v.bits = 16;
        QTest::newRow("16-bit 5-5-5") << makeBmp(coarse, v);
        v.compression = 3, v.masks = {0xf800, 0x7e0, 0x1f, 0};
        QTest::newRow("16-bit 5-6-5 bit fields") << makeBmp(coarse, v);
        v = {};
        QTest::newRow("24-bit") << makeBmp(coarse, v);
        v.topDown = true;
        QTest::newRow("24-bit top-down") << makeBmp(coarse, v);
        v = {};
        v.bits = 32;
        QTest::newRow("32-bit") << makeBmp(coarse, v);
        v.compression = 3, v.infoSize = 108, v.masks = {0xff00, 0xff0000, 0xff000000, 0xff};
        QTest::newRow("32-bit V4 bit fields with alpha") << makeBmp(coarse, v);
        // The RLE files and the OS/2 files come from this test's own writers above, not from
        // makeBmp.
        QTest::newRow("RLE8") << rleBmp(many, grey.mid(0, 200), 8);
        QTest::newRow("RLE4") << rleBmp(sixteen, kSixteen, 4);
        // A table larger than the colours the picture uses.
        QTest::newRow("OS/2 8-bit") << os2Bmp(many, grey, 8);
        QTest::newRow("OS/2 24-bit") << os2Bmp(coarse, {}, 24);
    }
    void everyBmpKindConvertsToQtsPixels()
    {
        QFETCH(QByteArray, bytes);
        const QString source = file(QStringLiteral("kind.bmp"));
        QVERIFY(writeAll(source, bytes));
        // Qt's own reading serves as the reference. A fixture Qt cannot read fails here, before
        // the import is blamed.
        const QImage qt = QImage(source).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!qt.isNull(), "Qt does not read the fixture");
        const QImage out = importPicture(source);
        QCOMPARE(out.size(), qt.size());
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x)
                QCOMPARE(out.pixel(x, y) | 0xff000000u, qt.pixel(x, y) | 0xff000000u);
    }

    void badFilesAreRefusedAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("text named .jpg")
            << "fake.jpg" << QByteArray("this is no picture\n").repeated(20) << "not a picture or a movie";
        QTest::newRow("decompression bomb")
            << "bomb.png" << pngAnnouncing(50000, 50000) << "too large (50000 x 50000 pixels)";
        const QByteArray photo = heic(quarters(64, 48));
        QTest::newRow("truncated heic") << "cut.heic" << photo.left(photo.size() / 2) << "";
        QTest::newRow("sound only") << "song.mp4" << silentWav() << "without pictures";
        QTest::newRow("empty") << "empty.png" << QByteArray() << "empty";
        QTest::newRow("double extension text")
            << "holiday.avi.bmp.txt" << QByteArray("hello\n").repeated(100) << "not a picture or a movie";
    }
    void badFilesAreRefusedAndLeaveNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString source = file(name);
        QVERIFY(writeAll(source, bytes));
        // Every refusal must return no file, name its reason, leave the pool as it was and leave
        // the source untouched.
        const QStringList before = poolFiles();
        const ImportedFile r = ImportFile(source);
        QVERIFY(!r.ok());
        QVERIFY(r.file.isEmpty());
        QVERIFY2(r.error.contains(why), qPrintable(r.error));
        QCOMPARE(poolFiles(), before);
        QCOMPARE(readAll(source), bytes);
        const QString message = RefusedFilesText({r});
        // The message names the file by its base name followed by ": ", without its directory.
        QVERIFY(message.contains(QFileInfo(name).fileName() + QStringLiteral(": ")));
    }

    // A file whose name is not UTF-8 text is there, but cannot be reached by the name Qt hands over.
    void aNameThatIsNotUtf8IsToldAsSuch()
    {
        const QByteArray raw = QFile::encodeName(m_home.path()) + "/caf\xe9.png";
        // Creates the file under its raw byte name. O_EXCL fails if the name exists, so a leftover
        // file would stop the test here.
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Hands over the name Qt decodes from those raw bytes.
        const ImportedFile r = ImportFile(QFile::decodeName(raw));
        QVERIFY2(r.error.contains(QStringLiteral("not valid UTF-8")), qPrintable(r.error));
        ::unlink(raw.constData());
    }

    void moviesAreTakenByContentWhereTheyLie_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("codec");
        QTest::newRow("avi") << "clip.avi" << int(MovieWriter::Codec::Mjpeg);
        QTest::newRow("mp4") << "clip.mp4" << int(MovieWriter::Codec::Mpeg4);
        QTest::newRow("mkv") << "clip.mkv" << int(MovieWriter::Codec::Mjpeg);
        QTest::newRow("webm") << "clip.webm" << int(MovieWriter::Codec::Vp9);
    }
    void moviesAreTakenByContentWhereTheyLie()
    {
        QFETCH(QString, name);
        QFETCH(int, codec);
        MovieWriter::Settings s;
        s.size = QSize(64, 48);
        s.codec = MovieWriter::Codec(codec);
        QString error;
        const QString written = file(name);
        // Three frames are enough for a real movie in each container.
        QVERIFY2(MovieWriter::writeStamped(written, s, 3, &error), qPrintable(error));
        // The name need not say what it is.
        const QString source = file(name + QStringLiteral(".bmp"));
        QVERIFY(QFile::rename(written, source));
        const QStringList before = poolFiles();
        const ImportedFile r = ImportFile(source);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(int(r.kind), int(MediaKind::Movie));
        // Movies are taken where they lie: the result is the source path itself, and the pool
        // below stays unchanged.
        QCOMPARE(r.file, QFileInfo(source).absoluteFilePath());
        QCOMPARE(poolFiles(), before);
    }

    void rotatedPhoneMovieThumbnailIsUpright()
    {
        // A phone holding the camera upright stores landscape pictures and a quarter turn clockwise.
        MovieWriter::Settings s;
        s.size = QSize(80, 40);
        s.codec = MovieWriter::Codec::Mpeg4;
        // Rotation metadata of a quarter turn on 80 x 40 stored frames.
        s.rotation = 90;
        const QString path = file(QStringLiteral("upright.mp4"));
        MovieWriter writer(s);
        QVERIFY2(writer.open(path), qPrintable(writer.errorString()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(writer.write(quarters(80, 40)));
        QVERIFY(writer.close());
        const PackedDib frame = AviMan::GetFrameBitmap(path, 0);
        // The extracted frame is turned upright, so its width and height swap to 40 x 80.
        QCOMPARE(QSize(frame.width(), frame.rowCount()), QSize(40, 80));
        const QImage shown = frame.toImage();
        QVERIFY(near(shown.pixel(4, 4), qRgb(30, 40, 210), 50));   // stored bottom left
        QVERIFY(near(shown.pixel(35, 4), qRgb(220, 30, 30), 50));  // stored top left
        // A clockwise quarter turn puts stored bottom left at top left, stored top left at top
        // right, and stored top right at bottom right.
        QVERIFY(near(shown.pixel(35, 75), qRgb(30, 200, 40), 50)); // stored top right
        QCOMPARE(ProbeMedia(path).kind, MediaKind::Movie);
    }

    void oneMessageNamesEveryRefusedFile()
    {
        QList<ImportedFile> results(3);
        // results[0] has a file and no error, so it counts as added and must not appear in the
        // message.
        results[0].source = QStringLiteral("/a/good.jpg"), results[0].file = QStringLiteral("/p/I00001.bmp");
        results[1].source = QStringLiteral("/a/notes.txt"),
        results[1].error = QStringLiteral("not a picture");
        results[2].source = QStringLiteral("/b/song.mp3"), results[2].error = QStringLiteral("no pictures");
        // Refused files are listed in order by base name after a heading and a blank line, one
        // line per file.
        QCOMPARE(
            RefusedFilesText(results),
            QStringLiteral("These files were not added:\n\nnotes.txt: not a picture\nsong.mp3: no pictures"));
        // With no refused file the text is empty, so no message needs to be shown.
        QCOMPARE(RefusedFilesText(results.mid(0, 1)), QString());
    }
};

QTEST_MAIN(ImportTest)
#include "import_test.moc"
