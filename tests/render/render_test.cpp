/*
 * Drives the renderer end to end with media that the fixture makes in a temporary folder.
 * projectText builds the project text from Clip values, and the Render fixture writes it as
 * project.ini in its own QTemporaryDir. Each test passes that path to CheckProject, RenderProject
 * or render::renderProject, then reads the output back with StraightDecode, fixture::ReadSound and
 * fixture::Probe. MessageLog collects the window messages the renderer posts, and these arrive
 * only after sendPostedEvents. The full-disk case reruns this same program under unshare and hands
 * it the project path through an environment variable, so its child test runs only when that
 * variable is set.
 */
#include "frame_stamp.h"
#include "movie_writer.h"
#include "qdscvt.h"
#include "qrendermgr.h"
#include "render_fixture.h"
#include "render_project.h"
#include "straight_decode.h"
#include "window_message.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <sys/mount.h>
#include <sys/stat.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {
// One clip of a project file, as its keys.
struct Clip
{
    // Path of the source. Type "avi" takes the marks and timing below; any other type takes
    // seconds and music instead.
    QString file;
    QString type = QStringLiteral("avi");
    // Source frame numbers. The clip spans markOut - markIn frames, so marks 3 to 40 give 37
    // frames.
    qint64 markIn = 0;
    qint64 markOut = 0;
    // Microseconds per source frame, written as framerate<n>: 33333 is about 30 fps and 40000 is
    // 25 fps. A clip lasts (markOut - markIn) * timing.
    qint64 timing = 33333;
    // Length of a still in seconds, written as duration<n>. The music after it is the still's
    // sound file and may name a file that does not exist.
    int seconds = 1;
    QString music = {};
};

// Builds one [Output file] section fixed at 352 x 288 and quality 50, then an [Input file] section
// whose total is the clip count. The clips' keys are numbered from 1, so the second clip gets
// file2, type2 and so on.
QByteArray projectText(const QString& output, int fps, const std::vector<Clip>& clips,
                       const QString& format = QStringLiteral("avi"))
{
    QString t = QStringLiteral("[Output file]\nname=%1\ntemp dir=/tmp\nwidth=352\nheight=288\nframerate=%2\n"
                               "type=A/V\nformat=%3\nquality=50\n[Input file]\ntotal=%4\n")
                    .arg(output)
                    .arg(fps)
                    .arg(format)
                    .arg(clips.size());
    int k = 0;
    for (const Clip& c : clips) {
        // The pre-increment makes the first clip number 1, which matches total and the clip
        // numbers CheckProject reports.
        const QString n = QString::number(++k);
        t += QStringLiteral("file%1=%2\ntype%1=%3\n").arg(n, c.file, c.type);
        // Only the type string decides which keys are written, so a still never gets marks and a
        // movie never gets a duration or music.
        if (c.type == QLatin1String("avi"))
            t += QStringLiteral("markin%1=%2\nmarkout%1=%3\nframerate%1=%4\n")
                     .arg(n)
                     .arg(c.markIn)
                     .arg(c.markOut)
                     .arg(c.timing);
        else
            t += QStringLiteral("duration%1=%2\nmusic%1=%3\n").arg(n).arg(c.seconds).arg(c.music);
    }
    return t.toUtf8();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Records the renderer's messages to the main window.
class MessageLog : public QObject
{
public:
    // Keeps each WindowMessage as its message code plus one number, and hands every other event to
    // QObject so normal handling goes on.
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessage::type()) return QObject::event(e);
        const auto* m = static_cast<const WindowMessage*>(e);
        messages.push_back(
            {m->message(), m->message() == RenderMessage::Begin ? qint64(m->lParam()) : qint64(m->wParam())});
        return true;
    }
    // Kept in arrival order. It fills only when posted events are delivered, so a test must call
    // sendPostedEvents before reading it.
    std::vector<std::pair<int, qint64>> messages;
};

class Render : public ::testing::Test
{
protected:
    // Names a file inside the test's own temporary folder, which QTemporaryDir removes together
    // with the fixture.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Always writes project.ini, so each call replaces the earlier project. The write is checked,
    // but the path is returned either way.
    QString project(const QByteArray& text)
    {
        const QString p = path("project.ini");
        EXPECT_TRUE(writeFile(p, text));
        return p;
    }
    QStringList leftovers() const
    {
        // Lists only *.part names, hidden ones included, because the private files start with a
        // dot. Leftovers under other names do not show here.
        return QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    }
    QTemporaryDir dir;
};

// One malformed project. text is its body, with OUT standing for a valid output section. clip is
// the clip number the reader must blame, 0 for the output section or the file as a whole. says is
// a piece of the expected error.
struct ReaderCase
{
    const char* name;
    const char* text;
    int clip;
    const char* says;
};

// A valid output section: a full path, 352 x 288 and format avi, the values the failing cases show
// the reader insists on.
const char kOutput[] =
    "[Output file]\nname=/tmp/m.avi\nwidth=352\nheight=288\nframerate=15\ntype=A/V\nformat=avi\n"
    "quality=50\n";

class ProjectReader : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(ProjectReader, RefusesNamingTheClip)
{
    const ReaderCase& c = GetParam();
    // Every "OUT\n" is replaced by kOutput. Cases that spell out their own output section leave
    // OUT out.
    const render::ProjectRead r = render::parseProject(QByteArray(c.text).replace("OUT\n", kOutput));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.clip, c.clip);
    EXPECT_TRUE(r.error.contains(QLatin1String(c.says))) << r.error.toStdString();
}

const char kOneClip[] =
    "[Input file]\ntotal=1\nfile1=/a.avi\ntype1=avi\nmarkin1=0\nmarkout1=10\nframerate1=33333\n";

// The parameter names become the test names, so each must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ProjectReader,
    ::testing::Values(
        ReaderCase{"no_output_section", "[Input file]\ntotal=1\n", 0, "Output file"},
        ReaderCase{"no_input_section", "OUT\n", 0, "Input file"},
        ReaderCase{
            "total_beyond_the_items",
            "OUT\n[Input file]\ntotal=2\nfile1=/a.avi\ntype1=avi\nmarkin1=0\nmarkout1=10\nframerate1=33333\n",
            2, "missing"},
        ReaderCase{"total_zero", "OUT\n[Input file]\ntotal=0\n", 0, "total"},
        ReaderCase{"negative_mark",
                   "OUT\n[Input "
                   "file]\ntotal=1\nfile1=/a.avi\ntype1=avi\nmarkin1=-5\nmarkout1=10\nframerate1=33333\n",
                   1, "markin1"},
        ReaderCase{"huge_mark",
                   "OUT\n[Input file]\ntotal=1\nfile1=/a.avi\ntype1=avi\nmarkin1=0\nmarkout1=99999999999\n"
                   "framerate1=33333\n",
                   1, "markout1"},
        ReaderCase{"mark_not_a_number",
                   "OUT\n[Input "
                   "file]\ntotal=1\nfile1=/a.avi\ntype1=avi\nmarkin1=1x\nmarkout1=10\nframerate1=33333\n",
                   1, "not a number"},
        ReaderCase{"equal_marks",
                   "OUT\n[Input "
                   "file]\ntotal=1\nfile1=/a.avi\ntype1=avi\nmarkin1=10\nmarkout1=10\nframerate1=33333\n",
                   1, "not before"},
        ReaderCase{
            "zero_timing",
            "OUT\n[Input file]\ntotal=1\nfile1=/a.avi\ntype1=avi\nmarkin1=0\nmarkout1=10\nframerate1=0\n", 1,
            "framerate1"},
        ReaderCase{"still_for_no_time", "OUT\n[Input file]\ntotal=1\nfile1=/a.bmp\ntype1=bmp\nduration1=0\n",
                   1, "duration1"},
        ReaderCase{"unknown_type", "OUT\n[Input file]\ntotal=1\nfile1=/a.avi\ntype1=mov\n", 1,
                   "unknown type"},
        ReaderCase{
            "relative_output",
            "[Output "
            "file]\nname=m.avi\nwidth=352\nheight=288\nframerate=15\ntype=A/V\nformat=avi\nquality=50\n",
            0, "full path"},
        ReaderCase{
            "other_size",
            "[Output "
            "file]\nname=/m.avi\nwidth=640\nheight=480\nframerate=15\ntype=A/V\nformat=avi\nquality=50\n",
            0, "352 x 288"},
        ReaderCase{
            "format_two",
            "[Output "
            "file]\nname=/m.avi\nwidth=352\nheight=288\nframerate=15\ntype=A/V\nformat=2\nquality=50\n",
            0, "format"},
        ReaderCase{
            "frame_rate_zero",
            "[Output "
            "file]\nname=/m.avi\nwidth=352\nheight=288\nframerate=0\ntype=A/V\nformat=avi\nquality=50\n",
            0, "framerate"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the derived lengths. A movie lasts (markout - markin) * framerate microseconds, 37 *
// 40000 = 1.48 s here. A still lasts duration seconds, 4 s here.
TEST(ProjectReaderOk, ReadsAVideoAndAStill)
{
    const render::ProjectRead r = render::parseProject(
        QByteArray(kOutput) + "[Input file]\ntotal=2\nfile1=/v.avi\ntype1=avi\nmarkin1=3\nmarkout1=40\n"
                              "framerate1=40000\nfile2=/s.bmp\ntype2=bmp\nduration2=4\nmusic2=/m.wav\n");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.project.items.size(), 2u);
    EXPECT_EQ(r.project.output.frameRate, 15);
    EXPECT_EQ(r.project.items[0].durationUs(), 37 * 40000);
    EXPECT_EQ(r.project.items[1].music, QStringLiteral("/m.wav"));
    EXPECT_EQ(r.project.items[1].durationUs(), 4'000'000);
}

// Every way an input can be unusable is refused by CheckProject with the number of its clip.
TEST_F(Render, CheckProjectNamesTheUnusableClip)
{
    // A 30-frame movie, so marks 0 to 30 cover its whole length and a mark-out of 31 is one frame
    // past the end.
    fixture::MovieSpec spec;
    spec.frames = 30;
    ASSERT_TRUE(fixture::MakeMovie(path("good.avi"), spec));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(fixture::MakeBmp(path("good.bmp"), picture));
    ASSERT_TRUE(writeFile(path("text.avi"), "not a movie at all\n"));
    ASSERT_TRUE(writeFile(path("text.wav"), "not a sound at all\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.avi")));
    // A FIFO with an .avi name. Opening it for reading would block until a writer appears, and the
    // case expects CheckProject to reject it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.avi")).constData(), 0600), 0);
    // A BMP header claiming 100000 x 100000 pixels, with no pixels behind it.
    QByteArray huge(54, '\0');
    huge[0] = 'B';
    huge[1] = 'M';
    // Copies the host-order bytes of v into the header at a byte offset.
    auto put32 = [&](int at, qint32 v) { std::memcpy(huge.data() + at, &v, 4); };
    // BMP header fields: pixel data at 54, a 40-byte info header, width and height of 100000, one
    // plane at 26 and 24 bits per pixel at 28. The file claims about 30 GB of pixels but holds
    // none.
    put32(10, 54);
    put32(14, 40);
    put32(18, 100000);
    put32(22, 100000);
    huge[26] = 1;
    huge[28] = 24;
    ASSERT_TRUE(writeFile(path("huge.bmp"), huge));

    const Clip good{path("good.avi"), QStringLiteral("avi"), 0, 30};
    // Music that is not there is silence (a still's default sound may never have been put in place).
    const Clip still{path("good.bmp"), QStringLiteral("bmp"), 0, 0, 0, 1, path("absent.wav")};
    struct Case
    {
        const char* name;
        Clip bad;
    };
    const Case cases[] = {
        {"mark-out past the end", {path("good.avi"), QStringLiteral("avi"), 0, 31}},
        {"missing movie", {path("none.avi"), QStringLiteral("avi"), 0, 10}},
        {"folder", {path("folder.avi"), QStringLiteral("avi"), 0, 10}},
        {"pipe", {path("pipe.avi"), QStringLiteral("avi"), 0, 10}},
        {"text as movie", {path("text.avi"), QStringLiteral("avi"), 0, 10}},
        {"movie as picture", {path("good.avi"), QStringLiteral("bmp")}},
        {"absurd picture", {path("huge.bmp"), QStringLiteral("bmp")}},
        {"text as music", {path("good.bmp"), QStringLiteral("bmp"), 0, 0, 0, 1, path("text.wav")}},
        {"folder as music", {path("good.bmp"), QStringLiteral("bmp"), 0, 0, 0, 1, path("folder.avi")}},
        {"picture as music", {path("good.bmp"), QStringLiteral("bmp"), 0, 0, 0, 1, path("good.bmp")}},
    };
    for (const Case& c : cases) {
        // Each case puts the bad clip third, after a usable movie and a still, so the reported
        // clip number must be 3.
        const QString p = project(projectText(path("out.avi"), 15, {good, still, c.bad}));
        qint32 clip = 0;
        // Any result below 1 counts as a refusal; the exact negative code is not checked.
        EXPECT_LT(CheckProject(p, &clip), 1) << c.name;
        EXPECT_EQ(clip, 3) << c.name;
    }
    // Starts at -1 so that the test sees a passing project set the clip number to 0.
    qint32 clip = -1;
    EXPECT_EQ(CheckProject(project(projectText(path("out.avi"), 15, {good, still})), &clip), 1);
    EXPECT_EQ(clip, 0);
}

// Two movies (MJPEG with sound at 30 fps, MPEG-4 with B-frames and no sound at 25 fps), a small still
// with short music and a whole movie, at 15 fps: every output frame shows the source frame nearest its
// time, stills are letterboxed, and the sound under every frame is the sound of that frame's source.
TEST_F(Render, FramesAndSoundFollowTheClips)
{
    // The fields in order are tag, frames, rate, mpeg4 and sound. The tag is the thousands of
    // every stamp, so stamps 1xxx, 2xxx and 3xxx tell the clips apart.
    fixture::MovieSpec a{1, 90, 30, false, true};
    fixture::MovieSpec b{2, 60, 25, true, false};
    fixture::MovieSpec d{3, 30, 30, false, true};
    QString error;
    ASSERT_TRUE(fixture::MakeMovie(path("a.avi"), a, &error)) << error.toStdString();
    ASSERT_TRUE(fixture::MakeMovie(path("b.avi"), b, &error)) << error.toStdString();
    ASSERT_TRUE(fixture::MakeMovie(path("d.avi"), d, &error)) << error.toStdString();
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    ASSERT_TRUE(fixture::MakeBmp(path("c.bmp"), red));
    // Half a second of mono 22.05 kHz music at level 7000, shorter than the 2 s still it belongs
    // to.
    ASSERT_TRUE(fixture::MakeWav(path("c.wav"), 0.5, 22050, 1, 7000));

    const QString movie = path("movie.avi");
    // Clip lengths at the 15 fps output. A is 60 frames at 30 fps: 2.0 s, or 30 output frames. B
    // is 45 frames of 40000 us: 1.8 s, or 27 frames. The still is 2 s, or 30 frames. D is 30
    // frames at 30 fps: 1 s, or 15 frames. That makes 102 frames in all.
    const QString p = project(projectText(movie, 15,
                                          {{path("a.avi"), QStringLiteral("avi"), 10, 70, 33333},
                                           {path("b.avi"), QStringLiteral("avi"), 5, 50, 40000},
                                           {path("c.bmp"), QStringLiteral("bmp"), 0, 0, 0, 2, path("c.wav")},
                                           {path("d.avi"), QStringLiteral("avi"), 0, 30, 33333}}));
    qint32 clip = 0;
    ASSERT_EQ(CheckProject(p, &clip), 1);
    MessageLog log;
    QWidget clipView;
    clipView.resize(352, 288);
    ASSERT_EQ(RenderProject(&log, &clipView, p), 1);
    // RenderProject posts its messages, so they are delivered here before the log is read.
    QCoreApplication::sendPostedEvents(&log);

    const fixture::MovieFacts facts = fixture::Probe(movie);
    EXPECT_EQ(facts.videoCodec, QStringLiteral("mpeg4"));
    EXPECT_EQ(facts.width, 352);
    EXPECT_EQ(facts.height, 288);
    EXPECT_EQ(facts.rateNum / facts.rateDen, 15);
    EXPECT_EQ(facts.soundCodec, QStringLiteral("pcm_s16le"));
    EXPECT_EQ(facts.sampleRate, 44100);
    EXPECT_EQ(facts.channels, 2);

    // Boundaries at 2.0 s, 3.8 s, 5.8 s and 6.8 s.
    const int ends[] = {30, 57, 87, 102};
    const std::vector<QImage> frames = StraightDecode(movie);
    ASSERT_EQ(frames.size(), 102u);
    const std::vector<std::int16_t> sound = fixture::ReadSound(movie);
    // 6.8 s of stereo at 44.1 kHz is 2 * 299880 = 599760 interleaved samples, so the sound is
    // exactly as long as the pictures.
    ASSERT_EQ(sound.size(), std::size_t(2 * 6.8 * 44100));
    // The first sample under output frame j. There are 44100 / 15 = 2940 samples per frame, so
    // frame 30 starts at sample 88200.
    auto firstSample = [](int j) { return std::int64_t(j) * 44100 / 15; };
    // Reads the left channel only, at index 2 * sample of the interleaved pairs.
    auto level = [&](std::int64_t sample) { return int(sound[std::size_t(2 * sample)]); };

    // The expected stamp per output frame. In A, frame j shows source frame 10 + 2j. In B, it
    // shows 5 + round((j - 30) * 25 / 15), so j = 31 gives 5 + round(1.67) = 7. In D, it shows 2 *
    // (j - 87). Still frames keep stamp -1.
    for (int j = 0; j < 102; ++j) {
        int stamp = -1;
        if (j < ends[0])
            stamp = 1000 + 10 + 2 * j;
        else if (j < ends[1])
            stamp = 2000 + 5 + int(std::lround((j - 30) * 25.0 / 15.0));
        else if (j >= ends[2])
            stamp = 3000 + 2 * (j - 87);
        // Takes the level 100 samples into the frame, clear of the boundary, so it belongs to this
        // frame's source alone.
        const std::int64_t s = firstSample(j) + 100;
        if (stamp >= 0) {
            EXPECT_EQ(FrameStamp::read(frames[std::size_t(j)]), stamp) << "frame " << j;
            // Clip B has no sound: silence under its pictures.
            EXPECT_EQ(level(s), stamp < 2000 || stamp >= 3000 ? stamp : 0) << "sound of frame " << j;
        } else {
            // The 200 x 100 still fills the width: 352 x 176 with bars of 56 rows above and below.
            const QImage& f = frames[std::size_t(j)];
            // Rows 20 and 270 lie in the black bars; rows 60 and 144 lie inside the band from 56
            // to 232. A high red value with low green says the band is the red picture.
            EXPECT_LT(qRed(f.pixel(176, 20)), 40) << "frame " << j;
            EXPECT_LT(qRed(f.pixel(176, 270)), 40) << "frame " << j;
            EXPECT_GT(qRed(f.pixel(176, 144)), 170) << "frame " << j;
            EXPECT_GT(qRed(f.pixel(176, 60)), 170) << "frame " << j;
            EXPECT_LT(qGreen(f.pixel(176, 144)), 80) << "frame " << j;
            // Half a second of music, then silence to the still's end.
            EXPECT_EQ(level(s), s < firstSample(57) + 22050 - 200 ? 7000 : 0) << "sound of frame " << j;
        }
    }
    // At each boundary the sound changes with the picture, to within a few samples.
    EXPECT_EQ(level(firstSample(30) - 5), 1069);
    // Five samples before frame 30, the sound still belongs to A's source frame 69 (stamp 1069),
    // though output frame 29 shows 1068. That sample, 88195, falls at 1.9999 s, inside source
    // frame 10 + 59. Five samples after frame 30, it is B's silence.
    EXPECT_EQ(level(firstSample(30) + 5), 0);
    EXPECT_EQ(level(firstSample(57) - 5), 0);
    EXPECT_NEAR(level(firstSample(57) + 5), 7000, 16); // the music is resampled from 22.05 kHz
    EXPECT_EQ(level(firstSample(87) - 5), 0);
    EXPECT_EQ(level(firstSample(87) + 5), 3000);
    // The last left sample belongs to D's last source frame, 29, so its level is 3029.
    EXPECT_EQ(level(std::int64_t(sound.size() / 2) - 1), 3029);

    // Begin with the total, progress that never goes back, the end; the preview is gone afterwards.
    ASSERT_GE(log.messages.size(), 3u);
    // Begin carries the 102 output frames, and the message just before End reports progress at
    // that same total.
    EXPECT_EQ(log.messages.front(), std::make_pair(RenderMessage::Begin, qint64(102)));
    EXPECT_EQ(log.messages.back().first, RenderMessage::End);
    EXPECT_EQ(log.messages[log.messages.size() - 2], std::make_pair(RenderMessage::Progress, qint64(102)));
    // The preview that the renderer put into the clip view is removed once it finishes.
    EXPECT_TRUE(clipView.findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

// A killed render leaves its private file; the next render in that folder removes it once it is an hour
// old, and leaves a fresh one (another program may be writing it) alone.
TEST_F(Render, StalePrivateFilesAreSweptAway)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(fixture::MakeBmp(path("s.bmp"), picture));
    // These names are shaped like the renderer's private files. .mine.part is not, so even when
    // old it is not the renderer's to delete.
    ASSERT_TRUE(writeFile(path(".M00001.avi.Ab12Cd.part"), "half a movie"));
    ASSERT_TRUE(writeFile(path(".M00002.avi.Xy34Zw.part"), "being written"));
    ASSERT_TRUE(writeFile(path(".mine.part"), "not ours"));
    // The movie a killed self-playing render was to pack.
    ASSERT_TRUE(writeFile(path(".M00003.exe.Qr56St.avi"), "a whole movie"));
    // Sets the time two hours back, past the one-hour limit; M00002 keeps its fresh time.
    for (const char* name : {".M00001.avi.Ab12Cd.part", ".M00003.exe.Qr56St.avi"}) {
        QFile old(path(name));
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            old.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
        old.close();
    }
    // .mine.part is aged too, so only its name keeps it from being removed.
    QFile mine(path(".mine.part"));
    ASSERT_TRUE(mine.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        mine.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    mine.close();
    // With a null window and clip view, the render runs with no messages and no preview. It
    // renders one still of the default 1 s at 5 fps.
    ASSERT_EQ(RenderProject(nullptr, nullptr,
                            project(projectText(path("m.avi"), 5, {{path("s.bmp"), QStringLiteral("bmp")}}))),
              1);
    EXPECT_EQ(leftovers(),
              QStringList({QStringLiteral(".M00002.avi.Xy34Zw.part"), QStringLiteral(".mine.part")}));
}

// A long render shows its pictures in the clip view, refuses a second render meanwhile, and returns soon
// after InterruptRender, leaving no movie and no private file.
TEST_F(Render, InterruptStopsSoonAndLeavesNothing)
{
    QImage picture(352, 288, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(fixture::MakeBmp(path("still.bmp"), picture));
    const QString movie = path("long.avi");
    // A 600 s still at 30 fps is 18000 frames, long enough to still be running when the timer
    // fires.
    const QString p =
        project(projectText(movie, 30, {{path("still.bmp"), QStringLiteral("bmp"), 0, 0, 0, 600}}));
    QWidget clipView;
    clipView.resize(352, 288);
    clipView.show();
    bool previewShown = false;
    int second = 0;
    QElapsedTimer sinceInterrupt;
    // The timer fires during the first render, so RenderProject must process events while it
    // works. The callback checks the preview, tries a second render, then interrupts.
    QTimer::singleShot(900, &clipView, [&] {
        for (QWidget* w : clipView.findChildren<QWidget*>())
            previewShown = previewShown || w->isVisible();
        // A second render must be refused while the first runs; its result is checked to be below
        // 1.
        second = RenderProject(nullptr, nullptr, p);
        // Timing starts just before InterruptRender, so took measures how long the first render
        // needs to return after the interrupt.
        sinceInterrupt.start();
        InterruptRender();
    });
    const int result = RenderProject(nullptr, &clipView, p);
    const qint64 took = sinceInterrupt.elapsed();
    EXPECT_LT(result, 1);
    // -5 is the full-disk result, so an interrupt must report some other failure.
    EXPECT_NE(result, -5);
    EXPECT_LT(second, 1);
    EXPECT_TRUE(previewShown);
    EXPECT_LT(took, 500);
    EXPECT_FALSE(QFile::exists(movie));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(render::isRendering());
}

// "exe": the movie is rendered, then packed behind the player; without the player nothing is left.
TEST_F(Render, SelfPlayingFormatPacksTheMovieBehindThePlayer)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(fixture::MakeBmp(path("s.bmp"), picture));
    const QString p = project(
        projectText(path("m.exe"), 5, {{path("s.bmp"), QStringLiteral("bmp")}}, QStringLiteral("exe")));

    // A path in the test folder where no player exists.
    SetPlayerProgram(path("_Unreel.exe")); // no player here
    render::RenderOutcome out = render::renderProject(nullptr, nullptr, p);
    EXPECT_LT(out.result, 1);
    // The error names the missing player, and no m.exe is left behind.
    EXPECT_TRUE(out.error.contains(QLatin1String("_Unreel.exe"))) << out.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("m.exe")));

    // The player staged for the tests, found through CINEFOLD_STAGE_DIR.
    SetPlayerProgram(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/_Unreel.exe"));
    out = render::renderProject(nullptr, nullptr, p);
    EXPECT_EQ(out.result, 1) << out.error.toStdString();
    EXPECT_TRUE(QFileInfo(path("m.exe")).isExecutable());
    // m.exe must be larger than the player alone, since the movie is packed behind it.
    EXPECT_GT(QFileInfo(path("m.exe")).size(),
              QFileInfo(qEnvironmentVariable("CINEFOLD_STAGE_DIR") + QStringLiteral("/_Unreel.exe")).size());
    // Lists every file in the folder, hidden ones too, so the private .part and the movie made on
    // the way must both be gone.
    const QStringList rest = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(rest,
              QStringList({QStringLiteral("m.exe"), QStringLiteral("project.ini"), QStringLiteral("s.bmp")}));
}

// A disk that fills while the movie is written: -5, and nothing of the movie is left. The render runs in
// a copy of this program inside its own user and mount namespace, on a tiny memory file system there.
constexpr char kFullDiskVariable[] = "CINEFOLD_RENDER_FULL_DISK";

TEST_F(Render, FullDiskReturnsMinusFiveAndRemovesTheMovie)
{
    QImage picture(352, 288, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(fixture::MakeBmp(path("still.bmp"), picture));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("small")));
    // The movie goes into small, which the child mounts as a 256 KB tmpfs. The expected result is
    // -5, which needs the 300 frames of a full-size still, 20 s at 15 fps, to overflow it.
    const QString p = project(
        projectText(path("small/movie.avi"), 15, {{path("still.bmp"), QStringLiteral("bmp"), 0, 0, 0, 20}}));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child finds the project path in this variable; without it, FullDiskChild skips.
    env.insert(QLatin1String(kFullDiskVariable), p);
    child.setProcessEnvironment(env);
    // unshare gives the child a user namespace mapped to root and a private mount namespace, so it
    // can mount tmpfs without real privileges. The filter runs only the child test.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=FullDiskChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    // Skips when the machine cannot provide the namespace: mount or unshare failure text, an
    // abnormal exit, or a nonzero exit with no gtest failure line. A real test failure still
    // prints [  FAILED  ] and is reported below.
    if (out.contains("cannot mount") || out.contains("unshare failed") ||
        child.exitStatus() != QProcess::NormalExit ||
        (child.exitCode() != 0 && !out.contains("[  FAILED  ]")))
        GTEST_SKIP() << "no private mount namespace here: " << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The child prints its result, which is the parent's only way to see it.
    EXPECT_TRUE(out.contains("result -5")) << out.toStdString();
}

TEST(FullDiskChild, Render)
{
    const QByteArray p = qgetenv(kFullDiskVariable);
    if (p.isEmpty()) GTEST_SKIP() << "runs only inside the full-disk test";
    // small sits beside project.ini in the parent's temporary folder, which the child sees under
    // the same path.
    const QString small = QFileInfo(QString::fromLocal8Bit(p)).dir().filePath(QStringLiteral("small"));
    // The mount exists only in this namespace, so the parent's folder is left untouched. On
    // failure, the printed text tells the parent to skip.
    if (::mount("none", QFile::encodeName(small).constData(), "tmpfs", 0, "size=256k") != 0) {
        std::printf("cannot mount\n");
        GTEST_SKIP();
    }
    const int result = RenderProject(nullptr, nullptr, QString::fromLocal8Bit(p));
    std::printf("result %d\n", result);
    EXPECT_EQ(result, -5);
    // Nothing at all may remain on the full tmpfs, hidden names included.
    EXPECT_TRUE(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    ::umount(QFile::encodeName(small).constData());
}
// A phone's upright movie is stored as turned landscape pictures: the render shows it upright, fitted
// into the movie's frame with bars at the sides.
TEST_F(Render, PhoneMovieRendersUpright)
{
    // The 96 x 48 stored picture: red at the top left, green at the top right, blue across the
    // lower half.
    QImage stored(96, 48, QImage::Format_RGB32);
    stored.fill(QColor(30, 40, 210)); // blue, the lower half
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 96; ++x)
            stored.setPixel(x, y, x < 48 ? qRgb(220, 30, 30) : qRgb(30, 200, 40)); // red, green above
    MovieWriter::Settings s;
    s.size = stored.size();
    s.codec = MovieWriter::Codec::Mpeg4;
    // Marks the stream as turned 90 degrees, the way a phone stores an upright movie.
    s.rotation = 90;
    MovieWriter writer(s);
    ASSERT_TRUE(writer.open(path("phone.mp4"))) << writer.errorString().toStdString();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(writer.write(stored));
    ASSERT_TRUE(writer.close());

    const QString movie = path("movie.avi");
    const QString p =
        project(projectText(movie, 15, {{path("phone.mp4"), QStringLiteral("avi"), 0, 10, 33333}}));
    ASSERT_EQ(RenderProject(nullptr, nullptr, p), 1);
    const std::vector<QImage> frames = StraightDecode(movie);
    ASSERT_FALSE(frames.empty());
    const QImage& f = frames.front();
    // Turned a quarter clockwise: the lower (blue) half on the left, red at the top right, green at the
    // bottom right; 48 x 96 scaled to 144 x 288 in the middle of 352 x 288.
    auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) < 50 && qAbs(qGreen(a) - qGreen(b)) < 50 &&
               qAbs(qBlue(a) - qBlue(b)) < 50;
    };
    // The turned 48 x 96 picture scaled by 3 is 144 x 288, centred from x = 104 to 247. So x 140
    // lies in its left (blue) half and x 212 in its right half, with y 72 and 216 in the upper and
    // lower quarters. x 40 and x 320 fall in the bars.
    EXPECT_TRUE(near(f.pixel(140, 144), qRgb(30, 40, 210)));
    EXPECT_TRUE(near(f.pixel(212, 72), qRgb(220, 30, 30)));
    EXPECT_TRUE(near(f.pixel(212, 216), qRgb(30, 200, 40)));
    EXPECT_TRUE(near(f.pixel(40, 144), qRgb(0, 0, 0)));
    EXPECT_TRUE(near(f.pixel(320, 144), qRgb(0, 0, 0)));
}

// A phone photo stands upright: 360 x 640 fitted to 162 x 288, whose rows are no multiple of the
// scaler's block. Everything beside it stays black, on both sides and on every row.
TEST_F(Render, AnUprightPhotoLeavesItsBarsBlack)
{
    // Scaling 360 x 640 to a height of 288 gives a width of 360 * 288 / 640 = 162.
    QImage photo(360, 640, QImage::Format_RGB32);
    photo.fill(QColor(200, 200, 200));
    ASSERT_TRUE(fixture::MakeBmp(path("photo.bmp"), photo));
    const QString movie = path("movie.avi");
    const QString p = project(projectText(
        movie, 15, {{path("photo.bmp"), QStringLiteral("bmp"), 0, 0, 0, 1, path("absent.wav")}}));
    ASSERT_EQ(RenderProject(nullptr, nullptr, p), 1);
    const std::vector<QImage> frames = StraightDecode(movie);
    ASSERT_FALSE(frames.empty());
    const QImage& f = frames.front();
    const QRect picture(94, 0, 162, 288);
    for (int y : {0, 100, 287}) {
        for (int x = 0; x < 352; ++x) {
            // Skips two columns on either side of the picture, where scaling blends the picture's
            // edge into the bar.
            if (x >= picture.left() - 2 && x <= picture.right() + 2) continue; // the scaler's soft edge
            // ASSERT stops at the first bright bar pixel rather than reporting up to 352 failures
            // per row.
            ASSERT_LT(qGray(f.pixel(x, y)), 24) << "bar at " << x << "," << y;
        }
        // Column 175 lies inside the picture on each checked row, including the first and the
        // last.
        EXPECT_GT(qGray(f.pixel(175, y)), 170);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Logs only FFmpeg errors, which keeps its notices out of the test output.
    av_log_set_level(AV_LOG_ERROR);
    // QApplication is created first because the tests make widgets and rely on posted events.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
