/*
 * Sends a built mail through libcurl's SMTP support on a worker thread, and turns failures into
 * sentences for the user. SmtpSender::start runs BuildMessage and then SendSmtp on a std::thread.
 * SendSmtp feeds the bytes to curl through ReadMessage, reports progress and checks the cancel
 * flag through Progress, and collects the server's replies through Debug; all three share one
 * Upload. Results go back to the object's own thread as queued calls, and SmtpFailureText picks
 * the message from the curl code and the server's reply.
 */
#include "smtp_sender.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

struct CurlDeleter
{
    // Lets std::unique_ptr free either a curl handle or a string list with the matching curl call.
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Shared by the callbacks of one transfer. It lives on SendSmtp's stack for the whole of
// curl_easy_perform.
struct Upload
{
    const QByteArray* data;
    qint64 offset = 0;
    const std::atomic_bool* cancel;
    const std::function<void(qint64, qint64)>* progress;
    qint64 lastReported = -1;
    QByteArray replyLines; // the server's last reply, possibly several lines
    bool replyDone = true;
    QByteArray refusal; // the last reply with a code of 400 or more: what went wrong
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    if (*up->cancel) return CURL_READFUNC_ABORT;
    const qint64 left = up->data->size() - up->offset;
    // Copies at most size*count bytes from where the last call stopped. Returning 0 once offset
    // reaches the end tells curl the upload is complete.
    const size_t n = size_t(std::min<qint64>(left, qint64(size * count)));
    std::memcpy(buffer, up->data->constData() + up->offset, n);
    up->offset += qint64(n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* up = static_cast<Upload*>(user);
    // A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, so a cancel also ends a
    // transfer that is waiting on the server rather than reading data. Progress is reported only
    // when offset has moved, because curl calls this often.
    if (*up->cancel) return 1;
    if (*up->progress && up->offset != up->lastReported) {
        up->lastReported = up->offset;
        (*up->progress)(up->offset, up->data->size());
    }
    return 0;
}

// Keeps the server's replies ("550 5.1.1 ... rejected"); a reply of several lines has '-' after the
// code on all lines but its last.
int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    // With CURLOPT_VERBOSE on, CURLINFO_HEADER_IN carries the lines the SMTP server sends.
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* up = static_cast<Upload*>(user);
    if (up->replyDone) up->replyLines.clear();
    QByteArray line(data, qsizetype(size));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // For example, "250-first" followed by "250 last" gives replyLines "first last". The '-' keeps
    // replyDone false, so the second line is appended instead of starting a new reply.
    up->replyDone = !(line.size() > 3 && line.at(3) == '-');
    if (!up->replyLines.isEmpty()) up->replyLines += ' ';
    up->replyLines += line.size() > 4 ? line.mid(4) : line;
    // After a refusal the client says QUIT, and the server's goodbye must not hide the reason.
    if (up->replyDone && !line.isEmpty() && line.at(0) >= '4' && line.at(0) <= '5')
        up->refusal = up->replyLines;
    return 0;
}

void InitCurl()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe; call_once runs it a single time even if two workers
    // start together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

QString SmtpFailureText(int curlCode, long replyCode, const QString& reply, const SmtpSettings& server)
{
    const QString where = server.host + u':' + QString::number(server.port);
    const QString said = reply.trimmed().isEmpty()
                             ? QString()
                             : QStringLiteral(" The server said: \"%1\"").arg(reply.trimmed());
    // These curl codes decide the text on their own. Only after them does a reply code of 400 or
    // more mean the server refused, so a refusal is not reported as a lost connection.
    switch (curlCode) {
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Sending was cancelled. The mail was not sent.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The mail server %1 is unknown. Please check its name in the server settings.")
            .arg(server.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("The mail server %1 cannot be reached. Please check the server settings and "
                              "your network connection.")
            .arg(where);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The mail server %1 did not answer in time.").arg(where);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The mail server did not accept your user name or password.") + said;
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The mail server %1 does not offer an encrypted connection (STARTTLS).")
            .arg(where);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("No secure connection could be made with the mail server %1.").arg(where);
    default:
        break;
    }
    if (replyCode >= 400) return QStringLiteral("The mail server refused the mail.") + said;
    switch (curlCode) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("The connection to the mail server was lost before the mail was sent.");
    default:
        return QStringLiteral("The mail could not be sent: %1.")
            .arg(QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode))));
    }
}

SmtpResult SendSmtp(const SmtpSettings& server, const QString& from, const QStringList& to,
                    const QByteArray& message, const std::atomic_bool& cancel,
                    const std::function<void(qint64, qint64)>& progress)
{
    InitCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {false, QStringLiteral("The mail could not be sent: out of memory.")};
    CURL* c = curl.get();

    curl_slist* rcpt = nullptr;
    for (const QString& a : to)
        rcpt = curl_slist_append(rcpt, ('<' + a.toUtf8() + '>').constData());
    std::unique_ptr<curl_slist, CurlDeleter> recipients(rcpt);

    Upload up{&message, 0, &cancel, &progress, -1, {}, true, {}};
    char errors[CURL_ERROR_SIZE] = {};
    const QByteArray url = server.url().toUtf8();
    const QByteArray sender = '<' + from.toUtf8() + '>';
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(server.caFile);

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Timeouts must not use signals when curl runs outside the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    // A server that stops taking data for a minute has gone.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // CURLUSESSL_ALL fails with CURLE_USE_SSL_FAILED instead of falling back to an unencrypted
    // connection when the server offers no TLS.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     server.security == SmtpSecurity::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    if (!server.caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!server.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &up);
    // Verbose mode is what makes curl call Debug, and Debug is what collects the server's replies.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &up);

    const CURLcode result = curl_easy_perform(c);
    long replyCode = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &replyCode);
    if (result == CURLE_OK) {
        if (progress) progress(message.size(), message.size());
        return {true, QStringLiteral("The mail was sent.")};
    }
    // The kept refusal is preferred to the last reply, which after a refusal is only the answer to
    // QUIT.
    const QByteArray reply = up.refusal.isEmpty() ? up.replyLines : up.refusal;
    QString text = SmtpFailureText(result, replyCode, QString::fromUtf8(reply), server);
    // Once a cancel was asked for, the result reads as cancelled whatever code curl returned.
    if (cancel) text = SmtpFailureText(CURLE_ABORTED_BY_CALLBACK, 0, {}, server);
    return {false, text};
}

SmtpSender::SmtpSender(QObject* parent) : QObject(parent) {}

SmtpSender::~SmtpSender()
{
    m_cancel = true;
    join();
}

void SmtpSender::join()
{
    if (m_worker.joinable()) m_worker.join();
}

bool SmtpSender::start(const SmtpSettings& server, const MailDraft& draft)
{
    if (m_running) return false;
    // A finished worker must be joined before m_worker is assigned again, because assigning to a
    // joinable std::thread calls std::terminate.
    join();
    m_cancel = false;
    m_running = true;
    QPointer<SmtpSender> self(this);
    // server and draft are copied into the thread, so the caller's objects may go away while it
    // runs.
    m_worker = std::thread([this, self, server, draft] {
        auto report = [this, self](auto call) {
            // Queued to this object's thread; dropped when the object has gone.
            QMetaObject::invokeMethod(
                this,
                [self, call] {
                    if (self) call(self.data());
                },
                Qt::QueuedConnection);
        };
        SmtpResult result;
        const BuiltMessage built = BuildMessage(draft, QDateTime::currentDateTime());
        if (!built.error.isEmpty()) {
            result = {false, built.error};
        } else if (m_cancel) {
            result = {false, SmtpFailureText(CURLE_ABORTED_BY_CALLBACK, 0, {}, server)};
        } else {
            result =
                SendSmtp(server, draft.from, draft.to, built.bytes, m_cancel, [&](qint64 done, qint64 total) {
                    report([done, total](SmtpSender* s) { emit s->progress(done, total); });
                });
        }
        report([result](SmtpSender* s) {
            // m_running is cleared on this object's thread just before finished is emitted, so
            // sending() stays true until the result is handled.
            s->m_running = false;
            emit s->finished(result.ok, result.text);
        });
    });
    return true;
}
