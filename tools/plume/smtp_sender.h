#pragma once

#include "mail_message.h"
#include "smtp_settings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// The outcome of one sending.
struct SmtpResult
{
    bool ok = false;
    QString text; // for the user: what happened, in words, with the server's own reply if it gave one
};

// Sends a built mail through libcurl and waits for the end; progress reports the bytes handed to the
// server. Setting cancel makes it stop within a moment. Runs on any thread.
SmtpResult SendSmtp(const SmtpSettings& server, const QString& from, const QStringList& to,
                    const QByteArray& message, const std::atomic_bool& cancel,
                    const std::function<void(qint64 done, qint64 total)>& progress);

// The sentence for a failed sending: curl's result, the server's last reply code and text.
QString SmtpFailureText(int curlCode, long replyCode, const QString& reply, const SmtpSettings& server);

// One sending on a worker thread: builds the mail (reading the attachment) and sends it. Its signals
// arrive on the thread that owns this object. Destroying it cancels and waits for the worker.
class SmtpSender : public QObject
{
    Q_OBJECT

public:
    explicit SmtpSender(QObject* parent = nullptr);
    ~SmtpSender() override;

    // False when a sending is still running.
    bool start(const SmtpSettings& server, const MailDraft& draft);
    void cancel() { m_cancel = true; }
    bool running() const { return m_running; }

signals:
    void progress(qint64 done, qint64 total);
    void finished(bool ok, const QString& text);

private:
    void join();

    std::thread m_worker;
    std::atomic_bool m_cancel = false;
    bool m_running = false;
};
