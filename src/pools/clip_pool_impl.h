#pragma once

#include "cimage.h"
#include "pool_grid.h"
#include "pool_iterator.h"
#include "serializer.h"

#include <QPixmap>

#include <deque>
#include <memory>

class ClipObj;
class UI_updater;

// The window that holds the clips of one pool and shows them as a grid of thumbnails over a
// background picture. It owns its clips and keeps their order, knows the highlighted (current) clip,
// scrolls by whole rows, shows a tip for a clip, writes and reads its item list, and carries out the
// commands of the item context menu. The storyboard derives from it.
class ClipPool_impl : public CImage, public Serializable
{
    Q_OBJECT

public:
    // The commands of the item context menu; they arrive as WindowMessage(kCommand, id) or OnCommand.
    static constexpr int kSendCommand = 139;
    static constexpr int kDeleteCommand = 140;
    static constexpr int kPropertiesCommand = 141;
    static constexpr int kCommand = 0x0111;
    // The main window's send-by-mail request; its text is the clip's file name.
    static constexpr int kMailFileMessage = 0x407;

    ClipPool_impl();
    ~ClipPool_impl() override;

    // Builds the pool window on parent; raises Error("ClipPool_impl()") when it cannot.
    void init(QWidget* parent);

    void Draw(QPainter& dc) override;
    virtual void scroll_by(int n);
    virtual void scroll_back(int n);
    virtual Pool_iterator& iterator();
    // Makes clip i current and draws it framed; false (current clip unchanged) when i >= count.
    virtual bool highlight(int i);
    virtual void unhighlight();
    // Sets the tip text to clip i's number, file name and size; -1 empties it.
    virtual void show_tip(int i);
    // Exchanges the clip (one of the pool's) with the one at i; returns i, or -1 when nothing changed.
    virtual int put_item(int i, ClipObj* clip);
    // Takes the clip. At the front it becomes current and the view goes to the top.
    virtual void add_item(std::unique_ptr<ClipObj> clip, bool at_front);
    virtual void create_callbacks();
    virtual void set_layout();
    virtual bool create_window(QWidget* parent);

    // Inserts before the clip at index (0 <= index < count; otherwise the clip is dropped).
    void insert_item(int index, std::unique_ptr<ClipObj> clip);
    // Destroys the clip if it is one of the pool's; the scroll position stays.
    void remove_item(ClipObj* clip);
    // Destroys every clip and goes back to the top.
    void clear();
    ClipObj* item_at(int i) const;
    int hit_test(int x, int y) const { return m_grid.hit_test(x, y); }
    void scroll_to(int index);
    void show_index(int index);
    void forget_current();

    int count() const { return int(m_items.size()); }
    ClipObj* current_item() const { return m_current_item; }
    int current_index() const { return m_current_index; }
    const PoolGrid& grid() const { return m_grid; }
    UI_updater* glyph_updater() const { return m_glyph_updater.get(); }
    UI_updater* auto_scroller() const { return m_auto_scroller.get(); }

    // The item list: the count, then each clip's class name and record.
    void Save(Serializer& out) const override;
    // Reads an item list, appending its clips; records that fail are reported and skipped.
    void Load(DeSerializer& in) override;
    // How many records the last Load left out (each reported in the one message it shows).
    int skipped_on_load() const { return m_skipped_on_load; }

    // The context menu's commands on the current clip; each does nothing without one.
    void send_current();
    void delete_current();
    void show_properties();
    // Runs command 139, 140 or 141; false for another id.
    bool OnCommand(int id);

protected:
    bool event(QEvent* event) override;
    // The layout to use; set_layout installs it. The storyboard has its own.
    void install_layout(const PoolLayout& layout) { m_grid.set_layout(layout); }
    // Repaints the cell of item i when it is shown.
    void invalidate_item(int i);
    void draw_item(QPainter& dc, int i, bool framed) const;
    // For pools that reorder their clips themselves (the storyboard): takes the clip at index out of
    // the sequence without destroying it (null for no such index), and sets the current clip.
    std::unique_ptr<ClipObj> take_item(int index);
    void set_current(ClipObj* clip, int index);
    // The position of a clip of the pool, -1 for another.
    int index_of(const ClipObj* clip) const;

private:
    // Called after the list grew: the frame (when the parent is one) updates its navigator.
    void after_add(bool at_front);

    std::deque<std::unique_ptr<ClipObj>> m_items;
    QPixmap m_background;
    Pool_iterator m_iterator{*this};
    ClipObj* m_current_item = nullptr;
    PoolGrid m_grid;
    std::unique_ptr<UI_updater> m_glyph_updater;
    std::unique_ptr<UI_updater> m_auto_scroller;
    int m_current_index = 0;
    // After a highlight of an index beyond the list, the current clip is shown without its frame
    // until the next change.
    bool m_current_frame_hidden = false;
    int m_skipped_on_load = 0;
};
