#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SmtpSender;

// One mail being written: to, subject, text and the attachment handed over by Cinefold Studio.
// Send builds and sends it on a worker thread with a progress bar and Cancel; whatever goes wrong is
// said in the window in words, and everything typed stays, so Send can simply be pressed again.
class ComposeWindow : public QWidget
{
    Q_OBJECT

public:
    // settingsFile: Plume's server settings.
    explicit ComposeWindow(const QString& settingsFile, QWidget* parent = nullptr);
    ~ComposeWindow() override;

    void setAttachment(const QString& path);
    const QString& attachment() const { return m_attachment; }
    // The text beside the attachment: its name and size, or why it cannot be sent.
    QString attachmentText() const;
    QString statusText() const;
    bool sending() const;

    // Starts sending; false (with the reason in the window) when it cannot start.
    bool send();
    void cancel();
    // Opens the server settings; true when they were saved.
    bool editServer();

signals:
    // The sending ended: sent or not, and the text shown.
    void sendFinished(bool ok, const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setStatus(const QString& text, bool error);
    void setSending(bool on);
    void progress(qint64 done, qint64 total);
    void finished(bool ok, const QString& text);

    QString m_settingsFile;
    QString m_attachment;
    QLineEdit* m_to;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QLabel* m_attachmentLabel;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_send;
    QPushButton* m_cancel;
    QPushButton* m_server;
    SmtpSender* m_sender;
};
