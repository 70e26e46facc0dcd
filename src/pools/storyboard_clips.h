#pragma once

#include <QPoint>
#include <QString>

#include <memory>

class ClipObj;
class QWidget;

// What the pools need to know of the storyboard: whether a clip file is placed on it, and how a clip
// dragged out of a pool is put on it. The storyboard registers itself while it exists; without one no
// clip is found there.
class StoryboardClips
{
public:
    // The dynamic property of the storyboard window that holds its mark, the text "qCinefold.Storyboard"
    // (StoryboardName()); a drag recognises the storyboard by it.
    static constexpr const char* kMarkProperty = "userData";

    virtual ~StoryboardClips() = default;
    // The 1-based position of the first clip on the storyboard whose file name is exactly path
    // (case-sensitive), or 0 when there is none.
    virtual int position_of(const QString& path) const = 0;
    // The file open in the main window's clip view (a clip shown for trimming or playing), empty when
    // none. Such a clip may not be dropped on the storyboard.
    virtual QString clip_view_file() const { return {}; }
    // False while a drop may not change the storyboard: it is switched off (a movie plays in the clip
    // view) or a recording runs.
    virtual bool accepts_drop() const { return true; }
    // The drop insertion: takes the copy of a pool's clip released at the screen point and places it
    // (or refuses it, with the storyboard's own message, and destroys it).
    virtual void drop_clip(std::unique_ptr<ClipObj> copy, QPoint screen) = 0;

    // The storyboard in use, or null.
    static StoryboardClips* current();
    // Registers (or with null, withdraws) the storyboard in use.
    static void set_current(StoryboardClips* storyboard);
    // The storyboard whose window this is, recognised by its mark; null for any other window.
    static StoryboardClips* from_window(QWidget* window);
    // Puts the mark on the storyboard's window.
    static void mark_window(QWidget* window);
};
