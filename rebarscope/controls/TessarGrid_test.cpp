// The base grid: layout tables, the cell model (current cell, selections, merged blocks, fixed counts),
// streaming of the size arrays, and painting captured from a real window.
#include "rebarscope/controls/TessarGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace rebarscope {
namespace {

using namespace vcl;

// ColorToRGB first resolves system colours such as clBtnFace. Red sits in the low byte of the
// result, so clRed, 0x0000FF, becomes PixelRGB(255, 0, 0).
uint32_t Px(TColor c) {
    const uint32_t v = ColorToRGB(c);
    return PixelRGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Also used for grid rectangles. There the four numbers are column and row indexes with both ends
// included, so "2,1,3,2" is a block of two by two cells.
std::string Str(const TRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// A draw grid whose merge ids come from a table and which records what it paints and selects.
class RecordingGrid : public TTessarDrawGrid {
public:
    using TTessarDrawGrid::TTessarDrawGrid;
    // Keyed by column, then row. Neighbouring cells with the same id form one block, and a cell
    // without an entry reads as 0, which means not merged.
    std::map<std::pair<int, int>, int> Ids;
    std::vector<std::string> Log;
    std::vector<std::pair<int, int>> Painted;
    std::map<std::pair<int, int>, TRect> PaintedRect;

    // Looks up with find rather than the index operator, so that asking about a cell never adds an
    // entry to the table.
    int32_t GetMergeID(int32_t c, int32_t r) override {
        const auto it = Ids.find({c, r});
        return it == Ids.end() ? 0 : it->second;
    }
    // Writes one line per notice: "+" for added, "-" for removed, the kind, and the rectangle as
    // it stands at that moment. A selection that is neither a row nor a column selection is logged
    // as "range".
    void SelectionChanged(TGridSelection* s, TSelectoinNotification a) override {
        TTessarDrawGrid::SelectionChanged(s, a);
        const char* kind = dynamic_cast<TRowSelection*>(s)   ? "row"
                           : dynamic_cast<TColSelection*>(s) ? "col"
                                                             : "range";
        Log.push_back(std::string(a == snAdded ? "+" : "-") + kind + " " + Str(s->Rect()));
    }
    // Painted keeps repeats, so a cell drawn twice can be counted. PaintedRect keeps only the last
    // rectangle given for a cell.
    void AfterDrawCell(int32_t c, int32_t r, TGridDrawState st, const TRect& rect) override {
        TTessarDrawGrid::AfterDrawCell(c, r, st, rect);
        Painted.push_back({c, r});
        PaintedRect[{c, r}] = rect;
    }
    using TTessarCustomGrid::DrawCells;
};

// Gives each test a form holding a 300 by 100 grid. With default sizes a column takes 64 pixels
// plus a line and a row 18 plus a line, so columns start at 0, 65, 130, 195 and 260 and rows at 0,
// 19, 38, 57 and 76. Most pixel positions in the tests follow from these numbers.
class GridTest : public win32::testing::HeadlessTest {
protected:
    // The form owns the grid, so Grid is a plain pointer that is never deleted here. Without
    // border and scroll bars the client area is the full 300 by 100, which the expected boundaries
    // rely on.
    void SetUp() override {
        HeadlessTest::SetUp();
        Form = CreateOwned<TForm>(nullptr);
        Form->SetBounds(0, 0, 500, 300);
        Grid = new RecordingGrid(Form.get());
        Grid->SetBorderStyle(bsNone);
        Grid->SetScrollBars(ssNone);
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 100);
    }
    // The form goes before the base class is torn down and takes the grids it owns with it. Grid
    // must not be used again until SetUp has run.
    void TearDown() override {
        Form.reset();
        HeadlessTest::TearDown();
    }
    // Invalidate only marks the window. The paint happens while the messages are processed, so the
    // capture has to come after that or it would read old pixels.
    Picture Shot() {
        Form->Show();
        Grid->Invalidate();
        win32::ProcessMessages();
        return win32::CaptureClient(Grid->Handle());
    }
    // Computes the layout anew on each call, so it reflects sizes, fixed counts and scrolling as
    // they are now. A result kept across a change would be stale.
    TGridDrawInfo Info() {
        TGridDrawInfo d;
        Grid->CalcDrawInfo(d);
        return d;
    }

    TOwnedPtr<TForm> Form;
    RecordingGrid* Grid = nullptr;
};

// Puts six layout numbers in one string for the tables. For "65 65 300 3 260 1" the fixed part
// ends at 65, no fixed-edit band moves its start, the cells are cut at the client width 300,
// column 3 is the last one fully shown and ends at 260, and column 1 is the first scrolling one.
std::string Axis(const TGridAxisDrawInfo& a) {
    return std::to_string(a.FixedBoundary) + " " + std::to_string(a.FixedEditStart) + " " +
           std::to_string(a.GridBoundary) + " " + std::to_string(a.LastFullVisibleCell) + " " +
           std::to_string(a.FullVisBoundary) + " " + std::to_string(a.FirstGridCell);
}

// The grid gets no parent, so these values come from construction alone. The default size counts
// cells without lines: 5 * 64 wide and 5 * 18 high.
TEST_F(GridTest, DefaultsOfANewGrid) {
    RecordingGrid* g = new RecordingGrid(Form.get());
    EXPECT_EQ(g->ColCount(), 5);
    EXPECT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->Width(), 5 * 64);
    EXPECT_EQ(g->Height(), 5 * 18);
    EXPECT_EQ(g->Options().Bits(), 0x3818EBFu);
    EXPECT_EQ(g->OptionExs, TGridOptionExs{goReturnKeyAsTab});
    EXPECT_EQ(g->GridLineColor(), 0xC0C0C0);
    EXPECT_EQ(g->Font()->Name(), "宋体");
    EXPECT_EQ(g->Font()->Size(), 9);
    // The first cell past the one fixed column and the one fixed row.
    EXPECT_EQ(g->Current, (TGridCoord{1, 1}));
    // A new grid already holds one selection, which is why later tests see a removal before their
    // first addition.
    EXPECT_EQ(g->Selections()->Count(), 1);
    // The array stays empty until a width is written, and reads fall back to the default width
    // until then.
    EXPECT_TRUE(g->ColWidthsArray().empty());
    EXPECT_EQ(g->ColWidths(4), 64);
    EXPECT_EQ(g->ColWidths(5), 64) << "beyond the columns reads the default";
    EXPECT_FALSE(g->Flat());
}

// Each case gives the expected axes as Axis prints them. In the default case five rows of 19 end
// at 95 and all fit into 100, while five columns of 65 would need 325, so column 4 is cut at 300.
// Without lines the cells pack at 64 and 18, so the full columns end at 256 and the rows at 90.
TEST_F(GridTest, DrawInfoWithHiddenCellsAFixedEditBandAndAPartlyShownCell) {
    struct Case {
        const char* Name;
        std::function<void()> Setup;
        const char* Horz;
        const char* Vert;
    } cases[] = {
        {"defaults", [] {}, "65 65 300 3 260 1", "19 19 95 4 95 1"},
        {"hidden column 2 and row 1",
         [&] {
             // A size of 0 hides the cell together with its line: the four columns left end at 4 *
             // 65 = 260 and the four rows left at 4 * 19 = 76.
             Grid->SetColWidths(2, 0);
             Grid->SetRowHeights(1, 0);
         },
         "65 65 260 4 260 1", "19 19 76 4 76 1"},
        {"fixed-edit column",
         [&] {
             // Two fixed columns end at 130. The fixed-edit column is the last of them, so its
             // band starts at 65, and scrolling cells begin at column 2.
             Grid->SetFixedCols(2);
             Grid->SetFixedEditCols(1);
         },
         "130 65 300 3 260 2", "19 19 95 4 95 1"},
        {"scrolled",
         [&] {
             // Columns 3 and 4 follow the fixed one directly and end at 65 + 2 * 65 = 195. Rows 2
             // to 4 end at 19 + 3 * 19 = 76.
             Grid->TopLeft = {3, 2};
         },
         "65 65 195 4 195 3", "19 19 76 4 76 2"},
        {"no lines", [&] { Grid->SetOptions(TGridOptions{goRangeSelect}); }, "64 64 300 3 256 1",
         "18 18 90 4 90 1"},
    };
    // The framework has already run SetUp once, so the first pass replaces that form. Each pass
    // tears its own form down, and the framework's closing TearDown finds none left.
    for (const Case& c : cases) {
        SetUp();
        c.Setup();
        const TGridDrawInfo d = Info();
        EXPECT_EQ(Axis(d.Horz), c.Horz) << c.Name;
        EXPECT_EQ(Axis(d.Vert), c.Vert) << c.Name;
        TearDown();
    }
}

// Cell rectangles leave out the line, so cell 0,0 ends at 64,18, yet a point on a line belongs to
// the cell before it: 129,37 gives cell 1,1. A point past the last row gives -1,-1, and a cell
// that is scrolled out has an empty rectangle.
TEST_F(GridTest, CellRectsMouseCoordsAndScrollLimits) {
    struct Case {
        const char* Name;
        std::function<void()> Setup;
        TGridCoord Cell;
        const char* Rect;
        TPoint Mouse;
        TGridCoord Under;
        TGridCoord MaxTopLeft;
    } cases[] = {
        {"fixed corner", [] {}, {0, 0}, "0,0,64,18", {10, 10}, {0, 0}, {2, 1}},
        {"partly shown last column", [] {}, {4, 1}, "260,19,300,37", {299, 20}, {4, 1}, {2, 1}},
        {"on a line", [] {}, {2, 2}, "130,38,194,56", {129, 37}, {1, 1}, {2, 1}},
        {"below the rows", [] {}, {1, 4}, "65,76,129,94", {100, 99}, {-1, -1}, {2, 1}},
        {"hidden column and row",
         [&] {
             Grid->SetColWidths(2, 0);
             Grid->SetRowHeights(1, 0);
         },
         {3, 2},
         "130,19,194,37",
         {140, 25},
         {3, 2},
         {1, 1}},
        {"scrolled out",
         [&] {
             // Column 2 now lies between the fixed column and the first shown one, so it has no
             // place on screen, and x = 70 falls in column 3.
             Grid->TopLeft = {3, 1};
         },
         {2, 2},
         "0,0,0,0",
         {70, 20},
         {3, 1},
         {2, 1}},
        {"fixed-edit column",
         [&] {
             Grid->SetFixedCols(2);
             Grid->SetFixedEditCols(1);
         },
         {1, 1},
         "65,19,129,37",
         {140, 20},
         {2, 1},
         {3, 1}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.Setup();
        // Creates the window without showing the form. The three queries below need no painting.
        Grid->HandleNeeded();
        EXPECT_EQ(Str(Grid->CellRect(c.Cell.X, c.Cell.Y)), c.Rect) << c.Name;
        EXPECT_EQ(Grid->MouseCoord(c.Mouse.X, c.Mouse.Y), c.Under) << c.Name;
        // Cell 4,4 is the last one. After the fixed column 235 pixels remain, enough for three
        // columns of 65, so column 2 may come first. With two fixed columns only 170 remain, room
        // for two, so column 3 comes first.
        EXPECT_EQ(Grid->CalcMaxTopLeft({4, 4}, Info()), c.MaxTopLeft) << c.Name;
        TearDown();
    }
}

TEST_F(GridTest, LinePositionsAndScreenRectangles) {
    // Column 2 now starts at 65 right after the fixed one, column 3 at 130 and column 4 at 195.
    Grid->TopLeft = {2, 1};
    const TGridDrawInfo d = Info();
    EXPECT_EQ(TTessarCustomGrid::LinePos(d.Horz, 0), 0);
    EXPECT_EQ(TTessarCustomGrid::LinePos(d.Horz, 2), 65);
    EXPECT_EQ(TTessarCustomGrid::LinePos(d.Horz, 4), 195);
    EXPECT_EQ(TTessarCustomGrid::LinePos(d.Horz, 1), 0) << "scrolled out";
    TRect r;
    // Without the closing line the right edge is the end of column 3, 130 + 64 = 194, and the
    // bottom is the end of row 2, 38 + 18 = 56.
    Grid->GridRectToScreenRect({1, 1, 3, 2}, r, false);
    EXPECT_EQ(Str(r), "65,19,194,56") << "cut to the first shown column";
    // The last argument adds the line after the last cell: columns 2 to 4 end at 65 + 3 * 65 = 260
    // and row 1 at 19 + 19 = 38.
    Grid->GridRectToScreenRect({2, 1, 4, 1}, r, true);
    EXPECT_EQ(Str(r), "65,19,260,38");
    Grid->GridRectToScreenRect({3, 1, 2, 1}, r, true);
    EXPECT_EQ(Str(r), "0,0,0,0") << "inverted";
}

TEST_F(GridTest, MergedBlocksAndTheirChains) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge});
    // A block two columns wide and two rows high with its origin at 2,1. Any of its cells can be
    // asked for the whole rectangle.
    Grid->Ids = {{{2, 1}, 7}, {{3, 1}, 7}, {{2, 2}, 7}, {{3, 2}, 7}};
    EXPECT_EQ(Str(Grid->MergeRect(3, 2)), "2,1,3,2");
    EXPECT_EQ(Str(Grid->MergeRect(1, 1)), "1,1,1,1");
    for (auto [c, r] : std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {2, 2}, {3, 2}})
        EXPECT_EQ(Grid->IsMergeOrigin(c, r), c == 2 && r == 1) << c << "," << r;
    // The line inside the block belongs to its width, 64 + 1 + 64 = 129, while the line after the
    // block does not.
    EXPECT_EQ(Grid->MergedWidth(3, 2), 64 + 1 + 64);
    EXPECT_EQ(Grid->MergedHeight(2, 1), 18 + 1 + 18);
    EXPECT_EQ(Grid->ColsWidth(1, 3, true), 3 * 65);
    // A reversed span counts as empty instead of being swapped.
    EXPECT_EQ(Grid->ColsWidth(3, 1, true), 0);
    // The range touches the block only at cell 2,2. The block covers columns 2 to 3 and rows 1 to
    // 2, so the union reaches up to row 1 and right to column 3.
    EXPECT_EQ(Str(Grid->ExpandToMerges({1, 2, 2, 3})), "1,1,3,3");

    // A chain: the range touches the first block, which reaches the second, which reaches the third.
    Grid->Ids = {{{1, 1}, 3}, {{1, 2}, 3}, {{2, 2}, 4}, {{3, 2}, 4}, {{3, 0}, 5}, {{3, 1}, 5}};
    // Block 3 pulls in row 2, where cell 2,2 of block 4 pulls in column 3, where cell 3,1 of block
    // 5 pulls in row 0. A single pass over the first range would miss the last two.
    EXPECT_EQ(Str(Grid->ExpandToMerges({1, 1, 2, 1})), "1,0,3,2");

    // The merge ids stay in the table, so the results below show that the option alone switches
    // merging off.
    Grid->SetOptions(Grid->Options() - TGridOptions{goCellMerge});
    EXPECT_EQ(Str(Grid->MergeRect(3, 2)), "3,2,3,2") << "without merging every cell is its own block";
    EXPECT_EQ(Str(Grid->ExpandToMerges({1, 1, 2, 1})), "1,1,2,1");
}

TEST_F(GridTest, SelectionNotificationsComeInOrder) {
    Grid->Log.clear();
    // The first flag carries the anchor along, so the result is the single cell 2,3. The old
    // selection is announced as removed before the new one is added.
    Grid->MoveCurrent(2, 3, true, false, false, true);
    EXPECT_EQ(Grid->Log, (std::vector<std::string>{"-range 1,1,1,1", "+range 2,3,2,3"}));
    // The ends may come in either order: 4,3 is reported below as rows 3 to 4. The false flag
    // keeps the selections already there.
    Grid->Selections()->Add(std::make_unique<TRowSelection>(4, 3), false);
    Grid->Selections()->Add(std::make_unique<TColSelection>(2, 1), false);
    Grid->Log.clear();
    // The true flag clears the list first, from the newest selection to the oldest. The inverted
    // rectangle 3,3,1,1 is put in order as 1,1,3,3.
    Grid->Selections()->Add(std::make_unique<TRangeSelection>(TGridRect{3, 3, 1, 1}), true);
    EXPECT_EQ(Grid->Log,
              (std::vector<std::string>{"-col 1,0,2,4", "-row 0,3,4,4", "-range 2,3,2,3", "+range 1,1,3,3"}));

    Grid->Log.clear();
    Grid->Selections()->Clear();
    // Clear has just emptied the list, so there is nothing to replace and the log shows no second
    // removal.
    Grid->Selections()->ReplaceLast(std::make_unique<TRowSelection>(2, 2));
    EXPECT_EQ(Grid->Log, (std::vector<std::string>{"-range 1,1,3,3", "+row 0,2,4,2"}))
        << "an empty list just adds";
    EXPECT_TRUE(Grid->AllRowSelections());
    EXPECT_TRUE(Grid->IsCellSelected(0, 2)) << "a row selection holds the fixed column";
    EXPECT_FALSE(Grid->IsCellSelected(0, 1));

    // Row and column selections follow the counts.
    Grid->Selections()->Add(std::make_unique<TColSelection>(1, 1), true);
    Grid->SetRowCount(8);
    Grid->Selections()->Add(std::make_unique<TColSelection>(1, 1), true);
    // With eight rows a column selection runs from row 0 to row 7, the fixed row included.
    EXPECT_EQ(Str(Grid->Selections()->Last()->Rect()), "1,0,1,7");
    EXPECT_TRUE(Grid->Selections()->Last()->ContainsCell({1, 0}));

    // The copy holds the one selection that the last Add left in the list.
    const auto clone = Grid->Selections()->Clone();
    Grid->Log.clear();
    EXPECT_EQ(clone->Count(), 1);
    EXPECT_TRUE(Grid->Log.empty()) << "clones are announced to no one";
}

// Covers two ways the grid changes what was asked for: a row selection grows to take in whole
// merged blocks, and an anchor stops at split rows.
TEST_F(GridTest, RowSelectionsWidenToMergedRowsAndSplitRowsBoundRanges) {
    Grid->SetRowCount(12);
    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge});
    // The block joins rows 5 and 6 in column 2, so selecting row 5 alone has to take in row 6 as
    // well.
    Grid->Ids = {{{2, 5}, 9}, {{2, 6}, 9}};
    Grid->Selections()->Add(std::make_unique<TRowSelection>(5, 5), true);
    EXPECT_EQ(Str(Grid->Selections()->Last()->Rect()), "0,5,4,6");

    struct SplitGrid : RecordingGrid {
        using RecordingGrid::RecordingGrid;
        // Rows 3 and 9 are the split rows, which leaves rows 4 to 8 as the stretch around the
        // current row 5.
        TRowStyle GetRowStyle(int32_t r) override { return r == 3 || r == 9 ? rsSplit : rsNormal; }
    };
    auto* g = new SplitGrid(Form.get());
    g->SetRowCount(12);
    g->SetOptions(g->Options() + TGridOptions{goRowSplit});
    g->MoveCurrent(1, 5, true, false, false, true);
    // Asked for row 11, the anchor stops at row 8, just before split row 9. Asked for row 0 below,
    // it stops at row 4, just after split row 3.
    g->MoveAnchor({1, 11});
    EXPECT_EQ(g->Anchor.Y, 8);
    g->MoveAnchor({1, 0});
    EXPECT_EQ(g->Anchor.Y, 4);
    // The selection runs between the anchor in row 4 and the current cell, which has stayed in row
    // 5.
    EXPECT_EQ(Str(g->GetSelection()), "1,4,1,5");
}

TEST_F(GridTest, CurrentCellMovesAndRefusals) {
    int moves = 0;
    // Counts the moves that really happen and checks that the event never comes with an unchanged
    // cell.
    Grid->OnMoveCurrent = [&](TObject*, TGridCoord from, TGridCoord to, TMoveReason) {
        ++moves;
        EXPECT_NE(from, to);
    };
    Grid->SetRow(-1);
    EXPECT_EQ(Grid->Row(), 4) << "-1 is the last row";
    Grid->SetCol(0);
    EXPECT_EQ(Grid->Col(), 1) << "a pure fixed column is ignored";
    Grid->SetRow(0);
    EXPECT_EQ(Grid->Row(), 0) << "code may make a fixed row current";
    // Only the moves to row 4 and to row 0 count. The ignored column 0 raised no event.
    EXPECT_EQ(moves, 2);
    // Refuses column 3 only, so the later refused move to column 2 can be put down to the row
    // query.
    Grid->OnSelectCell = [](TObject*, int32_t c, int32_t, bool& can) { can = c != 3; };
    Grid->SetCol(3);
    EXPECT_EQ(Grid->Col(), 1);
    Grid->OnQueryRowChange = [](TObject*, int32_t, bool& can) { can = false; };
    // Set by hand to show that a refused move also ends a selection in progress: the current cell
    // stays and the state returns to normal.
    Grid->GridState = gsSelecting;
    Grid->MoveCurrent(2, 2, true, false, true, true);
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 0}));
    EXPECT_EQ(Grid->GridState, gsNormal);
    // Column 5 is one past the last. MoveCurrent also rejects -1, which SetRow reads as the last
    // row.
    EXPECT_THROW(Grid->MoveCurrent(5, 0, true, false, false, true), EInvalidGridOperation);
    EXPECT_THROW(Grid->MoveCurrent(0, -1, true, false, false, true), EInvalidGridOperation);

    // Without range selection the anchor follows; with it a move may keep the anchor.
    Grid->OnQueryRowChange = nullptr;
    // Both handlers must go first, or the move to 3,3 below would be refused.
    Grid->OnSelectCell = nullptr;
    Grid->MoveCurrent(1, 1, true, false, false, true);
    // With the first flag false the anchor stays at 1,1, so the selection spans from there to 3,3.
    Grid->MoveCurrent(3, 3, false, false, false, true);
    EXPECT_EQ(Str(Grid->GetSelection()), "1,1,3,3");
    Grid->SetOptions(Grid->Options() - TGridOptions{goRangeSelect});
    // The flag again asks to keep the anchor, but without goRangeSelect it moves to 2,2 with the
    // current cell.
    Grid->MoveCurrent(2, 2, false, false, false, true);
    EXPECT_EQ(Grid->Anchor, (TGridCoord{2, 2}));
    // Row selection puts the current cell in the first column past the fixed one and the anchor in
    // the last column, so the range between them covers the row.
    Grid->SetOptions(Grid->Options() + TGridOptions{goRowSelect});
    EXPECT_EQ(Grid->Current.X, 1);
    EXPECT_EQ(Grid->Anchor.X, 4);
}

// The limits differ by axis: five columns cannot all be fixed, while all five rows can. A
// fixed-edit count may reach the fixed count but not pass it.
TEST_F(GridTest, FixedCountSettersAndTheirErrors) {
    EXPECT_THROW(Grid->SetFixedCols(-1), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetFixedCols(5), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetFixedRows(6), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetFixedEditCols(2), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetFixedEditRows(-1), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetColWidths(5, 10), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetRowHeights(-1, 10), EInvalidGridOperation);
    try {
        Grid->SetFixedEditCols(3);
    } catch (const EInvalidGridOperation& e) {
        // These setters throw the same exception class for different errors, so the text is what
        // tells this one apart.
        EXPECT_STREQ(e.what(), "FixedEdit column count must be less than fixed column count");
    }
    Grid->SetFixedEditCols(1); // equal to the fixed count is accepted
    Grid->SetFixedCols(3);
    Grid->SetFixedEditCols(2);
    // Going from three fixed columns to one must also bring the fixed-edit count down from 2 to 1,
    // since it may not exceed the fixed count.
    Grid->SetFixedCols(1);
    EXPECT_EQ(Grid->FixedEditCols(), 1) << "lowered with the fixed count";

    // Every row fixed: the current row is the last row, not one past it.
    Grid->SetFixedRows(5);
    EXPECT_EQ(Grid->FixedRows(), 5);
    EXPECT_EQ(Grid->Row(), 4);
    // Rows run from 0 to 4, so a bottom of 5 would point past the grid.
    EXPECT_LT(Grid->Selections()->Last()->Rect().Bottom, 5);
    // With every row fixed the grid refuses keys.
    EXPECT_FALSE(Grid->CanGridAcceptKey(0, {}));
}

TEST_F(GridTest, OptionRulesAndSizeSetters) {
    // Set wider than one pixel on purpose. With the options of the next step the width is back at
    // 1.
    Grid->SetGridLineWidth(3);
    Grid->SetOptions(TGridOptions{goRowSelect, goAlwaysShowEditor, goAdjustLiberty, goCellMerge});
    // Two of the four options are dropped on the way in. goAdjustLiberty is kept in the next set,
    // where it comes with goColSizing.
    EXPECT_EQ(Grid->Options(), (TGridOptions{goRowSelect, goCellMerge}));
    EXPECT_EQ(Grid->GridLineWidth(), 1);
    Grid->SetOptions(TGridOptions{goAdjustLiberty, goColSizing});
    EXPECT_TRUE(Grid->Options().Contains(goAdjustLiberty));

    std::vector<int> changed;
    Grid->OnColWidthsChanged = [&](TObject*, int32_t c) { changed.push_back(c); };
    Grid->SetColWidths(1, 30);
    Grid->SetColWidths(1, 30);
    EXPECT_EQ(changed, std::vector<int>{1}) << "writing the same width again tells no one";
    Grid->SetDefaultColWidth(50);
    EXPECT_EQ(Grid->ColWidths(1), 50) << "a new default resets every column";
    // Setting the default empties the array instead of filling it, so the widths count as never
    // written.
    EXPECT_TRUE(Grid->ColWidthsArray().empty());
}

// A size array is written only once a size was set, and left out when an ancestor has the same
// sizes. Reading back restores the written sizes and leaves the others at the default.
TEST_F(GridTest, SizeArraysStreamOnlyWhenWrittenAndReadBack) {
    TMemoryStream untouched;
    TWriter w0(&untouched);
    Grid->DefineProperties(&w0);
    EXPECT_EQ(untouched.Size(), 0);

    Grid->SetColWidths(2, 30);
    Grid->SetRowHeights(3, 0);
    TMemoryStream s;
    TWriter w(&s);
    Grid->DefineProperties(&w);
    // The writer leaves the position at the end, so the stream is rewound before the reader takes
    // it.
    s.SetPosition(0);
    TReader r(&s);
    EXPECT_TRUE(r.HasProperty("ColWidths"));
    EXPECT_TRUE(r.HasProperty("RowHeights"));
    auto* copy = new RecordingGrid(Form.get());
    copy->DefineProperties(&r);
    EXPECT_EQ(copy->ColWidths(2), 30);
    EXPECT_EQ(copy->ColWidths(1), 64);
    // A stored 0 must come back as 0 and not as the default height, or a hidden row would
    // reappear.
    EXPECT_EQ(copy->RowHeights(3), 0);

    // With an ancestor of the same sizes nothing needs storing.
    TMemoryStream same;
    TWriter w2(&same);
    // The copy now holds the same sizes as Grid, so compared with it there is no difference to
    // write.
    w2.Ancestor = copy;
    Grid->DefineProperties(&w2);
    EXPECT_EQ(same.Size(), 0);

    // Cut-off and foreign bytes are refused.
    for (const std::string& bad : {std::string("\x09"
                                               "ColWidths\x01\x02\x05",
                                               14),
                                   std::string("\x03"
                                               "abc\x07",
                                               5),
                                   std::string("\x00", 1)}) {
        // The strings carry explicit lengths because the last one is a single zero byte, which a
        // plain C string would lose. The literals are split after the first escape because the C
        // or a that follows would be read as another hex digit.
        TStringStream in(bad);
        // The reader goes through the stream in its constructor, so merely creating it must throw.
        EXPECT_THROW(TReader{&in}, EReadError);
    }
}

TEST(GridRoutines, BlendXorRectsAndPointInRect) {
    // At 30 percent the low channel is 255 * 0.3 = 76.5, rounded up to 0x4D, and the high channel
    // 255 * 0.7 = 178.5, rounded up to 0xB3.
    EXPECT_EQ(Blend(0x0000FF, 0xFF0000, 30), 0xB3004D);
    // The value 100 counts as 100 per mille, a tenth: 25.5 becomes 0x1A and 229.5 becomes 0xE6.
    // The full first colour therefore takes 1000, not 100.
    EXPECT_EQ(Blend(0x0000FF, 0xFF0000, 100), 0xE6001A) << "per mille from 100 on";
    EXPECT_EQ(Blend(0x0000FF, 0xFF0000, 2000), 0x0000FF) << "channels are kept within a byte";
    EXPECT_EQ(Blend(0x0000FF, 0xFF0000, -50), 0xFF0000);

    TRect pieces[4];
    // Rectangles that do not meet come back whole in the first two slots, and unused slots are
    // emptied.
    XorRects({0, 0, 10, 10}, {20, 0, 30, 10}, pieces);
    EXPECT_EQ(Str(pieces[0]) + " " + Str(pieces[1]) + " " + Str(pieces[2]), "0,0,10,10 20,0,30,10 0,0,0,0");
    // The overlap from 5 to 10 drops out. The strip left of it goes to the third slot and the
    // strip right of it to the fourth.
    XorRects({0, 0, 10, 10}, {5, 0, 15, 10}, pieces);
    EXPECT_EQ(Str(pieces[0]) + " " + Str(pieces[1]) + " " + Str(pieces[2]) + " " + Str(pieces[3]),
              "0,0,0,0 0,0,0,0 0,0,5,10 10,0,15,10");
    // Only the part below the shared area remains, and it goes to the second slot.
    XorRects({0, 0, 10, 10}, {0, 0, 10, 20}, pieces);
    EXPECT_EQ(Str(pieces[1]), "0,10,10,20");

    // The right and bottom edges count as inside, unlike in the Win32 function PtInRect.
    EXPECT_TRUE(PointInRect(10, 10, {0, 0, 10, 10}));
    EXPECT_FALSE(PointInRect(11, 10, {0, 0, 10, 10}));

    TExtents e;
    // Inserts three entries of value 7 at index 0.
    ModifyExtents(e, 0, 3, 7);
    EXPECT_EQ(e, (TExtents{7, 7, 7}));
    // With three entries present, index 4 lies past the end, removing four takes more than there
    // are, and the last amount is too large. Each is refused with an exception.
    EXPECT_THROW(ModifyExtents(e, 4, 1, 0), EInvalidGridOperation);
    EXPECT_THROW(ModifyExtents(e, 0, -4, 0), EInvalidGridOperation);
    EXPECT_THROW(ModifyExtents(e, 0, 134217723, 0), EInvalidGridOperation);
    e = {1, 2, 3};
    // Positions count from 1 here: the first entry, 1, moves to the third place and the others
    // close up, giving 2, 3, 1.
    MoveExtent(e, 1, 3);
    EXPECT_EQ(e, (TExtents{2, 3, 1}));
    UpdateExtents(e, 0, 0);
    EXPECT_TRUE(e.empty());
}

// ---- Painting ---------------------------------------------------------------------------------------------
TEST_F(GridTest, LinesAndRaisedFixedCellsAtTheirComputedPlaces) {
    // Takes the highlight to the bottom right cell, so the pixels sampled in the other cells show
    // plain colours.
    Grid->MoveCurrent(4, 4, true, false, false, true);
    const Picture p = Shot();
    const TGridDrawInfo d = Info();
    const uint32_t line = Px(0xC0C0C0), face = Px(clBtnFace), white = Px(clWhite);
    // LinePos gives the first pixel of a column, so the line before it is one pixel less: 129 for
    // column 2 and 194 for column 3. The height 45 lies inside row 2.
    for (int c = 2; c <= 3; ++c)
        EXPECT_EQ(p.Pixel(TTessarCustomGrid::LinePos(d.Horz, c) - 1, 45), line) << "column line before " << c;
    EXPECT_EQ(p.Pixel(100, TTessarCustomGrid::LinePos(d.Vert, 3) - 1), line);
    EXPECT_EQ(p.Pixel(100, 45), white);
    // Raised inner edges of a fixed cell: highlight left and top, shadow right and bottom; a black line.
    EXPECT_EQ(p.Pixel(65, 5), Px(clBtnHighlight));
    // Cell 1,0 covers x from 65 to 128 and y from 0 to 17, so the samples here sit on its
    // outermost pixels.
    EXPECT_EQ(p.Pixel(100, 0), Px(clBtnHighlight));
    EXPECT_EQ(p.Pixel(128, 5), Px(clBtnShadow));
    EXPECT_EQ(p.Pixel(100, 17), Px(clBtnShadow));
    EXPECT_EQ(p.Pixel(100, 8), face);
    EXPECT_EQ(p.Pixel(64, 30), 0u) << "the line of a pure fixed cell";
    // The selected cell in the highlight colour; the partly shown column runs to the client edge.
    EXPECT_EQ(p.Pixel(270, 80), Px(clHighlight));
    EXPECT_EQ(p.Pixel(299, 45), white);

    Grid->SetFlat(true);
    const Picture flat = Shot();
    EXPECT_EQ(flat.Pixel(65, 5), Px(clBtnHighlight));
    EXPECT_EQ(flat.Pixel(128, 5), face) << "a flat fixed cell keeps only its left and top edges";
    EXPECT_EQ(flat.Pixel(64, 30), PixelRGB(0xAC, 0xA8, 0x99));

    win32::SetVisualStyles(true);
    const Picture themed = Shot();
    EXPECT_EQ(themed.Pixel(65, 5), PixelRGB(0xE1, 0xE1, 0xE1)) << "the push-button face";
    EXPECT_EQ(themed.Pixel(128, 5), PixelRGB(0xE1, 0xE1, 0xE1));
    // Visual styles stay on here, so the return of the raised edges is due to the option alone.
    Grid->SetOptions(Grid->Options() - TGridOptions{goAutoThemeAdapt});
    const Picture plain = Shot();
    EXPECT_EQ(plain.Pixel(65, 5), Px(clBtnHighlight)) << "without theme adaption the raised edges stay";
}

TEST_F(GridTest, MergedBlockPaintsOnceWithoutInnerLines) {
    // 400 by 120 shows all five columns and rows in full, since they need only 325 by 95.
    Grid->SetBounds(0, 0, 400, 120);
    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge});
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r)
            Grid->Ids[{c, r}] = 7;
    Grid->MoveCurrent(4, 4, true, false, false, true);
    // Cleared before the first paint, so the counts below cover just the paint that Shot brings
    // about.
    Grid->Painted.clear();
    const Picture p = Shot();
    const uint32_t white = Px(clWhite);
    // Inside the block no line: where the lines of columns 1 and 2 and of row 1 would be.
    EXPECT_EQ(p.Pixel(129, 30), white);
    EXPECT_EQ(p.Pixel(194, 45), white);
    EXPECT_EQ(p.Pixel(150, 37), white);
    EXPECT_EQ(p.Pixel(259, 30), Px(0xC0C0C0)) << "its right line";
    EXPECT_EQ(p.Pixel(150, 56), Px(0xC0C0C0)) << "its bottom line";
    std::map<std::pair<int, int>, int> count;
    for (auto c : Grid->Painted)
        ++count[c];
    // The extra parentheses keep the macro from splitting at the comma inside the braces. A cell
    // missing from the map reads as 0.
    EXPECT_EQ((count[{1, 1}]), 1);
    for (auto [c, r] : std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}})
        EXPECT_EQ((count[{c, r}]), 0) << c << "," << r;
    // Three columns and two inner lines make 194, from 65 to 259. Two rows and one inner line make
    // 37, from 19 to 56.
    EXPECT_EQ(Str(Grid->PaintedRect[{1, 1}]), "65,19,259,56");
    EXPECT_EQ(Str(Grid->CellRect(3, 2)), "65,19,259,56");

    // Its origin scrolled out: painted once, from the first shown cell, with the whole rectangle.
    Grid->TopLeft = {2, 1};
    Grid->Painted.clear();
    const Picture s = Shot();
    count.clear();
    for (auto c : Grid->Painted)
        ++count[c];
    EXPECT_EQ((count[{1, 1}]), 1);
    // Column 1 is scrolled out by one column width, so the block's left edge is 65 - 65 = 0, below
    // the fixed column. The paint has to be clipped there, which the pixel at 64 checks.
    EXPECT_EQ(Str(Grid->PaintedRect[{1, 1}]), "0,19,194,56");
    EXPECT_EQ(s.Pixel(64, 30), 0u) << "the fixed column is not painted over";
    EXPECT_EQ(s.Pixel(100, 30), white);
    WritePng(::testing::TempDir() + "grid_merged.png", p);
}

TEST_F(GridTest, ExtentFillAndFixedEditColumn) {
    Grid->SetBounds(0, 0, 400, 120);
    Grid->SetFixedCols(2);
    Grid->SetFixedEditCols(1);
    Grid->SetOptions(Grid->Options() + TGridOptions{goFixedColorExtent});
    Grid->MoveCurrent(4, 4, true, false, false, true);
    const Picture p = Shot();
    const TGridDrawInfo d = Info();
    // Five columns of 65 end at 325, so x = 350 lies past the last cell.
    EXPECT_EQ(d.Horz.GridBoundary, 325);
    EXPECT_EQ(p.Pixel(350, 50), Px(clBtnFace)) << "the extent in the fixed colour";
    EXPECT_EQ(p.Pixel(100, 30), Px(clWhite)) << "fixed-edit cell below the fixed rows: an ordinary cell";
    EXPECT_EQ(p.Pixel(100, 8), Px(clBtnFace)) << "fixed-edit cell in the fixed row: a fixed cell";
    EXPECT_EQ(p.Pixel(30, 30), Px(clBtnFace));
    EXPECT_EQ(p.Pixel(129, 30), Px(0xC0C0C0)) << "an ordinary line after the fixed-edit column";
    WritePng(::testing::TempDir() + "grid_fixed_edit.png", p);
}

TEST_F(GridTest, InvalidatedCellRepaintsOnlyWhatItsRectangleMeets) {
    // Shows the window and uses up the first full paint, so only the repaint asked for below is
    // recorded.
    Shot();
    Grid->Painted.clear();
    Grid->InvalidateCell(2, 2);
    win32::ProcessMessages();
    std::set<std::pair<int, int>> painted(Grid->Painted.begin(), Grid->Painted.end());
    // The rectangle reaches past the right line into column 3, but not into row 3 below.
    EXPECT_EQ(painted, (std::set<std::pair<int, int>>{{2, 2}, {3, 2}}));

    // With merging the rectangle grows by four pixels and takes the neighbours it reaches.
    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge});
    Shot();
    Grid->Painted.clear();
    Grid->InvalidateCell(2, 2);
    win32::ProcessMessages();
    painted = {Grid->Painted.begin(), Grid->Painted.end()};
    // The cell covers 130 to 194 across and 38 to 56 down. Four pixels more on each side reach all
    // eight neighbours, which makes nine cells.
    EXPECT_EQ(painted.size(), 9u);
    EXPECT_TRUE(painted.count({1, 1}) && painted.count({3, 3}));
}

TEST_F(GridTest, DrawCellEventGetsTheContentRectangle) {
    struct Inset : RecordingGrid {
        using RecordingGrid::RecordingGrid;
        // Takes two pixels off each side, so cell 2,2 at 130,38,194,56 should reach the event as
        // 132,40,192,54.
        void GetCellContentRect(int32_t, int32_t, const TRect& r, TRect& c) override {
            c = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
        }
    };
    auto* g = new Inset(Form.get());
    g->SetBorderStyle(bsNone);
    g->SetParent(Form.get());
    // Placed below the fixture's own grid, which ends at 100, so neither covers the other in the
    // capture.
    g->SetBounds(0, 150, 330, 100);
    std::map<std::pair<int, int>, TRect> seen;
    g->OnDrawCell = [&](TObject*, TCanvas* canvas, int32_t c, int32_t r, TRect rect, TGridDrawState,
                        bool& handled) {
        seen[{c, r}] = rect;
        canvas->Brush()->SetColor(clRed);
        if (c == 2 && r == 2) canvas->FillRect(rect);
        handled = true;
    };
    Form->Show();
    win32::ProcessMessages();
    EXPECT_EQ(Str(seen[{2, 2}]), "132,40,192,54");
    const Picture p = win32::CaptureClient(g->Handle());
    EXPECT_EQ(p.Pixel(150, 45), Px(clRed));
    // This pixel is inside the cell but in the two-pixel margin, so the event's fill must not
    // reach it.
    EXPECT_EQ(p.Pixel(131, 45), Px(clWhite));
}

TEST_F(GridTest, FocusedCellIsDrawnWithItsFocusRectangle) {
    struct StateGrid : RecordingGrid {
        using RecordingGrid::RecordingGrid;
        std::map<std::pair<int, int>, TGridDrawState> States;
        // Keeps the last state a cell was drawn with, so the final repaint decides what is
        // checked.
        void AfterDrawCell(int32_t c, int32_t r, TGridDrawState st, const TRect& rect) override {
            RecordingGrid::AfterDrawCell(c, r, st, rect);
            States[{c, r}] = st;
        }
    };
    auto* g = new StateGrid(Form.get());
    g->SetBorderStyle(bsNone);
    g->SetParent(Form.get());
    g->SetBounds(0, 120, 330, 100);
    Form->Show();
    // Comes after Show because a window has to be visible to take the focus. The Invalidate that
    // follows makes the cells draw again with the focus in place.
    g->SetFocus();
    win32::ProcessMessages();
    g->Invalidate();
    win32::ProcessMessages();
    EXPECT_TRUE(g->States[std::make_pair(1, 1)].Contains(gdFocused));
    EXPECT_TRUE(g->States[std::make_pair(1, 1)].Contains(gdSelected));
    EXPECT_FALSE(g->States[std::make_pair(2, 1)].Contains(gdFocused));
    EXPECT_TRUE(g->States[std::make_pair(1, 0)].Contains(gdFixed));
    const Picture p = win32::CaptureClient(g->Handle());
    const uint32_t fill = Px(clHighlight);
    EXPECT_EQ(p.Pixel(90, 28), fill) << "focused and selected: the highlight";
    int border = 0;
    // Walks the top pixel row of cell 1,1 and counts what differs from the highlight. The check
    // asks only for more than ten, so it does not depend on the exact dot pattern.
    for (int x = 65; x < 129; ++x)
        border += p.Pixel(x, 19) != fill;
    EXPECT_GT(border, 10) << "the dotted focus rectangle along the cell's top";
}

TEST_F(GridTest, MovingTheAnchorRepaintsOnlyTheChangedCells) {
    Shot();
    Grid->Painted.clear();
    Grid->MoveAnchor({2, 1});
    win32::ProcessMessages();
    std::set<std::pair<int, int>> painted(Grid->Painted.begin(), Grid->Painted.end());
    // Cell 1,1 is selected before and after, so it is left alone. Cell 3,1 comes along as the
    // right-hand neighbour, as it does for a single invalidated cell.
    EXPECT_EQ(painted, (std::set<std::pair<int, int>>{{2, 1}, {3, 1}}));
    EXPECT_EQ(Str(Grid->GetSelection()), "1,1,2,1");
}

// A range over almost 20000 rows must not make painting slow. The number of merge queries serves
// as the measure, because unlike a time it does not depend on the machine.
TEST_F(GridTest, PaintingCostsTheVisibleCellsWhateverTheRowCount) {
    struct CountingGrid : RecordingGrid {
        using RecordingGrid::RecordingGrid;
        int64_t MergeQueries = 0;
        int32_t GetMergeID(int32_t c, int32_t r) override {
            ++MergeQueries;
            return RecordingGrid::GetMergeID(c, r);
        }
    };
    auto* g = new CountingGrid(Form.get());
    g->SetBorderStyle(bsNone);
    g->SetParent(Form.get());
    g->SetBounds(0, 120, 330, 100);
    g->SetRowCount(20000);
    g->SetOptions(g->Options() + TGridOptions{goCellMerge});
    g->MoveCurrent(1, 1, true, false, false, true);
    g->MoveCurrent(3, 19999, false, false, false, true); // a range over every row
    Form->Show();
    win32::ProcessMessages();
    g->Painted.clear();
    g->MergeQueries = 0;
    // Drops the remembered widening, so the next paint has to find it again and its full cost is
    // counted.
    g->MergesChanged();
    g->Invalidate();
    win32::ProcessMessages();
    // Five columns by five shown rows, the cut ones included.
    EXPECT_EQ(g->Painted.size(), 25u);
    // One walk along the range's edges for the paint, not one per cell.
    EXPECT_LT(g->MergeQueries, 3 * 20000);

    // Repainting and scrolling paint with the widening found before; a block far below, told by
    // MergesChanged, still reaches the fixed column.
    g->Ids = {{{1, 19990}, 2}, {{0, 19990}, 2}};
    g->MergesChanged();
    g->Invalidate();
    win32::ProcessMessages();
    // Reset after the paint that did the walk, so that only the cost of the later paints is
    // counted.
    g->MergeQueries = 0;
    g->Invalidate();
    win32::ProcessMessages();
    EXPECT_LT(g->MergeQueries, 2000) << "a repaint walks the edges no more";
    for (int i = 0; i < 3; ++i) {
        SendMessage(g->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
        win32::ProcessMessages();
    }
    // Three lines down from row 1.
    EXPECT_EQ(g->TopRow(), 4);
    EXPECT_LT(g->MergeQueries, 2000) << "no walk along the edges again";
    // The block joins columns 0 and 1 in row 19990, so it crosses the left edge of the range and
    // pulls in column 0.
    EXPECT_TRUE(g->IsCellSelected(0, 19990));
}

// The widening by brute force: every cell of the rectangle, again and again until no block adds to it.
TGridRect WidenedByEveryCell(TTessarCustomGrid* g, TGridRect r) {
    // The cells are read from r while the growth collects in e, so cells that are newly reached
    // are looked at in the next round. The rectangle can only grow and the blocks are finite, so
    // the loop ends.
    for (;;) {
        TGridRect e = r;
        for (int32_t row = r.Top; row <= r.Bottom; ++row)
            for (int32_t col = r.Left; col <= r.Right; ++col) {
                if (g->GetMergeID(col, row) == 0) continue;
                const TGridRect m = g->MergeRect(col, row);
                e = {std::min(e.Left, m.Left), std::min(e.Top, m.Top), std::max(e.Right, m.Right),
                     std::max(e.Bottom, m.Bottom)};
            }
        if (e == r) return r;
        r = e;
    }
}

// Compares the selection that is painted, and the result of ExpandToMerges, with a plain
// brute-force widening, over hand-made and random layouts.
TEST_F(GridTest, PaintedSelectionIsTheRangeWidenedToEveryMergedBlockItReaches) {
    struct SelectionGrid : RecordingGrid {
        using RecordingGrid::RecordingGrid;
        std::set<std::pair<int, int>> Selected;
        int64_t MergeQueries = 0;
        int32_t GetMergeID(int32_t c, int32_t r) override {
            ++MergeQueries;
            return RecordingGrid::GetMergeID(c, r);
        }
        void AfterDrawCell(int32_t c, int32_t r, TGridDrawState st, const TRect& rect) override {
            RecordingGrid::AfterDrawCell(c, r, st, rect);
            if (st.Contains(gdSelected)) Selected.insert({c, r});
        }
    };
    // Shrinks the fixture's grid to nothing, since the grid under test takes the same corner of
    // the form.
    Grid->SetBounds(0, 0, 0, 0);
    auto* g = new SelectionGrid(Form.get());
    g->SetBorderStyle(bsNone);
    g->SetScrollBars(ssNone);
    g->SetParent(Form.get());
    // Seven columns need 455 pixels and ten rows 190, so every cell is visible and a full paint
    // reaches all of them.
    g->SetBounds(0, 0, 470, 200);
    g->SetColCount(7);
    g->SetRowCount(10);
    g->SetOptions(g->Options() + TGridOptions{goCellMerge});
    Form->Show();
    win32::ProcessMessages();

    using Ids = std::map<std::pair<int, int>, int>;
    struct Layout {
        const char* Name;
        Ids Blocks;
        TGridRect Range;
    };
    // In the layout chaining right, then up, the range 1,3,2,3 grows down to row 4 through block
    // 3, right to column 3 through block 4 and up to row 2 through block 5, ending at 1,2,3,4.
    std::vector<Layout> layouts = {
        {"no merges", {}, {2, 2, 3, 4}},
        {"a block across the left edge", {{{1, 3}, 1}, {{2, 3}, 1}}, {2, 2, 4, 5}},
        {"a block hanging below", {{{3, 5}, 2}, {{3, 6}, 2}}, {2, 2, 4, 5}},
        {"a block inside", {{{3, 3}, 3}, {{3, 4}, 3}}, {2, 2, 4, 5}},
        {"a block apart", {{{5, 7}, 4}, {{5, 8}, 4}}, {1, 1, 2, 2}},
        {"blocks chaining right, then up",
         {{{1, 3}, 3}, {{1, 4}, 3}, {{2, 4}, 4}, {{3, 4}, 4}, {{3, 2}, 5}, {{3, 3}, 5}},
         {1, 3, 2, 3}},
        {"blocks chaining left along a staircase",
         {{{5, 5}, 1},
          {{5, 6}, 1},
          {{4, 6}, 2},
          {{4, 7}, 2},
          {{3, 7}, 3},
          {{3, 8}, 3},
          {{1, 8}, 4},
          {{2, 8}, 4}},
         {5, 4, 6, 5}},
        {"a whole-width block pulling in the left and right columns",
         {{{1, 6}, 9}, {{2, 6}, 9}, {{3, 6}, 9}, {{4, 6}, 9}, {{5, 6}, 9}, {{6, 6}, 9}},
         {3, 5, 3, 6}},
    };
    // Layouts of random blocks that do not overlap, which chain in every direction.
    uint32_t seed = 12345;
    // A small generator with a fixed start, so each run tests the same layouts. It uses the upper
    // bits because the low bits of such a generator repeat after few steps.
    const auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % n);
    };
    for (int k = 0; k < 40; ++k) {
        Layout l{"random blocks", {}, {}};
        // Ids start at 1 because 0 means not merged.
        for (int b = 1; b <= 8; ++b) {
            const int c = 1 + next(6), r = 1 + next(9), w = 1 + next(3), h = 1 + next(3);
            // Keeps the block within columns 1 to 6 and rows 1 to 9. A block that would stick out
            // or overlap an earlier one is dropped, so a layout may hold fewer than eight.
            bool free = c + w <= 7 && r + h <= 10;
            for (int y = r; free && y < r + h; ++y)
                for (int x = c; free && x < c + w; ++x)
                    free = !l.Blocks.count({x, y});
            for (int y = r; free && y < r + h; ++y)
                for (int x = c; x < c + w; ++x)
                    l.Blocks[{x, y}] = b;
        }
        const int c = 1 + next(6), r = 1 + next(9);
        // The range is cut at the last column, 6, and the last row, 9.
        l.Range = {c, r, std::min(6, c + next(3)), std::min(9, r + next(3))};
        layouts.push_back(l);
    }

    // Starts from the cells that were painted, so a block counts through its origin alone. Column
    // 0 and row 0 are left out because fixed cells are not expected to be drawn as selected.
    const auto paintedSelection = [&](const TGridRect& expect) {
        std::set<std::pair<int, int>> want;
        for (const auto& [cell, rect] : g->PaintedRect)
            if (cell.first >= 1 && cell.second >= 1 && expect.Left <= cell.first &&
                cell.first <= expect.Right && expect.Top <= cell.second && cell.second <= expect.Bottom)
                want.insert(cell);
        return want;
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::string(l.Name) + " " + Str(l.Range));
        g->Ids = l.Blocks;
        // The table was swapped behind the grid's back, so the grid has to be told before it
        // paints, or it could use the widening of the previous layout.
        g->MergesChanged();
        g->Invalidate();
        g->Selections()->Add(std::make_unique<TRangeSelection>(l.Range), true);
        // Cleared after the changes but before the messages run, so only the paint that follows is
        // recorded.
        g->PaintedRect.clear();
        g->Selected.clear();
        win32::ProcessMessages();
        const TGridRect expect = WidenedByEveryCell(g, l.Range);
        EXPECT_EQ(Str(g->ExpandToMerges(l.Range)), Str(expect));
        // A merged block is painted once, by its top-left cell, which stands for the whole block.
        std::set<int> blocks;
        for (const auto& [cell, id] : l.Blocks)
            blocks.insert(id);
        // All 70 cells, less the merged ones, plus one for each block: a single block of two cells
        // leaves 70 - 2 + 1 = 69. A partial paint would make the comparison below meaningless, so
        // the test stops here.
        ASSERT_EQ(g->PaintedRect.size(), 7u * 10u - l.Blocks.size() + blocks.size());
        EXPECT_EQ(g->Selected, paintedSelection(expect));

        // The grid's own repaint keeps the widening it found.
        g->PaintedRect.clear();
        g->Selected.clear();
        g->InvalidateGrid();
        win32::ProcessMessages();
        EXPECT_EQ(g->Selected, paintedSelection(expect));
    }

    // New merges told through a new row count are seen without an outside repaint.
    g->Ids = {{{2, 2}, 1}, {{2, 3}, 1}};
    g->Selections()->Add(std::make_unique<TRangeSelection>(TGridRect{2, 3, 3, 3}), true);
    // Lets the grid paint, and so find the widening for the first block, before the ids change.
    win32::ProcessMessages();
    g->Ids = {{{2, 3}, 1}, {{2, 4}, 1}};
    // The grid already has ten rows, so only the next call changes the count. MergesChanged is not
    // called here.
    g->SetRowCount(10);
    g->SetRowCount(11);
    g->Selections()->Add(std::make_unique<TRangeSelection>(TGridRect{2, 3, 3, 3}), true);
    g->PaintedRect.clear();
    g->Selected.clear();
    win32::ProcessMessages();
    // The block now covers rows 3 and 4, so the range grows down. A widening left over from the
    // old block would reach up to row 2 instead.
    EXPECT_EQ(g->Selected, paintedSelection({2, 3, 3, 4}));
}

TEST_F(GridTest, WindowStylesFollowBorderAndScrollBars) {
    auto* g = new RecordingGrid(Form.get());
    g->SetParent(Form.get());
    // Asks for the handle on each call, because a style change may recreate the window and a kept
    // handle would then be out of date.
    const auto style = [&] { return static_cast<DWORD>(GetWindowLong(g->Handle(), GWL_STYLE)); };
    const auto exStyle = [&] { return static_cast<DWORD>(GetWindowLong(g->Handle(), GWL_EXSTYLE)); };
    EXPECT_TRUE(style() & WS_TABSTOP);
    EXPECT_TRUE(style() & WS_VSCROLL);
    EXPECT_TRUE(style() & WS_HSCROLL);
    EXPECT_TRUE(exStyle() & WS_EX_CLIENTEDGE);
    g->SetScrollBars(ssVertical);
    EXPECT_TRUE(style() & WS_VSCROLL);
    EXPECT_FALSE(style() & WS_HSCROLL);
    g->SetBorderStyle(bsNone);
    EXPECT_FALSE(exStyle() & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(style() & WS_BORDER);
    // Decides which border bsSingle gives, so it is set before the border style is turned on
    // again.
    g->Ctl3D = false;
    g->SetBorderStyle(bsSingle);
    EXPECT_TRUE(style() & WS_BORDER) << "a plain border without three-dimensional faces";
}

TEST_F(GridTest, KillMessageTakesOneMessageAndKeepsAQuit) {
    const HWND w = Form->Handle();
    const UINT msg = WM_USER + 5;
    // The two messages differ only in wParam, which shows below that the older one was taken and
    // the newer one left.
    PostMessage(w, msg, 1, 0);
    PostMessage(w, msg, 2, 0);
    KillMessage(w, msg);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, w, msg, msg, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&m, w, msg, msg, PM_REMOVE));
    // The exit code 3 travels in wParam, so it shows whether the message put back is still the
    // same quit.
    PostQuitMessage(3);
    KillMessage(nullptr, WM_QUIT);
    // Taking it out also leaves the thread's queue without a quit that could end a later test's
    // message loop.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is posted again";
    EXPECT_EQ(m.wParam, 3u);
}

} // namespace
} // namespace rebarscope
