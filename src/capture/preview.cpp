/*
 * Builds the preview panel and is the path between the storyboard or main window and its ClipView.
 * select_clip opens a video or image in the view and deselect drops it. The view calls back
 * through the ClipView_owner methods to move the slider, write the indicator and pass recording
 * and snapshot notices on to PreviewActions. m_current is the shown clip and is not owned;
 * current_video narrows it to a video clip. shows() compares the view's shown path with the clip's
 * path, so a clip whose view was closed meanwhile counts as not shown.
 */
#include "preview.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "bitmap_file.h"
#include "bmp_obj.h"
#include "clip_indicator.h"
#include "clip_slider.h"
#include "clip_view.h"
#include "control_id.h"
#include "error.h"
#include "preview_actions.h"
#include "preview_callback.h"
#include "wnd_serializer.h"

#include <QPainter>

Preview::Preview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    SetControlId(this, kId);
    // The window takes its size from this picture, so a failed load raises before any child
    // exists.
    if (!LoadBitmapFile(ModulePath(SettingString("Bitmap", "Preview", "")), &m_background)) {
        err_wnd() << "Preview(), cannot load the bitmap \"Preview\"\r\n";
        Raise(Error("cannot create preview window."));
    }
    setGeometry(SettingInt("CtrlDim", "Preview.x", 0), SettingInt("CtrlDim", "Preview.y", 0),
                m_background.width(), m_background.height());

    // Children in their order: indicator, buttons, slider, picture.
    m_indicator = std::make_unique<Clip_indicator>();
    // Only the indicator and the clip view can make construction fail; a slider that fails to
    // create stays as a hidden object.
    if (!m_indicator->create_labels(this)) Raise(Error("cannot create clip indicator."));
    m_actions = std::make_unique<PreviewActions>(this, this);
    m_slider = new Clip_slider;
    if (!m_slider->create(this, this)) {
        // Without its pictures the slider stays a windowless object: the preview works without it.
        m_slider->hide();
    }
    m_clipView = new ClipView(this, this);
    show();
}

Preview::~Preview()
{
    // The clip may be gone already (its pool goes down with the main window too).
    m_current = nullptr;
    // The picture goes first: closing its session still talks to the slider and the indicator.
    delete m_clipView;
    m_clipView = nullptr;
    // The slider and clip view are raw pointers with this widget as parent; deleting them here
    // keeps the order above instead of leaving it to QWidget's child cleanup.
    delete m_slider;
    m_slider = nullptr;
    m_actions.reset();
    m_indicator.reset();
}

QObject* Preview::main_window() const
{
    // The QPointer turns null once the lent object is destroyed, and then the top-level window is
    // used.
    if (m_host.mainWindow) return m_host.mainWindow.data();
    return window();
}

void Preview::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.drawPixmap(0, 0, m_background);
}

AviObj* Preview::current_video() const
{
    return dynamic_cast<AviObj*>(m_current);
}

bool Preview::shows(const ClipObj* clip) const
{
    if (!m_clipView || !clip) return false;
    // A video counts as shown only while the view has a loaded session, and an image only while
    // the view holds one; both also need the same path.
    if (dynamic_cast<const AviObj*>(clip))
        return m_clipView->is_loaded() && m_clipView->shown_path() == clip->path();
    return m_clipView->has_image() && m_clipView->shown_path() == clip->path();
}

void Preview::show_marks(const AviObj& clip)
{
    if (!m_slider) return;
    // The frame count may still be 0 here; frame_count_known calls this again once the count
    // arrives.
    m_slider->set_range(0, m_clipView->frame_count());
    m_slider->set_marks(clip.markIn(), clip.markOut());
}

void Preview::frame_count_known()
{
    AviObj* video = current_video();
    if (!video || !shows(video)) return;
    // A clip bound while its count was still unknown has no mark-out yet: the whole clip.
    const quint32 count = m_clipView->frame_count();
    // A clip with marks 0/0 whose count turns out to be 250 gets the marks 0..250.
    if (video->markIn() == 0 && video->markOut() == 0 && count > 0) video->SetMarks(0, qint32(count));
    show_marks(*video);
    if (m_slider) m_slider->Invalidate();
}

bool Preview::select_clip(ClipObj* clip)
{
    // The clip shown is not opened again (that would lose the position); a clip whose view has been
    // closed meanwhile is.
    if (clip && clip == m_current && shows(clip)) return true;
    m_current = clip;
    if (!clip || !m_clipView) return false;

    if (auto* video = dynamic_cast<AviObj*>(clip)) {
        if (!m_clipView->sel_avi_file(video->path())) return false;
        // A negative mark-in is clamped, so -5 starts at frame 0; the start position and the seek
        // both use it.
        const auto markIn = quint32(std::max(0, video->markIn()));
        m_clipView->set_start_position(markIn);
        m_clipView->seek(markIn);
        show_marks(*video);
        if (m_slider) {
            m_slider->set_position(int(markIn));
            m_slider->Enable(true);
            m_slider->Invalidate();
        }
        return true;
    }
    // Any clip that is neither a video nor an image stays in m_current but is reported as not
    // shown.
    if (dynamic_cast<BmpObj*>(clip)) return m_clipView->sel_img_file(clip->path());
    return false;
}

bool Preview::deselect()
{
    m_current = nullptr;
    if (!m_clipView) return true;
    m_clipView->clear_image();
    // clear_image always runs first; the value returned is only that of closing the session.
    const bool closed = m_clipView->close_avi_session();
    return closed;
}

void Preview::set_position(quint32 frame, bool fromPlayback)
{
    AviObj* video = current_video();
    if (fromPlayback) {
        // Both sides are widened to qint64 so a negative mark-out is not compared as a huge
        // unsigned value: frame 10 against mark-out -1 ends playing.
        if (video && m_clipView && qint64(frame) >= qint64(video->markOut())) {
            // Playing ends at the mark-out and goes back to the mark-in.
            const auto markIn = quint32(std::max(0, video->markIn()));
            AviMan::StopPlay(m_clipView->session());
            m_clipView->set_start_position(markIn);
            m_clipView->seek(markIn);
            show_marks(*video);
            m_clipView->stop();
        } else if (m_slider) {
            m_slider->set_position(int(frame));
        }
        // Poll positions update the indicator only while playing or while the view closes when
        // finished.
        if (m_clipView && (m_clipView->is_playing() || m_clipView->close_when_finished()) && video)
            indicator_text(time_text(frame, video->timing()));
        return;
    }
    if (m_slider) m_slider->set_position(int(frame));
    if (video) indicator_text(time_text(frame, video->timing()));
}

void Preview::seek(quint32 frame)
{
    if (m_clipView) m_clipView->seek(frame);
}

void Preview::set_marks(int markIn, int markOut)
{
    if (m_slider) m_slider->set_marks(markIn, markOut);
}

void Preview::set_mark_in(int markIn)
{
    if (m_slider) m_slider->set_mark_in(markIn);
}

void Preview::set_mark_out(int markOut)
{
    if (m_slider) m_slider->set_mark_out(markOut);
}

bool Preview::clip_marks(int* markIn, int* markOut) const
{
    const AviObj* video = current_video();
    if (!video) return false;
    if (markIn) *markIn = video->markIn();
    if (markOut) *markOut = video->markOut();
    return true;
}

void Preview::set_clip_marks(int markIn, int markOut)
{
    if (AviObj* video = current_video()) video->SetMarks(markIn, markOut);
}

void Preview::enable_slider()
{
    if (m_slider) m_slider->Enable(true);
}

void Preview::disable_slider()
{
    if (m_slider) m_slider->Enable(false);
}

void Preview::reset_slider()
{
    if (m_slider) m_slider->reset();
}

void Preview::indicator_text(const QString& text)
{
    if (m_indicator) m_indicator->set_text(text);
}

bool Preview::is_loaded() const
{
    return m_clipView && m_clipView->is_loaded();
}

void Preview::idle_refresh()
{
    if (m_clipView) m_clipView->refresh_live();
    if (m_actions) m_actions->update();
}

void Preview::stop()
{
    // Without actions or a Stop callback, nothing happens.
    if (Preview_callback* callback = m_actions ? m_actions->callback(PreviewActions::kStopId) : nullptr)
        callback->run(PreviewActions::kStopId);
}

bool Preview::recording_pending() const
{
    return m_actions && m_actions->awaiting_recording();
}

void Preview::camera_snapshot()
{
    // Goes through the action's execute, the same way the Snapshot button runs it, rather than
    // running the callback directly.
    if (Preview_callback* callback = m_actions ? m_actions->callback(PreviewActions::kSnapshotId) : nullptr)
        m_actions->action_for(PreviewActions::kSnapshotId)->execute(callback);
}

void Preview::recording_begun()
{
    if (m_actions) m_actions->recording_begun();
}

void Preview::recording_ended(int frames, const QString& recordedFile)
{
    if (m_actions) m_actions->recording_ended(frames, recordedFile);
}

QString Preview::time_text(qint64 frame, qint64 microsecondsPerFrame)
{
    const qint64 micro = frame * microsecondsPerFrame;
    // Example at 40000 us a frame: frame 12 is 480000 us, 0 s, shown as 00:01; frame 1500 is 60 s,
    // shown as 01:01. Minutes wrap at 60, so 3600 s shows 00:01.
    if (micro <= 0) return QStringLiteral("00:00");
    const qint64 seconds = micro / 1000000;
    const qint64 minutes = (seconds / 60) % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60 + 1, 2, 10, QLatin1Char('0'));
}
