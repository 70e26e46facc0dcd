// bench_capture [SECONDS [SOUND_SECONDS]]: records SECONDS (default 20) from the test camera at 30 fps
// and prints the frames written, repeated and dropped, the capture threads' CPU time per frame beside
// the ffmpeg program doing the same work (test source to MJPEG AVI), and what the live picture costs
// while idle. Then SOUND_SECONDS (default 60) from the test camera with the test microphone: frames
// written, repeated, dropped, and the largest distance between each beep and the first picture of its
// second, measured in the recorded file (goal: within one frame, 33 ms).
#include "capture_window.h"
#include "device_choice.h"
#include "qvideo.h"
#include "test_pattern.h"
#include "test_sync_check.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

extern "C" {
#include <libavutil/log.h>
}

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double processCpu(int who)
{
    rusage u{};
    getrusage(who, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// CPU seconds of every thread but the main one: the capture library's threads.
double workerThreadsCpu()
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    const QString self = QString::number(getpid());
    for (const QString& tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == self) continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12) total += (f[11].toDouble() + f[12].toDouble()) / tick;
    }
    return total;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int length = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    constexpr int rate = 30;
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    video::FixedDeviceChoice devices(QStringLiteral("test"));
    video::SetDeviceChoice(&devices);

    QWidget parent;
    parent.resize(352, 288);
    std::unique_ptr<CaptureWindow> window(
        CreateCaptureWindow(nullptr, 0x54000000, 0, 0, 0, 0, &parent, 0, nullptr));
    if (!window) {
        std::fprintf(stderr, "no capture window\n");
        return 1;
    }
    window->setCaptureFile(QDir(dir.path()).filePath(QStringLiteral("Cinefold.avi")));
    parent.show();
    runFor(1000);

    // Live picture, nothing recorded.
    double cpu0 = processCpu(RUSAGE_SELF);
    runFor(5000);
    std::printf("live picture, idle: %.1f %% of one core\n", (processCpu(RUSAGE_SELF) - cpu0) / 5 * 100);
    FreezeDisplay(window.get(), 1);
    window->hide();
    cpu0 = processCpu(RUSAGE_SELF);
    runFor(3000);
    std::printf("live picture frozen and hidden: %.1f %% of one core\n",
                (processCpu(RUSAGE_SELF) - cpu0) / 3 * 100);
    FreezeDisplay(window.get(), 0);
    window->show();

    // The recording, with the live picture shown as the program shows it.
    bool began = false, ended = false;
    double threads0 = 0;
    QObject::connect(window.get(), &CaptureWindow::recordingBegan, window.get(), [&] {
        began = true;
        threads0 = workerThreadsCpu();
    });
    double threads1 = 0;
    QObject::connect(window.get(), &CaptureWindow::recordingEnded, window.get(), [&] {
        ended = true;
        threads1 = workerThreadsCpu();
    });
    window->setFrameLimit(length * rate);
    SetCaptureRate(window.get(), rate);
    SetCaptureSize(window.get(), 352, 288);
    SetCaptureFlag(window.get(), 1);
    StartCapture(window.get(), rate);
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < (length + 30) * 1000)
        runFor(50);
    const video::RecordStats s = window->recordStats();
    std::printf("recorded %d s at %d fps: written %d, repeated %d, dropped %d (%s)\n", length, rate,
                s.written, s.repeated, s.dropped, began && ended ? "complete" : "did not finish");
    const double ours = s.written ? (threads1 - threads0) / s.written * 1000 : 0;
    std::printf("capture threads: %.2f ms CPU per frame\n", ours);

    // The same work by the ffmpeg program: generated pictures encoded to MJPEG in AVI.
    const double child0 = processCpu(RUSAGE_CHILDREN);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=352x288:rate=%1").arg(rate), QStringLiteral("-t"),
                  QString::number(length), QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
                  QDir(dir.path()).filePath(QStringLiteral("ffmpeg.avi"))});
    if (ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0) {
        const double theirs = (processCpu(RUSAGE_CHILDREN) - child0) / (length * rate) * 1000;
        std::printf("ffmpeg -f lavfi testsrc -c:v mjpeg: %.2f ms CPU per frame\n", theirs);
        std::printf("ratio ours / ffmpeg: %.2f\n", theirs > 0 ? ours / theirs : 0.0);
    } else {
        std::printf("ffmpeg could not be run for comparison\n");
    }
    const bool picturesOk = began && ended && s.written == length * rate;

    // Pictures and sound from the two test sources.
    const int soundLength = argc > 2 ? std::max(2, atoi(argv[2])) : 60;
    const QString soundFile = QDir(dir.path()).filePath(QStringLiteral("sound.avi"));
    ended = false;
    window->setSoundDevice(QStringLiteral("test"));
    window->setCaptureFile(soundFile);
    window->setFrameLimit(soundLength * rate);
    const qint64 startClockMs = (video::steadyMicros() - video::TestClockOriginUs()) / 1000;
    StartCapture(window.get(), rate);
    clock.restart();
    while (!ended && clock.elapsed() < (soundLength + 30) * 1000)
        runFor(50);
    const video::RecordStats ss = window->recordStats();
    std::printf("recorded %d s at %d fps with sound: written %d, repeated %d, dropped %d; sound %.2f s, "
                "%lld samples added, %lld left out\n",
                soundLength, rate, ss.written, ss.repeated, ss.dropped,
                double(ss.soundSamples) / video::kSoundRate, ss.soundStretched, ss.soundTrimmed);
    const video::SyncMeasure sync = video::MeasureTestSync(soundFile, startClockMs + 200);
    if (!sync.ok) {
        std::printf("sync: %s\n", qPrintable(sync.why));
        return 1;
    }
    std::printf(
        "sync: %zu seconds, %zu beeps; largest distance beep to picture %.1f ms (one frame: %.1f ms)\n",
        sync.secondStarts.size(), sync.beeps.size(), sync.worst() * 1000, 1000.0 / rate);
    const bool soundOk = ss.written == soundLength * rate && sync.worst() <= 1.0 / rate;
    return picturesOk && soundOk ? 0 : 1;
}
