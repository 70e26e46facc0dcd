// cinefold-tool render: checks a render project and renders it, with the progress on the terminal.
#include "tool_command.h"

#include "qrendermgr.h"
#include "window_message.h"

#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr char kUsage[] = "render PROJECT.ini";

volatile std::sig_atomic_t g_stop = 0;

void requestStop(int)
{
    g_stop = 1;
}

// Stands in for the main window: turns the renderer's messages into a progress bar on a terminal, or
// into plain percentage lines on standard output when standard error is not one.
class Progress : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessage::type()) return QObject::event(e);
        const auto* m = static_cast<const WindowMessage*>(e);
        if (m->message() == RenderMessage::Begin) m_total = m->lParam();
        if (m->message() == RenderMessage::Progress) show(m->wParam());
        if (m->message() == RenderMessage::End && m_bar) std::fprintf(stderr, "\n");
        return true;
    }

private:
    void show(qint64 done)
    {
        if (m_total <= 0) return;
        const int percent = int(done * 100 / m_total);
        if (m_bar) {
            constexpr int kWidth = 40;
            const int filled = percent * kWidth / 100;
            std::fprintf(stderr, "\rrendering [%s%s] %3d%% (%lld of %lld frames)",
                         QByteArray(filled, '#').constData(), QByteArray(kWidth - filled, '.').constData(),
                         percent, static_cast<long long>(done), static_cast<long long>(m_total));
            std::fflush(stderr);
        } else if (percent != m_lastPercent) {
            tool::out(QStringLiteral("%1%").arg(percent));
        }
        m_lastPercent = percent;
    }

    const bool m_bar = isatty(STDERR_FILENO);
    qint64 m_total = 0;
    int m_lastPercent = -1;
};

int run(const QStringList& args)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) return tool::usage(kUsage);
    const QString project = QFileInfo(args[0]).absoluteFilePath();
    const render::CheckOutcome check = render::checkProject(project);
    if (check.result < 1) return tool::fail(check.error);

    // Ctrl-C or a polite kill stops the render; the movie's private file is removed on the way out.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer watch;
    Progress progress;
    QObject::connect(&watch, &QTimer::timeout, &progress, [] {
        if (g_stop) InterruptRender();
    });
    watch.start(50);
    const render::RenderOutcome out = render::renderProject(&progress, nullptr, project);
    QCoreApplication::sendPostedEvents(&progress);
    watch.stop();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (out.result == -5)
        return tool::fail(QStringLiteral("the disk is full: %1; nothing was kept").arg(out.error));
    if (out.result == -2) return tool::fail(QStringLiteral("the render was stopped; nothing was kept"));
    if (out.result < 1) return tool::fail(out.error);
    return 0;
}

const ToolCommand command("render", kUsage, run);
} // namespace
