/*
 * Routes the main window's button clicks to commands by the sender's id. Most ids are posted to
 * the main window as queued messages, the page buttons post a page selection, and a few buttons
 * act at once. OnClick keeps every exception inside the callback, reporting known ones and
 * dropping the rest.
 */
#include "btn_callback.h"

#include "app_actions.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "cglyph.h"
#include "cmainframe.h"
#include "error.h"
#include "main_buttons.h"
#include "main_messages.h"
#include "message_box.h"
#include "window_message.h"
#include "wnd_serializer.h"

#include <exception>
#include <utility>

Btn_callback::Btn_callback(CMainFrame* frame) : m_frame(frame) {}

int Btn_callback::OnClick(GlyphEvent* event)
{
    // A click without an event or sender does nothing, and so does one arriving after the main
    // window is gone, when the QPointer reads null.
    if (!event || !event->sender || !m_frame) return 0;
    try {
        dispatch(event->sender->id());
    } catch (const Error& e) {
        ReportError("Btn_callback::OnClick()", e);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Critical);
    } catch (...) {
    }
    // The result is 0 whatever happened, including when an exception was caught.
    return 0;
}

void Btn_callback::dispatch(int id)
{
    using namespace MainButtonId;
    // The buttons whose command runs from the queue, after the click has been handled.
    static constexpr std::pair<int, int> kQueued[] = {
        {InsertImage, MainMessage::InsertImage},     {SelectDevice, MainMessage::SelectDevice},
        {AcquireImage, MainMessage::AcquireImage},   {DeleteObject, MainMessage::DeleteObject},
        {PreviewResult, MainMessage::PreviewResult}, {NewStory, MainMessage::NewStory},
        {DelClip, MainMessage::DeleteClip},          {Render, MainMessage::Render},
        {Bluecast, MainMessage::ReturnToBluecast},   {Preference, MainMessage::Preferences},
        {Exit, MainMessage::CloseRequest},
    };
    CMainFrame* frame = m_frame;
    for (const auto& [button, message] : kQueued) {
        if (button == id) {
            PostWindowMessage(frame, message);
            return;
        }
    }
    switch (id) {
    case Page1:
    case Page2:
    case Page3:
        // The page ids are taken as consecutive: Page2 posts the page number kVideoPage + 1, and
        // Page3 posts kVideoPage + 2.
        PostWindowMessage(frame, MainMessage::SelectPage, CMainFrame::kVideoPage + (id - Page1));
        break;
    case Mini:
        frame->showMinimized();
        break;
    case Help:
        // When help cannot be opened, the message names the help file's path, filled into the %s
        // of the text.
        if (!ShowHelp()) {
            ShowMessageBox(LangFormat("String format", "Cannot open help",
                                      QStringLiteral("The manual could not be opened. You find it in the "
                                                     "program folder as %s."),
                                      {HelpFile()}));
        }
        break;
    case SendMail:
        // Its render and hand-over run at once, not from the queue.
        frame->send_mail();
        break;
    // Any other id is ignored.
    default:
        break;
    }
}
