#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The progress of the long operations that report to the main window (render, conversion,
// compression): the busy flag that brackets them and the texts the preview's indicator shows.
class MainProgress
{
public:
    // Handles one of the messages 0x1400-0x1402, 0x2400-0x2402 and 0x4032-0x4034 (wParam: done,
    // lParam: total). Gives the text to show, or nothing when the message shows none. False for any
    // other message.
    bool handle(int message, qintptr wParam, qintptr lParam, std::optional<QString>* text);

    bool busy() const { return m_busy; }
    // The last text shown; a conversion's begin text is made from it.
    const QString& last_status() const { return m_lastStatus; }

    // done * 100 / total truncated, within 0..100; 0 when the total is 0.
    static int percent(qint64 done, qint64 total);

private:
    QString progress_text(const char* key, const QString& fallback, std::optional<QString>* format,
                          qint64 done, qint64 total);
    QString show(QString text);

    bool m_busy = false;
    qint64 m_renderTotal = 0;
    qint64 m_compressTotal = 0;
    QString m_lastStatus;
    // The progress formats are read from the language file once, at their first use, and kept.
    std::optional<QString> m_renderingFormat;
    std::optional<QString> m_compressingFormat;
};
