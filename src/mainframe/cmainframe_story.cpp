// The storyboard's commands on the main window (new story, delete clip, render, send mail) and the
// storyboard's inputs of the button availability.
#include "app_profiles.h"
#include "cmainframe.h"
#include "main_messages.h"
#include "main_output_host.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "send_mail.h"
#include "window_message.h"

// Until the storyboard stands on the window it is empty: nothing to ask, render or mail.

bool CMainFrame::story_query(bool mayCancel)
{
    Q_UNUSED(mayCancel);
    return true;
}

void CMainFrame::story_state(MainAvailability::State* state) const
{
    state->storyHasClips = false;
    state->storyHighlighted = false;
    state->oneWholeVideo = false;
}

void CMainFrame::story_idle_update() {}

void CMainFrame::story_unhighlight() {}

void CMainFrame::new_story()
{
    if (!story_query(true)) return;
    indicator_text(LangString("Common", "Stand by", ""));
}

void CMainFrame::delete_clip() {}

void CMainFrame::render()
{
    stop_preview();
    indicator_text(LangString("Common", "Stand by", ""));
}

QString CMainFrame::output_file(bool* renderNeeded) const
{
    *renderNeeded = false;
    return {};
}

void CMainFrame::send_mail()
{
    if (pool_full(kResultPage)) return;
    bool renderNeeded = false;
    QString file = output_file(&renderNeeded);
    if (renderNeeded) {
        // The render runs to its end before the mail goes on.
        SendWindowMessage(this, MainMessage::Render);
        file = output_file(&renderNeeded);
        if (renderNeeded) return;
    }
    if (file.isEmpty()) return;
    SendWindowMessage(this, MainMessage::SendMailFile, 0, 0, file);
}

void CMainFrame::send_file(const QString& path)
{
    if (path.isEmpty() || !m_output) return;
    SendMail(*m_output, path);
}

QString CMainFrame::last_mailed() const
{
    return m_output ? m_output->last_mailed() : QString();
}

// The preferences dialog: the one call point for it.
void CMainFrame::preferences() {}
