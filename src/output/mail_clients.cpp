/*
 * Hands a finished attachment to one of three mail clients, each path first checking through
 * Readable that the file opens, and reporting problems in message boxes. The PlumeHandOver peer is
 * started detached from the module directory and polled with a nested event loop until it listens;
 * the desktop client goes through the Mail* calls after the optional CMailText note; the third
 * client's program is located by FindAol in registry.ini and launched.
 */
#include "mail_clients.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "cmail_text.h"
#include "message_box.h"
#include "output_host.h"
#include "plume_handover.h"
#include "qpostbox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

// The registry keys as sections of registry.ini. A section is looked up with its hive first
// ("HKEY_CURRENT_USER\SOFTWARE\...") and then by the key path alone ("SOFTWARE\...").
struct RegistryValue
{
    const char* hive;
    const char* key;
    const char* name;
};
constexpr RegistryValue kAolValues[] = {
    {"HKEY_CURRENT_USER", "SOFTWARE\\America Online\\AOL\\CurrentVersion", "AppPath"},
    {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Aol.exe", "Path"},
};
constexpr int kMaxRegistryValue = 260;

// Shows the reason from FileReadError with a request to check the file, so callers only need to
// return false.
bool Readable(const QString& attachment)
{
    const QString why = FileReadError(attachment);
    if (why.isEmpty()) return true;
    ShowMessageBox(why + QStringLiteral(" Please check this file."));
    return false;
}

// Waits for Plume to listen, keeping this thread's events flowing.
bool WaitForPlume(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms; the listening check comes before the deadline check, so even 0 ms tests
    // once, and 2500 ms gives about 25 checks.
    for (;;) {
        if (PlumeHandOver::Listening()) return true;
        if (clock.elapsed() >= ms) return false;
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

QString FindAol()
{
    const Profile registry(ModulePath(QStringLiteral("registry.ini")));
    for (const RegistryValue& v : kAolValues) {
        const QString key = QString::fromLatin1(v.key);
        std::optional<QString> value =
            registry.Find(QString::fromLatin1(v.hive) + QLatin1Char('\\') + key, QLatin1String(v.name));
        if (!value) value = registry.Find(key, QLatin1String(v.name));
        if (!value) continue;
        // The value is cut to 260 characters, trimmed and stripped of trailing slashes, so
        // "/opt/x//" gives "/opt/x/AOL.exe"; a value that ends up empty moves on to the next
        // entry.
        QString dir = value->left(kMaxRegistryValue).trimmed();
        while (dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        if (!dir.isEmpty()) return dir + QStringLiteral("/AOL.exe");
    }
    return {};
}

bool SendWithPlume(const QString& attachment)
{
    if (!Readable(attachment)) return false;
    bool found = PlumeHandOver::Listening();
    // Starts the program only when nothing listens yet: up to three starts, each waited on for 2.5
    // s, about 7.5 s at most. A start that fails ends the loop, and the later message is shown as
    // well.
    for (int attempt = 0; !found && attempt < kPlumeStartAttempts; ++attempt) {
        if (!QProcess::startDetached(ModulePath(QStringLiteral("Plume.exe")), {}, ModuleDir())) {
            ShowMessageBox(QStringLiteral("Fail to run Plume"));
            break;
        }
        found = WaitForPlume(kPlumeStartWaitMs);
    }
    // Plume answers when it has taken the file; no answer is as good as no Plume.
    if (found && PlumeHandOver::Send(PlumeHandOver::KindFor(attachment), attachment, 5000)) return true;
    ShowMessageBox(QStringLiteral("Cannot open Plume"));
    return false;
}

bool SendWithMapi(const QString& attachment, QWidget* parent)
{
    if (!Readable(attachment)) return false;
    if (SettingInt("MailText db", "Not show again", 0) == 0) {
        CMailText note(parent);
        note.DoModal();
    }
    // Logon, send and logoff must each return 0; the first non-zero result returns false, and
    // SendMail then shows its "NO MAPI" text.
    if (MailLogon(0) != 0) return false;
    if (MailSendDocument(0, attachment, QString()) != 0) return false;
    return MailLogoff(0) == 0;
}

bool SendWithAol(const QString& attachment)
{
    const QString aol = FindAol();
    if (aol.isEmpty()) {
        ShowMessageBox(QStringLiteral("Cannot find AOL"));
        return false;
    }
    if (!Readable(attachment)) return false;
    ShowMessageBox(
        QStringLiteral("The file you are going to send to remote site is located at '%1'. Please use "
                       "it as your attachment.")
            .arg(attachment),
        MsgButtons::Ok, MsgIcon::Information);
    if (QProcess::startDetached(aol, {}, PathDirectory(aol))) return true;
    ShowMessageBox(QStringLiteral("Failed to run '%1'").arg(aol));
    return false;
}
