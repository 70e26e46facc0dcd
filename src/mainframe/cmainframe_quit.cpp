// The ways out of the program: the exit button's close request, the window system's close command,
// returning to the companion program, and the end of the desktop session.
#include "app_actions.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "cmainframe.h"
#include "main_messages.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "window_message.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

bool CMainFrame::stop_preview()
{
    if (!m_preview) return true;
    m_preview->stop();
    // A recording that was running ends on the capture thread; its file is handed over when the end
    // notice arrives. Give it up to two seconds, then take the new file into the video pool before the
    // window goes.
    QElapsedTimer waited;
    waited.start();
    while (m_preview->recording_pending() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    QCoreApplication::sendPostedEvents(this, WindowMessage::type());
    return !m_preview->recording_pending();
}

bool CMainFrame::close_request()
{
    if (m_closing) return true;
    if (SettingInt("debug", "delete temp files", 1) == 1) DeleteTempFiles();
    stop_preview();
    // Returning to the companion program has asked its question already.
    if (!m_leaving && !story_query(true)) return false;
    m_closing = true;
    close();
    // The application ends with its main window; it deletes the window, whose pages write the pools.
    QCoreApplication::quit();
    return true;
}

bool CMainFrame::system_close()
{
    if (m_closing || !preview_quiet() || busy()) return false;
    MainAvailability::State story;
    story_state(&story);
    // With an empty storyboard nothing would ask the user, so the program asks before it goes.
    if (!story.storyHasClips && ShowMessageBox(LangString("Common", "Query quit", "Do you want to quit?"),
                                               MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return false;
    return close_request();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // The close path decides; it closes the window again once it is done.
    event->ignore();
    if (event->spontaneous())
        system_close();
    else
        close_request();
}

void CMainFrame::session_ending()
{
    // Nothing here may wait for the user: the session manager gives the program little time.
    stop_preview();
    for (Pool_page* p : {m_videoPage, m_imagePage, m_resultPage}) {
        if (p) p->save_pool();
    }
    if (SettingInt("debug", "delete temp files", 1) == 1) DeleteTempFiles();
}

void CMainFrame::return_to_bluecast()
{
    if (m_closing || m_leaving) return;
    stop_preview();
    if (!story_query(false)) return;
    // The companion panel is not part of this program; when it is not there nothing is said.
    QProcess::startDetached(ModulePath(QStringLiteral("qvpanel.exe")), {}, ModuleDir());
    m_leaving = true;
    // The panel gets a moment to come up before this window goes.
    QTimer::singleShot(1000, this, [this] { PostWindowMessage(this, MainMessage::CloseRequest); });
}
