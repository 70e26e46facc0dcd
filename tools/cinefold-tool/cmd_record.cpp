// cinefold-tool record: records from a camera through the capture library, without a screen.
#include "tool_command.h"

#include "app_profiles.h"
#include "camera_override.h"
#include "capture_window.h"
#include "qvideo.h"
#include "settings_device_choice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {
constexpr char kUsage[] = "record [--camera DEVICE] [--microphone SOURCE] [--rate FPS] [--seconds N] OUT.avi";

using video::SourceState;

bool failed(SourceState s)
{
    // These four states end the wait for a live camera as a failure; other states keep the wait
    // going.
    return s == SourceState::NoCamera || s == SourceState::Busy || s == SourceState::Unplugged ||
           s == SourceState::Failed;
}

// Runs the event loop until `done` holds or the time is up; false on time-out.
template <typename Done> bool waitFor(CaptureWindow& window, int ms, Done done, bool progress = false)
{
    // A 20 ms timer checks done and the time limit, so ms 10000 quits after about ten seconds.
    // With progress, each tick rewrites the frame count on one standard-error line.
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress) {
            std::fprintf(stderr, "\rrecording: %d frames", window.recordStats().written);
            std::fflush(stderr);
        }
        if (done() || clock.elapsed() > ms) loop.quit();
    });
    poll.start(20);
    // done is tested before the loop, so a condition already met never starts it. The result is
    // done() tested again, so a time-out gives false.
    if (!done()) loop.exec();
    if (progress) std::fprintf(stderr, "\n");
    return done();
}

// Turns SIGINT and SIGTERM into a call on the event loop while it lives; the default actions come back
// afterwards.
class InterruptNotice
{
public:
    explicit InterruptNotice(std::function<void()> onInterrupt) : m_onInterrupt(std::move(onInterrupt))
    {
        // If the pipe cannot be made, no notifier or handlers are installed and the signals keep
        // their previous actions. The destructor then sees a null notifier and does nothing.
        if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            char c;
            // The non-blocking read end is drained until empty, so several signals before one
            // wakeup lead to a single callback.
            while (::read(s_pipe[0], &c, 1) == 1) {
            }
            if (m_onInterrupt) m_onInterrupt();
        });
        struct sigaction sa = {};
        // The handler only writes one byte to the pipe, which write permits inside a signal
        // handler; the real work runs later from the event loop. As a capture-less lambda it
        // becomes a plain function pointer, which is why the pipe is static.
        sa.sa_handler = [](int) {
            const char c = 1;
            [[maybe_unused]] auto n = ::write(s_pipe[1], &c, 1);
        };
        sigemptyset(&sa.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing with
        // EINTR.
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &sa, &m_oldInt);
        ::sigaction(SIGTERM, &sa, &m_oldTerm);
    }
    ~InterruptNotice()
    {
        if (!m_notifier) return;
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        // The notifier goes before its descriptor is closed, so it never watches a closed
        // descriptor.
        m_notifier.reset();
        ::close(s_pipe[0]);
        ::close(s_pipe[1]);
    }
    InterruptNotice(const InterruptNotice&) = delete;
    InterruptNotice& operator=(const InterruptNotice&) = delete;

private:
    // One static pipe serves every instance, so only one InterruptNotice may exist at a time.
    static inline int s_pipe[2] = {-1, -1};
    std::function<void()> m_onInterrupt;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The previous actions are kept for the destructor to put back.
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

int run(const QStringList& args)
{
    QString camera, microphone, out;
    int rate = SettingInt("Preference", "CaptureFrameRate", 10);
    double seconds = 5;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--camera") && hasValue)
            camera = args[++i];
        else if (a == QLatin1String("--microphone") && hasValue)
            microphone = args[++i];
        else if (a == QLatin1String("--rate") && hasValue)
            rate = args[++i].toInt(&ok);
        else if (a == QLatin1String("--seconds") && hasValue)
            seconds = args[++i].toDouble(&ok);
        else if (!a.startsWith(QLatin1String("--")) && out.isEmpty())
            out = a;
        else
            return tool::usage(kUsage);
        if (!ok) return tool::usage(kUsage);
    }
    if (out.isEmpty()) return tool::usage(kUsage);
    if (rate < 1 || rate > 120)
        return tool::fail(QStringLiteral("the rate must be 1 to 120 frames per second, not %1").arg(rate));
    // The negated form also refuses a NaN, for which both comparisons are false.
    if (!(seconds > 0 && seconds <= 3600))
        return tool::fail(QStringLiteral("the length must be more than 0 and at most 3600 seconds"));
    // Five seconds at 10 fps gives 50 frames. 0.01 s at 10 fps rounds to 0 and is raised to 1.
    const int frames = std::max(1, int(std::lround(seconds * rate)));

    // The file is made as OUT.part beside OUT and takes OUT's name only when complete. A part file
    // that is there already is what a killed recording left: it is never written over.
    const QFileInfo target(out);
    if (!target.absoluteDir().exists())
        return tool::fail(QStringLiteral("the folder of %1 does not exist").arg(out));
    const QString partName = target.absoluteFilePath() + QStringLiteral(".part");
    QFile part(partName);
    // isSymLink is tested as well because exists() follows links and is false for a link that
    // points nowhere.
    if (QFileInfo::exists(partName) || QFileInfo(partName).isSymLink())
        return tool::fail(
            QStringLiteral("%1 is there already (left by an interrupted recording?); move it away first")
                .arg(partName));
    // NewOnly fails if the file appeared since the check, so an existing part file is never
    // written over.
    if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return tool::fail(QStringLiteral("cannot write in the folder of %1").arg(out));
    part.close();
    // Until the recording is done the part file goes with every way out.
    struct RemovePart
    {
        QFile& file;
        bool keep = false;
        // The part file is removed on every return until keep is set after the rename.
        ~RemovePart()
        {
            if (!keep) file.remove();
        }
    } removePart{part};

    // The overrides are set before SettingsDeviceChoice::Use() and before the capture window is
    // created.
    if (!camera.isEmpty()) SetCameraOverride(camera);
    if (!microphone.isEmpty()) SetMicrophoneOverride(microphone);
    SettingsDeviceChoice::Use();
    av_log_set_level(AV_LOG_ERROR);
    // window is declared before the notice, so the notice is destroyed first and its callback
    // never sees a destroyed window. Until creation the pointer is null, and an early signal only
    // sets interrupted.
    std::unique_ptr<CaptureWindow> window;
    // Ctrl-C or SIGTERM ends the recording the way its limit does: the file is closed properly and kept.
    bool interrupted = false;
    InterruptNotice interrupt([&] {
        interrupted = true;
        if (window) window->stopCapture();
    });
    window.reset(CreateCaptureWindow(nullptr, 0, 0, 0, 0, 0, nullptr, 0, nullptr));
    if (!window)
        return tool::fail(
            QStringLiteral("no camera: \"%1\" names none that is here (see cinefold-tool cameras)")
                .arg(video::ChosenCamera()));
    // A time-out is not checked here; the state test below catches a camera that never went live.
    waitFor(*window, 10000,
            [&] { return interrupted || window->state() == SourceState::Live || failed(window->state()); });
    if (interrupted)
        return tool::fail(QStringLiteral("interrupted before the first frame; nothing was written"));
    if (window->state() != SourceState::Live)
        return tool::fail(window->stateText().isEmpty() ? QStringLiteral("the camera did not start")
                                                        : window->stateText());

    bool ended = false;
    int written = 0;
    int reason = 0;
    // A microphone that fails never stops the recording: it is said once and the pictures go on.
    QObject::connect(window.get(), &CaptureWindow::soundLost, window.get(), [](const QString& why) {
        std::fprintf(stderr, "recording without sound: %s\n", qUtf8Printable(why));
    });
    // recordingEnded gives the frames written and the end reason, which are compared with
    // RecordEnd values below.
    QObject::connect(window.get(), &CaptureWindow::recordingEnded, window.get(), [&](int n, int r) {
        ended = true;
        written = n;
        reason = r;
    });
    // The capture goes into the part file with a frame limit, so a normal end has reason Limit and
    // written equal to frames.
    window->setCaptureFile(partName);
    window->setFrameLimit(frames);
    SetCaptureRate(window.get(), rate);
    SetCaptureSize(window.get(), CaptureWindow::kWidth, CaptureWindow::kHeight);
    SetCaptureFlag(window.get(), 1);
    StartCapture(window.get(), rate);
    // The wait allows the recording's length plus 20 seconds: 5 seconds allows 25000 ms.
    const int allowed = int(seconds * 1000) + 20000;
    // Progress is drawn only when standard error is a terminal.
    if (!waitFor(
            *window, allowed, [&] { return ended; }, isatty(STDERR_FILENO)) &&
        !interrupted) {
        // A camera that stopped sending without going away: end the recording and keep nothing.
        window->stopCapture();
        // After the stop, up to five more seconds are allowed for recordingEnded.
        waitFor(*window, 5000, [&] { return ended; });
    }

    const video::RecordStats stats = window->recordStats();
    tool::out(QStringLiteral("frames written %1").arg(stats.written));
    tool::out(QStringLiteral("frames repeated %1").arg(stats.repeated));
    tool::out(QStringLiteral("frames dropped %1").arg(stats.dropped));
    if (stats.soundSamples > 0) {
        tool::out(QStringLiteral("sound samples %1").arg(stats.soundSamples));
        tool::out(QStringLiteral("sound stretched %1 trimmed %2")
                      .arg(stats.soundStretched)
                      .arg(stats.soundTrimmed));
    }
    // The end text is taken before the window is destroyed on the next line.
    const QString why = window->lastEndText();
    window.reset();

    // A user stop counts as success only when the recording ended with reason Stopped after at
    // least one frame. The shorter file is then kept.
    const bool stoppedByUser =
        interrupted && ended && reason == int(video::RecordEnd::Stopped) && written > 0;
    if (stoppedByUser)
        std::fprintf(stderr, "cinefold-tool: interrupted; the recording holds %d frames\n", written);
    // Otherwise only a recording ended by its limit with exactly the asked frames is kept. For
    // example, 48 of 50 frames fails, and RemovePart deletes the part file.
    if (!stoppedByUser && (!ended || reason != int(video::RecordEnd::Limit) || written != frames)) {
        if (interrupted && written == 0)
            return tool::fail(QStringLiteral("interrupted before the first frame; nothing was written"));
        if (reason == int(video::RecordEnd::CameraLost))
            return tool::fail(
                QStringLiteral("the camera went away after %1 frames; nothing was written").arg(written));
        if (!why.isEmpty()) return tool::fail(QStringLiteral("the recording failed: %1").arg(why));
        return tool::fail(
            QStringLiteral("the recording ended after %1 of %2 frames").arg(written).arg(frames));
    }
    // rename replaces OUT in one step. keep is set only after it succeeds, so a failed rename
    // still removes the part file.
    if (::rename(QFile::encodeName(partName).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return tool::fail(QStringLiteral("cannot write %1").arg(out));
    removePart.keep = true;
    return 0;
}

const ToolCommand command("record", kUsage, run);
} // namespace
