// bench_pack: packing a 36-second rendered movie (352 x 288 MPEG-4 Part 2 at 15 fps with 16-bit PCM
// sound in AVI, as the render writes it) into a self-playing executable, beside `ffmpeg` making the same
// re-encode (MJPEG at the same quantiser, PCM, AVI) in the same run; and the size of the self-playing
// file against the movie's. Goal: no slower than ffmpeg.
#include "ffmpeg_cli.h"
#include "movie_repacker.h"
#include "qdscvt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    bench::prepare();
    QCoreApplication app(argc, argv);
    // The player copied into every self-playing file is the one the build staged.
    SetPlayerProgram(QStringLiteral(CINEFOLD_STAGE_DIR "/_Unreel.exe"));
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("rendered.avi"));
    std::printf("making the movie with ffmpeg ...\n");
    std::fflush(stdout);
    if (bench::timeFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=352x288:rate=15:duration=36"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=44100:duration=36"),
                           QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                           QStringLiteral("4"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                           QStringLiteral("-ac"), QStringLiteral("2"), movie},
                          300000) < 0) {
        std::fprintf(stderr, "bench_pack: ffmpeg could not make the movie\n");
        return 1;
    }

    const QString quantiser = QString::number(MovieRepacker::quantiserFor(70));
    const QString exe = dir.filePath(QStringLiteral("rendered.exe"));
    const QString reference = dir.filePath(QStringLiteral("reference.avi"));
    std::vector<double> ours, theirs;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        QString why;
        if (ConvertAviToExe(nullptr, movie, exe, 70, &why) != 1) {
            std::fprintf(stderr, "bench_pack: packing failed: %s\n", qPrintable(why));
            return 1;
        }
        ours.push_back(clock.nsecsElapsed() / 1e6);
        theirs.push_back(bench::timeFfmpeg({QStringLiteral("-i"), movie, QStringLiteral("-c:v"),
                                            QStringLiteral("mjpeg"), QStringLiteral("-q:v"), quantiser,
                                            QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p"),
                                            QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), reference},
                                           300000));
    }
    const double o = bench::median(ours);
    const double t = bench::median(theirs);
    const qint64 movieSize = QFileInfo(movie).size();
    const qint64 exeSize = QFileInfo(exe).size();
    const qint64 referenceSize = QFileInfo(reference).size();
    std::printf("pack 36 s 352x288 MPEG-4 + PCM (median of 3)\n");
    std::printf("  ours (ConvertAviToExe)   %8.0f ms\n", o);
    std::printf("  ffmpeg same re-encode    %8.0f ms\n", t);
    std::printf("  ratio ours / ffmpeg      %8.2f   (goal: <= 1.00)\n", t > 0 ? o / t : -1.0);
    std::printf("  movie                    %8.2f MB\n", movieSize / 1e6);
    std::printf("  self-playing file        %8.2f MB  (%.2f x the movie)\n", exeSize / 1e6,
                movieSize > 0 ? double(exeSize) / movieSize : -1.0);
    std::printf("  ffmpeg's re-encode       %8.2f MB\n", referenceSize / 1e6);
    return 0;
}
