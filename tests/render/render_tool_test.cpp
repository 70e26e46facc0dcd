// cinefold-tool project and render, run as a user runs them.
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// The result of one run of the tool: its status and everything it printed, read as UTF-8.
struct ToolRun
{
    // The exit code, or -1 when the process did not exit normally, so a crash never passes a check
    // for 0 or 1.
    int status;
    QString out;
    QString err;
};

// Runs cinefold-tool from the folder named by CINEFOLD_STAGE_DIR, with "--home dir" put before the
// given arguments and dir as the working directory, so relative names such as "p.ini" and
// "clip.avi" resolve inside the test's temporary directory. It waits up to 120 seconds.
ToolRun tool(const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setProgram(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/cinefold-tool"));
    p.setArguments(QStringList{QStringLiteral("--home"), dir} + args);
    p.setWorkingDirectory(dir);
    p.start();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class RenderTool : public ::testing::Test
{
protected:
    // Each test starts with four inputs: a 45-frame movie, a magenta 120 x 90 bitmap, a sound file
    // and a text file that is neither picture, movie nor sound; the refusal cases lean on the last
    // one.
    void SetUp() override
    {
        fixture::MovieSpec spec;
        spec.frames = 45;
        ASSERT_TRUE(fixture::MakeMovie(dir.filePath(QStringLiteral("clip.avi")), spec));
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        ASSERT_TRUE(fixture::MakeBmp(dir.filePath(QStringLiteral("still.bmp")), picture));
        ASSERT_TRUE(fixture::MakeWav(dir.filePath(QStringLiteral("music.wav")), 1, 44100, 2, 1234));
        QFile text(dir.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("just words\n");
    }
    // Made before SetUp runs and removed with the fixture, so each test works in a fresh, empty
    // directory.
    QTemporaryDir dir;
};

TEST_F(RenderTool, ProjectThenRenderMakesTheMovie)
{
    // The project takes frames 5 to 35 of the clip, then the still shown for 2 seconds with the
    // music under it, then the whole clip again, rendered at 10 fps into movie.avi.
    const ToolRun p =
        tool({QStringLiteral("project"), QStringLiteral("p.ini"), QStringLiteral("--out"),
              QStringLiteral("movie.avi"), QStringLiteral("--fps"), QStringLiteral("10"),
              QStringLiteral("--image-seconds"), QStringLiteral("2"), QStringLiteral("clip.avi@5-35"),
              QStringLiteral("still.bmp+music.wav"), QStringLiteral("clip.avi")},
             dir.path());
    ASSERT_EQ(p.status, 0) << p.err.toStdString();
    const ToolRun r = tool({QStringLiteral("render"), QStringLiteral("p.ini")}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Standard output must end on the line "100%", so a render that stops early fails here even
    // with status 0.
    EXPECT_TRUE(r.out.endsWith(QLatin1String("100%\n"))) << r.out.toStdString();
    // The sound check below expects 2 × 4.5 × 44100 = 396900 entries, so a sample dropped or added
    // at either join of the three parts fails it.
    const fixture::MovieFacts facts = fixture::Probe(dir.filePath(QStringLiteral("movie.avi")));
    EXPECT_EQ(facts.videoCodec, QStringLiteral("mpeg4"));
    // 1 s + 2 s + 1.5 s at 10 fps, the sound to the sample.
    EXPECT_EQ(fixture::ReadSound(dir.filePath(QStringLiteral("movie.avi"))).size(),
              std::size_t(2 * 4.5 * 44100));
}

TEST_F(RenderTool, BadInputIsRefusedInOneLine)
{
    const QString out = QStringLiteral("--out");
    const QString movie = QStringLiteral("movie.avi");
    const QString ini = QStringLiteral("p.ini");
    struct Case
    {
        const char* name;
        QStringList args;
        const char* says;
    };
    // Each case breaks one rule: equal IN and OUT marks, an OUT of 46 on a 45-frame clip, a mark
    // that is not a number, an input that is neither movie nor picture, music that is not sound, a
    // zero frame rate, a missing project and a text file read as a project. The expected text is
    // only a fragment the message must contain.
    const Case cases[] = {
        {"equal marks",
         {QStringLiteral("project"), ini, out, movie, QStringLiteral("clip.avi@10-10")},
         "IN < OUT"},
        {"mark past the end",
         {QStringLiteral("project"), ini, out, movie, QStringLiteral("clip.avi@0-46")},
         "45"},
        {"bad mark text",
         {QStringLiteral("project"), ini, out, movie, QStringLiteral("clip.avi@x-3")},
         "IN-OUT"},
        {"not a movie", {QStringLiteral("project"), ini, out, movie, QStringLiteral("notes.txt")}, "neither"},
        {"music not sound",
         {QStringLiteral("project"), ini, out, movie, QStringLiteral("still.bmp+notes.txt")},
         "not a sound"},
        {"frame rate",
         {QStringLiteral("project"), ini, out, movie, QStringLiteral("--fps"), QStringLiteral("0"),
          QStringLiteral("clip.avi")},
         "frame rate"},
        {"no project", {QStringLiteral("render"), QStringLiteral("none.ini")}, "cannot read"},
        {"text as project", {QStringLiteral("render"), QStringLiteral("notes.txt")}, "Output file"},
    };
    // Cases run one after another in the same directory; each must exit with 1, print exactly one
    // line on standard error, and leave neither p.ini nor movie.avi behind, so a refused command
    // writes nothing.
    for (const Case& c : cases) {
        const ToolRun r = tool(c.args, dir.path());
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(ini))) << c.name;
        EXPECT_FALSE(QFile::exists(dir.filePath(movie))) << c.name;
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The application object lives for the whole test run, made before any test starts.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
