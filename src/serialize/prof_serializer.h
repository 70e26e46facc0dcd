#pragma once

#include "profile.h"
#include "serializer.h"

// Writes each value as one key of a profile file: the writer sets `section` and `key`, then puts the
// value. Each Put is one profile write, so the file is complete after every call. Failed writes are
// ignored; nothing is raised.
class ProfSerializer : public Serializer
{
public:
    explicit ProfSerializer(const QString& path) : profile(path) {}

    using Serializer::PutString;
    void PutLong(qint32 value) override;              // key=decimal value
    void PutDouble(double value) override;            // key=the value truncated toward zero, in decimal
    void PutString(const QByteArray& value) override; // key=the string (UTF-8)
    void PutBool(bool value) override;                // key=true or key=false

    Profile profile;
    QString section;
    QString key;
};
