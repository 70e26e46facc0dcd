// cinefold-tool pack|unpack: self-playing movies from the command line.
#include "tool_command.h"

#include "app_paths.h"
#include "exe_movie.h"
#include "qdscvt.h"
#include "window_message.h"

#include <QObject>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr char kPackUsage[] = "pack MOVIE OUT.exe";
constexpr char kUnpackUsage[] = "unpack FILE.exe OUT.avi";

// Draws the conversion's notices as a bar on standard error.
class ProgressBar : public QObject
{
public:
    // Only WindowMessage events are handled here. The begin message carries the total frame count
    // in lParam, and progress carries frames done in wParam. The end message closes the line only
    // when a bar was drawn.
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessage::type()) return QObject::event(e);
        const auto* m = static_cast<WindowMessage*>(e);
        if (m->message() == kCompressBeginMessage) m_total = int(m->lParam());
        if (m->message() == kCompressProgressMessage) draw(int(m->wParam()));
        if (m->message() == kCompressEndMessage && m_drawn) {
            std::fprintf(stderr, "\n");
            m_drawn = false;
        }
        return true;
    }

private:
    void draw(int done)
    {
        constexpr int kWidth = 40;
        if (m_total > 0) {
            // The fill is computed in 64 bits and clamped at the total. For example, 35 of 70
            // frames fills 20 of 40 cells.
            const int filled = int(qint64(std::min(done, m_total)) * kWidth / m_total);
            std::fprintf(stderr, "\rpacking [%s%s] %d/%d frames", QByteArray(filled, '#').constData(),
                         QByteArray(kWidth - filled, '.').constData(), done, m_total);
        } else {
            // When no total arrived, only the running count is shown.
            std::fprintf(stderr, "\rpacking: %d frames", done);
        }
        std::fflush(stderr);
        // m_drawn marks an open bar line, so the end message adds exactly one newline.
        m_drawn = true;
    }

    int m_total = 0;
    bool m_drawn = false;
};

// Ctrl-C stops the conversion, which then removes its unfinished file.
void stopPacking(int)
{
    // Runs as the signal handler for SIGINT and SIGTERM while pack() is converting.
    AbortConversion();
}

int pack(const QStringList& args)
{
    if (args.size() != 2) return tool::usage(kPackUsage);
    ProgressBar bar;
    // The handlers are installed before the conversion and reset to the defaults after it returns,
    // so outside the conversion a signal ends the tool as usual.
    struct sigaction action = {};
    action.sa_handler = stopPacking;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    QString why;
    SetPlayerProgram(ModulePath(QStringLiteral("_Unreel.exe")));
    // The bar is passed only when standard error is a terminal, so redirected output gets no
    // carriage-return lines.
    const int result = ConvertAviToExe(isatty(STDERR_FILENO) ? &bar : nullptr, args[0], args[1], 70, &why);
    // Events still posted to the bar are delivered now, while it exists, so the closing newline is
    // not lost.
    QCoreApplication::sendPostedEvents(&bar);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // As with ExeToBitmap, only a result of 1 counts as success.
    if (result != 1) return tool::fail(QStringLiteral("%1: %2").arg(args[0], why));
    return 0;
}

int unpack(const QStringList& args)
{
    if (args.size() != 2) return tool::usage(kUnpackUsage);
    QString why;
    if (!ExtractExeMovie(args[0], args[1], &why))
        return tool::fail(QStringLiteral("%1: %2").arg(args[0], why));
    return 0;
}

const ToolCommand packCommand("pack", kPackUsage, pack);
const ToolCommand unpackCommand("unpack", kUnpackUsage, unpack);
} // namespace
