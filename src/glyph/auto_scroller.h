#pragma once

#include "ui_updater.h"

// Scrolls a pool's item grid back to its first item (scroll_to (0), which repaints) when switched on;
// nothing when off. The pool type only needs scroll_to (int).
template <class Pool> class AutoScroller : public UI_updater
{
public:
    explicit AutoScroller(Pool* pool) : m_pool(pool) {}

    void OnAction() override
    {
        if (m_pool) m_pool->scroll_to(0);
    }
    void OffAction() override {}

private:
    Pool* m_pool;
};
