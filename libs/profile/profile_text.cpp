/*
 * Reads and edits the profile in place by walking its raw bytes one line at a time. lineAt gives
 * each line's span without its CR or LF, sectionName recognises header lines, and value and
 * setValue scan for the first matching section, comparing names without letter case. Edits splice
 * bytes into m_contents, so untouched lines keep their exact bytes and endings, and new lines use
 * the break the file already uses.
 */
#include "profile_text.h"

ProfileText::ProfileText(const QByteArray& contents) : m_contents(contents) {}

std::optional<ProfileText::Line> ProfileText::lineAt(qsizetype offset) const
{
    // Returns nothing at or past the end, which ends the callers' loops; a trailing line break
    // therefore yields no empty last line.
    if (offset >= m_contents.size()) return std::nullopt;
    qsizetype nl = m_contents.indexOf('\n', offset);
    const qsizetype next = nl < 0 ? m_contents.size() : nl + 1;
    qsizetype end = nl < 0 ? m_contents.size() : nl;
    // A CR is dropped only right before the line's end, so for "k=v\r\n" end points at the CR
    // while next skips both bytes.
    if (end > offset && m_contents[end - 1] == '\r') --end;
    return Line{offset, end, next};
}

std::optional<QString> ProfileText::sectionName(QStringView line)
{
    if (line.startsWith(QChar(0xFEFF))) // a byte order mark before the first section
        line = line.mid(1);
    line = line.trimmed();
    if (!line.startsWith(QLatin1Char('['))) return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    // A classic reader takes a header without its closing bracket as running to the end of the line.
    return (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
}

std::optional<QString> ProfileText::value(QStringView section, QStringView key) const
{
    bool inSection = false;
    for (auto line = lineAt(0); line; line = lineAt(line->next)) {
        const QString text = QString::fromUtf8(m_contents.constData() + line->begin, line->end - line->begin);
        if (auto name = sectionName(text)) {
            if (inSection) return std::nullopt; // only the first section of a name counts
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (QStringView(text).left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
        // Blanks after '=' are layout; blanks at the end belong to the value, so that "enable " is not
        // "enable" and a written value reads back as it was.
        QStringView value = QStringView(text).mid(eq + 1);
        while (!value.isEmpty() && (value.front() == QLatin1Char(' ') || value.front() == QLatin1Char('\t')))
            value = value.mid(1);
        // Example: "Mode =  enable " gives "enable " with its trailing blank kept.
        return value.toString();
    }
    return std::nullopt;
}

QByteArray ProfileText::lineBreak() const
{
    // Only the first line break decides, so a file that mixes endings gets what its first line
    // uses; a file with no line break gets LF.
    const qsizetype nl = m_contents.indexOf('\n');
    if (nl > 0 && m_contents[nl - 1] == '\r') return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

static bool hasLineBreak(QStringView s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

static bool isValidName(QStringView name)
{
    // The trimmed-size check refuses leading or trailing blanks, which the reader strips from
    // names and so could never match.
    return !name.isEmpty() && name.trimmed().size() == name.size() && !hasLineBreak(name) &&
           !name.startsWith(QLatin1Char('[')) && !name.startsWith(QLatin1Char(';'));
}

bool ProfileText::isValidSection(QStringView section)
{
    return isValidName(section) && !section.contains(QLatin1Char(']'));
}

bool ProfileText::isValidKey(QStringView key)
{
    return isValidName(key) && !key.contains(QLatin1Char('='));
}

bool ProfileText::isValidValue(QStringView value)
{
    return !hasLineBreak(value);
}

bool ProfileText::setValue(QStringView section, QStringView key, QStringView value)
{
    if (!isValidSection(section) || !isValidKey(key) || !isValidValue(value)) return false;
    const QByteArray br = lineBreak();
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();

    bool inSection = false;
    bool found = false;
    qsizetype insertAt = -1; // after the last non-blank line of the section
    for (auto line = lineAt(0); line; line = lineAt(line->next)) {
        const QString text = QString::fromUtf8(m_contents.constData() + line->begin, line->end - line->begin);
        if (auto name = sectionName(text)) {
            if (inSection) break;
            // The !found test keeps a later section of the same name from being edited, matching
            // value's rule that the first section wins.
            inSection = !found && name->compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                found = true;
                // Starts right after the header, so an empty section gets its key directly below
                // the header.
                insertAt = line->next;
            }
            continue;
        }
        if (!inSection) continue;
        // Blank lines do not move insertAt, so a new key goes before the blank lines that separate
        // this section from the next.
        if (!QStringView(text).trimmed().isEmpty()) insertAt = line->next;
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(text).left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            m_contents.replace(line->begin, line->end - line->begin, keyLine);
            return true;
        }
    }
    if (found) {
        QByteArray insert = keyLine + br;
        // The section's last line may be the file's last line, without a line break.
        if (insertAt > 0 && m_contents[insertAt - 1] != '\n') insert.prepend(br);
        m_contents.insert(insertAt, insert);
        return true;
    }
    // A missing section goes at the end, after a line break when the last line has none.
    if (!m_contents.isEmpty() && !m_contents.endsWith('\n')) m_contents += br;
    m_contents += '[' + section.toUtf8() + ']' + br + keyLine + br;
    return true;
}
