/*
 * Builds the two scroll arrows as skin-picture buttons on the parent widget and lets them share
 * one SBN_callback. Each button is wrapped in an updater, and update() drives both from the
 * iterator's position and how full the storyboard is.
 */
#include "story_navigator.h"

#include "app_profiles.h"
#include "bmp_button_updater.h"
#include "cbmp_button.h"
#include "clip_pool_impl.h"
#include "sbn_callback.h"
#include "skin_picture.h"
#include "wnd_serializer.h"

#include <exception>

// The buttons are made with the navigator's ids while the callback switches on its own, so the two
// pairs must match.
static_assert(StoryNavigator::kLeftId == SBN_callback::kLeftId &&
              StoryNavigator::kRightId == SBN_callback::kRightId);

StoryNavigator::StoryNavigator(ClipPool_impl& storyboard)
    : Navigator(&storyboard.iterator()), m_storyboard(storyboard)
{}

StoryNavigator::~StoryNavigator()
{
    // The updaters were given the buttons, so they are released before the buttons are deleted.
    m_left_updater.reset();
    m_right_updater.reset();
    // The buttons stand on the main window, but their callback scrolls the storyboard that owns us.
    delete m_left.data();
    delete m_right.data();
}

bool StoryNavigator::CreateWnd(QWidget* parent)
{
    struct Arrow
    {
        QPointer<CBmpButton>* button;
        QPixmap* picture;
        const char* key; // picture, position prefix and tip
        int id;
        const char* tipDefault;
    };
    const Arrow arrows[] = {
        {&m_left, &m_left_picture, "StoryNavigator.left", kLeftId, "Scroll items to right"},
        {&m_right, &m_right_picture, "StoryNavigator.right", kRightId, "Scroll items to left"},
    };
    try {
        bool loaded = true;
        // Both pictures are tried even after one fails, because the load call comes before the &&
        // on each pass.
        for (const Arrow& a : arrows)
            loaded = LoadSkinPicture(a.key, a.picture) && loaded;
        if (!loaded) err_wnd() << "Cannot load bitmap file for storyboard navigator.\r\n";

        auto* callback = new SBN_callback(m_iterator);
        callback->AddRef(); // held here until both arrows have theirs
        for (const Arrow& a : arrows) {
            // An arrow whose picture did not load gets no button, and its QPointer stays null.
            if (a.picture->isNull()) continue;
            const QString key = QString::fromLatin1(a.key);
            auto* button = new CBmpButton;
            if (!button->CreateAt(parent, *a.picture, SettingInt("CtrlDim", key + QStringLiteral(".x"), 0),
                                  SettingInt("CtrlDim", key + QStringLiteral(".y"), 0), a.id)) {
                delete button;
                continue;
            }
            *a.button = button;
            button->SetCallback(callback);
            button->setToolTip(LangString("tooltip", a.key, a.tipDefault));
        }
        // Drops this function's own hold, so from here the callback lives on through the buttons
        // that took it.
        callback->Release();
        m_left_updater = std::make_unique<BmpButton_updater>(m_left.data());
        // An updater is made even for an arrow that got no button, and it is then given a null
        // pointer.
        m_right_updater = std::make_unique<BmpButton_updater>(m_right.data());
        return true;
    } catch (const std::exception&) {
    } catch (...) {
    }
    err_wnd() << "StoryNavigator::CreateWnd(), cannot create window\r\n";
    return false;
}

void StoryNavigator::update()
{
    if (!m_left_updater) return;
    const Iterator& it = *m_iterator;
    const PoolLayout& layout = m_storyboard.grid().layout();
    m_left_updater->Update(!it.at_begin());
    // For example, a 1-row, 5-column strip with 4 clips keeps right disabled. With 7 clips, right
    // stays enabled until the iterator reaches the end.
    m_right_updater->Update(m_storyboard.count() >= layout.rows * layout.columns && !it.at_end());
}
