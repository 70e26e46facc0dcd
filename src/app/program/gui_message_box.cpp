/*
 * Turns a MessageRequest into a modal QMessageBox and installs that as the program's message-box
 * handler. The request's buttons, icon and default button are mapped to QMessageBox values, and
 * the result of exec() is mapped back to a MsgResult. A box closed without pressing a button gets
 * a fallback answer. A call from a thread other than the application's runs the box on the
 * application thread and waits for it.
 */
#include "gui_message_box.h"

#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {
QMessageBox::StandardButton toButton(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok:
        return QMessageBox::Ok;
    case MsgResult::Cancel:
        return QMessageBox::Cancel;
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    case MsgResult::Retry:
        return QMessageBox::Retry;
    }
    // Reached only with a value outside the listed enumerators.
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons buttonsOf(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(const MessageRequest& r)
{
    switch (r.icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Auto:
        break;
    }
    // Auto gives Question for YesNo and YesNoCancel, and Warning for every other button set.
    return (r.buttons == MsgButtons::YesNo || r.buttons == MsgButtons::YesNoCancel) ? QMessageBox::Question
                                                                                    : QMessageBox::Warning;
}

MsgResult fromButton(int button, MsgResult fallback)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    default:
        return fallback; // closed with Escape or the window manager
    }
}

MsgResult show(const MessageRequest& r)
{
    QMessageBox box(iconOf(r), r.caption, r.text, buttonsOf(r.buttons), QApplication::activeWindow());
    box.setDefaultButton(toButton(r.defaultButton));
    // This is the answer when the box closes without a button: Ok for an Ok box, No for YesNo, and
    // Cancel for the other sets, each of which has a Cancel button.
    const MsgResult escape = (r.buttons == MsgButtons::Ok)      ? MsgResult::Ok
                             : (r.buttons == MsgButtons::YesNo) ? MsgResult::No
                                                                : MsgResult::Cancel;
    return fromButton(box.exec(), escape);
}
} // namespace

void InstallGuiMessageBox()
{
    SetMessageBoxHandler([](const MessageRequest& r) {
        // BlockingQueuedConnection makes this thread wait until the application thread has run the
        // lambda, so capturing r and result by reference stays valid. If the call is not made, the
        // default button stands.
        if (QThread::currentThread() == qApp->thread()) return show(r);
        MsgResult result = r.defaultButton;
        QMetaObject::invokeMethod(
            qApp, [&] { result = show(r); }, Qt::BlockingQueuedConnection);
        return result;
    });
}
