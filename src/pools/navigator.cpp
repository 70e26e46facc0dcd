/*
 * Passes each scroll to the iterator when one is set; go_to also skips a repeat of the last index
 * unless forced.
 */
#include "navigator.h"

#include "iterator.h"

void Navigator::forward(int n)
{
    if (m_iterator) m_iterator->scroll_forward(n);
}

void Navigator::backward(int n)
{
    if (m_iterator) m_iterator->scroll_backward(n);
}

void Navigator::go_to(int index, bool force)
{
    if (!m_iterator) return;
    // Forced moves leave m_last_position unchanged.
    if (force) {
        m_iterator->move_to(index);
        return;
    }
    if (index == m_last_position) return;
    m_iterator->move_to(index);
    m_last_position = index;
}
