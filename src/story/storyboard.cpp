/*
 * Runs the storyboard strip. It lays its clips out from the "Storyboard param" settings, draws
 * them on a skin picture or a plain fallback ground, shows the highlighted clip in the preview,
 * and reorders clips through drops and drags. Every change of order goes through
 * sequence_changed(), which snapshots the order into m_order and clears the rendered state.
 * needs_render_question() reads that state before a new story or a quit, and Save() writes the
 * clips as a project file's input list.
 */
#include "storyboard.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "avi_obj.h"
#include "aviman.h"
#include "bmp_obj.h"
#include "clip_view.h"
#include "error.h"
#include "glyph_updater.h"
#include "message_box.h"
#include "preview.h"
#include "preview_actions.h"
#include "prof_serializer.h"
#include "project_file.h"
#include "skin_picture.h"
#include "story_navigator.h"
#include "storyboard_callback.h"
#include "wnd_serializer.h"

#include <QFile>
#include <QPainter>

namespace {

// The "Storyboard param" value of a key, for the grid layout.
int StoryParam(const char* key)
{
    // A missing key gives 0, so an absent section leaves every grid dimension at zero.
    return SettingInt("Storyboard param", key, 0);
}

} // namespace

Storyboard::Storyboard() = default;

Storyboard::~Storyboard()
{
    // The process-wide current pointer is cleared only while it still names this storyboard, so
    // another storyboard's is left alone.
    if (StoryboardClips::current() == this) StoryboardClips::set_current(nullptr);
    // The preview may still point at one of our clips.
    if (m_preview && m_preview->current_clip() && index_of(m_preview->current_clip()) >= 0)
        m_preview->deselect();
    // The navigator refers back to this storyboard, so it goes while the clips are still in place.
    m_navigator.reset();
    m_enable_switch.reset();
    m_order.clear();
    clear();
}

// --- building --------------------------------------------------------------------------------------

void Storyboard::set_layout()
{
    PoolLayout layout;
    // Any value other than exactly "horiz", such as "vert" or "Horiz", gives row-major order.
    layout.order = SettingString("Storyboard param", "dir", "horiz") == QLatin1String("horiz")
                       ? PoolLayout::kColumnMajor
                       : PoolLayout::kRowMajor;
    layout.rows = StoryParam("row");
    layout.columns = StoryParam("col");
    layout.left = StoryParam("left_xgap");
    layout.top = StoryParam("top_ygap");
    layout.h_gap = StoryParam("item_xgap");
    layout.v_gap = StoryParam("item_ygap");
    layout.cell_width = StoryParam("item_cx");
    layout.cell_height = StoryParam("item_cy");
    install_layout(layout);
}

bool Storyboard::create_window(QWidget* parent)
{
    if (!LoadSkinPicture("Storyboard", &m_background)) {
        err_wnd() << "Cannot load background bitmap file for storyboard.\r\n";
        // The strip still works on a plain ground the size of its cells.
        const PoolLayout& l = grid().layout();
        // For example, with left 5 and 4 columns of 60 px with a gap of 4, the width is 2*5 +
        // 4*(60+4) = 266, and the pixmap is 267 wide.
        const int width = 2 * l.left + l.columns * (l.cell_width + l.h_gap);
        const int height = 2 * l.top + l.rows * (l.cell_height + l.v_gap);
        // The floor of 1 keeps a zero-sized layout from giving an empty pixmap.
        m_background = QPixmap(std::max(width, 1) + 1, std::max(height, 1) + 1);
        m_background.fill(QColor(0x1b, 0x1f, 0x29));
    }
    const int x = SettingInt("CtrlDim", "Storyboard.x", 0);
    const int y = SettingInt("CtrlDim", "Storyboard.y", 0);
    const bool made =
        CImage::Create(parent, &m_background, x, y, x + m_background.width(), y + m_background.height(), 0);
    // The enable switch is made whether or not the image was created.
    m_enable_switch = std::make_unique<Glyph_updater>(this);
    return made;
}

void Storyboard::create_callbacks()
{
    SetCallback(new Storyboard_callback);
    StoryboardClips::mark_window(this);
    // The clip tips show although glyph tips are switched off on the main window.
    SetAlwaysTip(true);
    m_navigator = std::make_unique<StoryNavigator>(*this);
    if (!m_navigator->CreateWnd(parentWidget())) Raise(Error("StoryNavigator()"));
    // The storyboard becomes current only after its callback, navigator and arrows all exist.
    StoryboardClips::set_current(this);
}

// --- the preview -----------------------------------------------------------------------------------

void Storyboard::set_preview(Preview* preview)
{
    m_preview = preview;
}

Preview* Storyboard::preview() const
{
    return m_preview;
}

ClipView* Storyboard::clip_view() const
{
    return m_preview ? m_preview->clip_view() : nullptr;
}

bool Storyboard::clip_view_empty() const
{
    const ClipView* view = clip_view();
    // A view counts as empty when it has neither a movie loaded nor an image.
    return !view || (!view->is_loaded() && !view->has_image());
}

bool Storyboard::clip_view_shows(const ClipObj* clip) const
{
    const ClipView* view = clip_view();
    // The match is by path, so a different clip object for the same file also counts as shown.
    return view && clip && !clip_view_empty() && view->shown_path() == clip->path();
}

void Storyboard::hide_live()
{
    if (ClipView* view = clip_view()) view->video_off();
}

void Storyboard::show_in_preview(ClipObj* clip)
{
    if (!m_preview) return;
    // Opening a movie may take a moment: nothing else of the window may be touched meanwhile.
    QWidget* main = window();
    // The earlier enabled state is restored rather than forced on, so a window that was already
    // disabled stays disabled.
    const bool wasEnabled = main->isEnabled();
    main->setEnabled(false);
    m_preview->select_clip(clip);
    main->setEnabled(wasEnabled);
}

// --- highlighting ----------------------------------------------------------------------------------

bool Storyboard::highlight(int i)
{
    // The pool must accept the index first. If it does not, or if there is no current item,
    // nothing is shown.
    if (!ClipPool_impl::highlight(i)) return false;
    ClipObj* clip = current_item();
    if (!clip) return false;
    // A clip already in the preview is known to work; any other must still have a usable file.
    if (!(m_preview && m_preview->current_clip() == clip && clip_view_shows(clip))) {
        try {
            clip->Validate();
        } catch (const Error& e) {
            Error::handled();
            ShowMessageBox(LangFormat("String format", "Remove item from SB",
                                      QStringLiteral("This clip cannot be used: %s"), {e.text()}));
            return false;
        }
    }
    show_in_preview(clip);
    return true;
}

void Storyboard::unhighlight()
{
    ClipPool_impl::unhighlight();
    if (m_preview) m_preview->deselect();
}

void Storyboard::show_tip(int i)
{
    // -1 blanks the tip. Clips that are neither video nor picture leave the earlier tip text as it
    // was.
    if (i == -1) {
        SetTipText(QStringLiteral(""));
        return;
    }
    const ClipObj* clip = item_at(i);
    // Positions in the tip are 1-based, so index 2 of 5 clips reads "Video clip 3 of 5".
    if (dynamic_cast<const AviObj*>(clip))
        SetTipText(LangFormat("String format", "AVI clip tip", QStringLiteral("Video clip %d of %d"),
                              {i + 1, count()}));
    else if (dynamic_cast<const BmpObj*>(clip))
        SetTipText(LangFormat("String format", "BMP clip tip", QStringLiteral("Picture %d of %d"),
                              {i + 1, count()}));
}

// --- changing the sequence -------------------------------------------------------------------------

void Storyboard::append_item(std::unique_ptr<ClipObj> clip)
{
    add_item(std::move(clip), false);
}

void Storyboard::drop_clip(std::unique_ptr<ClipObj> copy, QPoint screen)
{
    if (!copy) return;
    // When the storyboard is full, the copy is dropped and the user is only told, with the order
    // left as it was.
    if (count() >= kMaxClips) {
        copy.reset();
        ShowMessageBox(
            LangString("Common", "Too many clips on SB", "The storyboard holds at most 10 clips."));
        return;
    }
    const QPoint at = mapFromGlobal(screen);
    int i = hit_test(at.x(), at.y());
    // A hit past the last clip, or no hit at all, appends the copy instead of inserting it.
    if (i >= count()) i = -1;
    if (i >= 0)
        insert_item(i, std::move(copy));
    else
        append_item(std::move(copy));
    // Past the first few clips a drop at the end keeps the last clips in view.
    if (count() >= kScrollFrom && iterator().at_end()) show_index(count() - 3);
    sequence_changed();
}

int Storyboard::put_item(int i, ClipObj* clip)
{
    // A null clip only clears the highlight and returns -1.
    if (!clip) {
        unhighlight();
        return -1;
    }
    if (i < 0 || i >= count()) return -1;
    ClipObj* target = item_at(i);
    if (target == clip) return i;
    const int from = index_of(clip);
    // A clip that is not on the storyboard returns -1 and leaves the order untouched.
    if (from < 0) return -1;
    std::unique_ptr<ClipObj> moved = take_item(from);
    // The target's index is looked up again because taking the clip out shifts every later index
    // down by one.
    const int t = index_of(target);
    // Moving forward it goes after the target, moving back before it: either way it ends at i.
    const int to = from <= t ? t + 1 : t;
    // to equals count() only when the target was the last clip, and then the clip is appended.
    if (to >= count())
        append_item(std::move(moved));
    else
        insert_item(to, std::move(moved));
    Invalidate();
    return to;
}

void Storyboard::end_drag()
{
    if (count() == 0) return;
    // m_order holds the order from the last sequence_changed(). A drag that leaves every clip in
    // its old place keeps the rendered state.
    bool same = int(m_order.size()) == count();
    for (int i = 0; same && i < count(); ++i)
        same = m_order[std::size_t(i)] == item_at(i);
    if (!same) sequence_changed();
}

void Storyboard::sequence_changed()
{
    m_order.clear();
    for (int i = 0; i < count(); ++i)
        m_order.push_back(item_at(i));
    // Any new order marks the project as not rendered, so the render question is asked again.
    clear_rendered();
}

void Storyboard::delete_selected()
{
    ClipObj* clip = current_item();
    if (!clip) {
        ShowMessageBox(
            LangString("Common", "Select item before del it", "Select an item before deleting it."));
        return;
    }
    // The preview lets go of the clip before it leaves the pool.
    if (m_preview) m_preview->deselect();
    if (ClipView* view = clip_view()) view->video_on();
    remove_item(clip);
    sequence_changed();
}

void Storyboard::clear_story()
{
    if (m_preview) m_preview->deselect();
    clear();
    Invalidate();
    sequence_changed();
    if (ClipView* view = clip_view()) view->video_on();
}

// --- the render question ---------------------------------------------------------------------------

bool Storyboard::is_whole_video() const
{
    // Only a single video whose marks span the whole file counts, for example marks 0 to 250 in a
    // 250-frame file. markOut > 0 keeps a zero-frame file out.
    if (count() != 1) return false;
    const auto* video = dynamic_cast<const AviObj*>(item_at(0));
    return video && video->markIn() == 0 &&
           quint32(video->markOut()) == AviMan::GetFrameCount(video->path()) && video->markOut() > 0;
}

bool Storyboard::needs_render_question() const
{
    // The question is skipped when the current order was rendered, when the strip is empty, or
    // when it holds one whole video.
    return !m_rendered && count() > 0 && !is_whole_video();
}

namespace {
QString RenderQuestion()
{
    return LangString("Message", "alert_render_prj", "Your project hasn't rendered yet.\nRender it?");
}
} // namespace

bool Storyboard::new_story()
{
    MsgResult answer = MsgResult::No;
    if (needs_render_question())
        answer = ShowMessageBox(RenderQuestion(), MsgButtons::YesNoCancel, MsgIcon::Question);
    // true means the story was kept, here because the user cancelled.
    if (answer == MsgResult::Cancel) return true;
    unhighlight();
    // A render that did not make the movie keeps the story, so the user's work is not thrown away.
    if (answer == MsgResult::Yes && !render()) return true;
    clear_story();
    return false;
}

bool Storyboard::quit_check()
{
    MsgResult answer = MsgResult::No;
    if (needs_render_question())
        answer = ShowMessageBox(RenderQuestion(), MsgButtons::YesNo, MsgIcon::Question);
    unhighlight();
    // Returns false only when the user asked for a render and it failed.
    return answer != MsgResult::Yes || render();
}

// --- the render's bookkeeping ----------------------------------------------------------------------

void Storyboard::set_rendered(const QString& movie)
{
    // What was rendered is the sequence as it stands now.
    sequence_changed();
    m_rendered = true;
    m_rendered_movie = movie;
}

void Storyboard::clear_rendered()
{
    m_rendered = false;
    m_rendered_movie.clear();
}

QString Storyboard::rendered_movie() const
{
    // The path is returned only while the file can still be opened for reading; a movie removed
    // since gives an empty string.
    if (m_rendered_movie.isEmpty()) return {};
    QFile file(m_rendered_movie);
    return file.open(QIODevice::ReadOnly) ? m_rendered_movie : QString();
}

// --- what the pools ask ----------------------------------------------------------------------------

int Storyboard::position_of(const QString& path) const
{
    for (int i = 0; i < count(); ++i) {
        // Positions are 1-based because 0 means the path is not on the storyboard; a clip at index
        // 2 gives 3.
        if (item_at(i)->path() == path) return i + 1;
    }
    return 0;
}

QString Storyboard::clip_view_file() const
{
    const ClipView* view = clip_view();
    return view && !clip_view_empty() ? view->shown_path() : QString();
}

bool Storyboard::accepts_drop() const
{
    if (!IsEnabled()) return false;
    const ClipView* view = clip_view();
    // Drops are refused while the view or the preview's actions are recording, and while the strip
    // is disabled.
    const bool recording = (view && view->is_recording()) ||
                           (m_preview && m_preview->actions() && m_preview->actions()->is_recording());
    return !recording;
}

// --- the idle pass ---------------------------------------------------------------------------------

void Storyboard::idle_update()
{
    const ClipView* view = clip_view();
    // The strip is switched off while the view plays or waits to close at the end or at a stop.
    const bool playing =
        view && (view->is_playing() || view->close_when_finished() || view->close_when_stopped());
    if (m_enable_switch) m_enable_switch->Update(!playing);
    if (m_navigator) m_navigator->update();
}

// --- the project's input list ----------------------------------------------------------------------

void Storyboard::Save(Serializer& out) const
{
    auto* project = dynamic_cast<ProfSerializer*>(&out);
    // Only a ProfSerializer can take the input list; any other serializer raises before anything
    // is written.
    if (!project) Raise(Error("Storyboard::Save(), the input list is written to a project file only"));
    std::vector<ProjectClip> clips;
    for (int k = 0; k < count(); ++k)
        clips.push_back(ProjectClip::of(*item_at(k)));
    // The image delay defaults to 1 when the preference is absent.
    ProjectFile::WriteInputs(*project, clips, SettingInt("Preference", "ImageDelayTime", 1));
}

// Load ignores its input, so no clips are restored from a DeSerializer.
void Storyboard::Load(DeSerializer&) {}
