#pragma once

#include "cimage.h"

#include <QPixmap>

#include <memory>

class CBmpButton;
class ClipObj;
class ClipPool_impl;
class DeSerializer;
class Pool_slider;
class Serializer;
class UI_updater;

// The skinned frame around a pool grid, with a vertical slider and two spinners that scroll the
// grid by rows. It is the pool-level interface of a page: it writes and reads the pool with the clip
// database version, adds and removes clips, and keeps slider, spinners and grid in step with the
// pool's contents.
class ClipPool : public CImage
{
    Q_OBJECT

public:
    static constexpr int kSliderId = 100;
    static constexpr int kUpSpinnerId = 107;
    static constexpr int kDownSpinnerId = 108;

    // Builds the frame, its grid, slider and spinners on the page; raises Error ("ClipPool()",
    // "ClipPool_impl()" or "Pool_slider()") when a part cannot be made.
    explicit ClipPool(QWidget* page);
    ~ClipPool() override;

    // The clip database version, then the item list.
    void write(Serializer& out) const;
    // Reads the version, then the item list; another version than 512 is reported, nothing is read
    // and the result is false.
    bool read(DeSerializer& in);

    void add_front(std::unique_ptr<ClipObj> clip);
    void remove(ClipObj* clip);
    // Removes and destroys the current clip, or asks the user to select one first.
    void remove_current();
    void delete_current();
    ClipObj* current_item() const;
    int count() const;

    // With two clips or more the slider's range follows the count.
    void update_navigation();
    void reset_slider();
    // The idle update: slider, spinners and grid by the item count, and the grid's mouse input off
    // while a movie plays in the clip view.
    void update_controls(bool clip_view_playing);

    ClipPool_impl* grid() const { return m_grid; }
    Pool_slider* slider() const { return m_slider; }
    CBmpButton* up_spinner() const { return m_up; }
    CBmpButton* down_spinner() const { return m_down; }

protected:
    bool event(QEvent* event) override;

private:
    bool create_slider();
    bool create_spinners();

    QPixmap m_background;
    QPixmap m_up_picture;
    QPixmap m_down_picture;
    ClipPool_impl* m_grid = nullptr; // child windows: deleted with the frame
    Pool_slider* m_slider = nullptr;
    CBmpButton* m_up = nullptr;
    CBmpButton* m_down = nullptr;
    std::unique_ptr<UI_updater> m_slider_updater;
    std::unique_ptr<UI_updater> m_slider_scroller;
    std::unique_ptr<UI_updater> m_up_updater;
    std::unique_ptr<UI_updater> m_down_updater;
};
