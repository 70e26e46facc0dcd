#pragma once

#include "pool_impl_callback.h"

#include <QPointer>

class Storyboard;

// The pointer interaction of the storyboard: a press on a clip frames it and starts a drag; releasing
// it on another clip moves it there and shows it in the preview; releasing it elsewhere ends the drag.
// Tips and the drag pointers are the pools'.
class Storyboard_callback : public PoolImpl_callback
{
public:
    int OnLButtonDown(GlyphEvent* event) override;
    int OnRButtonDown(GlyphEvent* event) override;
    void end_capture() override;
    void drop_on(QWidget* target) override;

private:
    QPointer<Storyboard> m_story;
};
