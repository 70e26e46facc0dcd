/*
 * Sends every message box through one replaceable handler held in a static slot. Without a
 * handler, the caption and text are printed to standard error and the default button is the
 * answer. ShowMessageBox copies the handler while holding the mutex and calls it after the lock is
 * released, so a handler may itself call ShowMessageBox or SetMessageBoxHandler without blocking
 * on the mutex.
 */
#include "message_box.h"

#include "app_paths.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstdio>

namespace {
MsgResult printToStderr(const MessageRequest& request)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
    return request.defaultButton;
}

struct Slot
{
    QMutex mutex;
    MessageBoxHandler handler;
};

Slot& slot()
{
    // A function-local static is built on first use, so a call made before main still finds a
    // constructed slot.
    static Slot s;
    return s;
}

MsgResult firstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgResult::Yes;
    case MsgButtons::RetryCancel:
        return MsgResult::Retry;
    default:
        return MsgResult::Ok;
    }
}
} // namespace

MsgResult ShowMessageBox(const QString& text, MsgButtons buttons, MsgIcon icon)
{
    return ShowMessageBox(text, buttons, icon, firstButton(buttons));
}

MsgResult ShowMessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, MsgResult defaultButton)
{
    MessageRequest request{text, AppName(), buttons, icon, defaultButton};
    MessageBoxHandler handler;
    {
        QMutexLocker lock(&slot().mutex);
        handler = slot().handler;
    }
    return handler ? handler(request) : printToStderr(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    QMutexLocker lock(&slot().mutex);
    // After the swap, the parameter holds the old handler, which is returned. An empty handler
    // left in the slot makes ShowMessageBox print instead.
    std::swap(slot().handler, handler);
    return handler;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    // The lambda captures this, and the destructor puts the previous handler back. Queued answers
    // are used first in, first out; once the queue is empty, the request's default button answers.
    m_previous = SetMessageBoxHandler([this](const MessageRequest& request) {
        m_shown.append(request);
        return m_answers.isEmpty() ? request.defaultButton : m_answers.takeFirst();
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxHandler(std::move(m_previous));
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList out;
    for (const MessageRequest& r : m_shown)
        out << r.text;
    return out;
}
