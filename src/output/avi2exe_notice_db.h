#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class Output_host;

// The small modeless notice shown while a movie is packed into a self-playing executable, with the
// Stop button that ends the packing. One instance serves the whole process.
class Avi2Exe_notice_db : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_Message = 1034;

    // The process's notice; made on first use and deleted with the main window that last owned it.
    static Avi2Exe_notice_db* instance();

    // While a conversion runs: the window it holds disabled, and the host whose indicator tells the
    // user of a Stop. Null owner: none runs, and Stop only closes the notice.
    void set_owner(QWidget* owner, Output_host* host);
    QWidget* owner() const { return m_owner; }
    // True once Stop was pressed since the owner was set.
    bool stopped() const { return m_stopped; }

    // Shows the notice with its language texts, centred on the owner.
    void open_notice();
    // The Stop button (command 1).
    void OnStop();

signals:
    void stop_pressed();

protected:
    void reject() override; // Escape and the window's close button act as Stop

private:
    Avi2Exe_notice_db();

    QLabel* m_message;
    QPushButton* m_stop;
    QPointer<QWidget> m_owner;
    Output_host* m_host = nullptr;
    QPointer<QWidget> m_boundTo; // the window whose destruction takes the notice with it
    bool m_stopped = false;
};
