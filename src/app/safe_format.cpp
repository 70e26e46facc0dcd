/*
 * Checks printf-style formats against typed arguments and fills them in piece by piece, so a
 * format from outside is never handed to printf as it stands. parse splits the format into Pieces:
 * each is a literal followed by one placeholder, and a trailing piece holds only a literal.
 * matches requires exactly one argument of the right variant kind for each placeholder. fill then
 * joins the literals with each placeholder as render draws it. Integers and numbers go through
 * asprintf with a spec rebuilt from the parsed flags, width and precision, while texts and %c are
 * padded here. SafeFormat tries the format, then the fallback, and when neither fits it warns and
 * returns the fallback text.
 */
#include "safe_format.h"

#include <QDebug>

#include <optional>
#include <vector>

namespace {
// Widths and precisions beyond this are refused: a language text must not make us build huge strings.
constexpr int kMaxWidth = 256;

enum class Kind
{
    Integer,
    Number,
    Text
};

// One literal and the placeholder that follows it, as parse found them.
struct Piece
{
    QString literal;          // text before the placeholder (with "%%" already turned into "%")
    std::optional<Kind> kind; // none for the trailing literal
    // The conversion letter as written, such as 'd', 'x', 'f' or 's'; render passes it to
    // asprintf.
    QChar conversion;
    QString flags;
    // Width and precision are -1 when the placeholder gives none.
    int width = -1;
    int precision = -1;
};

std::optional<std::vector<Piece>> parse(const QString& format)
{
    std::vector<Piece> pieces;
    Piece current;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            current.literal += c;
            continue;
        }
        // The character after a '%' decides whether it is "%%" or a placeholder.
        if (++i >= n) return std::nullopt; // a lone '%' at the end
        if (format[i] == QLatin1Char('%')) {
            current.literal += QLatin1Char('%');
            continue;
        }
        // Flags are collected in any order, repeats included, and are later copied verbatim into
        // the asprintf spec.
        while (i < n && QStringView(u"-+ #0").contains(format[i]))
            current.flags += format[i++];
        // Reads ASCII digits only, because isDigit alone would accept other scripts' digits. Going
        // past kMaxWidth fails the whole parse: for "%300d" the value runs 3, 30, 300, and 300 is
        // refused.
        auto number = [&](int& out) -> bool {
            int v = 0;
            bool any = false;
            while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                v = v * 10 + (format[i++].unicode() - '0');
                any = true;
                if (v > kMaxWidth) return false;
            }
            out = any ? v : -1;
            return true;
        };
        if (!number(current.width)) return std::nullopt;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            if (!number(current.precision)) return std::nullopt;
            // A bare "." as in "%.f" means precision 0, as in printf.
            if (current.precision < 0) current.precision = 0;
        }
        // Length modifiers change nothing here: every integer is passed as long long.
        while (i < n && QStringView(u"hlLqjzt").contains(format[i]))
            ++i;
        // The "I64" size prefix, as in "%I64d", is skipped as well.
        if (i + 2 < n && format[i] == QLatin1Char('I') && format[i + 1] == QLatin1Char('6') &&
            format[i + 2] == QLatin1Char('4'))
            i += 3;
        // A format that ends right after the flags, width or modifiers has no conversion letter
        // and is refused.
        if (i >= n) return std::nullopt;
        const QChar conv = format[i];
        if (QStringView(u"diuxXoc").contains(conv))
            current.kind = Kind::Integer;
        else if (QStringView(u"feEgGF").contains(conv))
            current.kind = Kind::Number;
        else if (conv == QLatin1Char('s') || conv == QLatin1Char('S'))
            current.kind = Kind::Text;
        else
            return std::nullopt; // %n, %p, '*' and anything unknown
        current.conversion = conv;
        pieces.push_back(std::move(current));
        // Starts a fresh piece for the literal that follows this placeholder.
        current = Piece{};
    }
    // The trailing piece is always added, so "abc" yields one piece and the vector is never empty.
    pieces.push_back(std::move(current));
    return pieces;
}

bool matches(const std::vector<Piece>& pieces, std::initializer_list<FormatArg> args)
{
    // k placeholders give k + 1 pieces, so the count must be one more than the arguments. Example:
    // "%d of %s" gives three pieces and needs exactly two arguments.
    if (pieces.size() != args.size() + 1) return false;
    auto arg = args.begin();
    for (const Piece& p : pieces) {
        // Only the trailing piece lacks a kind.
        if (!p.kind) break;
        const auto& v = (arg++)->value();
        // A double is never accepted for %d, nor an integer for %f; FormatArg has already turned
        // every integer type into qlonglong.
        const bool ok = (*p.kind == Kind::Integer && std::holds_alternative<qlonglong>(v)) ||
                        (*p.kind == Kind::Number && std::holds_alternative<double>(v)) ||
                        (*p.kind == Kind::Text && std::holds_alternative<QString>(v));
        if (!ok) return false;
    }
    return true;
}

// Precision cuts the text as %.3s does, and width pads with spaces: on the right with '-',
// otherwise on the left. The '0' flag has no effect here. Example: "abcdef" under "%-8.3s" gives
// "abc" followed by five spaces.
QString pad(QString text, const Piece& p)
{
    if (p.precision >= 0 && text.size() > p.precision) text.truncate(p.precision);
    if (p.width > text.size()) {
        const QString fill(p.width - text.size(), QLatin1Char(' '));
        text = p.flags.contains(QLatin1Char('-')) ? text + fill : fill + text;
    }
    return text;
}

QString render(const Piece& p, const FormatArg& arg)
{
    if (*p.kind == Kind::Text) return pad(std::get<QString>(arg.value()), p);
    if (p.conversion == QLatin1Char('c')) {
        const qlonglong code = std::get<qlonglong>(arg.value());
        const char32_t c32 = char32_t(code);
        // A code outside 1 to 0x10FFFF gives an empty string, which pad then turns into width
        // spaces.
        const QString ch = (code > 0 && code <= 0x10FFFF) ? QString::fromUcs4(&c32, 1) : QString();
        // Padded as a one-character text, with precision set to -1 so that it cannot cut the
        // character.
        return pad(ch, Piece{{}, Kind::Text, {}, p.flags, p.width, -1});
    }
    // Example: flags "0", width 5 and 'd' give "%05lld", and precision 3 with 'f' gives "%.3f".
    // The format's own length modifiers were skipped in parse; the "ll" added below matches the
    // qlonglong that is passed.
    QByteArray spec = "%" + p.flags.toLatin1();
    if (p.width >= 0) spec += QByteArray::number(p.width);
    if (p.precision >= 0) spec += '.' + QByteArray::number(p.precision);
    if (*p.kind == Kind::Integer) {
        spec += "ll" + QByteArray(1, char(p.conversion.unicode()));
        return QString::asprintf(spec.constData(), std::get<qlonglong>(arg.value()));
    }
    spec += char(p.conversion.unicode());
    return QString::asprintf(spec.constData(), std::get<double>(arg.value()));
}

QString fill(const std::vector<Piece>& pieces, std::initializer_list<FormatArg> args)
{
    QString out;
    auto arg = args.begin();
    for (const Piece& p : pieces) {
        out += p.literal;
        // Each placeholder piece takes the next argument; matches has already made sure there are
        // exactly enough.
        if (p.kind) out += render(p, *arg++);
    }
    return out;
}
} // namespace

bool FormatMatches(const QString& format, std::initializer_list<FormatArg> args)
{
    const auto pieces = parse(format);
    // A format that cannot be parsed never matches.
    return pieces && matches(*pieces, args);
}

QString SafeFormat(const QString& format, const QString& fallback, std::initializer_list<FormatArg> args)
{
    // The fallback is parsed only when the format itself fails.
    if (auto pieces = parse(format); pieces && matches(*pieces, args)) return fill(*pieces, args);
    if (auto pieces = parse(fallback); pieces && matches(*pieces, args)) return fill(*pieces, args);
    qWarning("SafeFormat: the default format does not match its arguments: %s", qUtf8Printable(fallback));
    // Returned as it stands, placeholders and all, so no missing argument is ever read.
    return fallback;
}
