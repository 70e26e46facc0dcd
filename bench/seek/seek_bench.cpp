// bench_seek: GetFrameBitmap (path, n) for random n in a 30 s MPEG-4 clip (key frame every 30 frames,
// B-frames), beside `ffmpeg -ss T -i clip -frames:v 1` for the same frames, in the same run.
#include "aviman.h"
#include "ffmpeg_cli.h"
#include "frame_stamp.h"
#include "movie_writer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

int main(int argc, char** argv)
{
    bench::prepare();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    // kFrames also bounds the random frame numbers, so every request lies within the clip.
    constexpr int kFrames = 900;
    MovieWriter::Settings s;
    s.codec = MovieWriter::Codec::Mpeg4;
    // With a key frame every 30 frames and up to two B-frames, a random frame generally needs
    // decoding from the key frame before it.
    s.keyInterval = 30;
    s.maxBFrames = 2;
    QString error;
    if (!MovieWriter::writeStamped(clip, s, kFrames, &error)) {
        std::fprintf(stderr, "bench_seek: %s\n", qPrintable(error));
        return 1;
    }

    QElapsedTimer clock;
    // Timed apart so the frame index the first call builds is not charged to the per-frame times
    // below.
    clock.start();
    const quint32 count = AviMan::GetFrameCount(clip);
    const double indexMs = clock.nsecsElapsed() / 1e6;
    const quint32 timing = AviMan::GetFileTiming(clip);

    // A fixed seed gives the same 25 frames every run, so results compare between runs; random() %
    // kFrames gives 0 to 899.
    std::mt19937 random(2024);
    std::vector<int> frames;
    for (int i = 0; i < 25; ++i)
        frames.push_back(int(random() % kFrames));

    std::vector<double> ours;
    std::vector<double> theirs;
    int wrong = 0;
    for (int n : frames) {
        clock.restart();
        const PackedDib dib = AviMan::GetFrameBitmap(clip, quint32(n));
        ours.push_back(clock.nsecsElapsed() / 1e6);
        // Each frame carries its number, so reading the stamp back checks that the requested frame
        // came out, not just a picture.
        if (FrameStamp::read(dib.toImage()) != n) ++wrong;
        // timing is microseconds per frame, so n x timing / 1e6 is the frame's start in seconds:
        // at 33333 us, frame 450 is 14.999850 s.
        const QString seconds = QString::number(double(n) * timing / 1e6, 'f', 6);
        // Each ffmpeg call is a new process, so its time includes starting the program and opening
        // the file.
        theirs.push_back(bench::timeFfmpeg({QStringLiteral("-ss"), seconds, QStringLiteral("-i"), clip,
                                            QStringLiteral("-frames:v"), QStringLiteral("1"),
                                            dir.filePath(QStringLiteral("frame.bmp"))}));
    }
    const double oursMedian = bench::median(ours);
    const double theirsMedian = bench::median(theirs);
    std::printf("clip: %u frames, %u us per frame, MPEG-4 with B-frames, key frame every 30\n", count,
                timing);
    std::printf("frame index (first GetFrameCount, one full decode): %.1f ms\n", indexMs);
    std::printf("GetFrameBitmap random frame, median: %.2f ms (%d of %zu frames wrong)\n", oursMedian, wrong,
                frames.size());
    std::printf("ffmpeg -ss T -i clip -frames:v 1, median: %.2f ms\n", theirsMedian);
    // ffmpeg's time over ours, so higher is better; it reads ok only at 5 or more with no wrong
    // frame, and the exit code is 0 either way.
    const double ratio = oursMedian > 0 ? theirsMedian / oursMedian : 0;
    std::printf("ours is %.1f times faster (goal: at least 5) %s\n", ratio,
                ratio >= 5 && !wrong ? "ok" : "MISSED");
    return 0;
}
