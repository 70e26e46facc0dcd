/*
 * Turns a layout into its cell rectangles, stepping by cell size plus gap. Row-major fills each
 * row before the next; column-major fills each column before the next.
 */
#include "pool_layout.h"

std::vector<CellRect> build_cells(const PoolLayout& layout)
{
    std::vector<CellRect> cells;
    if (!layout.is_valid_order() || layout.rows <= 0 || layout.columns <= 0) return cells;
    cells.reserve(std::size_t(layout.cell_count()));
    const int dx = layout.cell_width + layout.h_gap;
    const int dy = layout.cell_height + layout.v_gap;
    const bool rowMajor = layout.order == PoolLayout::kRowMajor;
    const int outer = rowMajor ? layout.rows : layout.columns;
    const int inner = rowMajor ? layout.columns : layout.rows;
    for (int i = 0; i < outer; ++i) {
        for (int j = 0; j < inner; ++j) {
            // With pool(): dx = 91 and dy = 67, so cell 3 (i = 1, j = 1) spans x 100 to 180 and y
            // 72 to 132.
            const int x = layout.left + (rowMajor ? j : i) * dx;
            const int y = layout.top + (rowMajor ? i : j) * dy;
            cells.push_back({x, y, x + layout.cell_width, y + layout.cell_height});
        }
    }
    return cells;
}
