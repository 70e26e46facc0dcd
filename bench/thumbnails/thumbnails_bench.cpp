// bench_thumbnails: the 80 x 60 thumbnails of 64 generated 352 x 288 MJPEG clips through
// GetFrameBitmap (path, 0) and ScaleDib, beside `ffmpeg -i clip -frames:v 1` writing a BMP, same run.
#include "aviman.h"
#include "ffmpeg_cli.h"
#include "movie_writer.h"
#include "scale_dib.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

// Times two ways of getting an 80 x 60 thumbnail of each clip's first frame and prints the median
// of each, the ratio between them and a verdict. All 64 clips are written to a temporary folder
// before any timing starts, so making them is never counted. Each clip is timed once through
// GetFrameBitmap plus ScaleDib, then once through ffmpeg.
int main(int argc, char** argv)
{
    bench::prepare();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int kClips = 64;
    QStringList clips;
    MovieWriter::Settings s; // 352 x 288 MJPEG at 30 fps
    for (int i = 0; i < kClips; ++i) {
        // Clip names are zero-padded to five digits, so clip 7 is V00007.avi.
        const QString clip = dir.filePath(QStringLiteral("V%1.avi").arg(i, 5, 10, QLatin1Char('0')));
        QString error;
        // Frame counts cycle through 60, 90, 120 and 150 (for i = 3, 60 + 3 * 30 = 150). At 30 fps
        // that is the 2 to 5 seconds printed below.
        if (!MovieWriter::writeStamped(clip, s, 60 + i % 4 * 30, &error)) {
            std::fprintf(stderr, "bench_thumbnails: %s\n", qPrintable(error));
            return 1;
        }
        clips << clip;
    }

    std::vector<double> ours;
    std::vector<double> theirs;
    int failed = 0;
    QElapsedTimer clock;
    for (const QString& clip : clips) {
        clock.start();
        const PackedDib frame = AviMan::GetFrameBitmap(clip, 0);
        PackedDib thumbnail;
        // A clip that fails still has its time pushed into the samples, so failures can pull the
        // median down. They are only counted here.
        if (frame.isNull() || ScaleDib(&frame, 80, 60, &thumbnail) != 1) ++failed;
        ours.push_back(clock.nsecsElapsed() / 1e6);
        theirs.push_back(bench::timeFfmpeg({QStringLiteral("-i"), clip, QStringLiteral("-frames:v"),
                                            QStringLiteral("1"), dir.filePath(QStringLiteral("first.bmp"))}));
    }
    const double oursMedian = bench::median(ours);
    const double theirsMedian = bench::median(theirs);
    std::printf("%d clips, 352 x 288 MJPEG, 2 to 5 s each\n", kClips);
    std::printf("GetFrameBitmap (path, 0) + ScaleDib to 80 x 60, median per clip: %.2f ms (%d failed)\n",
                oursMedian, failed);
    std::printf("ffmpeg -i clip -frames:v 1 first.bmp, median per clip: %.2f ms\n", theirsMedian);
    // For example, a median of 40 ms for ffmpeg and 5 ms for ours gives 8.0. A zero median of ours
    // gives 0, which prints MISSED.
    const double ratio = oursMedian > 0 ? theirsMedian / oursMedian : 0;
    std::printf("ours is %.1f times faster (goal: at least 5) %s\n", ratio,
                ratio >= 5 && !failed ? "ok" : "MISSED");
    // The exit status is 0 whatever the verdict; only the printed word tells.
    return 0;
}
