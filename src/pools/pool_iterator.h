#pragma once

#include "iterator.h"

class ClipPool_impl;

// The iterator embedded in every pool grid: scrolling requests of a navigator go to its pool.
class Pool_iterator : public Iterator
{
public:
    explicit Pool_iterator(ClipPool_impl& pool) : m_pool(pool) {}

    Iterator& scroll_forward(int n) override;
    Iterator& scroll_backward(int n) override;
    Iterator& move_to(int index) override;
    bool at_begin() const override;
    bool at_end() const override;

private:
    ClipPool_impl& m_pool;
};
