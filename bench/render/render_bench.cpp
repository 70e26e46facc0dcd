// bench_render: ten trimmed 352 x 288 MJPEG clips at 30 fps (as our recorder writes them) and two stills
// with music, rendered at 15 fps: our CheckProject + RenderProject beside ffmpeg doing the same work with
// one filter graph (trim, fps, scale and pad, concat; the same MPEG-4 quantiser, PCM), in the same run.
#include "dib_file.h"
#include "ffmpeg_cli.h"
#include "frame_stamp.h"
#include "movie_encoder.h"
#include "movie_writer.h"
#include "qrendermgr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {
constexpr int kClips = 10;
constexpr int kClipFrames = 150; // 5 s each ...
constexpr int kMarkIn = 30;      // ... of which 3 s are used
// In ffmpeg's trim, end_frame is the first frame dropped, so frames 30 to 119 are kept: 90 frames,
// 3 s at 30 fps.
constexpr int kMarkOut = 120;
constexpr int kStillSeconds = 3;
// The output rate; ffmpeg's fps filter turns each 3 s clip recorded at 30 fps into 45 frames.
constexpr int kRate = 15;
// Each side runs this many times and the median is printed, so one slow run does not decide the
// result.
constexpr int kRuns = 3;

// User plus system time; RUSAGE_SELF counts every thread of this process, RUSAGE_CHILDREN only
// children that have ended and been waited for.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Writes a PCM WAV with a 44-byte header at 44.1 kHz, stereo, 16-bit, so each sample frame is 4
// bytes: 3 s is 132300 frames and 529200 data bytes.
bool writeWav(const QString& path, int seconds)
{
    const quint32 frames = quint32(seconds * 44100);
    QByteArray wav;
    auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    // The RIFF size counts what follows it: the 4-byte WAVE tag, the 24-byte fmt chunk and the
    // 8-byte data header make 36, plus the samples.
    u32(36 + frames * 4);
    wav.append("WAVEfmt ");
    u32(16);
    // Format 1 is integer PCM; the byte rate 44100 x 4 and block align 4 follow from two channels
    // of two bytes.
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    wav.append("data");
    u32(frames * 4);
    for (quint32 i = 0; i < frames; ++i) {
        // i % 100 runs 0 to 99, so the value climbs from -15000 to 14700 and repeats every 100
        // samples, a 441 Hz sawtooth.
        const qint16 v = qint16((i % 100) * 300 - 15000); // a buzz, so the sound is not all zeros
        u16(quint16(v));
        u16(quint16(v));
    }
    QFile f(path);
    // True only if the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}
} // namespace

int main(int argc, char** argv)
{
    bench::prepare();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList clips, stills, music;
    MovieWriter::Settings s; // 352 x 288 MJPEG at 30 fps, every frame a key frame, as recorded
    s.keyInterval = 1;
    for (int i = 0; i < kClips; ++i) {
        clips << dir.filePath(QStringLiteral("V%1.avi").arg(i));
        QString error;
        MovieWriter writer(s);
        if (!writer.open(clips.back()))
            return std::fprintf(stderr, "bench_render: %s\n", qPrintable(writer.errorString())), 1;
        for (int n = 0; n < kClipFrames; ++n)
            writer.write(FrameStamp::draw(i * 1000 + n, s.size));
        writer.close();
    }
    for (int i = 0; i < 2; ++i) {
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(i ? Qt::darkBlue : Qt::darkYellow);
        QPainter(&picture).drawEllipse(100, 100, 440, 280);
        stills << dir.filePath(QStringLiteral("I%1.bmp").arg(i));
        music << dir.filePath(QStringLiteral("music%1.wav").arg(i));
        WriteDibFile(stills.back(), PackedDib::fromImage(picture));
        writeWav(music.back(), kStillSeconds + i); // one shorter, one longer than needed after trimming
    }

    // Our project: the clips in order with the stills after the fifth and the last clip.
    QString text = QStringLiteral("[Output file]\nname=%1\nwidth=352\nheight=288\nframerate=%2\ntype=A/V\n"
                                  "format=avi\nquality=50\n[Input file]\ntotal=%3\n")
                       .arg(dir.filePath(QStringLiteral("ours.avi")))
                       .arg(kRate)
                       .arg(kClips + 2);
    // order keeps the sequence for ffmpeg's graph, c0 to c9 for clips and s0, s1 for stills, so
    // both sides build the same movie.
    QStringList order;
    // k numbers the entries from 1 across clips and stills, so the keys stay consecutive: the
    // first still is file6, the last clip file11, the second still file12, matching total = kClips
    // + 2.
    int k = 0;
    for (int i = 0; i < kClips; ++i) {
        text += QStringLiteral("file%1=%2\ntype%1=avi\nmarkin%1=%3\nmarkout%1=%4\nframerate%1=33333\n")
                    .arg(++k)
                    .arg(clips[i])
                    .arg(kMarkIn)
                    .arg(kMarkOut);
        order << QStringLiteral("c%1").arg(i);
        if (i == 4 || i == kClips - 1) {
            const int still = i == 4 ? 0 : 1;
            text += QStringLiteral("file%1=%2\ntype%1=bmp\nduration%1=%3\nmusic%1=%4\n")
                        .arg(++k)
                        .arg(stills[still])
                        .arg(kStillSeconds)
                        .arg(music[still]);
            order << QStringLiteral("s%1").arg(still);
        }
    }
    const QString project = dir.filePath(QStringLiteral("project.ini"));
    QFile f(project);
    // A project that cannot be written ends the run with exit code 1 and no message.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) return 1;
    f.close();

    // ffmpeg's graph: inputs 0-9 the clips, 10-11 the stills (looped), 12-13 the music.
    QStringList args;
    for (const QString& c : clips)
        args << QStringLiteral("-i") << c;
    for (const QString& st : stills)
        args << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-framerate")
             << QString::number(kRate) << QStringLiteral("-t") << QString::number(kStillSeconds)
             << QStringLiteral("-i") << st;
    for (const QString& m : music)
        args << QStringLiteral("-i") << m;
    // Applied to every item: fps resamples to 15, scale keeps the aspect inside 352 x 288 and pad
    // centres it, so a 640 x 480 still becomes 352 x 264 with 12 rows above and below; setsar and
    // format make all concat inputs alike, as concat requires.
    const QString fit = QStringLiteral("fps=%1,scale=352:288:force_original_aspect_ratio=decrease,"
                                       "pad=352:288:(ow-iw)/2:(oh-ih)/2,setsar=1,format=yuv420p")
                            .arg(kRate);
    QString graph;
    QString concat;
    for (const QString& item : order) {
        // The letter chooses the branch and the digits index the clips or stills.
        const int i = item.mid(1).toInt();
        if (item.startsWith(QLatin1Char('c'))) {
            // concat with a=1 needs sound for every segment, so each clip gets silence from
            // anullsrc cut to 90 / 30 = 3 s; setpts restarts the trimmed timestamps at zero.
            // arg(fit, item) fills %4 and %5 in one pass, and every %5 becomes the item's label.
            graph += QStringLiteral("[%1:v]trim=start_frame=%2:end_frame=%3,setpts=PTS-STARTPTS,%4[v%5];"
                                    "anullsrc=r=44100:cl=stereo,atrim=duration=%6[a%5];")
                         .arg(i)
                         .arg(kMarkIn)
                         .arg(kMarkOut)
                         .arg(fit, item)
                         .arg(double(kMarkOut - kMarkIn) / 30.0);
        } else {
            // A still takes its music resampled to 44.1 kHz stereo 16-bit, padded with silence by
            // apad and cut by atrim, so both music files yield exactly 3 s; the repeated %3 is
            // filled by one arg call.
            graph +=
                QStringLiteral("[%1:v]%2,trim=duration=%3[v%4];[%5:a]aresample=44100,"
                               "aformat=sample_fmts=s16:channel_layouts=stereo,apad,atrim=duration=%3[a%4];")
                    .arg(kClips + i)
                    .arg(fit)
                    .arg(kStillSeconds)
                    .arg(item)
                    .arg(kClips + 2 + i);
        }
        concat += QStringLiteral("[v%1][a%1]").arg(item);
    }
    // concat=n=12 joins the labelled pairs in the order listed into one video and one audio
    // output.
    graph += concat + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(order.size());
    // The quantiser is the encoder's own mapping for quality 50, the project's quality; -bf 0
    // turns off B-frames in ffmpeg's encoder.
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[v]")
         << QStringLiteral("-map") << QStringLiteral("[a]") << QStringLiteral("-c:v")
         << QStringLiteral("mpeg4") << QStringLiteral("-q:v")
         << QString::number(render::MovieEncoder::quantiser(50)) << QStringLiteral("-bf")
         << QStringLiteral("0") << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le")
         << dir.filePath(QStringLiteral("theirs.avi"));

    std::vector<double> oursWall, oursCpu, theirsWall, theirsCpu;
    for (int run = 0; run < kRuns; ++run) {
        // Removed first so each run starts without the previous run's output.
        QFile::remove(dir.filePath(QStringLiteral("ours.avi")));
        // Our check and render run in this process, so their CPU comes from RUSAGE_SELF; ffmpeg's
        // is read from RUSAGE_CHILDREN around its run.
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer clock;
        clock.start();
        qint32 clip = 0;
        // The check is inside the timed span; a result below 1 ends the benchmark, naming the clip
        // it reports.
        if (CheckProject(project, &clip) < 1)
            return std::fprintf(stderr, "bench_render: clip %d refused\n", clip), 1;
        const int result = RenderProject(nullptr, nullptr, project);
        oursWall.push_back(clock.nsecsElapsed() / 1e6);
        oursCpu.push_back((cpuSeconds(RUSAGE_SELF) - cpu0) * 1000);
        if (result != 1) return std::fprintf(stderr, "bench_render: RenderProject gave %d\n", result), 1;

        const double child0 = cpuSeconds(RUSAGE_CHILDREN);
        const double ms = bench::timeFfmpeg(args, 300000);
        if (ms < 0) return std::fprintf(stderr, "bench_render: ffmpeg failed\n"), 1;
        theirsWall.push_back(ms);
        theirsCpu.push_back((cpuSeconds(RUSAGE_CHILDREN) - child0) * 1000);
    }
    // 10 clips x 90 frames / 30 = 30 s, plus 2 x 3 s of stills, makes 36 s.
    const double movieSeconds = (kClips * (kMarkOut - kMarkIn) / 30.0) + 2 * kStillSeconds;
    std::printf(
        "project: %d MJPEG clips 352x288 30 fps trimmed to %d of %d frames, 2 stills 640x480 with music, "
        "%d fps, %.0f s of movie\n",
        kClips, kMarkOut - kMarkIn, kClipFrames, kRate, movieSeconds);
    std::printf("ours   (check + render): wall %.0f ms, cpu %.0f ms (median of %d)\n",
                bench::median(oursWall), bench::median(oursCpu), kRuns);
    std::printf("ffmpeg (one filter graph): wall %.0f ms, cpu %.0f ms (median of %d)\n",
                bench::median(theirsWall), bench::median(theirsCpu), kRuns);
    // The goal is only printed: the program returns 0 whatever the ratio.
    std::printf("ratio (our wall / ffmpeg wall): %.2f (goal <= 0.5)\n",
                bench::median(oursWall) / bench::median(theirsWall));
    return 0;
}
