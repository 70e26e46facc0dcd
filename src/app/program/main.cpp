// cinefold: the Cinefold Studio program.
#include "app_paths.h"
#include "camera_override.h"
#include "cinefold_app.h"
#include "cmainframe.h"
#include "ffmpeg_log.h"
#include "gui_message_box.h"
#include "message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
bool terminated = false;
CCinefoldApp* runningApp = nullptr;

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the program the normal way (pools written, exit line logged), not in the
// middle of whatever it was doing.
void quitOnSignals(QApplication& app)
{
    // A file-size limit makes the write fail (EFBIG) instead of killing the program, so the usual
    // full-disk path keeps what was written.
    ::signal(SIGXFSZ, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        if (terminated) return;
        terminated = true;
        // Message boxes from here on only print: nobody is there to answer them.
        SetMessageBoxHandler({});
        // A log-out must not cost a running recording: it is ended and handed to its pool as Stop does.
        if (runningApp) {
            if (auto* frame = qobject_cast<CMainFrame*>(runningApp->mainWindow())) frame->session_ending();
        }
        // exit() (unlike quit()) also works during start-up, and ends a modal box's loop as well.
        QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

// Reads the options; returns false (with the exit code) for --help or a usage error.
bool readOptions(const QStringList& args, int& exitCode)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--camera") && i + 1 < args.size()) {
            SetCameraOverride(args[++i]);
        } else if (a.startsWith(QLatin1String("--camera="))) {
            SetCameraOverride(a.mid(9));
        } else if (a == QLatin1String("--microphone") && i + 1 < args.size()) {
            SetMicrophoneOverride(args[++i]);
        } else if (a.startsWith(QLatin1String("--microphone="))) {
            SetMicrophoneOverride(a.mid(13));
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("usage: cinefold [--camera DEVICE] [--microphone SOURCE]\n"
                        "  --camera DEVICE      the camera to use: test (the built-in test pattern), none,\n"
                        "                       or a V4L2 device such as /dev/video0\n"
                        "  --microphone SOURCE  the sound recorded with it: auto (the desktop's default\n"
                        "                       microphone), none, test (a beep every second), pulse:NAME\n"
                        "                       or alsa:DEVICE\n");
            exitCode = 0;
            return false;
        } else {
            std::fprintf(stderr,
                         "cinefold: unknown argument \"%s\"\nusage: cinefold [--camera DEVICE] [--microphone "
                         "SOURCE]\n",
                         qUtf8Printable(a));
            exitCode = 2;
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // The X11 window class of every window (WM_CLASS) and the name of the application.
    QCoreApplication::setApplicationName(WindowClassName());
    int exitCode = 0;
    if (!readOptions(qapp.arguments(), exitCode)) return exitCode;
    InstallGuiMessageBox();
    SendFfmpegLogToSink();
    // Every file of the program is found by a name made from its folder; a folder whose name is not
    // UTF-8 text cannot be named again, and would have every file "missing".
    if (!QFileInfo(ModuleDir()).isDir()) {
        ShowMessageBox(
            QStringLiteral("The program folder %1 cannot be found. A folder whose name is not valid "
                           "UTF-8 text cannot be used; rename it.")
                .arg(ModuleDir()),
            MsgButtons::Ok, MsgIcon::Critical);
        return 1;
    }
    quitOnSignals(qapp);

    CCinefoldApp app([] { return std::make_unique<CMainFrame>(); },
                     [](QWidget* w) { static_cast<CMainFrame*>(w)->idle_update(); });
    runningApp = &app;
    if (app.InitInstance() && !terminated)
        exitCode = qapp.exec();
    else if (!app.anotherCopyRuns())
        exitCode = 1;
    exitCode = app.ExitInstance(exitCode);
    runningApp = nullptr;
    return exitCode;
}
