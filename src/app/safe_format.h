#pragma once

#include <QAnyStringView>
#include <QString>

#include <initializer_list>
#include <variant>

// One argument of a format: an integer, a floating-point number or a text.
class FormatArg
{
public:
    FormatArg(int v) : m_value(qlonglong(v)) {}
    FormatArg(long v) : m_value(qlonglong(v)) {}
    FormatArg(long long v) : m_value(qlonglong(v)) {}
    FormatArg(unsigned v) : m_value(qlonglong(v)) {}
    FormatArg(unsigned long v) : m_value(qlonglong(v)) {}
    FormatArg(unsigned long long v) : m_value(qlonglong(v)) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(const QString& v) : m_value(v) {}
    FormatArg(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}

    const std::variant<qlonglong, double, QString>& value() const { return m_value; }

private:
    std::variant<qlonglong, double, QString> m_value;
};

// Fills a printf-style format ("%s", "%d", "%05d", "%.3f", "%%" ...) with the arguments, checking
// every placeholder against them first: their number and kinds (%d %i %u %x %X %o %c take an integer,
// %s a text, %f %e %g a number) must match exactly, and "%n", "%p" and "*" widths are refused. A format
// that does not match (a language text with a wrong placeholder) is replaced by the fallback, the call
// site's own default, which has the right placeholders. Never reads past the arguments.
QString SafeFormat(const QString& format, const QString& fallback, std::initializer_list<FormatArg> args);

// True when the format's placeholders match the arguments as SafeFormat requires.
bool FormatMatches(const QString& format, std::initializer_list<FormatArg> args);
