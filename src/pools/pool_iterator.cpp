/*
 * Forwards a navigator's scroll requests to the pool and answers its begin and end questions from
 * the pool's grid, using the pool's current count for the end.
 */
#include "pool_iterator.h"

#include "clip_pool_impl.h"

Iterator& Pool_iterator::scroll_forward(int n)
{
    m_pool.scroll_by(n);
    return *this;
}

Iterator& Pool_iterator::scroll_backward(int n)
{
    m_pool.scroll_back(n);
    return *this;
}

Iterator& Pool_iterator::move_to(int index)
{
    m_pool.scroll_to(index);
    return *this;
}

bool Pool_iterator::at_begin() const
{
    return m_pool.grid().at_begin();
}

bool Pool_iterator::at_end() const
{
    return m_pool.grid().at_end(m_pool.count());
}
