// The scaler, the mask-to-region maker, the drawing functions and the palette kinds.
#include "bitmap_draw.h"
#include "palette.h"
#include "region_from_bitmap.h"
#include "scale_dib.h"

#include <gtest/gtest.h>

namespace {
// A 24-bit bitmap whose stored pixel (x, row) holds blue = x, green = row, red = 7.
PackedDib coordinates(int w, int h)
{
    // Each byte holds an 8-bit coordinate, so the sources here stay within 256 columns and rows.
    PackedDib dib = PackedDib::create(w, h, 24);
    for (int row = 0; row < h; ++row) {
        std::uint8_t* p = dib.bits() + row * dib.rowSize();
        for (int x = 0; x < w; ++x) {
            p[3 * x] = std::uint8_t(x);
            p[3 * x + 1] = std::uint8_t(row);
            // A constant red catches a swap of blue and red.
            p[3 * x + 2] = 7;
        }
    }
    return dib;
}

struct ScaleCase
{
    int fromW, fromH, toW, toH;
};

class ScaleDibSizes : public ::testing::TestWithParam<ScaleCase>
{
};

// ScaleDib steps through the source in 8.8 fixed point. The step is source size * 256 / target
// size, and output pixel x takes source column (x * step) >> 8. From 81 to 80 the step is 259, so
// x = 79 reads column 20461 >> 8 = 79; from 3 to 80 the step is 9, so x = 79 reads column 2.
TEST_P(ScaleDibSizes, WalksTheSourceInEighthsOfEight)
{
    const auto [fromW, fromH, toW, toH] = GetParam();
    const PackedDib source = coordinates(fromW, fromH);
    PackedDib out;
    ASSERT_EQ(ScaleDib(&source, toW, toH, &out), 1);
    ASSERT_TRUE(out.isComplete());
    EXPECT_EQ(out.width(), toW);
    EXPECT_EQ(out.height(), toH);
    // A 24-bit result has no colour table, only the header and the padded rows.
    EXPECT_EQ(out.size(), std::size_t(40 + PackedDib::rowSizeFor(toW, 24) * toH));
    const int xStep = fromW * 256 / toW, yStep = fromH * 256 / toH;
    for (int row = 0; row < toH; ++row) {
        const std::uint8_t* p = out.bits() + row * out.rowSize();
        for (int x = 0; x < toW; ++x) {
            ASSERT_EQ(p[3 * x], (x * xStep) >> 8) << x << "," << row;
            ASSERT_EQ(p[3 * x + 1], (row * yStep) >> 8) << x << "," << row;
            ASSERT_EQ(p[3 * x + 2], 7);
        }
    }
    EXPECT_EQ(source.width(), fromW) << "the source stays as it was";
}

// The cases halve the size, shrink by other ratios, enlarge a 3 x 2 source, and use a one-row
// source 255 wide, the widest a byte coordinate holds.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleDibSizes,
                         ::testing::Values(ScaleCase{160, 120, 80,
                                                     60}, // every second pixel of every second row
                                           ScaleCase{100, 75, 80, 60}, ScaleCase{3, 2, 80, 60},
                                           ScaleCase{255, 1, 80, 60}, ScaleCase{81, 61, 80, 60}));

TEST(ScaleDib, HalvingStartsWithTheFirstStoredRowAndColumn)
{
    const PackedDib source = coordinates(160, 120);
    PackedDib out;
    ASSERT_EQ(ScaleDib(&source, 80, 60, &out), 1);
    const std::uint8_t* first = out.bits();
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 0);
    // The last output pixel reads source (158, 118), because halving takes every even column and
    // row starting at 0.
    const std::uint8_t* last = out.bits() + 59 * out.rowSize() + 79 * 3;
    EXPECT_EQ(last[0], 158);
    EXPECT_EQ(last[1], 118);
}

TEST(ScaleDib, EightBitsKeepTheirColourTable)
{
    PackedDib source = PackedDib::create(4, 4, 8);
    // Only the red of entry 9 is set; the expected qRgb(200, 9, 9) relies on create having put 9
    // in its green and blue.
    source.data()[40 + 4 * 9 + 2] = 200; // entry 9 reddish
    // 4 one-byte pixels fill a 4-byte row without padding, so these 16 bytes are all pixels.
    std::fill(source.bits(), source.bits() + 16, std::uint8_t(9));
    PackedDib out;
    ASSERT_EQ(ScaleDib(&source, 2, 2, &out), 1);
    EXPECT_EQ(out.toImage().pixel(1, 1), qRgb(200, 9, 9));
}

// -1 covers null pointers, an empty source, a zero or negative size, and a source cut to 50 bytes,
// short of its rows. -2 covers a target too large to make, which leaves out null.
TEST(ScaleDib, Refusals)
{
    const PackedDib source = coordinates(4, 4);
    PackedDib out;
    EXPECT_EQ(ScaleDib(nullptr, 80, 60, &out), -1);
    EXPECT_EQ(ScaleDib(&source, 80, 60, nullptr), -1);
    const PackedDib empty;
    EXPECT_EQ(ScaleDib(&empty, 80, 60, &out), -1);
    EXPECT_EQ(ScaleDib(&source, 0, 60, &out), -1);
    EXPECT_EQ(ScaleDib(&source, 80, -1, &out), -1);
    PackedDib cut = coordinates(4, 4);
    cut.block().resize(50);
    EXPECT_EQ(ScaleDib(&cut, 80, 60, &out), -1);
    EXPECT_EQ(ScaleDib(&source, 1 << 20, 1 << 20, &out), -2);
    EXPECT_TRUE(out.isNull());
}

// One row per string: '#' black (the key), '.' white.
QImage mask(const std::vector<const char*>& rows)
{
    // The width comes from the first string, and every row must be at least that long.
    QImage img(int(strlen(rows[0])), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, rows[y][x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return img;
}

// Draws the region back as text, with '.' inside and '#' outside, so a region of the non-key
// pixels reproduces the mask strings.
QString cover(const QRegion& region, QSize size)
{
    QString s;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            s += region.contains(QPoint(x, y)) ? QLatin1Char('.') : QLatin1Char('#');
        s += QLatin1Char('\n');
    }
    return s;
}

TEST(MakeRegionFromBitmap, RunsOfKeptPixelsRowByRow)
{
    // A tolerance of black means zero, so only pixels equal to the key are left out. "#..#." keeps
    // runs at x 1 to 2 and at x 4 as one-row rectangles.
    const auto region = MakeRegionFromBitmap(mask({"#..#."}), qRgb(0, 0, 0), qRgb(0, 0, 0));
    ASSERT_TRUE(region);
    const QList<QRect> expected{QRect(1, 0, 2, 1), QRect(4, 0, 1, 1)};
    EXPECT_EQ(QList<QRect>(region->begin(), region->end()), expected);

    // A picture that is all key gives an empty region but still a result, one with no key gives
    // the whole picture, and a null image gives no result at all.
    EXPECT_TRUE(MakeRegionFromBitmap(mask({"###", "###"}), qRgb(0, 0, 0))->isEmpty());
    EXPECT_EQ(*MakeRegionFromBitmap(mask({"...", "..."}), qRgb(0, 0, 0)), QRegion(0, 0, 3, 2));
    EXPECT_FALSE(MakeRegionFromBitmap(QImage(), qRgb(0, 0, 0)));

    const std::vector<const char*> shape{"#....#", "#....#", "..##..", "......", "#.#.#."};
    const auto shaped = MakeRegionFromBitmap(mask(shape), qRgb(0, 0, 0));
    QString expectedCover;
    for (const char* row : shape)
        expectedCover += QLatin1String(row) + QLatin1Char('\n');
    EXPECT_EQ(cover(*shaped, QSize(6, 5)), expectedCover);
}

TEST(MakeRegionFromBitmap, ToleranceWidensTheKeyPerComponent)
{
    QImage img(4, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 10, 10));  // key itself
    img.setPixel(1, 0, qRgb(14, 12, 11));  // inside the range
    img.setPixel(2, 0, qRgb(15, 10, 10));  // red one past
    img.setPixel(3, 0, qRgb(255, 10, 10)); // far
    // Each component may differ from the key by its tolerance: red from 6 to 14 and green from 8
    // to 12, while blue is wide enough never to decide here. So pixel 1 counts as key, and pixel
    // 2, with red 15, does not.
    const auto region = MakeRegionFromBitmap(img, qRgb(10, 10, 10), qRgb(4, 2, 250));
    EXPECT_EQ(*region, QRegion(2, 0, 2, 1));
    // High ends are capped at 255: a white key with a tolerance keeps only non-white pixels.
    EXPECT_EQ(*MakeRegionFromBitmap(mask({"#.."}), qRgb(255, 255, 255), qRgb(50, 50, 50)),
              QRegion(0, 0, 1, 1));
}

TEST(MakeRegionFromBitmap, LargeMasksGatherInBatchesExactly)
{
    // A checkerboard of 300 x 300 has 45000 one-pixel runs: many batches of rectangles.
    QImage img(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            img.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const auto region = MakeRegionFromBitmap(img, qRgb(0, 0, 0));
    ASSERT_TRUE(region);
    // Paint the region's rectangles in white on black: the mask comes back.
    QImage painted(300, 300, QImage::Format_RGB32);
    painted.fill(qRgb(0, 0, 0));
    // Each pixel must still be black when its rectangle paints it, which proves that no two
    // rectangles overlap. The final comparison proves that their union is exactly the non-key
    // pixels.
    for (const QRect& r : *region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                ASSERT_EQ(painted.pixel(x, y), qRgb(0, 0, 0)) << "rectangles overlap at " << x << "," << y;
                painted.setPixel(x, y, qRgb(255, 255, 255));
            }
    EXPECT_EQ(painted, img);
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // An odd fill colour makes untouched pixels recognisable.
    img.fill(qRgb(1, 2, 3));
    return img;
}

TEST(DrawDibPart, CopiesAPartUnscaledFromTheTopLeft)
{
    const PackedDib dib = PackedDib::fromImage([] {
        QImage src(80, 60, QImage::Format_RGB32);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                src.setPixel(x, y, qRgb(x, y, 200));
        return src;
    }());
    QImage target = canvas(100, 80);
    {
        QPainter dc(&target);
        // The 40 x 30 part from source (0, 0) lands at (5, 6), so target (44, 35) shows source
        // (39, 29).
        EXPECT_TRUE(DrawDibPart(&dc, 5, 6, 40, 30, dib, 0, 0));
    }
    EXPECT_EQ(target.pixel(5, 6), qRgb(0, 0, 200));
    EXPECT_EQ(target.pixel(44, 35), qRgb(39, 29, 200));
    EXPECT_EQ(target.pixel(45, 35), qRgb(1, 2, 3)) << "nothing outside the rectangle";
    EXPECT_EQ(target.pixel(44, 36), qRgb(1, 2, 3));

    // A rectangle larger than the bitmap shows it once; the rest keeps what was there.
    target = canvas(100, 80);
    {
        QPainter dc(&target);
        // From source (10, 20) only 70 x 40 pixels remain, so the copy ends at target (69, 39),
        // which shows source (79, 59).
        EXPECT_TRUE(DrawDibPart(&dc, 0, 0, 100, 80, dib, 10, 20));
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(10, 20, 200));
    EXPECT_EQ(target.pixel(69, 39), qRgb(79, 59, 200));
    EXPECT_EQ(target.pixel(70, 39), qRgb(1, 2, 3));

    QPainter dc(&target);
    // A null bitmap draws nothing and returns false.
    EXPECT_FALSE(DrawDibPart(&dc, 0, 0, 10, 10, PackedDib(), 0, 0));
}

TEST(DrawDibStretched, FillsTheRectangleWithTheWholeBitmap)
{
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 255, 0));
    src.setPixel(0, 1, qRgb(0, 0, 255));
    src.setPixel(1, 1, qRgb(255, 255, 255));
    QImage target = canvas(10, 10);
    {
        QPainter dc(&target);
        // Each pixel of the 2 x 2 source fills a 4 x 4 block of the 8 x 8 rectangle from (1, 1) to
        // (8, 8).
        EXPECT_TRUE(DrawDibStretched(&dc, 1, 1, 8, 8, PackedDib::fromImage(src), 0, 0));
    }
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(8, 1), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(1, 8), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(8, 8), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(9, 9), qRgb(1, 2, 3));
}

TEST(DrawBitmap, CopiesReplaceAndRestoreThePainter)
{
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(qRgba(0, 0, 0, 0)); // a copy replaces the target even with transparent pixels
    src.setPixel(3, 3, qRgba(9, 9, 9, 255));
    QImage target = canvas(20, 20);
    {
        QPainter dc(&target);
        // Plus would add the colours. Because the transparent black at (2, 2) comes out black,
        // each call must copy instead, and afterwards the painter's mode and smoothing are as
        // before.
        dc.setCompositionMode(QPainter::CompositionMode_Plus);
        DrawBitmap(2, 2, &dc, src);
        DrawBitmapPart(10, 10, 2, 2, 2, 2, &dc, src);
        // The 4 x 4 picture stretched to 6 x 6 at (14, 0) puts source (3, 3) at target (19, 5);
        // that comparison masks off the alpha byte.
        StretchBitmap(14, 0, 6, 6, 0, 0, 4, 4, &dc, src);
        EXPECT_EQ(dc.compositionMode(), QPainter::CompositionMode_Plus);
        EXPECT_FALSE(dc.testRenderHint(QPainter::SmoothPixmapTransform));
    }
    EXPECT_EQ(target.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(5, 5), qRgb(9, 9, 9));
    EXPECT_EQ(target.pixel(11, 11), qRgb(9, 9, 9)) << "part (2,2)-(4,4) lands at (10,10)";
    EXPECT_EQ(target.pixel(12, 12), qRgb(1, 2, 3));
    EXPECT_EQ(target.pixel(19, 5) & 0xffffff, qRgb(9, 9, 9) & 0xffffff);
}

TEST(Palette, Kinds)
{
    struct Row
    {
        int kind, size;
        QRgb first, at9, last;
    };
    // Kinds 1 and 2 agree at the three checked entries, kind 3 has 64 entries running down from
    // white, and kinds 0 and 5 give a null palette.
    for (const Row& r : {Row{1, 256, qRgb(0, 0, 0), qRgb(32, 32, 0), qRgb(224, 224, 192)},
                         Row{2, 256, qRgb(0, 0, 0), qRgb(32, 32, 0), qRgb(224, 224, 192)},
                         Row{3, 64, qRgb(255, 255, 255), qRgb(219, 219, 219), qRgb(3, 3, 3)},
                         Row{4, 256, qRgb(0, 0, 0), qRgb(153, 51, 0), qRgb(248, 248, 248)}}) {
        const Palette p(r.kind);
        ASSERT_EQ(p.size(), r.size) << r.kind;
        EXPECT_EQ(p.entries().first(), r.first) << r.kind;
        EXPECT_EQ(p.entries().at(9), r.at9) << r.kind;
        EXPECT_EQ(p.entries().last(), r.last) << r.kind;
    }
    EXPECT_TRUE(Palette(0).isNull());
    EXPECT_TRUE(Palette(5).isNull());
}
} // namespace
