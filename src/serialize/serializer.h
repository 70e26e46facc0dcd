#pragma once

#include <QByteArray>
#include <QString>

// The output interface through which everything the program stores is written: pool files, counter
// files, clip records (FileSerializer), render projects (ProfSerializer) and the log sinks
// (WndSerializer). A long is a signed 32-bit integer; a string is a byte string of any length.
class Serializer
{
public:
    virtual ~Serializer() = default;
    virtual void PutLong(qint32 value) = 0;
    virtual void PutDouble(double value) = 0;
    virtual void PutString(const QByteArray& value) = 0;
    virtual void PutBool(bool value) = 0;

    // A text is stored as its UTF-8 bytes. (Derived classes say `using Serializer::PutString;`.)
    void PutString(const QString& value) { PutString(value.toUtf8()); }
};

// The mirror of Serializer: reads the values back in the order they were written.
class DeSerializer
{
public:
    virtual ~DeSerializer() = default;
    virtual qint32 GetLong() = 0;
    virtual double GetDouble() = 0;
    virtual QByteArray GetString() = 0;
    virtual bool GetBool() = 0;

    // A string read as UTF-8 text.
    QString GetQString() { return QString::fromUtf8(GetString()); }
};

// An object that writes its values to a Serializer and reads the same values back, in the same order,
// from a DeSerializer. Failures raise Error.
class Serializable
{
public:
    virtual ~Serializable() = default;
    virtual void Save(Serializer& out) const = 0;
    virtual void Load(DeSerializer& in) = 0;
};

// The base of the stored clip objects.
class Persistence : public Serializable
{
};

// Text output: `err_wnd() << "X::y(), " << e.text() << "\r\n"`. Texts go out as UTF-8 strings, integers
// as longs, doubles as doubles, bools as bools.
inline Serializer& operator<<(Serializer& s, const QString& v)
{
    s.PutString(v);
    return s;
}
inline Serializer& operator<<(Serializer& s, const QByteArray& v)
{
    s.PutString(v);
    return s;
}
inline Serializer& operator<<(Serializer& s, const char* utf8)
{
    s.PutString(QByteArray(utf8));
    return s;
}
inline Serializer& operator<<(Serializer& s, qint32 v)
{
    s.PutLong(v);
    return s;
}
inline Serializer& operator<<(Serializer& s, double v)
{
    s.PutDouble(v);
    return s;
}
inline Serializer& operator<<(Serializer& s, bool v)
{
    s.PutBool(v);
    return s;
}
