#pragma once

#include <QList>
#include <QString>

#include <functional>

// The one function that every message box of the program goes through. The program installs a
// handler that shows a real dialog; tests install a MessageBoxRecorder; without either, the message
// goes to standard error and the default button is the answer (a library never blocks on a dialog).

enum class MsgButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel
};
enum class MsgIcon
{
    Auto,
    None,
    Information,
    Warning,
    Critical,
    Question
};
enum class MsgResult
{
    Ok,
    Cancel,
    Yes,
    No,
    Retry
};

struct MessageRequest
{
    QString text;
    QString caption; // always the application name, AppName()
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::Auto; // Auto: a question mark for yes/no boxes, an exclamation mark otherwise
    MsgResult defaultButton = MsgResult::Ok;
};

// Shows a message box with the application name as caption and returns the button pressed.
// The default button is the first one (Ok, Yes or Retry) unless given.
MsgResult ShowMessageBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                         MsgIcon icon = MsgIcon::Auto);
MsgResult ShowMessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, MsgResult defaultButton);

using MessageBoxHandler = std::function<MsgResult(const MessageRequest&)>;
// Installs a handler (an empty one restores the default) and returns the one it replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// For tests: records every message box shown while it lives and answers from a queue (then with the
// default button). Restores the previous handler when destroyed.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // The next message box is answered with this button.
    void answer(MsgResult result) { m_answers.append(result); }
    const QList<MessageRequest>& shown() const { return m_shown; }
    // The texts of the message boxes shown, in order.
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<MessageRequest> m_shown;
    QList<MsgResult> m_answers;
    MessageBoxHandler m_previous;
};
