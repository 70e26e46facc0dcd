// The storyboard's commands on the main window (new story, delete clip, render, send mail) and the
// storyboard's inputs of the button availability.
#include "app_profiles.h"
#include "clip_obj.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "main_messages.h"
#include "main_output_host.h"
#include "message_box.h"
#include "pool_page.h"
#include "preference_dlg.h"
#include "preview.h"
#include "send_mail.h"
#include "storyboard.h"
#include "window_message.h"

bool CMainFrame::story_query(bool mayCancel)
{
    if (!m_storyboard) return true;
    return mayCancel ? !m_storyboard->new_story() : m_storyboard->quit_check();
}

void CMainFrame::story_state(MainAvailability::State* state) const
{
    state->storyHasClips = m_storyboard && m_storyboard->has_clips();
    state->storyHighlighted = m_storyboard && m_storyboard->has_highlight();
    state->oneWholeVideo = m_storyboard && m_storyboard->is_whole_video();
}

void CMainFrame::story_idle_update()
{
    if (m_storyboard) m_storyboard->idle_update();
}

void CMainFrame::story_unhighlight()
{
    if (m_storyboard) m_storyboard->unhighlight();
}

void CMainFrame::new_story()
{
    if (!story_query(true)) return;
    indicator_text(LangString("Common", "Stand by", ""));
}

void CMainFrame::delete_clip()
{
    if (m_storyboard) m_storyboard->delete_selected();
}

void CMainFrame::render()
{
    stop_preview();
    if (m_storyboard) m_storyboard->render();
    indicator_text(LangString("Common", "Stand by", ""));
}

QString CMainFrame::output_file(bool* renderNeeded) const
{
    *renderNeeded = false;
    if (!m_storyboard || !m_storyboard->has_clips()) return {};
    // One whole, untrimmed video is its own movie.
    if (m_storyboard->is_whole_video()) return m_storyboard->item_at(0)->path();
    const QString movie = m_storyboard->rendered() ? m_storyboard->rendered_movie() : QString();
    *renderNeeded = movie.isEmpty();
    return movie;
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

// The preferences dialog: the one call point for it. Its camera controls need the clip view's capture
// window; without a camera they are off.
void CMainFrame::preferences()
{
    ClipView* view = m_preview ? m_preview->clip_view() : nullptr;
    PreferenceDlg dialog(this, view ? view->capture_window() : nullptr);
    dialog.DoModal();
}
