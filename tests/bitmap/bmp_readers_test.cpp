// The BMP readers and the writer: variants other programs write, malformed files, round trips.
#include "bitmap_file.h"
#include "bmp_builder.h"
#include "dib_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
const QRgb kBlack = qRgb(0, 0, 0), kWhite = qRgb(255, 255, 255), kRed = qRgb(255, 0, 0),
           kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kYellow = qRgb(255, 255, 0);

// Three columns (an odd width, so rows need padding) and two rows, every pixel different, so a reader
// that swaps rows, drops padding or misreads channels shows it.
QImage picture(bool twoColours = false)
{
    // With twoColours the same 3 x 2 layout is drawn in black and white, for the one-bit variant
    // whose table has only two entries.
    QImage img(3, 2, QImage::Format_RGB32);
    const QRgb six[6] = {kRed, kGreen, kBlue, kYellow, kWhite, kBlack};
    const QRgb two[6] = {kBlack, kWhite, kWhite, kWhite, kBlack, kBlack};
    // Pixel i lands at column i % 3, row i / 3: red, green, blue on top, and yellow, white, black
    // below.
    for (int i = 0; i < 6; ++i)
        img.setPixel(i % 3, i / 3, twoColours ? two[i] : six[i]);
    return img;
}

// On failure the ASSERT returns from this helper only, so the calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QList<QRgb> sixColours()
{
    return {kRed, kGreen, kBlue, kYellow, kWhite, kBlack};
}

struct VariantCase
{
    const char* name;
    BmpVariant variant;
    bool packedReads; // ReadDibFile takes it (8 bits and deeper, plain layout)
    // Set only for the one-bit case, whose two-entry table cannot hold the six-colour picture.
    bool twoColours = false;
};

class BmpVariants : public ::testing::TestWithParam<VariantCase>
{
};

TEST_P(BmpVariants, BothReadersSeeThePicture)
{
    const VariantCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.bmp"));
    const QImage expected = picture(c.twoColours);
    writeFile(path, makeBmp(expected, c.variant));

    QImage loaded;
    Palette palette;
    QString why;
    ASSERT_EQ(LoadBitmapFile(path, &loaded, &palette, &why), 1) << why.toStdString();
    EXPECT_EQ(loaded, expected);
    // A palette comes from the file's colour table, also the optional one of a deeper file; none without.
    EXPECT_EQ(palette.entries(), c.variant.table);

    PackedDib dib;
    EXPECT_EQ(ReadDibFile(path, &dib), c.packedReads ? 1 : 0);
    if (c.packedReads) {
        // The packed reader turns every file it accepts into a plain 40-byte, bottom-up,
        // uncompressed bitmap. The 108- and 124-byte headers, top-down rows and the 32-bit alpha
        // fields with standard masks all read back this way.
        EXPECT_EQ(dib.headerField32(0), 40);
        EXPECT_EQ(dib.height(), 2) << "rows are kept bottom-up";
        EXPECT_EQ(dib.compression(), 0);
        EXPECT_EQ(dib.toImage(), expected);
    } else {
        // A refused variant leaves the target null.
        EXPECT_TRUE(dib.isNull());
    }
}

// Depths below 8 bits, and bit fields other than the standard 8-8-8 masks, are read only by
// LoadBitmapFile; ReadDibFile refuses the 565 fields and the swapped fields. unused_table_and_gap
// puts a two-entry table and six filler bytes before 24-bit pixels, so a reader must follow the
// pixel offset.
INSTANTIATE_TEST_SUITE_P(
    Readers, BmpVariants,
    ::testing::Values(
        VariantCase{"one_bit", {.bits = 1, .table = {kBlack, kWhite}}, false, true},
        VariantCase{"four_bits", {.bits = 4, .table = sixColours(), .colorsUsed = 6}, false},
        VariantCase{"eight_bits_short_table", {.bits = 8, .table = sixColours(), .colorsUsed = 6}, true},
        VariantCase{"sixteen_bits_555", {.bits = 16}, true},
        VariantCase{"sixteen_bits_565_fields",
                    {.bits = 16, .compression = 3, .masks = {0xf800, 0x7e0, 0x1f, 0}},
                    false},
        VariantCase{"twenty_four_bits", {}, true},
        VariantCase{"twenty_four_bits_top_down", {.topDown = true}, true},
        VariantCase{"header_of_124_bytes", {.infoSize = 124}, true},
        VariantCase{"header_of_108_bytes_top_down", {.infoSize = 108, .topDown = true}, true},
        VariantCase{
            "unused_table_and_gap", {.table = {kRed, kBlue}, .colorsUsed = 2, .gapBeforePixels = 6}, true},
        VariantCase{"thirty_two_bits", {.bits = 32}, true},
        VariantCase{
            "thirty_two_bits_v5_alpha_fields",
            {.infoSize = 124, .bits = 32, .compression = 3, .masks = {0xff0000, 0xff00, 0xff, 0xff000000}},
            true},
        VariantCase{"thirty_two_bits_swapped_fields",
                    {.bits = 32, .compression = 3, .masks = {0xff, 0xff00, 0xff0000, 0}},
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase
{
    const char* file;
    const char* reason; // a fragment of what the reader says
};

class MalformedBmp : public ::testing::TestWithParam<MalformedCase>
{
};

// Both readers get the same file, and each must return 0, name a reason and leave its target
// untouched.
TEST_P(MalformedBmp, BothReadersRefuseAndKeepTheirTarget)
{
    const QString path = QStringLiteral(BITMAP_TESTDATA "/malformed/") + QLatin1String(GetParam().file);
    ASSERT_TRUE(QFile::exists(path));
    PackedDib dib;
    QString why;
    EXPECT_EQ(ReadDibFile(path, &dib, &why), 0);
    EXPECT_TRUE(dib.isNull());
    EXPECT_TRUE(why.contains(QLatin1String(GetParam().reason))) << why.toStdString();

    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(kRed);
    // Cleared so that the second check sees LoadBitmapFile's own reason, not the one left by
    // ReadDibFile.
    why.clear();
    EXPECT_EQ(LoadBitmapFile(path, &image, nullptr, &why), 0);
    EXPECT_EQ(image.size(), QSize(1, 1)) << "a refused file leaves the bitmap as it was";
    EXPECT_TRUE(why.contains(QLatin1String(GetParam().reason))) << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedBmp,
    ::testing::Values(MalformedCase{"not_bm.bmp", "\"BM\""},
                      MalformedCase{"shorter_than_file_header.bmp", "shorter than a BMP file header"},
                      MalformedCase{"ends_in_info_header.bmp", "ends inside the information header"},
                      MalformedCase{"unknown_info_size.bmp", "unknown information header size 1000"},
                      MalformedCase{"zero_width.bmp", "absurd dimensions"},
                      MalformedCase{"negative_width.bmp", "absurd dimensions"},
                      MalformedCase{"zero_height.bmp", "absurd dimensions"},
                      MalformedCase{"absurd_dimensions.bmp", "absurd dimensions"},
                      MalformedCase{"most_negative_height.bmp", "absurd dimensions"},
                      MalformedCase{"too_many_pixels.bmp", "too large"},
                      MalformedCase{"large_picture_tiny_file.bmp", "truncated"},
                      MalformedCase{"depth_7.bmp", "depth of 7 bits"},
                      MalformedCase{"rle8.bmp", "compression 1"},
                      MalformedCase{"truncated_pixels.bmp", "truncated"},
                      MalformedCase{"truncated_table.bmp", "inside the colour table"},
                      MalformedCase{"colors_used_beyond_depth.bmp", "100000 colours"},
                      MalformedCase{"pixel_offset_past_end.bmp", "truncated"},
                      MalformedCase{"pixel_offset_in_headers.bmp", "points into the headers"},
                      MalformedCase{"bitfields_on_24_bits.bmp", "bit fields on a 24-bit"}),
    [](const auto& info) {
        // Test names keep only the part before the dot, so not_bm.bmp becomes not_bm.
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

TEST(MalformedBmp, EveryFileOfTheFolderIsRefused)
{
    // Files added to the folder are refused here even before they get a row with their reason.
    const QDir dir(QStringLiteral(BITMAP_TESTDATA "/malformed"));
    for (const QString& name : dir.entryList(QDir::Files)) {
        PackedDib dib;
        QImage image;
        EXPECT_EQ(ReadDibFile(dir.filePath(name), &dib), 0) << name.toStdString();
        EXPECT_EQ(LoadBitmapFile(dir.filePath(name), &image), 0) << name.toStdString();
    }
}

TEST(ReadDibFile, MissingFileAndHeaderQuery)
{
    QTemporaryDir dir;
    PackedDib dib;
    EXPECT_EQ(ReadDibFile(dir.filePath(QStringLiteral("none.bmp")), &dib), 0);
    // An empty path is refused like a missing file.
    EXPECT_EQ(ReadDibFile(QString(), &dib), 0);

    // Spaces and quotes in the name must reach the file system unchanged.
    const QString path = dir.filePath(QStringLiteral("a b 'c'.bmp"));
    writeFile(path, makeBmp(picture(), {}));
    // A target that already holds a bitmap turns the read into a header query. Afterwards it holds
    // only the file's 40-byte header, with its width, height and depth, and counts as incomplete.
    PackedDib query = PackedDib::create(1, 1, 24);
    ASSERT_EQ(ReadDibFile(path, &query), 1);
    EXPECT_EQ(query.size(), 40u) << "a header query reads no pixels";
    EXPECT_EQ(query.width(), 3);
    EXPECT_EQ(query.height(), 2);
    EXPECT_EQ(query.bitCount(), 24);
    EXPECT_FALSE(query.isComplete());
}

TEST(WriteDibFile, EightyBySixtyRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.bmp"));
    PackedDib dib = PackedDib::create(80, 60, 24);
    for (std::size_t i = 0; i < 80 * 60 * 3; ++i)
        dib.bits()[i] = std::uint8_t(i * 7);
    ASSERT_EQ(WriteDibFile(path, dib), 1);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // At 80 x 60 and 24 bits, rows of 240 bytes need no padding. That gives 14400 pixel bytes + 40
    // + 14 = 14454, with the pixels at offset 54.
    ASSERT_EQ(bytes.size(), 14454);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 2), 14454u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 10), 54u);

    PackedDib back;
    ASSERT_EQ(ReadDibFile(path, &back), 1);
    // The whole packed block, header and pixels, must come back byte for byte.
    EXPECT_EQ(back.block(), dib.block());
}

TEST(WriteDibFile, PaletteDepthsRoundTripThroughTheLoader)
{
    QTemporaryDir dir;
    for (int bits : {1, 4, 8}) {
        // A packed bitmap of a palette depth, as a scanner hands one over.
        const int w = 5, h = 3, row = PackedDib::rowSizeFor(w, bits), table = 4 * (1 << bits);
        std::vector<std::uint8_t> block(40 + table + row * h, 0);
        PackedDib dib(std::move(block));
        // Header fields sit at offsets 0, 4, 8, 12 and 14: header size, width, positive height
        // (rows bottom-up), planes and depth.
        dib.setHeaderField32(0, 40);
        dib.setHeaderField32(4, w);
        dib.setHeaderField32(8, h);
        dib.setHeaderField16(12, 1);
        dib.setHeaderField16(14, std::int16_t(bits));
        // Table entries are stored as blue, green, red, zero, so byte 2 of entry 1 is its red.
        dib.data()[40 + 4 * 1 + 2] = 255;                             // entry 1 is red
        // The expectations below show that scanLine(0) is the top picture row. The leftmost pixel
        // takes the whole byte at 8 bits, the high nibble at 4 and the high bit at 1.
        dib.scanLine(0)[0] = bits == 8 ? 1 : bits == 4 ? 0x10 : 0x80; // top-left pixel uses entry 1
        const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(bits));
        ASSERT_EQ(WriteDibFile(path, dib), 1) << bits;
        QImage img;
        ASSERT_EQ(LoadBitmapFile(path, &img), 1) << bits;
        EXPECT_EQ(img.pixel(0, 0), kRed) << bits;
        EXPECT_EQ(img.pixel(1, 0), kBlack) << bits;
        EXPECT_EQ(img.pixel(0, 2), kBlack) << bits;
    }
}

TEST(WriteDibFile, RefusesIncompleteBitmapsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.bmp"));
    writeFile(path, "old");
    PackedDib header = PackedDib::create(4, 4, 24);
    // 60 bytes hold the 40-byte header and 20 pixel bytes, fewer than the 4 rows of 12 bytes the
    // header promises.
    header.block().resize(60);
    EXPECT_EQ(WriteDibFile(path, header), 0);
    EXPECT_EQ(WriteDibFile(path, PackedDib()), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // A folder that does not exist fails the open, and the call returns 0.
    EXPECT_EQ(WriteDibFile(dir.filePath(QStringLiteral("no/such/dir.bmp")), PackedDib::create(2, 2, 24)), 0);
}
TEST(WriteDibFile, AFullDiskKeepsTheOldFile)
{
    // A file size limit stands in for a full disk: the write fails part way.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.bmp"));
    writeFile(path, "old");
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring the
    // signal makes the write fail instead. The limit of 1000 bytes is far below the 14454-byte
    // file.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const int written = WriteDibFile(path, PackedDib::create(80, 60, 24));
    // The limit and the handler come back before any check, so a failed expectation does not
    // restrict later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(written, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}
TEST(BmpReaders, RefuseWhatIsNoPlainFileWithoutBlocking)
{
    // Opening a pipe for reading would wait for a writer forever.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.bmp"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A named pipe and a directory must both be refused with the same reason.
    for (const QString& path : {fifo, dir.path()}) {
        PackedDib dib;
        QImage image;
        QString why;
        EXPECT_EQ(ReadDibFile(path, &dib, &why), 0);
        EXPECT_EQ(why, QStringLiteral("not a plain file"));
        EXPECT_EQ(LoadBitmapFile(path, &image), 0);
    }
}
} // namespace
