/*
 * Turns each value into UTF-8 text and hands it to PutText. The notepad sink appends that text to
 * the file it bound at construction. Two process-wide sinks and the error report helpers are built
 * on top of it.
 */
#include "wnd_serializer.h"

#include "app_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

void WndSerializer::PutLong(qint32 value)
{
    PutText(QByteArray::number(value));
}

void WndSerializer::PutDouble(double value)
{
    // "%f" always gives six decimals, so 2.5 is written as "2.500000".
    PutText(QString::asprintf("%f", value).toUtf8());
}

void WndSerializer::PutString(const QByteArray& value)
{
    PutText(value);
}

void WndSerializer::PutBool(bool value)
{
    PutText(value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

NotepadSerializer::NotepadSerializer(const QString& path)
{
    // The path is kept only when it names an existing file at this moment. Otherwise m_path stays
    // empty, and every later PutText returns at once.
    if (QFileInfo(path).isFile()) m_path = path;
}

void NotepadSerializer::PutText(const QByteArray& utf8)
{
    QMutexLocker lock(&m_mutex);
    if (m_path.isEmpty() || utf8.isEmpty()) return;
    // Opened for each text, so `tail -f` sees it at once and a removed file is not made again.
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) file.write(utf8);
}

SpecNoteSerializer::SpecNoteSerializer(const QString& fragment) : NotepadSerializer(ModulePath(fragment)) {}

SpecNoteSerializer& log_wnd()
{
    static SpecNoteSerializer sink(QStringLiteral("Cinefold.log.txt"));
    return sink;
}

SpecNoteSerializer& err_wnd()
{
    static SpecNoteSerializer sink(QStringLiteral("Cinefold.error.txt"));
    return sink;
}

void ReportError(QAnyStringView operation, const Error& error)
{
    err_wnd() << operation.toString() << ", " << error.text() << "\r\n";
    // The count is lowered only after the line has gone to the error sink.
    Error::handled();
}

void ReportUnknown(QAnyStringView operation)
{
    err_wnd() << operation.toString() << ", unknown\r\n";
}
