#pragma once

#include <QString>

// Raised inside the toolkit where a platform resource cannot be made; the creating operation catches
// it and reports failure by its result, so it never reaches the toolkit's users.
class CGlyphException
{
public:
    CGlyphException(int code, QString message) : m_code(code), m_message(std::move(message)) {}

    int code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};
