#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What the user wrote in the compose window.
struct MailDraft
{
    QString from;
    QStringList to;
    QString subject;
    QString text;
    QString attachment; // a file path, or empty
};

// The addresses in a "To" text (separated by commas, semicolons or blanks), or an error text naming
// the first one that is not a plain address (local@domain, no blanks, quotes, brackets or controls).
struct AddressList
{
    QStringList addresses;
    QString error;
};
AddressList ParseAddresses(const QString& text);
bool IsPlainAddress(const QString& address);

// The whole mail as it goes to the server: headers (non-ASCII subject as encoded words), a UTF-8
// text part and the attachment in base64, lines ending in CR LF. The attachment's name is written so
// that any file name (blanks, quotes, non-ASCII letters) arrives as it was.
struct BuiltMessage
{
    QByteArray bytes;
    QString error; // the attachment could not be read
};
BuiltMessage BuildMessage(const MailDraft& draft, const QDateTime& date);

// The MIME type we announce for an attachment, from its extension.
QByteArray AttachmentType(const QString& fileName);
