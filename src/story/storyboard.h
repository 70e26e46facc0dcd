#pragma once

#include "clip_pool_impl.h"
#include "storyboard_clips.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>

class ClipView;
class Preview;
class StoryNavigator;
class UI_updater;

// The strip of clips that becomes the user's movie: a clip pool with its own skin and layout, at most
// ten clips, in movie order. Clips arrive as copies of pool clips (so trimming one here never changes
// the pool's), are reordered by dragging, shown and trimmed in the preview when selected, and removed.
// It knows whether its sequence has been rendered since the last change and into which movie, and it
// writes the project's input list for the render. It lives as long as the main window; nothing of it
// is kept between runs.
class Storyboard : public ClipPool_impl, public StoryboardClips
{
    Q_OBJECT

public:
    static constexpr int kMaxClips = 10;
    // From this many clips on, a drop at the end scrolls so that the new clip shows.
    static constexpr int kScrollFrom = 5;

    Storyboard();
    // Deletes every clip and withdraws the storyboard from the pools.
    ~Storyboard() override;

    // The main window's preview, through which clips are shown; null: clips are not shown.
    void set_preview(Preview* preview);
    Preview* preview() const;

    // The grid operations of a pool, with the storyboard's rules.
    // Highlights clip i and shows it in the preview (with its marks); false, after a message, when its
    // file has become unusable.
    bool highlight(int i) override;
    // The pool's own highlight only: frames clip i without showing it.
    bool select(int i) { return ClipPool_impl::highlight(i); }
    // Also makes the preview drop its clip.
    void unhighlight() override;
    void show_tip(int i) override;
    // Moves the dragged clip (one of the storyboard's) so that it ends at index i; returns that index,
    // or -1 when nothing moved and the highlight was dropped.
    int put_item(int i, ClipObj* clip) override;
    void create_callbacks() override;
    void set_layout() override;
    bool create_window(QWidget* parent) override;
    virtual void append_item(std::unique_ptr<ClipObj> clip);

    // StoryboardClips: what the pools' drags ask.
    int position_of(const QString& path) const override;
    QString clip_view_file() const override;
    bool accepts_drop() const override;
    // Inserts before the clip under the screen point, or appends; refuses an eleventh clip.
    void drop_clip(std::unique_ptr<ClipObj> copy, QPoint screen) override;

    // The main window's delete clip command: removes the highlighted clip, or asks for one.
    void delete_selected();
    // The main window's new story command: asks whether an unrendered project should be rendered first
    // (yes, no, cancel), then empties the storyboard. True when the user cancelled (nothing changed).
    bool new_story();
    // Before the program ends: the same question with yes and no only. False when the user chose to
    // render and the render did not succeed, so the caller may keep the program (and the story) alive.
    bool quit_check();
    // Whether the render question is due: clips that are not rendered, unless the storyboard is one
    // whole, untrimmed video.
    bool needs_render_question() const;

    // The main window's availability inputs.
    bool has_clips() const { return count() > 0; }
    bool has_highlight() const { return current_item() != nullptr; }
    // Exactly one video clip, marked from frame 0 to its frame count.
    bool is_whole_video() const;

    // The render's bookkeeping: the sequence has been rendered into movie (path); any change of the
    // sequence clears both.
    bool rendered() const { return m_rendered; }
    void set_rendered(const QString& movie);
    void clear_rendered();
    // The last rendered movie if that file can be opened, else empty.
    QString rendered_movie() const;
    // Renders the project (the render command, and Yes to the render question). True when the movie
    // was made; false after the render's own message, or when the user stopped it.
    bool render();
    // The stop dialog's button: the running render stops soon, and the indicator says so.
    void interrupt_render();

    // At every idle pass: the storyboard takes input only while no movie plays in the clip view; the
    // navigator's arrows follow the scroll position.
    void idle_update();
    StoryNavigator* navigator() const { return m_navigator.get(); }
    UI_updater* enable_switch() const { return m_enable_switch.get(); }

    // The end of a drag on the storyboard: a changed order is remembered and clears rendered.
    void end_drag();

    // What the clip view shows, for the drag rules.
    bool clip_view_empty() const;
    bool clip_view_shows(const ClipObj* clip) const;
    // Freezes and hides the live picture, so a clip can be shown in its place.
    void hide_live();

    // The project's section "Input file" through a profile serializer (ProfSerializer): "total", then
    // per clip, numbered from 1, its file, type and marks and rate (videos) or duration and music
    // (images). Another serializer raises Error.
    void Save(Serializer& out) const override;
    // The storyboard is not read back.
    void Load(DeSerializer& in) override;

private:
    // The render's steps: every clip usable (a message names the first that is not); the movie's name
    // from the output format and the movie counter; the render itself with the stop dialog open.
    bool check_items();
    bool output_name(QString* name, QString* extension);
    bool run_render(const QString& project);
    int result_pool_count() const;
    ClipView* clip_view() const;
    // After any change of the sequence: it is remembered as the order, and no longer rendered.
    void sequence_changed();
    // Empties the storyboard and switches the live picture back on.
    void clear_story();
    // Shows the clip in the preview, the main window locked meanwhile.
    void show_in_preview(ClipObj* clip);

    QPixmap m_background;
    std::unique_ptr<StoryNavigator> m_navigator;
    bool m_rendered = false;
    std::deque<ClipObj*> m_order; // the sequence at the end of the last drag; not owned
    std::unique_ptr<UI_updater> m_enable_switch;
    QString m_rendered_movie;
    QPointer<Preview> m_preview;
};
