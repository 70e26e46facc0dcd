/*
 * Passes the output host's requests on to the main window and does nothing once the window is
 * gone.
 */
#include "main_output_host.h"

#include "clip_view.h"
#include "cmainframe.h"
#include "pack_movie.h"
#include "preview.h"

QWidget* Main_output_host::main_window()
{
    return m_frame;
}

void Main_output_host::stop_playback()
{
    if (m_frame) m_frame->stop_preview();
}

void Main_output_host::set_live_video(bool on)
{
    // If the frame, its preview or the clip view is missing, the live picture is left as it is.
    ClipView* view = m_frame && m_frame->preview() ? m_frame->preview()->clip_view() : nullptr;
    if (!view) return;
    if (on)
        view->video_on();
    else
        view->video_off();
}

void Main_output_host::set_indicator_text(const QString& text)
{
    if (m_frame) m_frame->indicator_text(text);
}

bool Main_output_host::pack_movie(const QString& source, QString& out)
{
    return PackMovie(*this, source, out);
}
