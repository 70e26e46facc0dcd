/*
 * Keeps a grid's scroll position together with the cells of its layout. set_layout rebuilds the
 * cells and resets the position. Every scroll call clamps a row or column position through place,
 * which sets m_scroll_pos and m_top_index together. is_visible and hit_test convert between cells
 * and item indices through first().
 */
#include "pool_grid.h"

#include <algorithm>

void PoolGrid::set_layout(const PoolLayout& layout)
{
    m_layout = layout;
    m_cells = build_cells(layout);
    reset();
}

void PoolGrid::reset()
{
    m_scroll_pos = 0;
    m_top_index = 0;
}

// With pool() (4 rows of 2 columns): 10 items give 10 / 2 - 4 + 1 = 2, 8 items give 1, and 3 items
// give -2, which place then clamps to 0.
int PoolGrid::largest_position(int count) const
{
    if (m_layout.order == PoolLayout::kRowMajor && m_layout.columns > 0)
        return count / m_layout.columns - m_layout.rows + 1;
    if (m_layout.order == PoolLayout::kColumnMajor && m_layout.rows > 0)
        return count / m_layout.rows - m_layout.columns + 1;
    return 0;
}

void PoolGrid::place(int position, int count)
{
    m_scroll_pos = std::max(std::min(position, largest_position(count)), 0);
    m_top_index = m_scroll_pos * m_layout.unit() + 1;
}

void PoolGrid::scroll_by(int n, int count)
{
    if (m_layout.unit() <= 0) return;
    // count + 1 > cells holds once count reaches the number of cells, so a full grid can still
    // scroll to its empty last row.
    if (count + 1 > m_layout.cell_count()) {
        // place() limits the position; only keep the sum within int first.
        const long long wanted =
            std::min<long long>(static_cast<long long>(m_scroll_pos) + n, largest_position(count));
        place(int(std::max<long long>(wanted, -1)), count);
    } else {
        reset();
    }
}

void PoolGrid::scroll_to(int index, int count)
{
    if (m_layout.unit() <= 0) return;
    if (count <= m_layout.cell_count())
        reset();
    else
        place(index / m_layout.unit(), count);
}

void PoolGrid::show_index(int index, int count)
{
    if (index < 0 || m_layout.unit() <= 0) return;
    place(index / m_layout.unit(), count);
}

bool PoolGrid::is_visible(int index) const
{
    const int k = index - first();
    return k >= 0 && k < int(m_cells.size());
}

int PoolGrid::hit_test(int x, int y) const
{
    for (std::size_t k = 0; k < m_cells.size(); ++k) {
        if (m_cells[k].contains(x, y)) return first() + int(k);
    }
    return -1;
}
