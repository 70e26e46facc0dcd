#pragma once

#include <QString>

// How the mail travels to the server.
enum class SmtpSecurity
{
    None,     // plain SMTP (a server on this machine or a trusted network)
    StartTls, // SMTP, then STARTTLS before anything else is said; refused when the server cannot
    Tls,      // SMTPS: TLS from the first byte
};

// Plume's mail server settings, kept in its own profile file, readable by the user alone (it holds
// the password).
struct SmtpSettings
{
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user; // empty: the server takes mail without a login
    QString password;
    QString from;   // the sender's address
    QString caFile; // empty: the system's certificate authorities

    // Host, port and sender present.
    bool complete() const;
    // "smtp://host:port" or "smtps://host:port".
    QString url() const;

    // $XDG_CONFIG_HOME/cinefold-studio/Plume.ini (~/.config when the variable is unset).
    static QString DefaultFile();
    // The settings in the file; defaults for what is missing.
    static SmtpSettings Load(const QString& file);
    // Writes the file whole and atomically with mode 0600, its folder made with mode 0700. False with
    // a reason when it cannot be written or a value holds a line break.
    bool Save(const QString& file, QString* error) const;
};

// "none", "starttls", "ssl" and back; unknown words give StartTls.
QString SecurityName(SmtpSecurity security);
SmtpSecurity SecurityFromName(const QString& name);
