#pragma once

#include "pool_layout.h"

#include <vector>

// The geometry and scroll state of a thumbnail grid over a list of items: which cells there are,
// which item the first cell shows, how far the grid may scroll, and which item lies under a point.
// Pure arithmetic; ClipPool_impl keeps one and repaints after every change.
class PoolGrid
{
public:
    PoolGrid() = default;
    explicit PoolGrid(const PoolLayout& layout) { set_layout(layout); }

    // Takes a new layout, rebuilds the cells and scrolls to the top.
    void set_layout(const PoolLayout& layout);
    const PoolLayout& layout() const { return m_layout; }
    const std::vector<CellRect>& cells() const { return m_cells; }

    // Scrolls by n rows (or columns) within what count items allow; everything fitting resets.
    void scroll_by(int n, int count);
    // Scrolls so that the row (or column) of index is the first visible one, within the limits.
    void scroll_to(int index, int count);
    // Like scroll_to, but scrolls even when everything fits; a negative index does nothing.
    void show_index(int index, int count);
    // Back to the state of an empty grid.
    void reset();

    // Index of the item shown in cell 0.
    int first() const { return m_scroll_pos * m_layout.unit(); }
    // The largest scroll position for count items: one row (or column) more than strictly needed
    // when count is a multiple of the unit, so a full last row can be followed by an empty one.
    int largest_position(int count) const;
    // Whether item index is shown in a cell of the grid.
    bool is_visible(int index) const;
    // The cell showing item index; valid only when is_visible(index).
    const CellRect& cell_of(int index) const { return m_cells[std::size_t(index - first())]; }

    // first() + k for the first cell k containing the point, -1 between cells. The result may be
    // count or more (an empty cell); callers check.
    int hit_test(int x, int y) const;

    bool at_begin() const { return m_top_index < 2; }
    bool at_end(int count) const { return m_layout.cell_count() + m_top_index > count + 1; }

    // 0 while everything fits, else the first visible index plus 1.
    int top_index() const { return m_top_index; }
    // The first visible row (row-major) or column (column-major).
    int scroll_pos() const { return m_scroll_pos; }

private:
    void place(int position, int count);

    PoolLayout m_layout;
    std::vector<CellRect> m_cells;
    int m_top_index = 0;
    int m_scroll_pos = 0;
};
