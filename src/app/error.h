#pragma once

#include <QAnyStringView>
#include <QString>

#include <atomic>

// The program's one exception type. Its text names the failing operation and always begins with
// "Warning! ". Handlers catch it by reference, report it (ReportError in wnd_serializer.h) and so mark
// it handled.
class Error
{
public:
    explicit Error(QAnyStringView text) : m_text(QStringLiteral("Warning! ") + text.toString()) {}

    const QString& text() const { return m_text; }

    // Errors raised and not yet handled in this process; written to the log sink at exit, so a clean
    // run ends with 0. Raise() and check() count up, handled() counts down.
    static inline std::atomic<int> count{0};
    static void handled() { --count; }

private:
    QString m_text;
};

// Raises a copy of the prepared error and counts it.
[[noreturn]] void Raise(const Error& error);

// The checking idiom: prepare the error before the work, then check(success, error) after it.
inline void check(bool condition, const Error& error)
{
    if (!condition) Raise(error);
}
