#include "profile.h"

#include "profile_text.h"
#include "regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {
// A profile larger than this is not one of ours; it reads as empty rather than filling memory.
constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;

QByteArray readProfile(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path) || file.size() > kMaxProfileBytes) return {};
    return file.read(kMaxProfileBytes);
}

QString cut(QString text)
{
    if (text.size() > Profile::kMaxString) {
        text.truncate(Profile::kMaxString);
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    return text;
}
} // namespace

std::optional<QString> Profile::Find(QAnyStringView section, QAnyStringView key) const
{
    if (m_path.isEmpty()) return std::nullopt;
    return ProfileText(readProfile(m_path)).value(section.toString(), key.toString());
}

QString Profile::GetProfileString(QAnyStringView section, QAnyStringView key, QAnyStringView def) const
{
    return cut(Find(section, key).value_or(def.toString()));
}

int Profile::GetProfileInt(QAnyStringView section, QAnyStringView key, int def) const
{
    const std::optional<QString> value = Find(section, key);
    if (!value || value->isEmpty()) return def;
    qsizetype i = 0;
    bool negative = false;
    if (value->at(0) == QLatin1Char('-') || value->at(0) == QLatin1Char('+')) {
        negative = value->at(0) == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    for (; i < value->size() && value->at(i) >= QLatin1Char('0') && value->at(i) <= QLatin1Char('9'); ++i) {
        n = n * 10 + (value->at(i).unicode() - '0');
        if (n > qint64(std::numeric_limits<int>::max()) + 1) n = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative) n = -n;
    if (n > std::numeric_limits<int>::max()) n = std::numeric_limits<int>::max();
    return int(n);
}

bool Profile::WriteProfileString(QAnyStringView section, QAnyStringView key, QAnyStringView value) const
{
    if (m_path.isEmpty()) return false;
    QFile existing(m_path);
    // Never replace a file we could not read whole, nor one that is not ours to write.
    if (existing.exists() && (!QFileInfo(m_path).isWritable() || !existing.open(QIODevice::ReadOnly) ||
                              existing.size() > kMaxProfileBytes))
        return false;
    ProfileText text(existing.isOpen() ? existing.readAll() : QByteArray());
    existing.close();
    if (!text.setValue(section.toString(), key.toString(), value.toString())) return false;
    // A fresh file renamed into place: a link planted under the name is replaced, never written through.
    return WriteFileAtomically(m_path, text.contents());
}

bool Profile::WriteProfileInt(QAnyStringView section, QAnyStringView key, int value) const
{
    return WriteProfileString(section, key, QString::number(value));
}
