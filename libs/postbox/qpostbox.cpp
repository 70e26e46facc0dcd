#include "qpostbox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// xdg-email returns once the client has taken the mail. Some clients (a terminal mailer, a client
// that was not running yet) keep it waiting while the user writes; by then the form is open.
constexpr int kWaitMs = 8000;

int g_lastStatus = 0;

QString XdgEmail()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

} // namespace

bool SimpleMailAvailable()
{
    return !XdgEmail().isEmpty();
}

int MailLogon(int)
{
    return SimpleMailAvailable() ? 0 : 1;
}

int MailSendDocument(int, const QString& attachment, const QString&)
{
    g_lastStatus = -1;
    const QString program = XdgEmail();
    if (program.isEmpty() || attachment.isEmpty()) return 1;

    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({QStringLiteral("--attach"), QFileInfo(attachment).absoluteFilePath()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    QEventLoop loop;
    bool done = false;
    QObject::connect(process, &QProcess::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            done = true;
            loop.quit();
        }
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    process->start();
    if (!done) loop.exec();

    if (!done) {
        // The client still holds xdg-email: let it run on and free the process object when it ends
        // (deleting a running QProcess would kill it).
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        g_lastStatus = 0;
        return 0;
    }
    const bool started = process->error() != QProcess::FailedToStart;
    g_lastStatus = started && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    delete process;
    return g_lastStatus == 0 ? 0 : 1;
}

int MailLogoff(int)
{
    return 0;
}

int LastMailStatus()
{
    return g_lastStatus;
}
