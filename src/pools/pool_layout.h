#pragma once

#include <QRect>

#include <vector>

// How a grid of thumbnails is laid out: the numbering order of its cells, their count, origin,
// gaps and size. Pools use the values of pool(); the storyboard has a layout of its own.
struct PoolLayout
{
    // Cells numbered row by row; the grid scrolls by rows.
    static constexpr int kRowMajor = 43981; // 0xABCD
    // Cells numbered column by column; the grid scrolls by columns.
    static constexpr int kColumnMajor = 56506; // 0xDCBA

    int order = 0;
    int rows = 0;
    int columns = 0;
    int left = 0;
    int top = 0;
    int h_gap = 0;
    int v_gap = 0;
    int cell_width = 0;
    int cell_height = 0;

    // Eight 80 x 60 thumbnails in two columns at x = 9 and 100, four rows at y = 5, 72, 139 and 206.
    static PoolLayout pool() { return {kRowMajor, 4, 2, 9, 5, 11, 7, 80, 60}; }

    bool is_valid_order() const { return order == kRowMajor || order == kColumnMajor; }
    int cell_count() const { return rows * columns; }
    // Items per scroll step: a row of the row-major grid, a column of the column-major one; 0 for
    // any other order, which makes every layout-dependent operation do nothing.
    int unit() const
    {
        if (order == kRowMajor) return columns;
        if (order == kColumnMajor) return rows;
        return 0;
    }
};

// One grid cell in client coordinates; right and bottom lie just outside it.
struct CellRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The cells of a layout in display order (cell k is the k-th cell shown); empty for an unknown order.
std::vector<CellRect> build_cells(const PoolLayout& layout);
