/*
 * Checks that MovieWriter produces movies whose straight decode shows frames 0, 1, 2 ... in order,
 * for each codec and container pair listed, that FrameStamp's draw and read agree, and that the
 * writer refuses what it cannot write. Each parameterised case writes 25 pictures at 176 x 144
 * with a key every 10 frames, decodes the file back with StraightDecode, and reads every picture's
 * stamp. The refusal test covers an odd width, a missing folder, an unknown extension and a write
 * before open.
 */
#include "frame_stamp.h"
#include "movie_writer.h"
#include "straight_decode.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {
struct WriterCase
{
    const char* name;
    MovieWriter::Codec codec;
    const char* extension;
    // The B-frame limit passed straight to the writer's settings; rows use 0, 2, 3 and -1.
    int maxBFrames;
};

class MovieWriterTest : public ::testing::TestWithParam<WriterCase>
{
};

// Every codec and container the tests of the program use: the straight decode of what was written
// must show frames 0, 1, 2 ... in order, each readable by its stamp.
TEST_P(MovieWriterTest, WritesStampedFramesInOrder)
{
    const WriterCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("movie.") + QLatin1String(c.extension));
    MovieWriter::Settings settings;
    settings.size = QSize(176, 144);
    settings.codec = c.codec;
    settings.keyInterval = 10;
    settings.maxBFrames = c.maxBFrames;
    QString error;
    // On failure the writer's error text is printed with the assertion.
    ASSERT_TRUE(MovieWriter::writeStamped(path, settings, 25, &error)) << error.toStdString();

    const std::vector<QImage> pictures = StraightDecode(path);
    ASSERT_EQ(pictures.size(), 25u);
    for (int n = 0; n < 25; ++n) {
        // Decoded pictures keep the written size exactly.
        EXPECT_EQ(pictures[n].size(), settings.size);
        EXPECT_EQ(FrameStamp::read(pictures[n]), n) << "picture " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieWriterTest,
                         ::testing::Values(WriterCase{"mjpeg_avi", MovieWriter::Codec::Mjpeg, "avi", 0},
                                           WriterCase{"mpeg4_bframes_avi", MovieWriter::Codec::Mpeg4, "avi",
                                                      2},
                                           WriterCase{"mpeg4_mp4", MovieWriter::Codec::Mpeg4, "mp4", 2},
                                           WriterCase{"h264_bframes_mkv", MovieWriter::Codec::H264, "mkv", 3},
                                           WriterCase{"h264_bframes_avi", MovieWriter::Codec::H264, "avi", 3},
                                           WriterCase{"h264_mp4", MovieWriter::Codec::H264, "mp4", -1},
                                           WriterCase{"vp9_mkv", MovieWriter::Codec::Vp9, "mkv", 0},
                                           WriterCase{"raw_avi", MovieWriter::Codec::Raw, "avi", 0},
                                           WriterCase{"raw_mkv", MovieWriter::Codec::Raw, "mkv", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MovieWriter, StampReadsBackFromTheDrawnPicture)
{
    // Round trip at the smallest size the stamp allows, from 0 up to the largest number it can
    // hold.
    for (int n : {0, 1, 5, 1000, FrameStamp::kMaxNumber})
        EXPECT_EQ(FrameStamp::read(FrameStamp::draw(n, QSize(FrameStamp::kMinWidth, FrameStamp::kMinHeight))),
                  n);
    QImage plain(176, 144, QImage::Format_RGB32);
    plain.fill(Qt::gray);
    // A picture with no stamp reads as -1.
    EXPECT_EQ(FrameStamp::read(plain), -1);
}

TEST(MovieWriter, RefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    MovieWriter::Settings odd;
    // Width 175 is odd while 176 above is accepted, so the open fails and leaves an error text.
    odd.size = QSize(175, 144);
    MovieWriter oddWriter(odd);
    EXPECT_FALSE(oddWriter.open(dir.filePath(QStringLiteral("odd.avi"))));
    EXPECT_FALSE(oddWriter.errorString().isEmpty());

    MovieWriter noFolder;
    EXPECT_FALSE(noFolder.open(dir.filePath(QStringLiteral("missing/folder/movie.avi"))));
    EXPECT_FALSE(noFolder.errorString().isEmpty());

    MovieWriter noContainer;
    // Only the failure is checked here, not the error text.
    EXPECT_FALSE(noContainer.open(dir.filePath(QStringLiteral("movie.unknown-extension"))));

    MovieWriter notOpen;
    // Writing before open returns false rather than writing anything.
    EXPECT_FALSE(notOpen.write(FrameStamp::draw(0, QSize(352, 288))));
}
} // namespace

int main(int argc, char** argv)
{
    // Drawing the stamp's digits needs fonts, which need a GUI application object.
    QGuiApplication app(argc, argv);
    // FFmpeg keeps printing errors here, while the other tests silence it entirely.
    av_log_set_level(AV_LOG_ERROR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
