/*
 * Follows render, conversion and compression through their messages: a begin message sets busy and
 * keeps its total, a progress message turns the amount done into a percent of that total, and an
 * end message clears busy.
 */
#include "main_progress.h"

#include "app_profiles.h"
#include "main_messages.h"
#include "safe_format.h"

#include <cmath>

int MainProgress::percent(qint64 done, qint64 total)
{
    // A zero total, as when progress arrives before any begin message, gives 0 instead of a
    // division by zero.
    if (total == 0) return 0;
    // For example, 37 of 200 is 18.5, which is truncated to 18.
    const double p = std::trunc(double(done) * 100.0 / double(total));
    if (!(p > 0)) return 0; // also a NaN
    // More done than the total is held at 100: 250 of 200 is 125, which becomes 100.
    return p >= 100 ? 100 : int(p);
}

QString MainProgress::show(QString text)
{
    m_lastStatus = text;
    return text;
}

QString MainProgress::progress_text(const char* key, const QString& fallback, std::optional<QString>* format,
                                    qint64 done, qint64 total)
{
    // The format is read once into the member the caller passes, and later progress messages reuse
    // it.
    if (!format->has_value()) *format = LangString("String format", key, fallback);
    return show(SafeFormat(**format, fallback, {percent(done, total)}));
}

bool MainProgress::handle(int message, qintptr wParam, qintptr lParam, std::optional<QString>* text)
{
    using namespace MainMessage;
    // Cleared first, so a message that shows no text leaves it empty.
    text->reset();
    switch (message) {
    case RenderBegin:
        m_busy = true;
        m_renderTotal = lParam;
        *text = show(LangFormat("String format", "Begin render", QStringLiteral("Rendering..."), {}));
        return true;
    case RenderProgress:
        *text = progress_text("Rendering", QStringLiteral("Rendering... %d%%"), &m_renderingFormat, wParam,
                              m_renderTotal);
        return true;
    case RenderEnd:
        *text = show(LangString("Common", "Stand by", ""));
        m_busy = false;
        return true;
    case ConvertBegin:
        m_busy = true;
        *text = show(
            LangFormat("String format", "Begin convert", QStringLiteral("%s Converting..."), {m_lastStatus}));
        return true;
    case ConvertProgress:
        return true;
    case ConvertEnd:
        m_busy = false;
        return true;
    case CompressBegin:
        m_busy = true;
        m_compressTotal = lParam;
        *text = show(LangFormat("String format", "Begin compress", QStringLiteral("Packing..."), {}));
        return true;
    case CompressProgress:
        *text = progress_text("Compressing", QStringLiteral("Packing... %d%%"), &m_compressingFormat, wParam,
                              m_compressTotal);
        return true;
    case CompressEnd:
        *text = show(LangString("Common", "Stand by", ""));
        m_busy = false;
        return true;
    default:
        return false;
    }
}
