/*
 * Maps the security modes to and from the words stored in the settings file, builds the server
 * URL, and reads and writes the settings through a profile with one section. Load starts from a
 * default-constructed SmtpSettings, so any key the file lacks keeps its default. Save builds the
 * whole file text in memory first and rejects any value holding a line break. Only then does it
 * make the folder, restrict the file's permissions and commit everything in one step through
 * QSaveFile.
 */
#include "smtp_settings.h"

#include "profile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// Every key is read and written under this one section, so Load and Save must agree on it.
constexpr const char* kSection = "Server";

struct SecurityWord
{
    SmtpSecurity security;
    const char* word;
};
// One table serves both directions: a word added here is both written by SecurityName and
// recognised by SecurityFromName.
constexpr SecurityWord kSecurityWords[] = {
    {SmtpSecurity::None, "none"},
    {SmtpSecurity::StartTls, "starttls"},
    {SmtpSecurity::Tls, "ssl"},
};

} // namespace

QString SecurityName(SmtpSecurity security)
{
    for (const SecurityWord& w : kSecurityWords) {
        if (w.security == security) return QString::fromLatin1(w.word);
    }
    return QStringLiteral("starttls");
}

SmtpSecurity SecurityFromName(const QString& name)
{
    for (const SecurityWord& w : kSecurityWords) {
        // Matching ignores case and surrounding spaces, so " SSL " gives Tls; any other word, an
        // empty one included, falls through to StartTls.
        if (name.trimmed().compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0) return w.security;
    }
    return SmtpSecurity::StartTls;
}

bool SmtpSettings::complete() const
{
    // The port must lie in 1..65535: the default 587 passes, while 0 or 70000 read from a file
    // fails.
    return !host.trimmed().isEmpty() && port > 0 && port < 65536 && !from.trimmed().isEmpty();
}

QString SmtpSettings::url() const
{
    QString name = host.trimmed();
    if (name.contains(QLatin1Char(':')) && !name.startsWith(QLatin1Char('['))) name = u'[' + name + u']';
    // Only Tls picks the smtps scheme; StartTls and None both use smtp.
    const QString scheme = security == SmtpSecurity::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return scheme + QStringLiteral("://") + name + u':' + QString::number(port);
}

QString SmtpSettings::DefaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/cinefold-studio/Plume.ini");
}

SmtpSettings SmtpSettings::Load(const QString& file)
{
    const Profile profile(file);
    // An absent key gives an empty optional, which value_or turns into an empty string.
    auto text = [&](const char* key) { return profile.Find(kSection, key).value_or(QString()); };
    SmtpSettings s;
    s.host = text("host").trimmed();
    // The default 587 is passed as the fallback, so a file without a port keeps it.
    s.port = profile.GetProfileInt(kSection, "port", s.port);
    s.security = SecurityFromName(profile.GetProfileString(kSection, "security", "starttls"));
    s.user = text("user");
    s.password = text("password");
    s.from = text("from").trimmed();
    s.caFile = text("ca file").trimmed();
    return s;
}

bool SmtpSettings::Save(const QString& file, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Keys in the order they are written; Load reads them back by the same names.
    const std::pair<const char*, QString> values[] = {
        {"host", host},      {"port", QString::number(port)}, {"security", SecurityName(security)},
        {"user", user},      {"password", password},          {"from", from},
        {"ca file", caFile},
    };
    QByteArray text = "; Plume's mail server. This file holds the password: it is readable by you alone.\n[";
    text += kSection;
    text += "]\n";
    for (const auto& [key, value] : values) {
        // A line break would end the value early and start a new line in the file, so the whole
        // save is refused before anything touches the disk.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            return fail(QStringLiteral("A setting cannot hold a line break."));
        text += QByteArray(key) + '=' + value.toUtf8() + '\n';
    }

    const QString dir = QFileInfo(file).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) return fail(QStringLiteral("The folder %1 cannot be made.").arg(dir));
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    // Before the password is written, so that no other user can ever read it.
    if (::fchmod(out.handle(), S_IRUSR | S_IWUSR) != 0)
        return fail(QStringLiteral("The settings file cannot be made private."));
    // QSaveFile replaces the target only on commit, so a short write or failed commit leaves any
    // earlier file untouched.
    if (out.write(text) != text.size() || !out.commit()) return fail(out.errorString());
    return true;
}
