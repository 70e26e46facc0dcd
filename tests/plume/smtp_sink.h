#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// The Python SMTP sink beside this file (Debian's aiosmtpd), on 127.0.0.1 and a free port. Every mail
// it takes is summed up in a JSON file: sender, recipients, subject, text, attachments with their
// names and SHA-256.
class SmtpSink
{
public:
    // mode "accept", "refuse" or "drop"; a user name makes it require that login. tls "starttls" or
    // "ssl" with a certificate and its key in PEM files.
    bool start(const QString& mode, const QString& user = {}, const QString& password = {},
               const QString& tls = {}, const QString& cert = {}, const QString& key = {})
    {
        QStringList args{qEnvironmentVariable("CINEFOLD_SOURCE_DIR") +
                             QStringLiteral("/tests/plume/smtp_sink.py"),
                         QStringLiteral("--out"), m_out.path(), QStringLiteral("--mode"), mode};
        if (!user.isEmpty())
            args << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
        if (!tls.isEmpty())
            args << QStringLiteral("--tls") << tls << QStringLiteral("--cert") << cert
                 << QStringLiteral("--key") << key;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(5000)) return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000)) return false;
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT ")) return false;
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }
    ~SmtpSink()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) m_process.kill();
        m_process.waitForFinished(1000);
    }

    int port() const { return m_port; }
    // The mails taken so far, in order.
    QList<QJsonObject> mails() const
    {
        QList<QJsonObject> list;
        for (int i = 1;; ++i) {
            QFile f(m_out.filePath(QStringLiteral("mail-%1.json").arg(i)));
            if (!f.open(QIODevice::ReadOnly)) return list;
            list.append(QJsonDocument::fromJson(f.readAll()).object());
        }
    }

private:
    QTemporaryDir m_out;
    QProcess m_process;
    int m_port = 0;
};
