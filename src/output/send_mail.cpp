#include "send_mail.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "error.h"
#include "mail_clients.h"
#include "message_box.h"
#include "output_host.h"
#include "setup_mail_db.h"

#include <QFile>
#include <QFileInfo>

namespace {

enum MailClient
{
    kPlume = 0,
    kDefaultClient = 1,
    kAol = 2,
};

bool CopyOver(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Packs a movie; the executable's path, or an empty text when the mail is not to be sent.
QString PackForMail(Output_host& host, const QString& path)
{
    host.stop_playback();
    // The format is filled with the path twice: the movie that failed, and the file to send instead.
    const auto useAvi = [&] {
        ShowMessageBox(LangFormat("String format", "Use AVI as attachment", QString(), {path, path}));
    };
    try {
        QString out;
        if (!host.pack_movie(path, out)) return {};
        return out;
    } catch (const FileException& e) {
        ShowMessageBox(e.text());
    } catch (const Error&) {
        Error::handled();
        useAvi();
    } catch (...) {
        useAvi();
    }
    return {};
}

} // namespace

QString MailAttachmentCopy(const QString& path)
{
    const QString copy = TempDir() + QStringLiteral("/CF_") + PathFileName(path);
    // A file that is its own copy already (mailed again from the temporary directory) stays.
    if (QFileInfo(copy).canonicalFilePath() == QFileInfo(path).canonicalFilePath() && QFileInfo::exists(copy))
        return copy;
    if (CopyOver(path, copy)) return copy;
    if (MakeTempDir() && CopyOver(path, copy)) return copy;
    return path;
}

void SendMail(Output_host& host, const QString& path)
{
    if (SettingInt("Preference", "MailClient.NotShowAgain", 0) == 0) {
        Setup_mail_db setup(host.main_window());
        if (setup.DoModal() != Setup_mail_db::Accepted) return;
    }
    const int client = SettingInt("Preference", "MailClient", kPlume);

    // Linux file names are case-sensitive: the movie test looks at the lower-cased name, the packing
    // gets the name as it is.
    QString file = path;
    if (path.toLower().contains(QStringLiteral(".avi"))) {
        file = PackForMail(host, path);
        if (file.isEmpty()) return;
    }
    const QString attachment = MailAttachmentCopy(file);
    host.set_last_mailed(file);

    switch (client) {
    case kPlume:
        SendWithPlume(attachment);
        break;
    case kDefaultClient:
        if (!SendWithMapi(attachment, host.main_window()))
            ShowMessageBox(LangString("Common", "NO MAPI", ""));
        break;
    case kAol:
        SendWithAol(attachment);
        break;
    default:
        ShowMessageBox(LangString("Common", "Unknown mail client", ""));
        break;
    }
    host.set_indicator_text(LangString("Common", "Stand by", ""));
}
