// The commands of the pool buttons: insert an image from a file, delete the current clip, and play
// the current movie (preview result).
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "capture_window.h"
#include "clip_obj.h"
#include "clip_view.h"
#include "cmainframe.h"
#include "copen_image_dlg.h"
#include "error.h"
#include "exe_obj.h"
#include "message_box.h"
#include "pool_page.h"
#include "preview.h"
#include "qvideo.h"
#include "storyboard_clips.h"
#include "wnd_serializer.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

void CMainFrame::insert_image()
{
    if (pool_full(kImagePage)) return;
    COpenImageDlg dialog(
        LangString("Insert image dialog", "title", "Insert image"),
        LangString(
            "Insert image dialog", "filter",
            "Pictures|*.jpg;*.jpeg;*.png;*.heic;*.gif;*.webp;*.tif;*.tiff;*.bmp|All Files (*.*)|*.*||"),
        this);
    // The user's pictures are where a picture to insert is looked for first.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    dialog.setDirectory(QDir(pictures).exists() ? pictures : QDir::homePath());
    dialog.selectFile(QStringLiteral("*.bmp"));
    if (dialog.exec() != QDialog::Accepted) return;
    const QString path = dialog.GetPathName();
    // The chosen file is taken as a dropped one: any picture becomes a bitmap of the image pool (a movie
    // chosen under "All files" joins the video pool), anything else is named in a message.
    if (!path.isEmpty()) take_files({path});
}

void CMainFrame::delete_object()
{
    if (m_currentPage) m_currentPage->delete_current();
}

void CMainFrame::preview_result()
{
    if (m_currentPage != m_resultPage && m_currentPage != m_videoPage) return;
    ClipObj* clip = m_currentPage->current_item();
    if (clip) {
        // A movie open on the storyboard may be playing in the preview: stop it first.
        if (const StoryboardClips* story = StoryboardClips::current();
            story && story->position_of(clip->path()) > 0)
            stop_preview();
        try {
            clip->Validate();
        } catch (const Error& e) {
            Error::handled();
            ShowMessageBox(LangFormat("String format", "Remove item from MyMovie",
                                      QStringLiteral("This movie cannot be played: %s"), {e.text()}));
            delete_object();
            indicator_text(LangString("Common", "Stand by", ""));
            return;
        }
        if (dynamic_cast<AviObj*>(clip)) {
            play_movie(*clip);
        } else if (dynamic_cast<ExeObj*>(clip)) {
            // A self-playing movie is a program of its own: it starts with no arguments and no shell.
            if (!QProcess::startDetached(clip->path(), {}))
                ShowMessageBox(LangFormat("String format", "Cannot run EXE obj",
                                          QStringLiteral("Cannot run %s"), {clip->path()}));
        }
    }
    indicator_text(LangString("Common", "Stand by", ""));
}

void CMainFrame::play_movie(const ClipObj& clip)
{
    ClipView* view = m_preview ? m_preview->clip_view() : nullptr;
    if (!view) return;
    story_unhighlight();
    // The preview plays a copy of its own, which stays valid whatever becomes of the pool's clip.
    if (m_previewed && m_preview->current_clip() == m_previewed.get()) m_preview->deselect();
    m_previewed = clip.Clone();
    view->set_close_when_finished(true);
    view->set_close_when_stopped(true);
    if (CaptureWindow* live = view->capture_window()) {
        FreezeDisplay(live, 1);
        live->hide();
    }
    if (!m_preview->select_clip(m_previewed.get()) || !view->has_session()) return;
    const quint32 start = view->play_start();
    AviMan::Seek(view->session(), start);
    AviMan::Play(view->session());
}
