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

#include <QCoreApplication>
#include <QFile>

#include <exception>
#include <optional>

// PreviewActions' recorded and snapshot message numbers must equal the main window's own, so the
// files it announces reach add_new_file; a mismatch stops the build instead of losing the files.
static_assert(MainMessage::NewRecording == PreviewActions::kRecordedMessage);
static_assert(MainMessage::NewSnapshot == PreviewActions::kSnapshotMessage);

namespace {

// How a new file reaches its pool.
struct NewFileRule
{
    // The message that announces the file; FindRule matches on it.
    int message;
    // The pool page that takes the file; pool_full looks rules up by it.
    int page;
    const char* limitKey; // section "Pool param"
    // The limit used when the setting is absent.
    int limitDefault;
};

// Each message and each page appears once: FindRule keeps the first match and pool_full the last,
// so a second rule for either would be read inconsistently.
constexpr NewFileRule kNewFileRules[] = {
    {MainMessage::NewSnapshot, CMainFrame::kImagePage, "Image.max", 64},
    {MainMessage::NewRecording, CMainFrame::kVideoPage, "Video.max", 64},
    {MainMessage::NewMovie, CMainFrame::kResultPage, "MyMovie.max", 32},
};

// Null for any message that is not a new file, and add_new_file then does nothing.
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
    // The video page gets the default, untranslated text.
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

// The video pool's text says the file was added all the same, matching add_new_file, which still
// inserts a recording over the limit.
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

// Only the video pool's text bypasses the language file.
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
    // Only WindowMessage events are commands; every other event goes on to QWidget.
    if (event->type() != WindowMessage::type()) return QWidget::event(event);
    const auto* m = static_cast<const WindowMessage*>(event);
    // Every exception stops here, so a failing command is reported and the event loop keeps
    // running.
    try {
        handle_message(m->message(), m->wParam(), m->lParam(), m->text());
    } catch (const Error& e) {
        ::ReportError("CMainFrame::OnCommand()", e);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
        ReportUnknown("CMainFrame::OnCommand()");
    }
    // Accepted even when handle_message did not know the message.
    event->accept();
    return true;
}

bool CMainFrame::handle_message(int message, qintptr wParam, qintptr lParam, const QString& text)
{
    using namespace MainMessage;
    std::optional<QString> progressText;
    // The progress state sees each message first; when it takes one, any status text it returns
    // goes to the preview's indicator and the command switch is skipped.
    if (m_progress.handle(message, wParam, lParam, &progressText)) {
        if (progressText) indicator_text(*progressText);
        return true;
    }
    switch (message) {
    case SelectPage:
        // wParam carries the page id; select_page ignores ids other than 101 to 103.
        select_page(int(wParam));
        return true;
    case NewRecording:
    case NewSnapshot:
    case NewMovie:
        // The file's path travels in the message text, not in the parameters.
        add_new_file(message, text);
        return true;
    case InsertImage:
        insert_image();
        return true;
    case DeleteObject:
        delete_object();
        return true;
    case NewStory:
        new_story();
        return true;
    case DeleteClip:
        delete_clip();
        return true;
    case Render:
        render();
        return true;
    case SendMailFile:
        send_file(text);
        return true;
    case SelectDevice:
        select_device();
        return true;
    case AcquireImage:
        acquire_image();
        return true;
    case Preferences:
        preferences();
        return true;
    case PreviewResult:
        preview_result();
        return true;
    case ReturnToBluecast:
        return_to_bluecast();
        return true;
    case CloseRequest:
        close_request();
        return true;
    default:
        // An unknown message gives false, though event accepts it anyway.
        return false;
    }
}

void CMainFrame::indicator_text(const QString& text)
{
    // Without a preview the text is dropped.
    if (m_preview) m_preview->indicator_text(text);
}

bool CMainFrame::pool_full(int pageId) const
{
    const NewFileRule* rule = nullptr;
    for (const NewFileRule& r : kNewFileRules) {
        if (r.page == pageId) rule = &r;
    }
    Pool_page* target = page(pageId);
    // A page with no rule, or not created, never counts as full.
    if (!rule || !target) return false;
    const int count = target->count();
    // Example: with no Image.max setting, an image pool of 64 pictures is full, since 64 is not
    // below 64, and the message names the count 64.
    if (count < SettingInt("Pool param", rule->limitKey, rule->limitDefault)) return false;
    ShowMessageBox(LimitText(pageId, count));
    return true;
}

// --- new files --------------------------------------------------------------------------------------

void CMainFrame::add_new_file(int message, const QString& path)
{
    const NewFileRule* rule = FindRule(message);
    Pool_page* target = rule ? page(rule->page) : nullptr;
    // An unknown message, a missing page or an empty path ends here without a word.
    if (!target || path.isEmpty()) return;

    QFile file(path);
    // The file is opened only to prove it can be read; it is closed again before the page opens it
    // itself.
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageBox(path + QStringLiteral("\n") + file.errorString() + QStringLiteral("\n\n") +
                       FailureText(rule->page));
        return;
    }
    file.close();

    const int count = target->count();
    // The same test as pool_full, written out because the video pool goes on past it.
    if (count >= SettingInt("Pool param", rule->limitKey, rule->limitDefault)) {
        ShowMessageBox(LimitText(rule->page, count));
        // A recording is the user's work and already lies in the result pool directory: it is added
        // all the same, as the message says. The other pools stay at their limit.
        if (rule->page != kVideoPage) return;
    }

    // The text after the last dot, lowered: "Clip.AVI" gives "avi"; with no dot, lastIndexOf gives
    // -1 and the whole path is compared.
    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    const bool avi = extension == QLatin1String("avi");
    const bool bmp = extension == QLatin1String("bmp");
    const bool exe = extension == QLatin1String("exe");
    try {
        bool inserted = false;
        // Pictures go only to the image pool, videos to the video or result pool, and programs
        // only to the result pool.
        if (rule->page == kImagePage && bmp)
            inserted = target->insert_image(path);
        else if ((rule->page == kVideoPage || rule->page == kResultPage) && avi)
            inserted = target->insert_video(path);
        else if (rule->page == kResultPage && exe)
            inserted = target->insert_exe(path);
        else
            return; // a kind of file this pool does not hold
        // False from an insert means the page could not open the file; a success brings the pool's
        // page to the front.
        if (inserted)
            select_page(rule->page);
        else
            ShowMessageBox(OpenFailureText(rule->page, path));
    } catch (const Error& e) {
        ::ReportError("CMainFrame::add_new_file()", e);
        // The image pool's failure uses the common text; the others keep their pool's own message.
        ShowMessageBox(rule->page == kImagePage ? LangString("Common", "Failed to create this item.",
                                                             "Failed to create this item.")
                                                : FailureText(rule->page));
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()));
    }
}

// --- the idle update --------------------------------------------------------------------------------

MainAvailability::State CMainFrame::availability_state() const
{
    MainAvailability::State s;
    const ClipView* view = m_preview ? m_preview->clip_view() : nullptr;
    // Recording needs both the preview and its actions; either missing reads as not recording.
    s.recording = m_preview && m_preview->actions() && m_preview->actions()->is_recording();
    s.closeWhenFinished = view && view->close_when_finished();
    s.closeWhenStopped = view && view->close_when_stopped();
    s.playing = view && view->is_playing();
    s.busy = busy();
    s.twainChosen = m_twainChosen;
    // The storyboard fills in its own fields: has clips, highlighted clip, one whole video.
    story_state(&s);
    s.currentClip = m_currentPage && m_currentPage->current_item();
    // True only while the image pool is the current page.
    s.imagePage = m_currentPage && m_currentPage == m_imagePage;
    return s;
}

bool CMainFrame::preview_quiet() const
{
    // The preview is quiet exactly when MainAvailability finds the current state quiet.
    return MainAvailability::quiet(availability_state());
}

void CMainFrame::idle_update()
{
    // Nothing runs until m_updatesReady is set, so no updater, page or preview is touched before
    // then.
    if (!m_updatesReady) return;
    const MainAvailability::State state = availability_state();
    // decide turns the state into an on or off per button; a button id with no updater is skipped.
    for (const auto& [id, on] : MainAvailability::by_id(MainAvailability::decide(state))) {
        auto it = m_updaters.find(id);
        if (it != m_updaters.end()) it->second->Update(on);
    }
    for (Pool_page* p : {m_videoPage, m_imagePage, m_resultPage}) {
        if (!p) continue;
        // The grids take no mouse input while a movie plays or its session is set to close.
        p->update_controls(state.playing || state.closeWhenFinished || state.closeWhenStopped);
        // Each pool's file follows its changes, so a crash or a full disk at exit costs no clip.
        p->save_if_changed();
    }
    // The preview and the storyboard refresh after the pages, as the last steps of the pass.
    if (m_preview) m_preview->idle_refresh();
    story_idle_update();
}
