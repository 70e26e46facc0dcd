#pragma once

#include "error.h"
#include "serializer.h"

#include <QAnyStringView>
#include <QMutex>

// A serializer that writes values as text into a viewer: integers in decimal, doubles as "%f", strings
// as they are, bools as "true"/"false". Nothing is added between values; writers end lines with "\r\n".
class WndSerializer : public Serializer
{
public:
    using Serializer::PutString;
    void PutLong(qint32 value) override;
    void PutDouble(double value) override;
    void PutString(const QByteArray& value) override;
    void PutBool(bool value) override;
    virtual void PutText(const QByteArray& utf8) = 0;
};

// The viewer is a text file: bound when the serializer is made if the file exists then, and each text
// is appended to it. When the file is missing at that moment, or removed later, the text is dropped.
class NotepadSerializer : public WndSerializer
{
public:
    explicit NotepadSerializer(const QString& path);
    void PutText(const QByteArray& utf8) override;
    bool bound() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }

private:
    QString m_path; // empty when unbound
    QMutex m_mutex; // worker threads report errors too
};

// A NotepadSerializer over the file named by a title fragment in the module directory
// ("Cinefold.log.txt", "Cinefold.error.txt").
class SpecNoteSerializer : public NotepadSerializer
{
public:
    explicit SpecNoteSerializer(const QString& fragment);
};

// The log sink (Cinefold.log.txt) and the error sink (Cinefold.error.txt) of the module directory,
// each bound once, on first use, for the rest of the process.
SpecNoteSerializer& log_wnd();
SpecNoteSerializer& err_wnd();

// The handler convention: writes "<operation>, <error text>\r\n" to the error sink and marks the
// error handled (Error::count one down). `operation` is "Class::method()".
void ReportError(QAnyStringView operation, const Error& error);
// For anything else caught: writes "<operation>, unknown\r\n" to the error sink.
void ReportUnknown(QAnyStringView operation);
