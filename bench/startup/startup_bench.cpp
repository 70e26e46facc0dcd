// bench_startup: the time from starting the program to its window being shown, with full pools (64
// recorded videos of 10 s, 64 pictures, 32 movies) beside empty pools, in the same run. Each start is a
// fresh process (this program run as a child), so nothing is cached from the one before. Goal: full
// pools add no more than 100 ms.
#include "app_paths.h"
#include "avi_obj.h"
#include "bmp_obj.h"
#include "camera_override.h"
#include "cinefold_app.h"
#include "cmainframe.h"
#include "dib_file.h"
#include "ffmpeg_cli.h"
#include "file_serializer.h"
#include "pool_records.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
// The child: the program's own start-up, up to the window shown and painted.
int runChild(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(WindowClassName());
    SetCameraOverride(QStringLiteral("none"));
    CCinefoldApp app([] { return std::make_unique<CMainFrame>(); },
                     [](QWidget* w) { static_cast<CMainFrame*>(w)->idle_update(); });
    const bool started = app.InitInstance();
    std::printf("shown\n");
    std::fflush(stdout);
    app.ExitInstance(0);
    return started ? 0 : 1;
}

// A program folder of its own: the profiles copied, everything else linked from the staged folder.
bool makeHome(const QString& home)
{
    const QDir stage(QStringLiteral(CINEFOLD_STAGE));
    for (const QFileInfo& entry : stage.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = home + QLatin1Char('/') + entry.fileName();
        if (entry.suffix() == QLatin1String("ini") || entry.fileName().contains(QLatin1String(".str.")) ||
            entry.fileName().endsWith(QLatin1String(".dat")))
            QFile::copy(entry.filePath(), target);
        else if (entry.fileName() != QLatin1String("result_pool"))
            QFile::link(entry.filePath(), target);
    }
    return QDir().mkpath(home + QStringLiteral("/result_pool"));
}

// Copies of one file under the pool's counter names, and the pool file listing them.
template <class Clip>
bool fillPool(const QString& home, const QString& poolFile, const QString& source, const char* format,
              int count)
{
    qputenv("CINEFOLD_HOME", QFile::encodeName(home));
    std::vector<std::unique_ptr<Clip>> clips;
    for (int i = 1; i <= count; ++i) {
        const QString name = QString::asprintf(format, i) + QLatin1Char('.') + QFileInfo(source).suffix();
        const QString path = ResultPoolDir() + QLatin1Char('/') + name;
        if (!QFile::copy(source, path)) return false;
        auto clip = std::make_unique<Clip>();
        clip->SetFile(path);
        clips.push_back(std::move(clip));
    }
    const QString pool = ModulePath(poolFile);
    FileSerializer out(pool);
    out.PutString(pool.toUtf8());
    out.PutLong(kClipDatabaseVersion);
    out.PutLong(qint32(clips.size()));
    for (const auto& clip : clips)
        WriteClipRecord(out, *clip);
    out.Close();
    return true;
}

// Milliseconds from starting the child to its "shown" line; -1 when it failed.
double timeStart(const QString& self, const QString& home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CINEFOLD_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(self, {QStringLiteral("--child")});
    while (child.waitForReadyRead(30000)) {
        if (child.readAll().contains("shown")) {
            const double ms = clock.nsecsElapsed() / 1e6;
            child.waitForFinished(30000);
            return ms;
        }
    }
    child.kill();
    child.waitForFinished();
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) return runChild(argc, argv);
    bench::prepare();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString full = dir.filePath(QStringLiteral("full"));
    QDir().mkpath(empty);
    QDir().mkpath(full);
    const QString video = dir.filePath(QStringLiteral("video.avi"));
    const QString movie = dir.filePath(QStringLiteral("movie.avi"));
    const QString picture = dir.filePath(QStringLiteral("picture.bmp"));
    std::printf("making the pools ...\n");
    std::fflush(stdout);
    // A camera recording (10 s of 352 x 288 MJPEG) and a rendered movie (MPEG-4 Part 2).
    const bool media = bench::timeFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("testsrc2=size=352x288:rate=30:duration=10"),
                                          QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
                                          QStringLiteral("-q:v"), QStringLiteral("5"), video},
                                         300000) >= 0 &&
                       bench::timeFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("testsrc2=size=352x288:rate=30:duration=10"),
                                          QStringLiteral("-c:v"), QStringLiteral("mpeg4"), movie},
                                         300000) >= 0;
    QImage image(352, 288, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!media || !WriteDibFile(picture, PackedDib::fromImage(image)) || !makeHome(empty) ||
        !makeHome(full) || !fillPool<AviObj>(full, QStringLiteral("VideoPool.dat"), video, "V%05d", 64) ||
        !fillPool<BmpObj>(full, QStringLiteral("ImagePool.dat"), picture, "I%05d", 64) ||
        !fillPool<AviObj>(full, QStringLiteral("ResultPool.dat"), movie, "M%05d", 32)) {
        std::fprintf(stderr, "bench_startup: the program folders could not be made\n");
        return 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> withEmpty;
    std::vector<double> withFull;
    for (int run = 0; run < 5; ++run) {
        withEmpty.push_back(timeStart(self, empty));
        withFull.push_back(timeStart(self, full));
    }
    const double e = bench::median(withEmpty);
    const double f = bench::median(withFull);
    std::printf(
        "start to window shown, median of 5:\n  empty pools: %.1f ms\n  full pools (64 videos of 10 s, "
        "64 pictures, 32 movies): %.1f ms\n  full pools add %.1f ms (goal: at most 100) %s\n",
        e, f, f - e, f - e <= 100 && e > 0 && f > 0 ? "ok" : "MISSED");
    return 0;
}
