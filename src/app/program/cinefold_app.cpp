#include "cinefold_app.h"

#include "app_actions.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "error.h"
#include "message_box.h"
#include "placeholder_frame.h"
#include "wnd_serializer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>

#include <exception>
#include <new>

namespace {
// What a second copy sends to the running one.
constexpr char kRaiseRequest[] = "raise\n";
} // namespace

CCinefoldApp::CCinefoldApp(MainWindowFactory factory, IdleUpdate idle, QObject* parent)
    : QObject(parent), m_factory(std::move(factory)), m_idle(std::move(idle))
{
    if (!m_factory) m_factory = [] { return std::make_unique<PlaceholderFrame>(); };
}

CCinefoldApp::~CCinefoldApp()
{
    disconnect(m_idleConnection);
    delete m_mainWindow.data();
}

bool CCinefoldApp::ActivatePreviousInstance(const QString& semaphoreName, const QString& className,
                                            const QString& title)
{
    Q_UNUSED(title);         // the running copy knows its own window
    Q_UNUSED(semaphoreName); // the lock's and socket's names carry it
    Q_UNUSED(className);
    // The lock lives in $XDG_RUNTIME_DIR or the module directory, never in $TMPDIR: whatever that
    // points at, two copies on one module directory never run.
    auto lock = std::make_unique<QLockFile>(SingleInstanceLockFile());
    // A lock left by a crashed copy is taken over at once (its process is gone).
    lock->setStaleLockTime(0);
    const QString socketName = SingleInstanceSocket();
    if (lock->tryLock(0)) {
        // The lock is held until the process ends; the socket lets the next copy find this one.
        m_lock = std::move(lock);
        QLocalServer::removeServer(socketName);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &CCinefoldApp::onInstanceConnection);
        m_server->listen(socketName);
        return false;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // The lock could not be made at all: this is no proof of another copy.
        err_wnd() << "CCinefoldApp::ActivatePreviousInstance(), cannot make the lock "
                  << SingleInstanceLockFile() << "\r\n";
        return false;
    }
    // Another copy runs. Ask it to come forward; if it is still starting and does not listen yet,
    // this copy ends all the same.
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (socket.waitForConnected(1000)) {
        socket.write(kRaiseRequest);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    return true;
}

void CCinefoldApp::onInstanceConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only whole requests count; anything else on the socket is ignored.
            while (socket->canReadLine()) {
                if (socket->readLine(64) == kRaiseRequest) raiseMainWindow();
            }
            if (socket->bytesAvailable() > 64) socket->abort();
        });
    }
}

void CCinefoldApp::raiseMainWindow()
{
    QWidget* w = m_mainWindow;
    if (!w) return;
    if (w->isMinimized()) w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!w->isVisible()) w->show();
    w->raise();
    w->activateWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != w) {
        modal->raise();
        modal->activateWindow();
    }
}

void CCinefoldApp::chooseLanguageFile()
{
    const Profile settings(SettingsFile());
    const QString value = settings.GetProfileString("Language param", "string", DefaultLanguageFile());
    const QString candidate = ModuleDir() + QLatin1Char('/') + value;
    QFile test(candidate);
    // The file is opened and closed again at once; any failure selects the default file, silently.
    const bool readable = QFileInfo(candidate).isFile() && test.open(QIODevice::ReadOnly);
    test.close();
    SetAppProfiles(settings.path(), readable ? candidate : DefaultLanguageFile());
}

bool CCinefoldApp::InitInstance()
{
    if (ActivatePreviousInstance(SemaphoreName(), WindowClassName(), AppTitle())) {
        m_anotherCopy = true;
        QApplication::beep();
        return false;
    }
    chooseLanguageFile();
    // An existing directory is the usual case; other failures show up when the directory is used.
    QDir().mkpath(ResultPoolDir());
    if (!MakeTempDir() || !TempDirNotice().isEmpty())
        err_wnd() << "CCinefoldApp::InitInstance(), " << TempDirNotice() << "\r\n";
    try {
        m_mainWindow = m_factory().release();
        if (SettingString("debug", "drop files", "disable") == QLatin1String("enable"))
            m_mainWindow->setAcceptDrops(true);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_mainWindow->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_mainWindow->move(frame.topLeft());
        }
        m_mainWindow->show();
        m_mainWindow->repaint();
        DeleteTempFiles();
    } catch (const Error& e) {
        ReportError("CMainFrame::InitInstance()", e);
        return false;
    } catch (const std::bad_alloc&) {
        ShowMessageBox(QStringLiteral("Not enough memory."), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    } catch (const std::exception& e) {
        // What the window framework itself raises is shown in its own error box.
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    } catch (...) {
        ReportUnknown("CMainFrame::InitInstance()");
        return false;
    }
    startIdleHook();
    return true;
}

void CCinefoldApp::startIdleHook()
{
    // aboutToBlock fires each time the event loop is about to wait: once per idle period, no polling.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        m_idleConnection =
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnIdle(0); });
}

bool CCinefoldApp::OnIdle(int count)
{
    Q_UNUSED(count);
    if (m_inIdle || !m_mainWindow || !m_idle) return false;
    m_inIdle = true;
    try {
        m_idle(m_mainWindow);
    } catch (const Error& e) {
        ReportError("CCinefoldApp::OnIdle()", e);
    } catch (...) {
        ReportUnknown("CCinefoldApp::OnIdle()");
    }
    m_inIdle = false;
    return false;
}

int CCinefoldApp::ExitInstance(int code)
{
    disconnect(m_idleConnection);
    try {
        delete m_mainWindow.data();
        log_wnd() << "Error::count == " << qint32(Error::count) << "\r\n";
        ReleaseAppProfiles();
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
    }
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_lock.reset();
    RemoveFreshTempDir();
    return code;
}
