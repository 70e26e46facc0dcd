/*
 * Turns the RTF subset of the help notes into HTML for QTextEdit in one forward pass. RtfReader
 * keeps a stack of Style copies, one per open brace, so a group's formatting and skip state end
 * with its closing brace. Plain bytes collect in m_bytes and are decoded and wrapped in tags by
 * flush whenever the style is about to change, a special character is emitted or a group closes.
 * LoadHelpText only chooses between this conversion and taking the file as UTF-8 HTML.
 */
#include "rich_text.h"

#include <QFile>
#include <QStringDecoder>

#include <cctype>
#include <vector>

namespace {

// Nesting beyond 64 levels stops reading; help files above 1 MiB are not read at all.
constexpr int kMaxDepth = 64;
constexpr qint64 kMaxHelpFile = 1 << 20;

struct Style
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool skip = false;   // inside a destination that holds no text
    int unicodeSkip = 1; // characters after \uN that stand in for it in older readers
};

bool IsDestinationToSkip(const QByteArray& word)
{
    static const char* const kSkipped[] = {
        "fonttbl",   "colortbl",  "stylesheet",        "info",     "pict",    "header",
        "footer",    "headerl",   "headerr",           "footerl",  "footerr", "object",
        "generator", "listtable", "listoverridetable", "themedata"};
    for (const char* s : kSkipped) {
        if (word == s) return true;
    }
    return false;
}

class RtfReader
{
public:
    explicit RtfReader(const QByteArray& rtf) : m_in(rtf) {}

    QString read()
    {
        std::vector<Style> stack{Style{}};
        bool groupStart = false;
        while (m_pos < m_in.size()) {
            const char c = m_in.at(m_pos++);
            Style& style = stack.back();
            if (c == '{') {
                // At the depth limit reading stops and only the text gathered so far is returned.
                if (int(stack.size()) >= kMaxDepth) break;
                stack.push_back(style);
                groupStart = true;
                continue;
            }
            if (c == '}') {
                // Pending text is flushed with the group's own style before the pop, so "{\b bold}
                // plain" wraps only "bold" in <b>.
                flush(stack.back());
                if (stack.size() > 1) stack.pop_back();
                groupStart = false;
                continue;
            }
            // Only a control word right after '{' can open a destination to skip, as in "{\fonttbl
            // ...}"; any other character clears the flag.
            const bool first = groupStart;
            groupStart = false;
            if (c == '\r' || c == '\n') continue;
            if (c != '\\') {
                if (!style.skip) m_bytes += c;
                continue;
            }
            controlWord(style, first);
        }
        flush(stack.back());
        return m_html;
    }

private:
    void controlWord(Style& style, bool firstInGroup)
    {
        if (m_pos >= m_in.size()) return;
        const char c = m_in.at(m_pos);
        // A backslash before a non-letter is a control symbol: an escaped brace or backslash, a
        // non-breaking space, the "\*" marker that hides the rest of the group, or \'hh, whose two
        // hex digits add one byte decoded later as Windows-1252.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                if (!style.skip) m_bytes += c;
                break;
            case '~':
                if (!style.skip) text(style, QString(QChar(0xa0)));
                break;
            case '*':
                style.skip = true;
                break;
            case '\'': {
                bool ok = false;
                const int value = m_in.mid(m_pos, 2).toInt(&ok, 16);
                m_pos += 2;
                if (ok && !style.skip) m_bytes += char(value);
                break;
            }
            default:
                break; // \- \_ and the like: nothing to show
            }
            return;
        }
        QByteArray word;
        // The word is capped at 32 letters and its parameter at 11 characters including a leading
        // minus; a lone "-" counts as no value and a missing value means 1, so "\b" turns bold on
        // and "\b0" turns it off.
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in.at(m_pos))) &&
               word.size() < 32)
            word += m_in.at(m_pos++);
        QByteArray digits;
        if (m_pos < m_in.size() && m_in.at(m_pos) == '-') digits += m_in.at(m_pos++);
        while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in.at(m_pos))) &&
               digits.size() < 11)
            digits += m_in.at(m_pos++);
        const bool hasValue = !digits.isEmpty() && digits != "-";
        const int value = hasValue ? digits.toInt() : 1;
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ') ++m_pos; // the delimiter belongs to the word

        if (firstInGroup && IsDestinationToSkip(word)) {
            style.skip = true;
            return;
        }
        if (style.skip) return;
        if (word == "par" || word == "line") {
            text(style, QStringLiteral("\n"));
        } else if (word == "tab") {
            text(style, QStringLiteral("\t"));
        } else if (word == "b") {
            restyle(style, style.bold, value != 0);
        } else if (word == "i") {
            restyle(style, style.italic, value != 0);
        } else if (word == "ul") {
            restyle(style, style.underline, value != 0);
        } else if (word == "ulnone") {
            restyle(style, style.underline, false);
        } else if (word == "plain") {
            flush(style);
            style.bold = style.italic = style.underline = false;
        } else if (word == "uc") {
            style.unicodeSkip = qBound(0, value, 8);
        } else if (word == "u" && hasValue) {
            text(style, QString(QChar(char16_t(value < 0 ? value + 65536 : value))));
            skipFallback(style.unicodeSkip);
        }
    }

    void skipFallback(int count)
    {
        // A \'hh escape counts as one fallback character and moves four bytes; a brace or any
        // other control word ends the skip early.
        for (int i = 0; i < count && m_pos < m_in.size(); ++i) {
            const char c = m_in.at(m_pos);
            if (c == '{' || c == '}') return;
            if (c == '\\' && m_pos + 1 < m_in.size() && m_in.at(m_pos + 1) == '\'') {
                m_pos += 4;
            } else if (c == '\\') {
                return;
            } else {
                ++m_pos;
            }
        }
    }

    void restyle(Style& style, bool& flag, bool on)
    {
        flush(style);
        flag = on;
    }

    void text(const Style& style, const QString& s)
    {
        flush(style);
        append(style, s);
    }

    // The bytes of plain text so far, in the Windows Latin-1 code page RTF files are written in.
    void flush(const Style& style)
    {
        if (m_bytes.isEmpty()) return;
        QStringDecoder decode("windows-1252");
        QString s = decode.isValid() ? QString(decode(m_bytes)) : QString::fromLatin1(m_bytes);
        m_bytes.clear();
        append(style, s);
    }

    void append(const Style& style, const QString& s)
    {
        // Text is escaped first, then newlines become <br> and tabs four non-breaking spaces;
        // underline wraps outermost, bold innermost.
        QString html = s.toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html.replace(QLatin1Char('\t'), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
        if (style.bold) html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
        if (style.italic) html = QStringLiteral("<i>") + html + QStringLiteral("</i>");
        if (style.underline) html = QStringLiteral("<u>") + html + QStringLiteral("</u>");
        m_html += html;
    }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    QByteArray m_bytes;
    QString m_html;
};

} // namespace

QString RtfToHtml(const QByteArray& rtf)
{
    return RtfReader(rtf).read();
}

QString LoadHelpText(const QString& path)
{
    QFile file(path);
    // Unreadable or over-1 MiB files give an empty text; the RTF test ignores leading whitespace.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHelpFile) return {};
    const QByteArray bytes = file.read(kMaxHelpFile);
    if (bytes.trimmed().startsWith("{\\rtf")) return RtfToHtml(bytes);
    return QString::fromUtf8(bytes);
}
