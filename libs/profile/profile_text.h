#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// The contents of one sectioned profile file ("[section]" lines followed by "key=value" lines), read
// and edited in memory. Section and key names compare without regard to letter case; the first
// section and the first key of a name win. Lines ending in CRLF and in LF are both read; an edit keeps
// every other line as it was, including its line ending and comments.
class ProfileText
{
public:
    explicit ProfileText(const QByteArray& contents);

    // The value of the key without the blanks after '=', or nothing when the section or key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Sets the key, adding the section and key as needed. False, changing nothing, for names or values
    // that a profile line cannot hold (line breaks; '=' in a key, ']' in a section; a key or section
    // that is empty or begins with '[' or ';'; blanks around a name).
    bool setValue(QStringView section, QStringView key, QStringView value);

    QByteArray contents() const { return m_contents; }

    static bool isValidSection(QStringView section);
    static bool isValidKey(QStringView key);
    static bool isValidValue(QStringView value);

private:
    struct Line
    {
        qsizetype begin; // offset of the first byte of the line
        qsizetype end;   // offset of the line break (or of the end of the contents)
        qsizetype next;  // offset of the next line
    };
    std::optional<Line> lineAt(qsizetype offset) const;
    static std::optional<QString> sectionName(QStringView line);
    QByteArray lineBreak() const;

    QByteArray m_contents;
};
