// cinefold-tool: the scriptable face of Cinefold Studio's libraries.
#include "tool_command.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

// Standard error carries one line saying why a command failed; the libraries' own chatter stays out of it
// unless CINEFOLD_TOOL_VERBOSE is set.
static void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

static void printHelp(FILE* to)
{
    std::fprintf(to, "usage: cinefold-tool [--home DIR] COMMAND ARGS...\ncommands:\n");
    for (const ToolCommand* c : ToolCommand::all())
        std::fprintf(to, "  %s\n", c->usage);
}

int main(int argc, char** argv)
{
    // Commands that draw (frames, thumbnails) need a GUI application object but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("CINEFOLD_TOOL_VERBOSE")) {
        qInstallMessageHandler(quietMessages);
        av_log_set_level(AV_LOG_ERROR);
    }
    // A file-size limit makes a write fail (and the command say so) instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // Arguments are decoded as UTF-8 text; a name in another encoding would come out as another name,
    // so one that cannot be kept byte for byte is refused rather than written under a different name.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QFile::encodeName(QFile::decodeName(raw)) != raw) {
            std::fprintf(
                stderr,
                "cinefold-tool: argument %d is not valid UTF-8 text, so a file of that name cannot be "
                "used; rename it first\n",
                i);
            return 1;
        }
    }
    QStringList args = app.arguments().mid(1);

    if (args.size() >= 2 && args[0] == QLatin1String("--home")) {
        // The module directory of the program: every library of ours reads it from here.
        qputenv("CINEFOLD_HOME", args[1].toLocal8Bit());
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        printHelp(stderr);
        return 2;
    }
    if (args[0] == QLatin1String("help") || args[0] == QLatin1String("--help")) {
        printHelp(stdout);
        return 0;
    }
    for (const ToolCommand* c : ToolCommand::all()) {
        if (args[0] == QLatin1String(c->name)) return c->run(args.mid(1));
    }
    std::fprintf(stderr, "cinefold-tool: unknown command \"%s\"\n", args[0].toLocal8Bit().constData());
    printHelp(stderr);
    return 2;
}
