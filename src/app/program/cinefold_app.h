#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLocalServer;

// The application object: single instance, the two profiles, the working directories, the main window,
// idle time and the exit line. main() makes one after the QApplication, then
//   if (app.InitInstance()) code = qapp.exec();  return app.ExitInstance(code);
class CCinefoldApp : public QObject
{
    Q_OBJECT
public:
    // Makes the main window; it may raise Error. The default makes the placeholder window.
    using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;
    // The main window's idle update, run whenever the event queue is empty.
    using IdleUpdate = std::function<void(QWidget*)>;

    explicit CCinefoldApp(MainWindowFactory factory = {}, IdleUpdate idle = {}, QObject* parent = nullptr);
    ~CCinefoldApp() override;

    // Start-up; false ends the program at once (another copy runs, or the main window failed).
    bool InitInstance();
    // The exit sequence; returns the exit code to use.
    int ExitInstance(int code);
    // The idle pass: the main window's idle update. Returns false: one pass per idle period.
    bool OnIdle(int count);
    // True when another copy runs; it has been asked to bring its window (and modal dialog) forward.
    bool ActivatePreviousInstance(const QString& semaphoreName, const QString& className,
                                  const QString& title);

    QWidget* mainWindow() const { return m_mainWindow; }
    // Whether start-up ended because another copy runs.
    bool anotherCopyRuns() const { return m_anotherCopy; }

    // Brings the main window forward: restored if minimised, shown if hidden, raised and activated, then
    // its modal dialog (if one is open) in front of it.
    void raiseMainWindow();

private:
    void chooseLanguageFile();
    void startIdleHook();
    void onInstanceConnection();

    MainWindowFactory m_factory;
    IdleUpdate m_idle;
    QPointer<QWidget> m_mainWindow; // owned; deleted by ExitInstance
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_anotherCopy = false;
    bool m_inIdle = false;
    QMetaObject::Connection m_idleConnection;
};
