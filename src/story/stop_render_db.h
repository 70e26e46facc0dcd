#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class Storyboard;

// The small modeless dialog shown while a render runs: its message and one button that stops the
// render. Escape only hides it; the render goes on. One instance serves the program; it is a window of
// its own (the main window is disabled during the render, and this must stay usable).
class StopRender_db : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMessageId = 1034;
    static constexpr int kStopId = 1;

    // The program's instance, made on first use; it goes when `mainWindow` goes.
    static StopRender_db* instance(QWidget* mainWindow);

    // Sets the texts, centres the dialog on the main window and shows it; `owner` is the storyboard
    // whose render it stops.
    void open_for(Storyboard* owner);
    // The dialog's window is gone (hidden) after a stop or after the render.
    void close_window();

    QString message() const { return m_message; }

protected:
    // Enter presses the button; Escape only hides the dialog.
    void accept() override;
    void reject() override;

private:
    explicit StopRender_db(QWidget* mainWindow);
    void stop();

    QString m_message;
    QPointer<Storyboard> m_owner;
    QPointer<QWidget> m_mainWindow;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
};
