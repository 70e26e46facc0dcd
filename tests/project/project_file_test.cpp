/*
 * Checks the text that ProjectFile writes for a render job against exact expected text. Each test
 * writes real or hand-built clips through a ProfSerializer into a temporary file, reads the file
 * back as UTF-8 and compares it as a whole or by substring. A custom main creates a
 * QGuiApplication before gtest runs the tests.
 */
#include "avi_obj.h"
#include "bmp_obj.h"
#include "dib_file.h"
#include "movie_writer.h"
#include "project_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {
// Returns an empty string when the file cannot be opened, so a missing project shows up as a full
// mismatch against the expected text rather than a crash.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A trimmed video followed by a still with its sound: the keys, their order and their values are what the
// renderer reads, byte for byte.
TEST(ProjectFile, VideoThenStillGolden)
{
    QTemporaryDir dir;
    // Points the home variable at the temporary directory; the expected music2 value below is
    // built from this same directory path.
    qputenv("CINEFOLD_HOME", dir.path().toLocal8Bit());
    const QString movie = dir.filePath(QStringLiteral("V00001.avi"));
    // Writes a 45-frame movie, so both marks given below (40 and 10) fall inside the clip.
    ASSERT_TRUE(MovieWriter::writeStamped(movie, MovieWriter::Settings{}, 45));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const QString still = dir.filePath(QStringLiteral("I00001.bmp"));
    ASSERT_TRUE(WriteDibFile(still, PackedDib::fromImage(picture)));

    AviObj video;
    video.SetFile(movie);
    // SetMarks(40, 10) must come out as markin1=10 and markout1=40 in the expected text.
    video.SetMarks(40, 10);
    BmpObj image;
    image.SetFile(still);
    const QString project = dir.filePath(QStringLiteral("~render.tmp"));
    ProfSerializer out(project);
    ProjectMovie output;
    output.name = QStringLiteral("/home/u/cinefold/result_pool/M00007.avi");
    output.tempDir = QStringLiteral("/tmp/q_temp-1000");
    output.frameRate = 15;
    ProjectFile::WriteOutput(out, output);
    // The last argument is the still's duration, expected back as duration2=3.
    ProjectFile::WriteInputs(out, {ProjectClip::of(video), ProjectClip::of(image)}, 3);

    // The paths are filled in with arg() after the literal is built, so the golden text holds the
    // real temporary paths in the order movie, still, directory.
    const QString expected = QStringLiteral("[Output file]\n"
                                            "name=/home/u/cinefold/result_pool/M00007.avi\n"
                                            "temp dir=/tmp/q_temp-1000\n"
                                            "width=352\n"
                                            "height=288\n"
                                            "framerate=15\n"
                                            "type=A/V\n"
                                            "format=avi\n"
                                            "quality=50\n"
                                            "[Input file]\n"
                                            "total=2\n"
                                            "file1=%1\n"
                                            "type1=avi\n"
                                            "markin1=10\n"
                                            "markout1=40\n"
                                            "framerate1=33333\n"
                                            "file2=%2\n"
                                            "type2=bmp\n"
                                            "duration2=3\n"
                                            "music2=%3/music.wav\n")
                                 .arg(movie, still, dir.path());
    EXPECT_EQ(readAll(project), expected);
}

// A clip of another kind writes no keys but keeps its number; "exe" names the self-playing format.
TEST(ProjectFile, OtherKindsKeepTheirNumber)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.ini"));
    ProfSerializer out(project);
    ProjectMovie output;
    output.name = QStringLiteral("/r/M00001.exe");
    output.exe = true;
    ProjectFile::WriteOutput(out, output);
    // A default-constructed clip is not an image; it still counts in total=2 and takes number 1,
    // so the still becomes file2.
    ProjectClip other;
    ProjectClip still;
    still.kind = ProjectClip::Kind::Image;
    still.path = QStringLiteral("/p/I1.bmp");
    ProjectFile::WriteInputs(out, {other, still}, 1);
    const QString text = readAll(project);
    EXPECT_TRUE(text.contains(QLatin1String("format=exe\n")));
    EXPECT_TRUE(text.contains(QLatin1String("total=2\nfile2=/p/I1.bmp\ntype2=bmp\nduration2=1\nmusic2=\n")))
        << text.toStdString();
    // No key of the first clip may appear, since its kind writes nothing.
    EXPECT_FALSE(text.contains(QLatin1String("file1=")));
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
