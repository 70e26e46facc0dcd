#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QString>

// A window message of the program's internal protocol: a number (0x401 ...) and its parameters.
// Posted messages are queued events (PostWindowMessage); sent ones are delivered at once
// (SendWindowMessage). Receivers override QObject::event and test for WindowMessage::type().
class WindowMessage : public QEvent
{
public:
    WindowMessage(int message, qintptr wParam = 0, qintptr lParam = 0, QString text = {})
        : QEvent(type()), m_message(message), m_wParam(wParam), m_lParam(lParam), m_text(std::move(text))
    {
    }

    static QEvent::Type type()
    {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }

    int message() const { return m_message; }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }
    // A file path or other text that the message carries.
    const QString& text() const { return m_text; }

private:
    int m_message;
    qintptr m_wParam;
    qintptr m_lParam;
    QString m_text;
};

// Queues a message to a receiver; safe from any thread. Does nothing for a null receiver.
inline void PostWindowMessage(QObject* receiver, int message, qintptr wParam = 0, qintptr lParam = 0,
                              const QString& text = {})
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new WindowMessage(message, wParam, lParam, text));
}

// Delivers a message at once on the calling (user-interface) thread; returns whether it was handled.
inline bool SendWindowMessage(QObject* receiver, int message, qintptr wParam = 0, qintptr lParam = 0,
                              const QString& text = {})
{
    if (!receiver)
        return false;
    WindowMessage m(message, wParam, lParam, text);
    return QCoreApplication::sendEvent(receiver, &m) && m.isAccepted();
}
