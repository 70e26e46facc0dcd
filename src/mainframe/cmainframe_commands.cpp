// The main window's commands: the messages it receives, new files for the pools, the idle update and
// the way out.
#include "app_actions.h"
#include "app_profiles.h"
#include "cbmp_button.h"
#include "clip_obj.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "error.h"
#include "main_buttons.h"
#include "main_messages.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "preview_actions.h"
#include "safe_format.h"
#include "ui_updater.h"
#include "window_message.h"
#include "wnd_serializer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <exception>

static_assert(MainMessage::NewRecording == PreviewActions::kRecordedMessage);
static_assert(MainMessage::NewSnapshot == PreviewActions::kSnapshotMessage);

namespace {

// How a new file reaches its pool.
struct NewFileRule
{
    int message;
    int page;
    const char* limitKey; // section "Pool param"
    int limitDefault;
};

constexpr NewFileRule kNewFileRules[] = {
    {MainMessage::NewSnapshot, CMainFrame::kImagePage, "Image.max", 64},
    {MainMessage::NewRecording, CMainFrame::kVideoPage, "Video.max", 64},
    {MainMessage::NewMovie, CMainFrame::kResultPage, "MyMovie.max", 32},
};

const NewFileRule* FindRule(int message)
{
    for (const NewFileRule& r : kNewFileRules) {
        if (r.message == message) return &r;
    }
    return nullptr;
}

// What the pool says when the file cannot be taken in.
QString FailureText(int page)
{
    switch (page) {
    case CMainFrame::kImagePage:
        return LangFormat("String format", "Failed to insert Image pool",
                          QStringLiteral("The picture could not be added to the picture pool."), {});
    case CMainFrame::kResultPage:
        return LangFormat("String format", "Failed to insert Movie pool",
                          QStringLiteral("The movie could not be added to the movie pool."), {});
    default:
        return QStringLiteral("Failed to create new item.");
    }
}

QString LimitText(int page, int count)
{
    switch (page) {
    case CMainFrame::kImagePage:
        return LangFormat("String format", "Image pool size limit",
                          QStringLiteral("The picture pool is full (%d pictures)."), {count});
    case CMainFrame::kResultPage:
        return LangFormat("String format", "MyMovie pool size limit",
                          QStringLiteral("The movie pool is full (%d movies)."), {count});
    default:
        return LangFormat(
            "String format", "Video pool over limit",
            QStringLiteral("The video pool already holds %d clips. The new recording was added; "
                           "please delete the clips you no longer need."),
            {count});
    }
}

QString OpenFailureText(int page, const QString& path)
{
    if (page == CMainFrame::kVideoPage)
        return SafeFormat(QStringLiteral("Cannot open file: %s"), QString(), {path});
    return LangFormat("String format", "Failed to open file",
                      QStringLiteral("This file cannot be opened: %s"), {path});
}

} // namespace

bool CMainFrame::event(QEvent* event)
{
    if (event->type() != WindowMessage::type()) return QWidget::event(event);
    const auto* m = static_cast<const WindowMessage*>(event);
    try {
        handle_message(m->message(), m->wParam(), m->text());
    } catch (const Error& e) {
        ::ReportError("CMainFrame::OnCommand()", e);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
        ReportUnknown("CMainFrame::OnCommand()");
    }
    event->accept();
    return true;
}

bool CMainFrame::handle_message(int message, qintptr wParam, const QString& text)
{
    switch (message) {
    case MainMessage::SelectPage:
        select_page(int(wParam));
        return true;
    case MainMessage::NewRecording:
    case MainMessage::NewSnapshot:
    case MainMessage::NewMovie:
        add_new_file(message, text);
        return true;
    case MainMessage::CloseRequest:
        close_request();
        return true;
    default:
        // The pool, storyboard, TWAIN, mail and preference commands join here as their parts arrive.
        return false;
    }
}

// --- new files --------------------------------------------------------------------------------------

void CMainFrame::add_new_file(int message, const QString& path)
{
    const NewFileRule* rule = FindRule(message);
    Pool_page* target = rule ? page(rule->page) : nullptr;
    if (!target || path.isEmpty()) return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageBox(path + QStringLiteral("\n") + file.errorString() + QStringLiteral("\n\n") +
                       FailureText(rule->page));
        return;
    }
    file.close();

    const int count = target->count();
    if (count >= SettingInt("Pool param", rule->limitKey, rule->limitDefault)) {
        ShowMessageBox(LimitText(rule->page, count));
        // A recording is the user's work and already lies in the result pool directory: it is added
        // all the same, as the message says. The other pools stay at their limit.
        if (rule->page != kVideoPage) return;
    }

    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    const bool avi = extension == QLatin1String("avi");
    const bool bmp = extension == QLatin1String("bmp");
    const bool exe = extension == QLatin1String("exe");
    try {
        bool inserted = false;
        if (rule->page == kImagePage && bmp)
            inserted = target->insert_image(path);
        else if ((rule->page == kVideoPage || rule->page == kResultPage) && avi)
            inserted = target->insert_video(path);
        else if (rule->page == kResultPage && exe)
            inserted = target->insert_exe(path);
        else
            return; // a kind of file this pool does not hold
        if (inserted)
            select_page(rule->page);
        else
            ShowMessageBox(OpenFailureText(rule->page, path));
    } catch (const Error& e) {
        ::ReportError("CMainFrame::add_new_file()", e);
        ShowMessageBox(rule->page == kImagePage ? LangString("Common", "Failed to create this item.",
                                                             "Failed to create this item.")
                                                : FailureText(rule->page));
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()));
    }
}

// --- the idle update --------------------------------------------------------------------------------

bool CMainFrame::preview_quiet() const
{
    if (!m_preview) return true;
    const ClipView* view = m_preview->clip_view();
    const bool recording = m_preview->actions() && m_preview->actions()->is_recording();
    return !recording &&
           !(view && (view->close_when_finished() || view->close_when_stopped() || view->is_playing()));
}

void CMainFrame::idle_update()
{
    if (!m_updatesReady) return;
    const ClipView* view = m_preview ? m_preview->clip_view() : nullptr;
    const bool R = m_preview && m_preview->actions() && m_preview->actions()->is_recording();
    const bool F = view && view->close_when_finished();
    const bool S = view && view->close_when_stopped();
    const bool P = view && view->is_playing();
    const bool B = m_busy;
    const bool T = m_twainChosen;
    // The storyboard's inputs: it has clips, a highlighted clip, is one whole video clip. There is no
    // storyboard on this window yet, so it is empty.
    const bool E = false, H = false, W = false;
    const bool C = m_currentPage && m_currentPage->current_item();
    const bool I = m_currentPage && m_currentPage == m_imagePage;
    const bool Q = !R && !F && !S && !P;
    const bool still = !F && !S && !P; // nothing plays, whether or not it records

    using namespace MainButtonId;
    const std::pair<int, bool> enabled[] = {
        {Render, Q && E && !W},
        {SendMail, Q && E && !B},
        {InsertImage, Q && !B},
        {SelectDevice, Q && !B},
        {AcquireImage, Q && T && !B},
        {PreviewResult, still && !I && C && !B},
        {Exit, Q && !B},
        {DeleteObject, still && C && !B},
        {NewStory, still && E && !B},
        {DelClip, still && E && H && !B},
        {Bluecast, Q && !B},
    };
    for (const auto& [id, on] : enabled) {
        auto it = m_updaters.find(id);
        if (it != m_updaters.end()) it->second->Update(on);
    }

    for (Pool_page* p : {m_videoPage, m_imagePage, m_resultPage}) {
        if (p) p->update_controls(P);
    }
    if (m_preview) m_preview->idle_refresh();
}

// --- the way out ------------------------------------------------------------------------------------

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

void CMainFrame::close_request()
{
    if (m_closing) return;
    if (SettingInt("debug", "delete temp files", 1) == 1) DeleteTempFiles();
    stop_preview();
    // The storyboard asks here whether an unrendered project should be rendered first.
    m_closing = true;
    close();
    // The application ends with its main window; it deletes the window, whose pages write the pools.
    QCoreApplication::quit();
}

bool CMainFrame::system_close()
{
    if (m_closing || !preview_quiet() || m_busy) return false;
    // With an empty storyboard nothing would ask the user, so the program asks before it goes.
    if (ShowMessageBox(LangString("Common", "Query quit", "Do you want to quit?"), MsgButtons::YesNo,
                       MsgIcon::Question) != MsgResult::Yes)
        return false;
    close_request();
    return true;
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
