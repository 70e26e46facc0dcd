// Frame n of GetFrameBitmap is the n-th picture of a straight decode with FFmpeg's own decoder, for
// every codec and container we meet, with B-frames, in any order of requests.
#include "aviman.h"
#include "frame_converter.h"
#include "frame_index.h"
#include "frame_index_cache.h"
#include "frame_reader.h"
#include "frame_stamp.h"
#include "movie_writer.h"
#include "straight_decode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <random>

extern "C" {
#include <libavutil/log.h>
}

namespace {
using Codec = MovieWriter::Codec;

// Mean absolute difference of two pictures of one size, over the grey levels.
double meanDifference(const QImage& a, const QImage& b)
{
    // Pictures of different sizes score 255, the largest grey difference, so any size mismatch
    // fails every "< 2.0" check below.
    if (a.size() != b.size()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    // The sum is divided by the pixel count, so the result lies in 0..255; for 160 x 120 it
    // averages over 19200 pixels.
    return sum / (a.width() * a.height());
}

// One generated movie: codec, container chosen by file extension, B-frame limit and key-frame
// interval, plus the expected source of the frame index.
struct MovieCase
{
    const char* name;
    Codec codec;
    const char* extension;
    int maxBFrames;
    int keyInterval;
    bool fromPackets; // whether the packets alone settle which picture is frame n
};

class FrameAccessTest : public ::testing::TestWithParam<MovieCase>
{
protected:
    // 61 frames, numbered 0..60, so frame 60 is the last one and 61 is one past the end.
    static constexpr int kFrames = 61;

    // Writes a stamped movie into the test's own temporary folder and decodes it once straight
    // through; reference then holds picture n at index n and is the yardstick for every test of
    // the case.
    void SetUp() override
    {
        const MovieCase& c = GetParam();
        // The file name has a space in it, so every case also reads a path with spaces.
        path = dir.filePath(QStringLiteral("clip ") + QLatin1String(c.name) + QLatin1Char('.') +
                            QLatin1String(c.extension));
        MovieWriter::Settings s;
        s.size = QSize(160, 120);
        s.codec = c.codec;
        s.maxBFrames = c.maxBFrames;
        s.keyInterval = c.keyInterval;
        QString error;
        ASSERT_TRUE(MovieWriter::writeStamped(path, s, kFrames, &error)) << error.toStdString();
        reference = StraightDecode(path);
        // A straight decode that does not give all 61 pictures makes the comparisons below
        // meaningless, so the size is asserted first.
        ASSERT_EQ(int(reference.size()), kFrames);
    }

    QTemporaryDir dir;
    QString path;
    std::vector<QImage> reference;
};

TEST_P(FrameAccessTest, EveryFrameInRandomOrderIsTheStraightDecodesFrame)
{
    EXPECT_EQ(AviMan::GetFrameCount(path), quint32(kFrames));
    std::vector<int> order(kFrames);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed 7 gives the same shuffled order on every run, so a failing frame sequence can
    // be repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int n : order) {
        const PackedDib dib = AviMan::GetFrameBitmap(path, quint32(n));
        ASSERT_FALSE(dib.isNull()) << "frame " << n;
        EXPECT_EQ(dib.bitCount(), 24);
        const QImage picture = dib.toImage();
        // Two checks per frame: the stamp proves it is the right picture, and the mean difference
        // proves it was decoded like the reference.
        EXPECT_EQ(FrameStamp::read(picture), n);
        EXPECT_LT(meanDifference(picture, reference[std::size_t(n)]), 2.0) << "frame " << n;
    }
    // kFrames is one past the last frame; 0xffffffff checks that the largest unsigned index gives
    // no picture either.
    EXPECT_TRUE(AviMan::GetFrameBitmap(path, kFrames).isNull());
    EXPECT_TRUE(AviMan::GetFrameBitmap(path, 0xffffffffu).isNull());
}

// One reader, as a playback session uses it: jumps back and forth, then reads on frame by frame.
TEST_P(FrameAccessTest, OneReaderJumpsAndReadsOn)
{
    FrameReader reader;
    ASSERT_TRUE(reader.open(path));
    FrameConverter converter;
    // A null frame maps to -1, so a missing frame fails the comparison instead of being passed to
    // the converter.
    auto numberOf = [&](const AVFrame* f) { return f ? FrameStamp::read(converter.toImage(f)) : -1; };
    // Jumps go backward and forward, to neighbours (39 and 41 after 40, 24 after 25) and to both
    // ends, 0 and 60.
    for (int n : {40, 3, 39, 41, 60, 0, 25, 24, 12, 13})
        EXPECT_EQ(numberOf(reader.frame(n)), n);
    // After frame(13), next() carries on from 14, the frame after the last one requested, up to
    // 60.
    for (int n = 14; n < kFrames; ++n)
        ASSERT_EQ(numberOf(reader.next()), n);
    // Past frame 60 next() gives null, and frame(59) afterwards shows that the reader can still
    // jump back after reaching the end.
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_EQ(numberOf(reader.frame(59)), 59);
}

// The index read from the packets is the index the decoder's own walk finds, picture for picture.
TEST_P(FrameAccessTest, PacketIndexIsTheDecodersIndex)
{
    // build reads the index from packets where it can; buildByDecoding walks the decoder; both
    // must agree on the frame count, each frame's packet, its key packet, seekability and timing.
    const auto index = FrameIndex::build(path);
    const auto decoded = FrameIndex::buildByDecoding(path);
    ASSERT_TRUE(index && decoded);
    // fromPackets must match the row: false for the B-frame AVIs and VP9 in Matroska, true for the
    // rest.
    EXPECT_EQ(index->fromPackets(), GetParam().fromPackets);
    ASSERT_EQ(index->frameCount(), decoded->frameCount());
    ASSERT_EQ(index->packetCount(), decoded->packetCount());
    for (int n = 0; n < index->frameCount(); ++n) {
        EXPECT_EQ(index->frame(n).packet, decoded->frame(n).packet) << "frame " << n;
        EXPECT_EQ(index->keyPacketFor(n), decoded->keyPacketFor(n)) << "frame " << n;
    }
    EXPECT_EQ(index->seekable(), decoded->seekable());
    EXPECT_EQ(index->timing(), decoded->timing());
}

INSTANTIATE_TEST_SUITE_P(Movies, FrameAccessTest,
                         ::testing::Values(MovieCase{"mjpeg_avi", Codec::Mjpeg, "avi", 0, 1, true},
                                           MovieCase{"mpeg4_avi", Codec::Mpeg4, "avi", 0, 12, true},
                                           MovieCase{"mpeg4_bframes_avi", Codec::Mpeg4, "avi", 2, 12, false},
                                           MovieCase{"mpeg4_bframes_mp4", Codec::Mpeg4, "mp4", 2, 10, true},
                                           MovieCase{"h264_bframes_avi", Codec::H264, "avi", 3, 12, false},
                                           MovieCase{"h264_bframes_mp4", Codec::H264, "mp4", 3, 12, true},
                                           MovieCase{"h264_bframes_mkv", Codec::H264, "mkv", 3, 12, true},
                                           MovieCase{"vp9_mkv", Codec::Vp9, "mkv", 0, 12, false},
                                           MovieCase{"raw_avi", Codec::Raw, "avi", 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Phone movies come in sizes whose width is no multiple of the scaler's blocks: the picture is whole,
// and nothing is written past it (a 360 x 640 movie broke the heap).
TEST(FrameAccess, PicturesOfPhoneSizesAreWhole)
{
    QTemporaryDir dir;
    // Widths 360, 202 and 98 are the cases checked here, each written as a three-frame MPEG-4 AVI.
    for (const QSize size : {QSize(360, 640), QSize(202, 360), QSize(98, 74)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        MovieWriter::Settings s;
        s.size = size;
        s.codec = Codec::Mpeg4;
        // The file name carries the width, so each size gets its own file.
        const QString path = dir.filePath(QStringLiteral("phone-%1.avi").arg(size.width()));
        ASSERT_TRUE(MovieWriter::writeStamped(path, s, 3));
        const std::vector<QImage> reference = StraightDecode(path);
        ASSERT_EQ(reference.size(), 3u);
        // Frames 0 and 2 cover the first picture and one read after it.
        for (quint32 n : {0u, 2u}) {
            const PackedDib picture = AviMan::GetFrameBitmap(path, n);
            ASSERT_FALSE(picture.isNull());
            // The height is taken with abs because a DIB height may carry a sign that only marks
            // the row order.
            EXPECT_EQ(QSize(picture.width(), std::abs(picture.height())), size);
            EXPECT_LT(meanDifference(picture.toImage(), reference[n]), 2.0) << "frame " << n;
        }
        FrameReader reader;
        ASSERT_TRUE(reader.open(path));
        FrameConverter converter;
        // Scaling to half size must give exactly that size, for example 360 x 640 to 180 x 320,
        // and 202 x 360 to 101 x 180 with an odd width.
        const QImage half = converter.toImage(reader.frame(1), size / 2);
        EXPECT_EQ(half.size(), size / 2);
    }
}

// Each row is a frame rate as num/den and the microseconds per frame it must give, rounded to the
// nearest: 1000000/30 = 33333.3 gives 33333, 1000000/15 = 66666.7 gives 66667, and 1001/30000 s =
// 33366.7 gives 33367.
TEST(FrameAccess, TimingIsMicrosecondsPerFrame)
{
    QTemporaryDir dir;
    struct
    {
        int num, den;
        const char* extension;
        quint32 timing;
    } rows[] = {
        {30, 1, "avi", 33333}, {25, 1, "avi", 40000}, {15, 1, "mkv", 66667}, {30000, 1001, "mp4", 33367}};
    for (const auto& row : rows) {
        MovieWriter::Settings s;
        s.size = QSize(160, 120);
        s.rateNum = row.num;
        s.rateDen = row.den;
        const QString path =
            dir.filePath(QStringLiteral("rate%1.").arg(row.num) + QLatin1String(row.extension));
        ASSERT_TRUE(MovieWriter::writeStamped(path, s, 3));
        EXPECT_EQ(AviMan::GetFileTiming(path), row.timing) << row.num << "/" << row.den;
    }
}

// The first frame (thumbnails) and playing on from the start never wait for a scan of the whole file.
TEST(FrameAccess, FirstFramesNeedNoFullScan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.avi"));
    MovieWriter::Settings s;
    s.size = QSize(160, 120);
    s.codec = Codec::Mpeg4;
    s.maxBFrames = 2;
    ASSERT_TRUE(MovieWriter::writeStamped(path, s, 150));
    // Frame 0 and a straight read of all 150 frames must work while no index is cached for the
    // path.
    EXPECT_EQ(FrameStamp::read(AviMan::GetFrameBitmap(path, 0).toImage()), 0);
    FrameReader reader;
    ASSERT_TRUE(reader.open(path));
    FrameConverter converter;
    for (int n = 0; n < 150; ++n)
        ASSERT_EQ(FrameStamp::read(converter.toImage(reader.next())), n);
    EXPECT_EQ(reader.next(), nullptr);
    // Still no cached index after reading every frame: reading from the start did not build one.
    EXPECT_EQ(FrameIndexCache::find(path), nullptr);
    // Counting the frames is what builds the index and puts it in the cache.
    EXPECT_EQ(AviMan::GetFrameCount(path), 150u);
    EXPECT_NE(FrameIndexCache::find(path), nullptr);
}

// A file rewritten in place is counted again, not served from the cache.
TEST(FrameAccess, ChangedFileIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.avi"));
    MovieWriter::Settings s;
    s.size = QSize(160, 120);
    ASSERT_TRUE(MovieWriter::writeStamped(path, s, 10));
    EXPECT_EQ(AviMan::GetFrameCount(path), 10u);
    // Rewriting the same path with 14 frames must show the new count and the new last frame, not
    // the cached 10.
    ASSERT_TRUE(MovieWriter::writeStamped(path, s, 14));
    EXPECT_EQ(AviMan::GetFrameCount(path), 14u);
    EXPECT_EQ(FrameStamp::read(AviMan::GetFrameBitmap(path, 13).toImage()), 13);
}

// Damaged input: a clear failure or what can be read, never a crash or a hang.
QString writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

TEST(FrameAccess, NotMoviesFailClearly)
{
    QTemporaryDir dir;
    MovieWriter::Settings s;
    s.size = QSize(160, 120);
    const QString good = dir.filePath(QStringLiteral("good.avi"));
    ASSERT_TRUE(MovieWriter::writeStamped(good, s, 5));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    // The first 200 bytes of a valid movie give a file with a plausible header and no frames.
    const QByteArray header = goodFile.read(200);

    // Five inputs: an empty file, plain text, a header alone, a path that does not exist, and a
    // folder.
    for (const QString& path :
         {writeFile(dir.filePath(QStringLiteral("empty.avi")), {}),
          writeFile(dir.filePath(QStringLiteral("text.avi")), "just some text, not a movie\n"),
          writeFile(dir.filePath(QStringLiteral("header-only.avi")), header),
          dir.filePath(QStringLiteral("missing.avi")), dir.path()}) {
        // Each query fails with zero or a null picture, for frame 0 as well as frame 5.
        EXPECT_EQ(AviMan::GetFrameCount(path), 0u) << path.toStdString();
        EXPECT_EQ(AviMan::GetFileTiming(path), 0u) << path.toStdString();
        EXPECT_TRUE(AviMan::GetFrameBitmap(path, 0).isNull()) << path.toStdString();
        EXPECT_TRUE(AviMan::GetFrameBitmap(path, 5).isNull()) << path.toStdString();
    }
}

// Cut off, or overwritten in the middle: the frames that can be read, exactly as a straight decode
// finds them, and never a crash or a hang.
class DamagedMovieTest : public ::testing::TestWithParam<MovieCase>
{
};

TEST_P(DamagedMovieTest, FramesAreWhatAStraightDecodeFinds)
{
    const MovieCase& c = GetParam();
    QTemporaryDir dir;
    MovieWriter::Settings s;
    s.size = QSize(160, 120);
    s.codec = c.codec;
    s.maxBFrames = c.maxBFrames;
    s.keyInterval = c.keyInterval;
    const QString good = dir.filePath(QStringLiteral("good.") + QLatin1String(c.extension));
    ASSERT_TRUE(MovieWriter::writeStamped(good, s, 60));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();

    QByteArray scribbled = bytes;
    // Overwrites 500 bytes starting at two fifths of the file with a pattern taken from the
    // position; for a 10000-byte file that is bytes 4000 to 4499.
    for (int i = int(bytes.size()) * 2 / 5; i < int(bytes.size()) * 2 / 5 + 500; ++i)
        scribbled[i] = char(i * 37);
    const QString suffix = QLatin1String(".") + QLatin1String(c.extension);
    for (const QString& path :
         {writeFile(dir.filePath(QStringLiteral("truncated") + suffix), bytes.left(bytes.size() * 3 / 5)),
          writeFile(dir.filePath(QStringLiteral("scribbled") + suffix), scribbled)}) {
        SCOPED_TRACE(path.toStdString());
        // The straight decode of the damaged file, not of the intact one, is what the frames must
        // match.
        const std::vector<QImage> reference = StraightDecode(path);
        const quint32 count = AviMan::GetFrameCount(path);
        EXPECT_EQ(count, quint32(reference.size()));
        // count - 1 and the probes below are only valid with at least one frame, so this is
        // asserted.
        ASSERT_GT(count, 0u);
        // Probes the last frame first, then the start, the middle and its neighbour, and a third
        // of the way in.
        for (quint32 n : {count - 1, 0u, count / 2, count / 2 + 1, count / 3})
            EXPECT_LT(meanDifference(AviMan::GetFrameBitmap(path, n).toImage(), reference[n]), 2.0)
                << "frame " << n;
        // count is one past the last readable frame, so it must give no picture.
        EXPECT_TRUE(AviMan::GetFrameBitmap(path, count).isNull());
    }
}

// A movie whose container is damaged beyond recognition, in which FFmpeg finds a bare MPEG-4 stream
// (found by fuzzing): the parser cuts its packets, one of which holds two pictures, so only decoding
// counts them. Every frame reading on gives is one the count has.
TEST(DamagedMovie, ABareStreamIsCountedByDecoding)
{
    QTemporaryDir dir;
    MovieWriter::Settings s;
    s.size = QSize(64, 48);
    s.codec = Codec::Mpeg4;
    s.maxBFrames = 2;
    s.keyInterval = 4;
    const QString good = dir.filePath(QStringLiteral("good.avi"));
    {
        MovieWriter writer(s);
        ASSERT_TRUE(writer.open(good));
        // Twelve flat pictures whose hue steps by 30 degrees, with a key every 4 frames and up to
        // 2 B-frames.
        for (int n = 0; n < 12; ++n) {
            QImage picture(s.size, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(n * 30, 200, 200));
            ASSERT_TRUE(writer.write(picture));
        }
        ASSERT_TRUE(writer.close());
    }
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    QByteArray bytes = goodFile.readAll();
    // Each offset is taken modulo the file size, so the written byte lies inside the file whatever
    // its length.
    bytes[0xffb0 % bytes.size()] = 0;
    bytes[0xd021 % bytes.size()] = 0;
    bytes[0] = char(0xff); // no "RIFF": not an AVI file any more
    const QString path = writeFile(dir.filePath(QStringLiteral("bare.avi")), bytes);

    const std::vector<QImage> reference = StraightDecode(path);
    // The count must equal what the straight decode finds in the damaged file.
    const quint32 count = AviMan::GetFrameCount(path);
    EXPECT_EQ(count, quint32(reference.size()));
    FrameReader reader;
    ASSERT_TRUE(reader.open(path));
    int read = 0;
    // Counts the frames next() gives until it returns null; each must be one the count includes.
    while (reader.next())
        ++read;
    EXPECT_EQ(read, int(count));
}

// Three cases for damaged input: intra-only MJPEG, MPEG-4 with B-frames in AVI, and H.264 with
// B-frames in Matroska.
INSTANTIATE_TEST_SUITE_P(Movies, DamagedMovieTest,
                         ::testing::Values(MovieCase{"mjpeg_avi", Codec::Mjpeg, "avi", 0, 1, true},
                                           MovieCase{"mpeg4_bframes_avi", Codec::Mpeg4, "avi", 2, 10, false},
                                           MovieCase{"h264_bframes_mkv", Codec::H264, "mkv", 3, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

int main(int argc, char** argv)
{
    // The application object is created before any test runs.
    QGuiApplication app(argc, argv);
    // Silences FFmpeg's logging, which damaged inputs would otherwise fill.
    av_log_set_level(AV_LOG_QUIET);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
