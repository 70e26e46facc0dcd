#pragma once

#include <QAnyStringView>
#include <QString>

#include <optional>

// A sectioned profile file, named by its full path and nothing else: no cache, every read and every
// write goes to the file, so an edit by hand takes effect on the next read. A profile over a missing
// file is valid; reads give their defaults and the first write creates the file.
// Section and key names compare without regard to letter case; blanks around them and after '=' are
// layout, blanks at the end of a value belong to it. Text is UTF-8.
class Profile
{
public:
    // A read gives at most this many characters; longer values are cut.
    static constexpr int kMaxString = 199;

    Profile() = default;
    explicit Profile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // The value, or the default when the file, section or key is missing; at most kMaxString
    // characters either way.
    QString GetProfileString(QAnyStringView section, QAnyStringView key, QAnyStringView def) const;
    // The leading decimal digits of the value (with an optional sign); 0 when the value has none; the
    // default when the key is missing or its value is empty. Values beyond int's range are clamped.
    int GetProfileInt(QAnyStringView section, QAnyStringView key, int def) const;
    // Replaces or adds the key, creating the file and section as needed. The file is replaced whole
    // and atomically, so a crash or a full disk never leaves half a profile. False when the file
    // cannot be written or a name or value cannot be held in a profile line (line breaks, '=' in a
    // key, ']' in a section).
    bool WriteProfileString(QAnyStringView section, QAnyStringView key, QAnyStringView value) const;
    // Writes the integer in decimal, as WriteProfileString does.
    bool WriteProfileInt(QAnyStringView section, QAnyStringView key, int value) const;

    // The whole value, uncut, or nothing when the file, section or key is missing.
    std::optional<QString> Find(QAnyStringView section, QAnyStringView key) const;

private:
    QString m_path;
};
