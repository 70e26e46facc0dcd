/*
 * Drives the ten transport buttons under the preview picture and the actions behind them. The
 * constructor builds each button from a bitmap and a position read from settings, gives it its own
 * Preview_callback, and wraps it in show and enable updaters. update() reads the clip view into a
 * State, has decide() turn it into flags, and hands each flag to its updater. A click reaches an
 * action object through action_for(), which maps the control id to a slot with SlotOf().
 * recording_begun() and recording_ended() bracket a capture: the end notice moves the capture file
 * into the result pool and posts its path to the main window, as SnapshotAct does for a picture.
 */
#include "preview_actions.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "aviman.h"
#include "bitmap_file.h"
#include "bmp_button_shower.h"
#include "bmp_button_updater.h"
#include "cbmp_button.h"
#include "clip_view.h"
#include "counter_names.h"
#include "dib_file.h"
#include "error.h"
#include "file_naming.h"
#include "message_box.h"
#include "preview.h"
#include "preview_callback.h"
#include "qvideo.h"
#include "recording_handover.h"
#include "window_message.h"
#include "wnd_serializer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One button's settings key, control id and default tooltip. The name serves as the key for the
// button's bitmap, its position and its translated tooltip.
struct ButtonSpec
{
    const char* name;
    int id;
    const char* tip;
};

// Creation order of the buttons, with their slot in the fields.
struct Creation
{
    // slot indexes m_buttons and m_callbacks, so the order of creation can differ from the order
    // of the slots.
    int slot;
    ButtonSpec spec;
};

// Refuses a new clip when its pool holds its limit of clips or more, telling the user.
bool PoolFull(const std::function<int()>& count, const char* limitKey, const char* messageKey)
{
    // Without a counter from the host, the pool is treated as having no limit.
    if (!count) return false;
    const int clips = count();
    // With the default limit of 64, a pool of 63 clips still takes a new one, while a pool of 64
    // refuses it.
    if (clips < SettingInt("Pool param", limitKey, 64)) return false;
    // The message is formatted with the current clip count.
    ShowMessageBox(LangFormat("String format", messageKey, QString(), {clips}));
    return true;
}

// The result pool directory, made when it is missing.
QString ResultPool()
{
    const QString dir = ResultPoolDir();
    // mkpath also succeeds when the directory already exists, so it is safe to call it on every
    // use.
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Maps a State to the Buttons flags without touching any widget. For example, take a loaded
// 10-frame video paused at pos 9 with no close flags. Play is shown and enabled, Backward is
// enabled because 9 > 0, and Forward is off because 9 + 1 < 10 fails. Mark-in, Mark-out and
// Snapshot are enabled.
PreviewActions::Buttons PreviewActions::decide(const State& s)
{
    Buttons b{};
    // Play and Pause take turns: exactly one of the two is shown, depending on playing.
    b.showPlay = !s.playing;
    b.showPause = s.playing;
    // A loaded video can be played unless it is playing with close-when-finished set; while it
    // plays, Play is hidden anyway.
    b.enablePlay = s.loaded && (!s.fin || !s.playing);
    b.enablePause = s.playing;
    // Record is shown only on the live picture: not playing, no video loaded and no still image.
    // BackToRecord is shown instead when a camera exists and a clip or image is on view.
    b.showRecord = !s.playing && !s.loaded && !s.img;
    b.showBackToRecord = !s.rec && s.cam && (s.loaded || s.img);
    b.enableRecord = !s.rec && !s.fin && !s.playing && s.cam && !s.loaded && !s.img;
    b.enableBackToRecord = !s.fin && s.cam && (s.loaded || s.img) && !s.playing;
    // Stop is usable while a recording runs, while a video plays, or whenever close-when-finished
    // is set.
    b.enableStop = (s.rec && s.running) || s.fin || s.playing;
    // Stepping is blocked while playing or closing when finished. Backward also needs a frame
    // before the current one.
    b.enableBackward = !s.fin && !s.playing && s.loaded && s.pos > 0;
    // Positions stop at the last frame (count - 1): there Forward has nothing left to step to.
    b.enableForward = !s.fin && !s.playing && s.loaded && s.pos + 1 < s.count;
    // Mark-out follows the same rule, so either close flag blocks both marks.
    b.enableMarkin = !s.stp && !s.fin && s.loaded;
    b.enableMarkout = b.enableMarkin;
    // Snapshot needs no still image on view, plus either a loaded video or a camera that is not
    // recording.
    b.enableSnapshot = !s.img && ((s.cam && !s.rec) || s.loaded);
    return b;
}

PreviewActions::PreviewActions(QWidget* previewWindow, Preview* preview) : m_preview(preview)
{
    // Any Error from create_buttons is marked handled and replaced by the constructor's own Error,
    // so callers see a single message.
    try {
        create_buttons(previewWindow);
    } catch (const Error&) {
        Error::handled();
        Raise(Error("PreviewActions(), cannot init preview actions."));
    }
    // Every one of the ten slots gets an action, so action_for() returns null only for an unknown
    // id.
    m_actions[BackToRecord] = std::make_unique<BackRecordAct>();
    m_actions[Record] = std::make_unique<RecordAct>();
    m_actions[Play] = std::make_unique<PlayAct>();
    m_actions[Pause] = std::make_unique<PauseAct>();
    m_actions[Stop] = std::make_unique<StopAct>();
    m_actions[Backward] = std::make_unique<BackwardAct>();
    m_actions[Forward] = std::make_unique<ForwardAct>();
    m_actions[Markin] = std::make_unique<MarkinAct>();
    m_actions[Markout] = std::make_unique<MarkoutAct>();
    m_actions[Snapshot] = std::make_unique<SnapshotAct>();
}

PreviewActions::~PreviewActions()
{
    // The updaters point at the buttons, so they are destroyed before the buttons are deleted
    // below.
    m_enablers = {};
    m_showRecord.reset();
    m_showBackToRecord.reset();
    m_showPlay.reset();
    m_showPause.reset();
    for (Preview_callback*& callback : m_callbacks) {
        // Balances the AddRef made when the callback was created.
        if (callback) callback->Release();
        callback = nullptr;
    }
    for (CBmpButton*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
}

void PreviewActions::create_buttons(QWidget* previewWindow)
{
    // Record is made before BackToRecord even though their slots run the other way round. The slot
    // field, not the row order, decides where each button lands.
    static const Creation kOrder[] = {
        {Record, {"Record", kRecordId, "Record video"}},
        {BackToRecord, {"BackToRecord", kBackToRecordId, "Back to record mode"}},
        {Play, {"Play", kPlayId, "Playback"}},
        {Pause, {"Pause", kPauseId, "Pause"}},
        {Stop, {"Stop", kStopId, "Stop"}},
        {Backward, {"Backward", kBackwardId, "Backward one frame"}},
        {Forward, {"Forward", kForwardId, "Forward one frame"}},
        {Markin, {"Markin", kMarkinId, "Mark in"}},
        {Markout, {"Markout", kMarkoutId, "Mark out"}},
        {Snapshot, {"Snapshot", kSnapshotId, "Take a picture"}},
    };
    try {
        for (const Creation& c : kOrder) {
            const QString name = QString::fromLatin1(c.spec.name);
            QPixmap strip;
            QString why;
            // The bitmap file named under the button's key is looked up relative to the module
            // directory. Any failure is logged with the loader's reason and raised.
            if (!LoadBitmapFile(ModulePath(SettingString("Bitmap", name, "")), &strip, nullptr, &why)) {
                err_wnd() << "PreviewActions::create_buttons(), cannot load the bitmap of " << name << ": "
                          << why << "\r\n";
                Raise(Error("PreviewActions::create_buttons()"));
            }
            auto* button = new CBmpButton;
            m_buttons[std::size_t(c.slot)] = button;
            // The position comes from the CtrlDim keys name.x and name.y and defaults to 0,0 on
            // the preview window.
            const int x = SettingInt("CtrlDim", name + QStringLiteral(".x"), 0);
            const int y = SettingInt("CtrlDim", name + QStringLiteral(".y"), 0);
            if (!button->CreateAt(previewWindow, strip, x, y, c.spec.id)) {
                err_wnd() << "PreviewActions::create_buttons(), cannot create " << name << "\r\n";
                Raise(Error("PreviewActions::create_buttons()"));
            }
            // Each button gets its own callback, and all of them share m_preview and this object.
            auto* callback = new Preview_callback(m_preview, this);
            callback->AddRef(); // ours, beside the button's
            m_callbacks[std::size_t(c.slot)] = callback;
            button->SetCallback(callback);
            button->SetTipText(LangString("tooltip", name, QString::fromLatin1(c.spec.tip)));
        }
    } catch (const Error&) {
        // Errors raised inside the loop pass through unchanged; any other exception is logged and
        // turned into an Error.
        throw;
    } catch (...) {
        err_wnd() << "PreviewActions::create_buttons(), unknown\r\n";
        Raise(Error("PreviewActions::create_buttons()"));
    }
    // Pause starts hidden, which matches what decide() gives for a state that is not playing.
    m_buttons[Pause]->hide();

    // Every slot gets an enable updater, indexed by slot. Only the four buttons that swap places
    // also get a show updater.
    for (int slot = 0; slot < kSlots; ++slot)
        m_enablers[std::size_t(slot)] = std::make_unique<BmpButton_updater>(m_buttons[std::size_t(slot)]);
    m_showRecord = std::make_unique<BmpButton_shower>(m_buttons[Record]);
    m_showBackToRecord = std::make_unique<BmpButton_shower>(m_buttons[BackToRecord]);
    m_showPlay = std::make_unique<BmpButton_shower>(m_buttons[Play]);
    m_showPause = std::make_unique<BmpButton_shower>(m_buttons[Pause]);
}

// Turns the public control ids into private slots, returning -1 for any other id. The three
// lookups below turn -1 into null.
int PreviewActions::SlotOf(int controlId)
{
    switch (controlId) {
    case kRecordId:
        return Record;
    case kBackToRecordId:
        return BackToRecord;
    case kPlayId:
        return Play;
    case kPauseId:
        return Pause;
    case kStopId:
        return Stop;
    case kBackwardId:
        return Backward;
    case kForwardId:
        return Forward;
    case kMarkinId:
        return Markin;
    case kMarkoutId:
        return Markout;
    case kSnapshotId:
        return Snapshot;
    default:
        return -1;
    }
}

Action* PreviewActions::action_for(int controlId) const
{
    const int slot = SlotOf(controlId);
    return slot < 0 ? nullptr : m_actions[std::size_t(slot)].get();
}

CBmpButton* PreviewActions::button(int controlId) const
{
    const int slot = SlotOf(controlId);
    return slot < 0 ? nullptr : m_buttons[std::size_t(slot)];
}

Preview_callback* PreviewActions::callback(int controlId) const
{
    const int slot = SlotOf(controlId);
    return slot < 0 ? nullptr : m_callbacks[std::size_t(slot)];
}

PreviewActions::State PreviewActions::current_state() const
{
    // With no clip view only rec is filled in. decide() then shows Play and Record and leaves
    // every button disabled.
    State s;
    s.rec = m_recording;
    const ClipView* view = m_preview ? m_preview->clip_view() : nullptr;
    if (!view) return s;
    s.cam = view->capture_window() != nullptr;
    s.loaded = view->is_loaded();
    s.img = view->has_image();
    s.running = view->is_recording();
    s.playing = view->is_playing();
    s.fin = view->close_when_finished();
    s.stp = view->close_when_stopped();
    s.pos = view->position();
    // count stays 0 when no video is loaded, which keeps Forward disabled.
    s.count = s.loaded ? view->frame_count() : 0;
    return s;
}

void PreviewActions::update()
{
    const ClipView* view = m_preview ? m_preview->clip_view() : nullptr;
    m_captureWindow = view ? view->capture_window() : nullptr;
    // decide() runs once, and each of its flags goes to exactly one updater.
    const Buttons b = decide(current_state());
    m_showPlay->Update(b.showPlay);
    m_showPause->Update(b.showPause);
    m_enablers[Play]->Update(b.enablePlay);
    m_enablers[Pause]->Update(b.enablePause);
    m_showRecord->Update(b.showRecord);
    m_showBackToRecord->Update(b.showBackToRecord);
    m_enablers[Record]->Update(b.enableRecord);
    m_enablers[BackToRecord]->Update(b.enableBackToRecord);
    m_enablers[Stop]->Update(b.enableStop);
    m_enablers[Backward]->Update(b.enableBackward);
    m_enablers[Forward]->Update(b.enableForward);
    m_enablers[Markin]->Update(b.enableMarkin);
    m_enablers[Markout]->Update(b.enableMarkout);
    m_enablers[Snapshot]->Update(b.enableSnapshot);
}

void PreviewActions::recording_ended(int frames, const QString& recordedFile)
{
    // Both flags are cleared first, so the buttons return to idle even if the hand-over below
    // fails or throws.
    m_recording = false;
    m_awaitingEnd = false;
    try {
        // An empty name in the notice falls back to the fixed capture file in the module
        // directory.
        const QString source =
            recordedFile.isEmpty() ? CaptureFile() : recordedFile;
        // Why a recording ended early (a camera that went away, a disk that cannot be written) is worth
        // telling; what was recorded until then is kept all the same.
        const ClipView* view = m_preview->clip_view();
        const QString endText =
            view && view->capture_window() ? view->capture_window()->lastEndText() : QString();
        // A lost camera takes precedence over the general end text. With frames > 0 the frame
        // count is reported; otherwise the user is told that nothing was recorded.
        if (view && view->last_end_reason() == int(video::RecordEnd::CameraLost))
            ShowMessageBox(frames > 0 ? LangFormat("String format", "Camera lost while recording",
                                                   QStringLiteral("The camera went away, so the recording "
                                                                  "ended after %d frames. They are kept."),
                                                   {frames})
                                      : LangString("Common", "Camera lost before recording",
                                                   "The camera went away before the recording began; "
                                                   "nothing was recorded."));
        else if (!endText.isEmpty())
            ShowMessageBox(LangFormat("String format", "Recording ended early",
                                      QStringLiteral("The recording ended early: %s."), {endText}));
        // The capture library leaves no file when nothing was recorded; an older capture file that is
        // still lying there is not this recording.
        if (frames <= 0 || !QFileInfo::exists(source)) {
            // With no file to hand over, the indicator simply goes back to stand-by.
            m_preview->indicator_text(LangString("Common", "Stand by", ""));
            return;
        }

        // HandOverRecording picks the next free video name in the result pool. If the move fails,
        // it moves the file aside and reports the name it kept under.
        const RecordingHandover handover = HandOverRecording(source);
        if (!handover.moved) {
            err_wnd() << "PreviewActions::recording_ended(), cannot move " << source << " to "
                      << handover.target << ": " << handover.why << "\r\n";
            // Never announce a file that is not there, and never leave the recording where the next one
            // would overwrite it.
            ShowMessageBox(
                LangFormat("String format", "Cannot move recording",
                           QStringLiteral("The recording could not be moved to %s. It is kept as %s."),
                           {handover.target, handover.kept}));
            m_preview->indicator_text(LangString("Common", "Stand by", ""));
            return;
        }
        const QString& target = handover.target;
        // The main window receives the new path, and the indicator then shows the size of the
        // moved file.
        PostWindowMessage(m_preview->main_window(), kRecordedMessage, 0, 0, target);
        m_preview->indicator_text(
            LangFormat("String format", "File size", QString(), {SizeText(FileSizeOf(target))}));
    } catch (const Error& e) {
        // Errors from the hand-over end here in a message box; the recording flags were already
        // cleared above.
        Error::handled();
        ShowMessageBox(e.text());
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromLocal8Bit(e.what()));
    }
}

// ---- the actions ----

int PreviewActions::BackRecordAct::execute(Preview_callback* context)
{
    Preview* preview = context->preview();
    ClipView* view = preview->clip_view();
    if (!view) return 0;
    // With a session open, the close flags and playing are switched off first.
    if (view->has_session()) {
        view->set_close_when_finished(false);
        view->set_close_when_stopped(false);
        view->set_playing(false);
    }
    // Only with a camera does it drop the image and the session and clear the selection. It uses
    // the host's unhighlight hook when one is set and deselect() otherwise.
    if (view->capture_window()) {
        view->clear_image();
        view->close_avi_session();
        if (preview->host().unhighlight)
            preview->host().unhighlight();
        else
            preview->deselect();
    }
    return 0;
}

int PreviewActions::RecordAct::execute(Preview_callback* context)
{
    Preview* preview = context->preview();
    ClipView* view = preview->clip_view();
    // The pool is checked before the camera, so a full video pool is reported even when there is
    // no camera.
    if (PoolFull(preview->host().videoPoolCount, "Video.max", "Video pool size limit")) return 0;
    CaptureWindow* window = view ? view->capture_window() : nullptr;
    if (!window) return 0;
    // The flags are set before the capture starts, so the next update() already disables Record.
    context->actions()->recording_begun();
    preview->indicator_text(LangString("Common", "init recording", "Initializing..."));
    // The rate from settings (10 by default) is used both to set up the capture and to start it.
    const int rate = SettingInt("Preference", "CaptureFrameRate", 10);
    SetCaptureRate(window, rate);
    SetCaptureSize(window, CaptureWindow::kWidth, CaptureWindow::kHeight);
    SetCaptureFlag(window, 1);
    StartCapture(window, rate);
    return 0;
}

int PreviewActions::PlayAct::execute(Preview_callback* context)
{
    ClipView* view = context->preview()->clip_view();
    if (!view || !view->has_session()) return 0;
    // Playing always seeks to play_start() first and then plays from there.
    const quint32 start = view->play_start();
    AviMan::Seek(view->session(), start);
    AviMan::Play(view->session());
    return 0;
}

int PreviewActions::PauseAct::execute(Preview_callback* context)
{
    ClipView* view = context->preview()->clip_view();
    if (!view || !view->has_session()) return 0;
    AviMan::Pause(view->session());
    view->pause();
    return 0;
}

int PreviewActions::StopAct::execute(Preview_callback* context)
{
    ClipView* view = context->preview()->clip_view();
    if (!view) return 0;
    // During a recording Stop ends the capture; otherwise it stops playback. Preview_callback::run
    // clears the recording flag after this returns, while awaiting_recording() stays set until the
    // end notice arrives.
    if (context->actions()->is_recording()) {
        if (CaptureWindow* window = view->capture_window()) StopCapture(window);
    } else if (view->has_session()) {
        AviMan::StopPlay(view->session());
        view->stop();
    }
    return 0;
}

int PreviewActions::BackwardAct::execute(Preview_callback* context)
{
    ClipView* view = context->preview()->clip_view();
    if (!view || !view->has_session()) return 0;
    // after_step() follows every library step so the view catches up with the new position; a held
    // button repeats this through OnTick.
    AviMan::StepBackward(view->session());
    view->after_step();
    return 0;
}

int PreviewActions::ForwardAct::execute(Preview_callback* context)
{
    ClipView* view = context->preview()->clip_view();
    if (!view || !view->has_session()) return 0;
    AviMan::StepForward(view->session());
    view->after_step();
    return 0;
}

int PreviewActions::MarkinAct::execute(Preview_callback* context)
{
    ClipView* view = context->preview()->clip_view();
    // Marks are ignored when there is no session.
    if (view && view->has_session()) view->mark_in();
    return 0;
}

int PreviewActions::MarkoutAct::execute(Preview_callback* context)
{
    ClipView* view = context->preview()->clip_view();
    if (view && view->has_session()) view->mark_out();
    return 0;
}

int PreviewActions::SnapshotAct::execute(Preview_callback* context)
{
    Preview* preview = context->preview();
    ClipView* view = preview->clip_view();
    if (!view) return 0;
    // The image pool uses the key Image.max, with the same default limit of 64.
    if (PoolFull(preview->host().imagePoolCount, "Image.max", "Image pool size limit")) return 0;
    const QString dir = ResultPool();
    // The name is the next free image name in the result pool, with the extension bmp.
    const QString path = JoinName(dir, FreeImageName(dir, QStringLiteral("bmp")), QStringLiteral("bmp"));

    bool written = false;
    // A loaded video takes precedence over the camera: the frame at the session's current position
    // is read from the video file.
    if (view->is_loaded()) {
        const quint32 position = AviMan::GetPosition(view->session());
        PackedDib frame = AviMan::GetFrameBitmap(view->video_path(), position);
        // The last frame of some files cannot be decoded on its own; the one before it stands in.
        if (frame.isNull() && position > 0) frame = AviMan::GetFrameBitmap(view->video_path(), position - 1);
        if (frame.isNull()) {
            ShowMessageBox(
                LangString("Common", "Snapshot no frame", "The picture of this frame cannot be read."));
            return 0;
        }
        // Writing counts as a success only when WriteDibFile returns exactly 1.
        written = WriteDibFile(path, frame) == 1;
    } else if (CaptureWindow* window = view->capture_window()) {
        if (window->picture().isNull()) {
            ShowMessageBox(LangString("Common", "Snapshot no picture",
                                      "There is no picture from the camera yet, so no snapshot was taken."));
            return 0;
        }
        // The display freeze is set before the grab and lifted after it, whatever the grab
        // returns.
        FreezeDisplay(window, 1);
        written = GrabFrameToFile(window, path) != 0;
        FreezeDisplay(window, 0);
    } else {
        // With neither a video nor a camera there is nothing to take.
        return 0;
    }
    // Only a picture that was really written is announced.
    if (written) {
        PostWindowMessage(preview->main_window(), kSnapshotMessage, 0, 0, path);
        return 0;
    }
    err_wnd() << "PreviewActions::SnapshotAct::execute(), no picture written to " << path << "\r\n";
    // A snapshot takes about 300 KB; with less than a megabyte left the disk is as good as full.
    const int freeKilobytes = ClipView::free_kilobytes(dir);
    // A negative value means the free space is unknown, which leads to the general reason. For
    // example, 800 KB free gives "the disk is full", while 2048 KB gives the general reason.
    const QString why = freeKilobytes >= 0 && freeKilobytes < 1024
                            ? LangString("Common", "Disk full", "the disk is full")
                            : LangString("Common", "Cannot write file", "the file cannot be written there");
    ShowMessageBox(LangFormat("String format", "Snapshot not written",
                              QStringLiteral("The snapshot could not be saved as %s: %s."), {path, why}));
    return 0;
}
