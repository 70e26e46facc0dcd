/*
 * Keeps the pool's clips in a deque of owned pointers and draws those that fall in the grid's
 * visible cells. The current clip is tracked both as a pointer and as an index; every insert,
 * removal and swap adjusts the index so both keep naming the same clip. Scrolling and showing an
 * index go through the PoolGrid and clear the hidden-frame flag. Saving writes the count and each
 * record; loading appends each readable record through add_item and reports the rest in one
 * message. Context menu commands arrive as window messages and act on the current clip.
 */
#include "clip_pool_impl.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "auto_scroller.h"
#include "clip_obj.h"
#include "clip_pool.h"
#include "delete_clip_db.h"
#include "error.h"
#include "file_naming.h"
#include "glyph_updater.h"
#include "message_box.h"
#include "pool_impl_callback.h"
#include "pool_records.h"
#include "properties_db.h"
#include "skin_picture.h"
#include "storyboard_clips.h"
#include "window_message.h"
#include "wnd_serializer.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <limits>

ClipPool_impl::ClipPool_impl() = default;

ClipPool_impl::~ClipPool_impl()
{
    // The updaters point at this window; the clips are ours.
    m_glyph_updater.reset();
    m_auto_scroller.reset();
    clear();
}

// The layout is installed before the window is created, and the callbacks come after it, because
// the updaters are built on this window.
void ClipPool_impl::init(QWidget* parent)
{
    set_layout();
    if (!create_window(parent)) Raise(Error("ClipPool_impl()"));
    create_callbacks();
}

void ClipPool_impl::set_layout()
{
    install_layout(PoolLayout::pool());
}

bool ClipPool_impl::create_window(QWidget* parent)
{
    if (!LoadSkinPicture("Clip pool impl", &m_background)) {
        err_wnd() << "Cannot load background bitmap file for clip pool impl.\r\n";
        return false;
    }
    const int x = SettingInt("CtrlDim", "Pool_impl.x", 0);
    const int y = SettingInt("CtrlDim", "Pool_impl.y", 0);
    return CImage::Create(parent, &m_background, x, y, x + m_background.width(), y + m_background.height(),
                          0);
}

void ClipPool_impl::create_callbacks()
{
    // The pointer interaction: select, drag, drop, context menu.
    SetCallback(new PoolImpl_callback);
    m_glyph_updater = std::make_unique<Glyph_updater>(this);
    m_auto_scroller = std::make_unique<AutoScroller<ClipPool_impl>>(this);
    // Pool tips show although glyph tips are switched off globally.
    SetAlwaysTip(true);
}

Pool_iterator& ClipPool_impl::iterator()
{
    return m_iterator;
}

// --- scrolling -------------------------------------------------------------------------------------

void ClipPool_impl::scroll_by(int n)
{
    m_grid.scroll_by(n, count());
    m_current_frame_hidden = false;
    Invalidate();
}

void ClipPool_impl::scroll_back(int n)
{
    // Negating INT_MIN would overflow, so that case becomes scroll_by(INT_MAX); otherwise
    // scroll_back(3) is scroll_by(-3).
    scroll_by(n == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -n);
}

void ClipPool_impl::scroll_to(int index)
{
    m_grid.scroll_to(index, count());
    m_current_frame_hidden = false;
    Invalidate();
}

void ClipPool_impl::show_index(int index)
{
    if (index < 0) return;
    m_grid.show_index(index, count());
    m_current_frame_hidden = false;
    Invalidate();
}

// --- drawing ---------------------------------------------------------------------------------------

void ClipPool_impl::Draw(QPainter& dc)
{
    CImage::Draw(dc);
    const int first = m_grid.first();
    const int cells = int(m_grid.cells().size());
    // Drawing covers only the grid's cells from the first visible index and also stops at the end
    // of the list; e.g. first 8 with 6 cells and 11 clips draws items 8, 9 and 10.
    for (int k = 0; k < cells && first + k < count(); ++k) {
        const int i = first + k;
        const ClipObj* clip = m_items[std::size_t(i)].get();
        // The current clip is drawn framed unless a failed highlight has hidden its frame.
        draw_item(dc, i, clip == m_current_item && !m_current_frame_hidden);
    }
}

void ClipPool_impl::draw_item(QPainter& dc, int i, bool framed) const
{
    ClipObj* clip = m_items[std::size_t(i)].get();
    const CellRect& r = m_grid.cell_of(i);
    if (framed)
        clip->DrawFramed(&dc, r.left, r.top, r.right, r.bottom);
    else
        clip->DrawThumbnail(&dc, r.left, r.top, r.right, r.bottom);
}

void ClipPool_impl::invalidate_item(int i)
{
    if (i >= 0 && i < count() && m_grid.is_visible(i)) update(m_grid.cell_of(i).toQRect());
}

// --- highlighting ----------------------------------------------------------------------------------

bool ClipPool_impl::highlight(int i)
{
    // The old current clip loses its frame on the screen first, whatever follows.
    if (m_current_item) invalidate_item(m_current_index);
    // An index outside the list keeps the current clip but hides its frame, since its cell was
    // just invalidated above; with no current clip the flag stays false.
    if (i < 0 || i >= count()) {
        m_current_frame_hidden = m_current_item != nullptr;
        return false;
    }
    m_current_index = i;
    m_current_item = m_items[std::size_t(i)].get();
    m_current_frame_hidden = false;
    invalidate_item(i);
    return true;
}

void ClipPool_impl::unhighlight()
{
    if (m_current_item) invalidate_item(m_current_index);
    forget_current();
}

void ClipPool_impl::forget_current()
{
    m_current_item = nullptr;
    m_current_index = 0;
    m_current_frame_hidden = false;
}

void ClipPool_impl::show_tip(int i)
{
    // -1 clears the tip; any other index outside the list leaves the old text in place.
    if (i == -1) {
        SetTipText(QStringLiteral(""));
        return;
    }
    const ClipObj* clip = item_at(i);
    if (!clip) return;
    // The number shown to the user starts at 1, so index 0 appears as clip number 1.
    SetTipText(LangFormat("String format", "ClipInfoTip", QStringLiteral("%d. %s (%s)"),
                          {i + 1, PathFileName(clip->path()), SizeText(clip->size())}));
}

// --- the item list ---------------------------------------------------------------------------------

ClipObj* ClipPool_impl::item_at(int i) const
{
    if (i < 0 || i >= count()) return nullptr;
    return m_items[std::size_t(i)].get();
}

void ClipPool_impl::add_item(std::unique_ptr<ClipObj> clip, bool at_front)
{
    if (!clip) return;
    if (at_front) {
        m_items.push_front(std::move(clip));
        // Everything moved one place on: the current clip's index follows it before the new one
        // takes its place.
        if (m_current_item) ++m_current_index;
        // highlight repaints the old current cell at its shifted index before clip 0 takes over;
        // e.g. a current clip at 2 is now at 3, so cell 3 is repainted.
        highlight(0);
    } else {
        m_items.push_back(std::move(clip));
    }
    after_add(at_front);
}

void ClipPool_impl::after_add(bool at_front)
{
    // Inside a ClipPool frame every add, including each append made by Load, refreshes the slider
    // and returns the view to the top. A pool without such a frame scrolls only for front adds.
    if (auto* frame = qobject_cast<ClipPool*>(parentWidget())) {
        frame->update_navigation();
        frame->reset_slider();
        scroll_to(0);
    } else if (at_front) {
        scroll_to(0);
    } else {
        Invalidate();
    }
}

void ClipPool_impl::insert_item(int index, std::unique_ptr<ClipObj> clip)
{
    // index must name an existing clip, so this can never append; with an out-of-range index the
    // clip is destroyed when the unique_ptr goes out of scope.
    if (!clip || index < 0 || index >= count()) return;
    m_items.insert(m_items.begin() + index, std::move(clip));
    // Example: with the current clip at 3, inserting at 3 moves it to 4.
    if (m_current_item && m_current_index >= index) ++m_current_index;
    Invalidate();
}

int ClipPool_impl::put_item(int i, ClipObj* clip)
{
    // Nothing happens for a null clip, for an index outside the list, or for a clip already at i.
    if (!clip || i < 0 || i >= count() || m_items[std::size_t(i)].get() == clip) return -1;
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [clip](const auto& p) { return p.get() == clip; });
    if (found == m_items.end()) return -1;
    // The swap exchanges the two clips' places: items A B C with put_item(0, C) become C B A.
    std::swap(*found, m_items[std::size_t(i)]);
    // The dragged clip is the current one, which thereby moves to i.
    m_current_index = i;
    // When another clip is current, its index is searched again because the swap may have moved
    // it; e.g. in the example above a current A at 0 ends at 2.
    if (m_current_item && m_current_item != clip) m_current_index = index_of(m_current_item);
    m_current_frame_hidden = false;
    Invalidate();
    return i;
}

int ClipPool_impl::index_of(const ClipObj* clip) const
{
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [clip](const auto& p) { return p.get() == clip; });
    return found == m_items.end() ? -1 : int(found - m_items.begin());
}

void ClipPool_impl::remove_item(ClipObj* clip)
{
    if (!clip) return;
    if (clip == m_current_item) forget_current();
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [clip](const auto& p) { return p.get() == clip; });
    if (found != m_items.end()) {
        // Removing the clip at 2 moves a current clip at 4 to 3.
        const int removed = int(found - m_items.begin());
        m_items.erase(found);
        // The current clip keeps its index pointing at itself.
        if (m_current_item && m_current_index > removed) --m_current_index;
    }
    Invalidate();
}

std::unique_ptr<ClipObj> ClipPool_impl::take_item(int index)
{
    if (index < 0 || index >= count()) return nullptr;
    std::unique_ptr<ClipObj> clip = std::move(m_items[std::size_t(index)]);
    m_items.erase(m_items.begin() + index);
    // Unlike remove_item, the clip is moved out before erasing, so it survives and is handed to
    // the caller.
    if (clip.get() == m_current_item)
        forget_current();
    else if (m_current_item && m_current_index > index)
        --m_current_index;
    Invalidate();
    return clip;
}

void ClipPool_impl::set_current(ClipObj* clip, int index)
{
    m_current_item = clip;
    m_current_index = clip ? index : 0;
    m_current_frame_hidden = false;
    Invalidate();
}

void ClipPool_impl::clear()
{
    m_items.clear();
    m_grid.reset();
    forget_current();
}

// --- persistence -----------------------------------------------------------------------------------

void ClipPool_impl::Save(Serializer& out) const
{
    out.PutLong(qint32(m_items.size()));
    for (const auto& clip : m_items)
        WriteClipRecord(out, *clip);
}

namespace {

// A reason that does not say which file it is about (the system's "No such file or directory") is
// told with the clip's path.
Error WithPath(const Error& error, const ClipObj* clip)
{
    // The error is kept as it is when there is no clip or path, or when its text already names the
    // path.
    if (!clip || clip->path().isEmpty() || error.text().contains(clip->path())) return error;
    const QString warning = QStringLiteral("Warning! ");
    const QString reason = error.text().startsWith(warning) ? error.text().mid(warning.size()) : error.text();
    // Example: "Warning! No such file or directory" for a clip at /a/b.avi becomes "/a/b.avi: No
    // such file or directory", without the warning prefix.
    return Error(QStringLiteral("%1: %2").arg(clip->path(), reason));
}

} // namespace

void ClipPool_impl::Load(DeSerializer& in)
{
    // The records left out are told in one message, also when the list ends in an unreadable record.
    QList<Error> skipped;
    // report stores how many records were skipped and shows them all in one message when there are
    // any.
    auto report = [&] {
        m_skipped_on_load = int(skipped.size());
        if (!skipped.isEmpty()) ShowMessageBox(SkippedClipsReport(skipped));
    };
    try {
        const qint32 n = in.GetLong();
        for (qint32 k = 0; k < n; ++k) {
            // A record with an error is not added; its clip, when one was read, only lends its
            // path to the message.
            ClipRecord record = ReadClipRecord(in);
            if (record.error)
                skipped.append(WithPath(*record.error, record.clip.get()));
            else
                add_item(std::move(record.clip), false);
        }
    } catch (const Error&) {
        // A thrown Error still clears the highlight and reports the records skipped so far before
        // it is passed on.
        unhighlight();
        report();
        throw;
    }
    // Appending with at_front false never highlights, so this only clears a current clip that was
    // set before loading.
    unhighlight();
    report();
}

// --- the context menu's commands -------------------------------------------------------------------

bool ClipPool_impl::OnCommand(int id)
{
    switch (id) {
    case kSendCommand:
        send_current();
        return true;
    case kDeleteCommand:
        delete_current();
        return true;
    case kPropertiesCommand:
        show_properties();
        return true;
    default:
        return false;
    }
}

bool ClipPool_impl::event(QEvent* e)
{
    // The page's tooltip belongs to the page alone, as the platform's tooltip tools are per window;
    // over the grid the clip tips speak.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) return true;
    if (e->type() == WindowMessage::type()) {
        const auto* m = static_cast<WindowMessage*>(e);
        // Only a command whose id OnCommand knows is accepted; other messages and ids fall through
        // to CImage.
        if (m->message() == kCommand && OnCommand(int(m->wParam()))) {
            e->accept();
            return true;
        }
    }
    return CImage::event(e);
}

void ClipPool_impl::send_current()
{
    ClipObj* clip = m_current_item;
    if (!clip) return;
    try {
        // Validate throws Error for a clip it rejects; the message carries the error's text, and
        // the delete flow follows at once.
        clip->Validate();
    } catch (const Error& e) {
        ShowMessageBox(LangFormat("String format", "Delete item",
                                  QStringLiteral("%s\n\nPlease delete this item."), {e.text()}));
        Error::handled();
        delete_current();
        return;
    } catch (...) {
        ShowMessageBox(LangString("Common", "Unknown error", "Unknown error"));
        return;
    }
    // The mail request goes to the top-level window and carries the clip's path.
    PostWindowMessage(window(), kMailFileMessage, 0, 0, clip->path());
}

void ClipPool_impl::delete_current()
{
    ClipObj* clip = m_current_item;
    if (!clip) return;
    if (const StoryboardClips* story = StoryboardClips::current()) {
        // A positive storyboard position blocks deletion, and the message tells the user that
        // position.
        if (const int p = story->position_of(clip->path()); p > 0) {
            ShowMessageBox(LangFormat("String format", "Clip used in Storyboard",
                                      QStringLiteral("This clip is used in the storyboard (clip %d)."), {p}));
            return;
        }
    }
    DeleteClip_db dialog(this);
    dialog.SetClip(clip);
    // Yes removes the clip through the pool's frame, which keeps its navigation in step.
    dialog.SetRemoveItem([pool = QPointer<ClipPool_impl>(this)] {
        if (!pool) return;
        if (auto* frame = qobject_cast<ClipPool*>(pool->parentWidget())) {
            frame->remove_current();
        } else if (ClipObj* current = pool->current_item()) {
            // Without a frame the clip goes straight to remove_item, with no navigation update.
            pool->remove_item(current);
        }
    });
    dialog.DoModal();
}

void ClipPool_impl::show_properties()
{
    ClipObj* clip = m_current_item;
    if (!clip) return;
    try {
        // An Error raised while building or running the dialog is shown and marked handled instead
        // of propagating.
        Properties_db dialog(clip->path(), clip->size(), this);
        dialog.DoModal();
    } catch (const Error& e) {
        ShowMessageBox(e.text());
        Error::handled();
    }
}
