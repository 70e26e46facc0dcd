// bench_bind: the time to a movie's frame count (binding a video clip counts its frames), beside
// `ffprobe -count_packets` on the same file in the same run. Movies: 90 s of 1280 x 720 H.264 with
// B-frames in MP4, the same stream in AVI (no presentation stamps: the decoding walk), and 5 minutes of
// 352 x 288 MJPEG in AVI as the camera records. Goal: no more than 3 times ffprobe's time.
#include "ffmpeg_cli.h"
#include "frame_index.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {
struct Movie
{
    const char* what;
    QString path;
    bool goal; // whether the 3-times goal applies (the decoding walk is what remains slow)
};

double timeOurs(const QString& path, int* count, bool* fromPackets)
{
    QElapsedTimer clock;
    clock.start();
    // Straight to the index builder: the process-wide cache would answer the second run at once.
    const auto index = FrameIndex::build(path);
    const double ms = clock.nsecsElapsed() / 1e6;
    *count = index ? index->frameCount() : -1;
    *fromPackets = index && index->fromPackets();
    return ms;
}

double timeFfprobe(const QString& path, int* count)
{
    QByteArray out;
    const double ms = bench::timeProgram(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=nb_read_packets"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
        &out);
    *count = out.trimmed().toInt();
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    bench::prepare();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString h264 = dir.filePath(QStringLiteral("h264.mp4"));
    const QString h264avi = dir.filePath(QStringLiteral("h264.avi"));
    const QString mjpeg = dir.filePath(QStringLiteral("mjpeg.avi"));
    std::printf("making the movies with ffmpeg ...\n");
    std::fflush(stdout);
    const bool made =
        bench::timeFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=1280x720:rate=30:duration=90"),
                           QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                           QStringLiteral("veryfast"), QStringLiteral("-bf"), QStringLiteral("3"),
                           QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv420p"), h264},
                          600000) >= 0 &&
        bench::timeFfmpeg(
            {QStringLiteral("-i"), h264, QStringLiteral("-c"), QStringLiteral("copy"), h264avi}) >= 0 &&
        bench::timeFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=352x288:rate=30:duration=300"),
                           QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-q:v"),
                           QStringLiteral("5"), mjpeg},
                          600000) >= 0;
    if (!made) {
        std::fprintf(stderr, "bench_bind: ffmpeg could not make the movies\n");
        return 1;
    }

    const Movie movies[] = {{"90 s 1280x720 H.264, B-frames, MP4", h264, true},
                            {"90 s 1280x720 H.264, B-frames, AVI", h264avi, false},
                            {"5 min 352x288 MJPEG, AVI", mjpeg, true}};
    bool missed = false;
    for (const Movie& movie : movies) {
        std::vector<double> ours;
        std::vector<double> theirs;
        int ourCount = 0;
        int theirCount = 0;
        bool fromPackets = false;
        for (int run = 0; run < (movie.goal ? 3 : 1); ++run) {
            ours.push_back(timeOurs(movie.path, &ourCount, &fromPackets));
            theirs.push_back(timeFfprobe(movie.path, &theirCount));
        }
        const double oursMs = bench::median(ours);
        const double theirsMs = bench::median(theirs);
        const double ratio = theirsMs > 0 ? oursMs / theirsMs : 0;
        const bool ok = !movie.goal || (ratio <= 3 && ourCount == theirCount);
        missed = missed || !ok;
        std::printf(
            "%s\n  frame count: %d (%s), median %.1f ms\n  ffprobe -count_packets: %d packets, median "
            "%.1f ms\n  ratio %.2f%s\n",
            movie.what, ourCount, fromPackets ? "from the packets" : "decoding walk", oursMs, theirCount,
            theirsMs, ratio,
            movie.goal ? (ok ? " (goal: at most 3) ok" : " (goal: at most 3) MISSED")
                       : " (no stamps give the order: built on a worker thread)");
    }
    return missed ? 1 : 0;
}
