/*
 * Turns a MailDraft into the bytes handed to the SMTP server, and checks the addresses typed in
 * the To field. BuildMessage reads the attachment and writes the headers, using HeaderText and
 * NameParameter for text that may need encoding. It then writes the text and the file as base64
 * parts of a multipart/mixed body, separated by a boundary from Boundary. Every line ends in CR
 * LF.
 */
#include "mail_message.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr int kBase64Line = 76;

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // There is one CR LF per 76 characters: 200 encoded characters give 3 lines and 6 extra bytes.
    out.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += kBase64Line) {
        out += encoded.mid(i, kBase64Line);
        out += "\r\n";
    }
    return out;
}

bool PlainHeaderText(const QString& text)
{
    for (QChar c : text) {
        // Only printable ASCII may go into a header as it is; any other character makes the caller
        // encode the text.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    }
    return true;
}

// RFC 2047 encoded words of at most 75 characters, cut between whole UTF-8 characters.
QByteArray EncodedWords(const QString& text)
{
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so a character outside the BMP is never
        // split between two encoded words.
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // 45 UTF-8 bytes become 60 base64 characters. Adding the 12 characters of "=?UTF-8?B?" and
        // "?=" makes 72, which fits the 75 allowed per word. Each word after the first goes on a
        // folded line that starts with a space.
        if (chunk.size() + bytes.size() > 45) flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray HeaderText(QString text)
{
    // A line break in a subject would start a header of the user's making.
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    return PlainHeaderText(text) ? text.toLatin1() : EncodedWords(text);
}

// A file name as a MIME parameter: quoted when it is plain printable ASCII; otherwise only RFC 2231's
// "name*=UTF-8''..." with every byte beyond the safe ones percent-encoded (readers that see both
// forms may take the plain one, which could not hold the name).
QByteArray NameParameter(const char* name, const QString& fileName)
{
    const bool plain = PlainHeaderText(fileName) && !fileName.contains(QLatin1Char('"')) &&
                       !fileName.contains(QLatin1Char('\\'));
    if (plain) return QByteArray(name) + "=\"" + fileName.toLatin1() + '"';
    return QByteArray(name) + "*=UTF-8''" +
           fileName.toUtf8().toPercentEncoding(QByteArray(), QByteArray("!#$&+^`{}|~"));
}

QByteArray Boundary()
{
    // "=_" never occurs in base64 output, which is all the parts hold, so no body line can match
    // the boundary. The three random 32-bit hex numbers make it differ from mail to mail.
    QByteArray b = "=_cinefold_";
    for (int i = 0; i < 3; ++i)
        b += QByteArray::number(QRandomGenerator::global()->generate(), 16);
    return b;
}

QByteArray DateText(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    // The C locale gives English day and month names whatever the user's language. The time is
    // converted to UTC, so the offset is always +0000.
    return QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000";
}

} // namespace

bool IsPlainAddress(const QString& address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return pattern.match(address).hasMatch();
}

AddressList ParseAddresses(const QString& text)
{
    AddressList list;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        if (!IsPlainAddress(part)) {
            list.error = QStringLiteral("\"%1\" is not a mail address.").arg(part);
            list.addresses.clear();
            return list;
        }
        list.addresses.append(part);
    }
    if (list.addresses.isEmpty())
        list.error = QStringLiteral("Please enter the address to send the mail to.");
    return list;
}

QByteArray AttachmentType(const QString& fileName)
{
    // The suffix is lowercased, so "Movie.AVI" gets video/x-msvideo.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("avi")) return "video/x-msvideo";
    if (ext == QLatin1String("bmp")) return "image/bmp";
    if (ext == QLatin1String("exe")) return "application/x-executable";
    return "application/octet-stream";
}

BuiltMessage BuildMessage(const MailDraft& draft, const QDateTime& date)
{
    BuiltMessage built;
    QByteArray attachment;
    if (!draft.attachment.isEmpty()) {
        QFile file(draft.attachment);
        if (!file.open(QIODevice::ReadOnly)) {
            built.error = QStringLiteral("The attachment %1 cannot be read: %2")
                              .arg(draft.attachment, file.errorString());
            return built;
        }
        attachment = file.readAll();
        // readAll returns whatever it got even when reading fails, so the error is checked
        // afterwards.
        if (file.error() != QFileDevice::NoError) {
            built.error = QStringLiteral("The attachment %1 cannot be read: %2")
                              .arg(draft.attachment, file.errorString());
            return built;
        }
    }

    const QByteArray boundary = Boundary();
    QByteArray& m = built.bytes;
    m += "Date: " + DateText(date) + "\r\n";
    m += "From: <" + draft.from.toLatin1() + ">\r\n";
    QByteArray to;
    for (const QString& a : draft.to)
        to += (to.isEmpty() ? "<" : ",\r\n <") + a.toLatin1() + '>';
    m += "To: " + to + "\r\n";
    m += "Subject: " + HeaderText(draft.subject) + "\r\n";
    m += "Message-ID: <" + QByteArray::number(date.toMSecsSinceEpoch()) + '.' +
         QByteArray::number(QRandomGenerator::global()->generate(), 16) + "@cinefold.plume>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "X-Mailer: Plume (Cinefold Studio)\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a message in MIME format.\r\n";

    QString text = draft.text;
    // Turning CR LF into LF and then every LF into CR LF gives exactly one CR LF per line:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += Base64Lines(text.toUtf8());

    if (!draft.attachment.isEmpty()) {
        const QString name = QFileInfo(draft.attachment).fileName();
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " + AttachmentType(name) + "; " + NameParameter("name", name) + "\r\n";
        m += "Content-Disposition: attachment; " + NameParameter("filename", name) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += Base64Lines(attachment);
    }
    m += "--" + boundary + "--\r\n";
    return built;
}
