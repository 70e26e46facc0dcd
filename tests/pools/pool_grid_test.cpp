// The grid arithmetic of a pool: cells, scrolling limits, the ends, and hit testing.
#include "iterator.h"
#include "navigator.h"
#include "pool_grid.h"

#include <gtest/gtest.h>

namespace {

// The expected cells show the field roles: the column step is 90 = 80 + 10 and the row step is 65
// = 60 + 5, from a 0,0 origin.
PoolLayout columnMajor() // 2 rows, 3 columns, scrolled by columns
{
    return {PoolLayout::kColumnMajor, 2, 3, 0, 0, 10, 5, 80, 60};
}

TEST(PoolLayout, CellsOfThePoolLayout)
{
    // Row-major: index 1 sits beside index 0. The cells are 80 by 60 from (9, 5), with a column
    // step of 91 and a row step of 67, giving eight cells in two columns.
    const std::vector<CellRect> expected = {
        {9, 5, 89, 65},    {100, 5, 180, 65},    {9, 72, 89, 132},  {100, 72, 180, 132},
        {9, 139, 89, 199}, {100, 139, 180, 199}, {9, 206, 89, 266}, {100, 206, 180, 266},
    };
    EXPECT_EQ(build_cells(PoolLayout::pool()), expected);
}

TEST(PoolLayout, ColumnMajorCellsRunDownEachColumn)
{
    // Column-major: index 1 sits below index 0, and index 2 starts the next column at x 90.
    const std::vector<CellRect> expected = {
        {0, 0, 80, 60},     {0, 65, 80, 125},  {90, 0, 170, 60},
        {90, 65, 170, 125}, {180, 0, 260, 60}, {180, 65, 260, 125},
    };
    EXPECT_EQ(build_cells(columnMajor()), expected);
}

TEST(PoolLayout, UnknownOrderHasNoCells)
{
    PoolLayout layout = PoolLayout::pool();
    layout.order = 1234;
    // An unknown order also gives a unit of 0, and with that every scroll in the "unknown order"
    // case ends at 0.
    EXPECT_TRUE(build_cells(layout).empty());
    EXPECT_EQ(layout.unit(), 0);
}

// Each step is applied with the case's count: By calls scroll_by, To calls scroll_to and Show
// calls show_index.
enum class Op
{
    By,
    To,
    Show
};
struct Step
{
    Op op;
    int arg;
};
// The last four fields describe the grid state expected after all steps have run in order.
struct ScrollCase
{
    const char* name;
    PoolLayout layout;
    int count;
    std::vector<Step> steps;
    int scroll_pos;
    int top_index;
    bool at_begin;
    bool at_end;
};

// Makes gtest print the case name on failure instead of a raw dump of the struct.
void PrintTo(const ScrollCase& c, std::ostream* os)
{
    *os << c.name;
}

class Scrolling : public testing::TestWithParam<ScrollCase>
{
};

TEST_P(Scrolling, EndsWhereExpected)
{
    const ScrollCase& c = GetParam();
    PoolGrid grid(c.layout);
    for (const Step& s : c.steps) {
        switch (s.op) {
        case Op::By:
            grid.scroll_by(s.arg, c.count);
            break;
        case Op::To:
            grid.scroll_to(s.arg, c.count);
            break;
        case Op::Show:
            grid.show_index(s.arg, c.count);
            break;
        }
    }
    EXPECT_EQ(grid.scroll_pos(), c.scroll_pos);
    EXPECT_EQ(grid.top_index(), c.top_index);
    // first() must always equal position times unit, which ties the scroll position to the first
    // shown index.
    EXPECT_EQ(grid.first(), c.scroll_pos * c.layout.unit());
    EXPECT_EQ(grid.at_begin(), c.at_begin);
    EXPECT_EQ(grid.at_end(c.count), c.at_end);
}

// Rows worth noting in the table: with this layout six items count as at the end at position 0 but
// seven do not. A scroll by INT_MAX from position 2 clamps to the largest position instead of
// wrapping. scroll_to with an index past the end stops at the largest position, for example 7 for
// twenty items.
const PoolLayout P = PoolLayout::pool();
PoolLayout unknownOrder()
{
    PoolLayout l = PoolLayout::pool();
    l.order = 7;
    return l;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pool, Scrolling, testing::Values(
    //          name                                  layout  count steps                              pos top  begin  end
    ScrollCase{"nothing yet, 7 of 8 cells used",       P,  7, {},                                     0, 0,  true,  false},
    ScrollCase{"6 of 8 cells used is at the end",      P,  6, {},                                     0, 0,  true,  true},
    ScrollCase{"8 items: by 1 shows an empty row",     P,  8, {{Op::By, 1}},                          1, 3,  false, true},
    ScrollCase{"8 items: to 7 stays at the top",       P,  8, {{Op::By, 1}, {Op::To, 7}},             0, 0,  true,  false},
    ScrollCase{"7 items: by 1 fits, stays",            P,  7, {{Op::By, 1}},                          0, 0,  true,  false},
    ScrollCase{"9 items: largest position 1",          P,  9, {{Op::By, 5}},                          1, 3,  false, true},
    ScrollCase{"10 items: largest position 2",         P, 10, {{Op::By, 5}},                          2, 5,  false, true},
    ScrollCase{"10 items at the top",                  P, 10, {{Op::By, 0}},                          0, 1,  true,  false},
    ScrollCase{"10 items: one row down",               P, 10, {{Op::By, 1}},                          1, 3,  false, false},
    ScrollCase{"by -5 at the top when overflowing",    P, 10, {{Op::By, -5}},                         0, 1,  true,  false},
    ScrollCase{"by -5 at the top when fitting",        P,  5, {{Op::By, -5}},                         0, 0,  true,  true},
    ScrollCase{"back from the bottom",                 P, 10, {{Op::By, 2}, {Op::By, -1}},            1, 3,  false, false},
    ScrollCase{"huge counts do not overflow",          P, 10, {{Op::By, 2}, {Op::By, 2147483647}},    2, 5,  false, true},
    ScrollCase{"to 7 in 10: row 3 limited to 2",       P, 10, {{Op::To, 7}},                          2, 5,  false, true},
    ScrollCase{"to 7 in 20: row 3",                    P, 20, {{Op::To, 7}},                          3, 7,  false, false},
    ScrollCase{"to far beyond the end",                P, 20, {{Op::To, 100}},                        7, 15, false, true},
    ScrollCase{"to a negative index",                  P, 20, {{Op::By, 3}, {Op::To, -3}},            0, 1,  true,  false},
    ScrollCase{"to 0 after removals fit",              P,  8, {{Op::By, 1}, {Op::To, 0}},             0, 0,  true,  false},
    ScrollCase{"show scrolls even when all fits",      P,  3, {{Op::Show, 5}},                        0, 1,  true,  true},
    ScrollCase{"show 7 of 20",                         P, 20, {{Op::Show, 7}},                        3, 7,  false, false},
    ScrollCase{"show -1 does nothing",                 P, 20, {{Op::By, 3}, {Op::Show, -1}},          3, 7,  false, false},
    ScrollCase{"column-major: 10 items, largest 3",    columnMajor(), 10, {{Op::By, 9}},              3, 7,  false, true},
    ScrollCase{"column-major: to 5 is column 2",       columnMajor(), 12, {{Op::To, 5}},              2, 5,  false, false},
    ScrollCase{"unknown order does nothing",           unknownOrder(), 20, {{Op::By, 3}, {Op::To, 9}, {Op::Show, 9}}, 0, 0, true, false}
));
// clang-format on

struct HitCase
{
    const char* name;
    // scroll_by rows are scrolled with twenty items before the point is tested. expected is the
    // item index, or -1 for no cell.
    int scroll_by;
    int x, y;
    int expected;
};
void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.name;
}
class HitTest : public testing::TestWithParam<HitCase>
{
};

TEST_P(HitTest, FindsTheItemUnderThePoint)
{
    const HitCase& c = GetParam();
    PoolGrid grid(PoolLayout::pool());
    grid.scroll_by(c.scroll_by, 20);
    // Cell right and bottom edges are exclusive: (88, 64) hits cell 0 but (89, 5) misses. After
    // scrolling two rows, the top-left cell is index 4.
    EXPECT_EQ(grid.hit_test(c.x, c.y), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pool, HitTest, testing::Values(
    HitCase{"first cell's top left corner",     0,   9,   5,  0},
    HitCase{"first cell's last pixel",          0,  88,  64,  0},
    HitCase{"just right of the first cell",     0,  89,   5, -1},
    HitCase{"just above the grid",              0,   9,   4, -1},
    HitCase{"second column",                    0, 100,   5,  1},
    HitCase{"gap between rows",                 0,  20,  68, -1},
    HitCase{"last cell",                        0, 179, 265,  7},
    HitCase{"scrolled two rows: first cell",    2,   9,   5,  4},
    HitCase{"scrolled two rows: last cell",     2, 150, 220, 11}
));
// clang-format on

TEST(PoolGrid, EmptyCellGivesAnIndexAtOrBeyondCount)
{
    PoolGrid grid(PoolLayout::pool());
    // hit_test does not take the count, so an empty cell still yields its index. Callers compare
    // that index with their own count.
    EXPECT_EQ(grid.hit_test(100, 72), 3); // with 3 items this is the first empty cell
}

TEST(PoolGrid, VisibilityFollowsTheFirstRow)
{
    PoolGrid grid(PoolLayout::pool());
    // At position 1 the eight cells show indices 2 to 9. cell_of(3) is the second cell of the top
    // row, so cell rectangles are relative to the view.
    grid.scroll_by(1, 12);
    EXPECT_FALSE(grid.is_visible(1));
    EXPECT_TRUE(grid.is_visible(2));
    EXPECT_TRUE(grid.is_visible(9));
    EXPECT_FALSE(grid.is_visible(10));
    EXPECT_EQ(grid.cell_of(3), (CellRect{100, 5, 180, 65}));
}

// A recording iterator shows what the navigator asks of it.
class RecordingIterator : public Iterator
{
public:
    // Each call is recorded as a letter ('f' forward, 'b' backward, 'm' move_to) with its
    // argument. Neither end is ever reported.
    std::vector<std::pair<char, int>> calls;
    Iterator& scroll_forward(int n) override { return record('f', n); }
    Iterator& scroll_backward(int n) override { return record('b', n); }
    Iterator& move_to(int i) override { return record('m', i); }
    bool at_begin() const override { return false; }
    bool at_end() const override { return false; }

private:
    Iterator& record(char c, int n)
    {
        calls.emplace_back(c, n);
        return *this;
    }
};

TEST(Navigator, GoToMovesOnlyOnChangeUnlessForced)
{
    RecordingIterator it;
    Navigator nav(&it);
    // The navigator's last position starts at 0, so going to 0 unforced issues no call. A forced
    // go_to repeats the move to the unchanged position.
    nav.go_to(0, false); // equals the last position: nothing
    nav.go_to(7, false);
    nav.go_to(7, false); // unchanged: nothing
    nav.go_to(7, true);  // forced
    nav.forward(1);
    nav.backward(2);
    const std::vector<std::pair<char, int>> expected = {{'m', 7}, {'m', 7}, {'f', 1}, {'b', 2}};
    EXPECT_EQ(it.calls, expected);
    EXPECT_EQ(nav.last_position(), 7);
}

} // namespace
