/*
 * Builds the pool frame from skin pictures and CtrlDim positions, then its grid, slider and
 * spinners, and passes item operations on to the grid. Each add or remove through this frame calls
 * update_navigation, so the slider's range follows the item count. update_controls is called from
 * outside with the clip view's playing state and turns the slider, the spinners and the grid's
 * updaters on or off depending on whether all clips fit in the grid's cells. Persistence writes
 * the clip database version in front of the grid's item list.
 */
#include "clip_pool.h"

#include "app_paths.h"
#include "app_profiles.h"
#include "bmp_button_updater.h"
#include "cbmp_button.h"
#include "clip_obj.h"
#include "clip_pool_impl.h"
#include "error.h"
#include "message_box.h"
#include "pool_records.h"
#include "pool_slider.h"
#include "serializer.h"
#include "skin_picture.h"
#include "slider_auto_scroller.h"
#include "slider_updater.h"
#include "spinner_callback.h"
#include "wnd_serializer.h"

#include <QEvent>

// The order matters: the frame window exists before its children, and the grid is built before the
// slider because the slider runs on the grid's iterator. The updaters come last because they wrap
// the finished slider and spinners.
ClipPool::ClipPool(QWidget* page)
{
    if (!LoadSkinPicture("Clip pool", &m_background)) {
        err_wnd() << "Cannot load background bitmap file for clip pool.\r\n";
        Raise(Error("ClipPool()"));
    }
    const int x = SettingInt("CtrlDim", "Clip Pool.x", 0);
    const int y = SettingInt("CtrlDim", "Clip Pool.y", 0);
    // The window spans the background picture from the configured corner; e.g. x 10, y 20 with a
    // 200 by 300 picture gives 10,20 to 210,320.
    if (!CImage::Create(page, &m_background, x, y, x + m_background.width(), y + m_background.height(), 0))
        Raise(Error("ClipPool()"));

    m_grid = new ClipPool_impl;
    m_grid->setParent(this);
    m_grid->init(this);

    m_slider = new Pool_slider(&m_grid->iterator(), 0);
    m_slider->setParent(this);
    if (!create_slider()) Raise(Error("Pool_slider()"));

    if (!create_spinners()) {
        err_wnd() << "Cannot create pool spinners.\r\n";
        Raise(Error("ClipPool()"));
    }

    m_slider_updater = std::make_unique<Slider_updater>(m_slider);
    m_slider_scroller = std::make_unique<Slider_AutoScroller>(m_slider);
    m_up_updater = std::make_unique<BmpButton_updater>(m_up);
    m_down_updater = std::make_unique<BmpButton_updater>(m_down);
}

ClipPool::~ClipPool() = default;

bool ClipPool::create_slider()
{
    QPixmap track;
    QPixmap thumb;
    if (!LoadSkinPicture("Pool slider", &track) || !LoadSkinPicture("Pool slider thumb", &thumb)) {
        err_wnd() << "Cannot load bitmap file for clip pool slider.\r\n";
        return false;
    }
    const int x = SettingInt("CtrlDim", "Pool slider.x", 0);
    const int y = SettingInt("CtrlDim", "Pool slider.y", 0);
    if (!m_slider->CreateAt(this, track, thumb, x, y, kSliderId, true)) return false;
    m_slider->SetCallback(new Slider_callback(m_slider, 0));
    m_slider->setToolTip(LangString("tooltip", "pool slider", "Scroll items up/down"));
    return true;
}

bool ClipPool::create_spinners()
{
    auto* callback = new Spinner_callback(this);
    callback->AddRef(); // held here until both spinners have theirs
    struct Spinner
    {
        CBmpButton** button;
        QPixmap* picture;
        const char* pictureKey;
        const char* xKey;
        const char* yKey;
        int id;
        const char* tipKey;
        const char* tipDefault;
    };
    // One entry per spinner, so both go through the same load, create, callback and tooltip steps.
    const Spinner spinners[] = {
        {&m_up, &m_up_picture, "Pool spinner up", "Pool spinner up.x", "Pool spinner up.y", kUpSpinnerId,
         "pool spinner up", "Scroll items up"},
        {&m_down, &m_down_picture, "Pool spinner down", "Pool spinner down.x", "Pool spinner down.y",
         kDownSpinnerId, "pool spinner down", "Scroll items down"},
    };
    bool ok = true;
    for (const Spinner& s : spinners) {
        if (!LoadSkinPicture(s.pictureKey, s.picture)) {
            ok = false;
            break;
        }
        auto* button = new CBmpButton;
        button->setParent(this);
        *s.button = button;
        if (!button->CreateAt(this, *s.picture, SettingInt("CtrlDim", s.xKey, 0),
                              SettingInt("CtrlDim", s.yKey, 0), s.id)) {
            ok = false;
            break;
        }
        // Both spinners share this one callback object.
        button->SetCallback(callback);
        button->setToolTip(LangString("tooltip", s.tipKey, s.tipDefault));
    }
    // Drops the reference taken above, also when the loop stopped early.
    callback->Release();
    return ok;
}

bool ClipPool::event(QEvent* e)
{
    // The page's tooltip belongs to the page alone (see ClipPool_impl::event).
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) return true;
    return CImage::event(e);
}

void ClipPool::write(Serializer& out) const
{
    out.PutLong(kClipDatabaseVersion);
    m_grid->Save(out);
}

bool ClipPool::read(DeSerializer& in)
{
    // The version is checked before anything else is read, so a wrong version leaves the item list
    // untouched.
    if (in.GetLong() != kClipDatabaseVersion) {
        ShowMessageBox(
            LangString("Common", "Bad database", "Clip database version is wrong, operation is ignored."));
        return false;
    }
    m_grid->Load(in);
    return true;
}

void ClipPool::add_front(std::unique_ptr<ClipObj> clip)
{
    m_grid->add_item(std::move(clip), true);
    update_navigation();
}

void ClipPool::remove(ClipObj* clip)
{
    m_grid->remove_item(clip);
    update_navigation();
}

void ClipPool::remove_current()
{
    if (ClipObj* clip = m_grid->current_item()) {
        remove(clip);
        m_grid->forget_current();
    } else {
        ShowMessageBox(LangString("Common", "Select item before del it", "Selecte an item first"));
    }
}

void ClipPool::delete_current()
{
    m_grid->delete_current();
}

ClipObj* ClipPool::current_item() const
{
    return m_grid->current_item();
}

int ClipPool::count() const
{
    return m_grid->count();
}

void ClipPool::update_navigation()
{
    const int n = m_grid->count();
    // With zero or one clip, the slider's page and range keep their previous values.
    if (n < 2) return;
    m_slider->set_page(m_grid->grid().layout().cell_count());
    // The range counts clips, not rows: 7 clips give 0..6, and the page is the grid's cell count.
    m_slider->SetRange(0, std::uint32_t(n - 1));
}

void ClipPool::reset_slider()
{
    m_slider->SetPos(0);
}

void ClipPool::update_controls(bool clip_view_playing)
{
    const int cells = m_grid->grid().layout().cell_count();
    const int n = m_grid->count();
    // Example: with 6 cells and 4 clips everything fits, so the slider and both spinners get false
    // and the auto-scroller gets true. With 8 clips it is the reverse, and each spinner also needs
    // the iterator to be away from its own end.
    const bool fits = n <= cells;
    const Pool_iterator& it = m_grid->iterator();
    m_slider_updater->Update(!fits);
    m_slider_scroller->Update(fits);
    m_up_updater->Update(!fits && !it.at_begin());
    m_down_updater->Update(!fits && !it.at_end());
    // The grid's updaters exist only after create_callbacks, so each one is checked for null.
    if (UI_updater* u = m_grid->glyph_updater()) u->Update(!clip_view_playing);
    if (UI_updater* u = m_grid->auto_scroller()) u->Update(fits);
}
