#pragma once

#include "cbmp_button.h"
#include "navigator.h"

#include <QPixmap>
#include <QPointer>

#include <memory>

class ClipPool_impl;
class QWidget;
class UI_updater;

// The two arrows beside the storyboard that scroll its clips when they do not all fit. Each arrow is
// enabled only where scrolling is possible; the storyboard updates them at every idle pass.
class StoryNavigator : public Navigator
{
public:
    static constexpr int kLeftId = 129;
    static constexpr int kRightId = 130;

    explicit StoryNavigator(ClipPool_impl& storyboard);
    // Deletes the updaters and the two buttons.
    ~StoryNavigator() override;

    // Makes the two arrows on parent. A missing picture is reported and leaves its arrow out; false
    // (reported) only when the windows cannot be made at all.
    bool CreateWnd(QWidget* parent);
    // Left enabled unless at the first position; right enabled while the clips fill the strip and the
    // last one is not yet in view.
    void update();

    CBmpButton* left_button() const { return m_left; }
    CBmpButton* right_button() const { return m_right; }

private:
    ClipPool_impl& m_storyboard;
    QPixmap m_left_picture;
    QPixmap m_right_picture;
    QPointer<CBmpButton> m_left;
    QPointer<CBmpButton> m_right;
    std::unique_ptr<UI_updater> m_left_updater;
    std::unique_ptr<UI_updater> m_right_updater;
};
