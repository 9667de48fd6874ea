// The grid driven as a user drives it: scroll bars, wheel and keys scroll it (checked on captured pixels
// against a fresh paint), header borders size columns, header blocks move, keys and drags move and extend
// the current cell, and the drag timer scrolls on the virtual clock.
#include <gtest/gtest.h>

#include <set>

#include "platform/vcl/Forms.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/controls/TessarGrid.h"

namespace rebarscope {
namespace {

using namespace vcl;
using win32::MouseButton;

// Each cell gets a colour of its own and its row number, so that a picture shifted by a wrong distance
// or a cell painted for the wrong row shows.
TColor CellColor(int32_t c, int32_t r) {
    // Each channel stays within 40 to 239, so no cell can match navy, which has no red or green
    // and marks selected cells. Red depends on the row alone: cell (1, 1) gets red 77, green 93
    // and blue 74, and one row further down red is already 114. Red repeats only after 200 rows,
    // so two rows of a test grid never look alike.
    return static_cast<TColor>(((r * 37) % 200 + 40) | (((c * 53) % 200 + 40) << 8) |
                               (((r + c) * 17 % 200 + 40) << 16));
}

// Answers the grid's questions about cells and rows from containers that a test fills, and logs
// moves of the current cell. The containers are read on each call, so a test may change them while
// the grid is showing.
class InputGrid : public TTessarDrawGrid {
public:
    using TTessarDrawGrid::TTessarDrawGrid;
    // Keyed by column, then row. Neighbouring cells given the same nonzero number form one merged
    // block; a cell without an entry reports 0.
    std::map<std::pair<int, int>, int> Ids;
    std::set<int> ReadOnlyRows;
    std::set<std::pair<int, int>> ReadOnlyCells;
    std::set<int> SplitRows;
    std::vector<std::string> Moves;

    int32_t GetMergeID(int32_t c, int32_t r) override {
        const auto it = Ids.find({c, r});
        return it == Ids.end() ? 0 : it->second;
    }
    // The two sets can only add read-only cells; whatever the base class already refuses stays
    // refused.
    bool IsReadOnly(int32_t c, int32_t r) override {
        return ReadOnlyRows.count(r) || ReadOnlyCells.count({c, r}) || TTessarDrawGrid::IsReadOnly(c, r);
    }
    TRowStyle GetRowStyle(int32_t r) override { return SplitRows.count(r) ? rsSplit : rsNormal; }
    // The entry is written after the base class has run, as column, row and the numeric value of
    // the reason, for example "1,2:1". The old position is not logged.
    void DoMoveCurrent(const TGridCoord& old, TMoveReason reason) override {
        TTessarDrawGrid::DoMoveCurrent(old, reason);
        Moves.push_back(std::to_string(Current.X) + "," + std::to_string(Current.Y) + ":" +
                        std::to_string(static_cast<int>(reason)));
    }
};

class GridInputTest : public win32::testing::HeadlessTest {
protected:
    // The headless base has to be set up before any window is created. The form is the grid's
    // owner as well as its parent, so the fixture keeps only a plain pointer to the grid.
    void SetUp() override {
        HeadlessTest::SetUp();
        Form = CreateOwned<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Grid = new InputGrid(Form.get());
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 400, 250);
        Grid->OnDrawCell = [](TObject*, TCanvas* canvas, int32_t c, int32_t r, TRect rect, TGridDrawState st,
                              bool& handled) {
            // Returning without setting handled leaves the fixed cells to the grid's own drawing,
            // so only data cells carry the test colours.
            if (st.Contains(gdFixed)) return;
            canvas->Brush()->SetColor(st.Contains(gdSelected) ? clNavy : CellColor(c, r));
            canvas->FillRect(rect);
            canvas->TextOut(rect.Left + 2, rect.Top + 2, std::to_string(r));
            handled = true;
        };
    }
    // Destroying the form destroys the grid it owns, and this has to happen while the headless
    // environment is still up. Grid must not be used afterwards.
    void TearDown() override {
        Form.reset();
        HeadlessTest::TearDown();
    }
    // Sets the counts before the form appears, gives the grid the focus so that keys reach it, and
    // drains the queue so that the first paint is done. Tests set fixed counts and most options
    // before this call.
    void Show(int32_t cols, int32_t rows) {
        Grid->SetColCount(cols);
        Grid->SetRowCount(rows);
        Form->Show();
        Grid->SetFocus();
        win32::ProcessMessages();
    }
    HWND H() { return Grid->Handle(); }
    // Draining the queue first lets pending paints finish, so the picture shows what the grid left
    // by itself, without a forced repaint.
    Picture Now() {
        win32::ProcessMessages();
        return win32::CaptureClient(H());
    }
    // Invalidating the whole client area makes the grid redraw every pixel, which gives the
    // reference picture.
    Picture Fresh() {
        Grid->Invalidate();
        win32::ProcessMessages();
        return win32::CaptureClient(H());
    }
    // The picture after scrolling equals a full paint at the same first cell.
    void ExpectLikeAFreshPaint(const char* what) {
        // This picture must be taken first: Fresh repaints the window and would wipe out the very
        // leftovers the comparison looks for.
        const Picture scrolled = Now();
        const Picture fresh = Fresh();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(scrolled.Width, fresh.Width) << what;
        int32_t wrong = 0;
        for (size_t i = 0; i < fresh.Pixels.size(); ++i)
            wrong += scrolled.Pixels[i] != fresh.Pixels[i];
        EXPECT_EQ(wrong, 0) << what << " at TopLeft " << Grid->LeftCol() << "," << Grid->TopRow();
    }
    // The part is chosen by a pointer to member, so one helper serves arrows and thumb on both
    // bars. Its rectangle counts from the window's corner, so the window's screen position is
    // added, and the result fits the screen-coordinate mouse calls. The offsets dx and dy shift
    // the point away from the part's centre.
    POINT BarPoint(int bar, RECT win32::ScrollBarLayout::*part, int dx = 0, int dy = 0) {
        const win32::ScrollBarLayout l = win32::GetScrollBarLayout(H(), bar);
        const RECT r = l.*part;
        RECT w{};
        GetWindowRect(H(), &w);
        return {w.left + (r.left + r.right) / 2 + dx, w.top + (r.top + r.bottom) / 2 + dy};
    }
    // Screen coordinates are used because scroll bars lie outside the client area. The press is
    // handled before the release is sent.
    void ClickScreen(POINT p) {
        win32::MouseButtonScreen(MouseButton::Left, true, p.x, p.y);
        win32::ProcessMessages();
        win32::MouseButtonScreen(MouseButton::Left, false, p.x, p.y);
        win32::ProcessMessages();
    }
    // Modifiers go down before the key and come up after it in reverse order. The queue is drained
    // once, at the end.
    void Key(int vk, bool shift = false, bool ctrl = false) {
        if (shift) win32::KeyDown(VK_SHIFT);
        if (ctrl) win32::KeyDown(VK_CONTROL);
        win32::KeyPress(vk);
        if (ctrl) win32::KeyUp(VK_CONTROL);
        if (shift) win32::KeyUp(VK_SHIFT);
        win32::ProcessMessages();
    }
    // The result is in client coordinates and holds only for the current scroll position and
    // sizes, so take it again after either changes.
    TPoint CellCentre(int32_t c, int32_t r) {
        const TRect rc = Grid->CellRect(c, r);
        return {(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
    }
    TGridCoord Cur() { return Grid->Current; }

    TOwnedPtr<TForm> Form;
    InputGrid* Grid = nullptr;
};

TEST_F(GridInputTest, ScrollBarArrowTrackAndThumbScrollLikeAFreshPaint) {
    Show(10, 100);
    EXPECT_GT(win32::GetScrollBarLayout(H(), SB_VERT).Bar.bottom, 0) << "a vertical bar shows";
    int lo = 0, hi = 0;
    GetScrollRange(H(), SB_VERT, &lo, &hi);
    // The range is a fixed 127 steps rather than the 99 of the last row index; the position is
    // scaled to it, as the check after the thumb drag shows.
    EXPECT_EQ(hi, 127);
    ExpectLikeAFreshPaint("start");

    ClickScreen(BarPoint(SB_VERT, &win32::ScrollBarLayout::ArrowDown));
    // Row 0 is fixed, so scrolling starts at row 1 and one line down gives 2.
    EXPECT_EQ(Grid->TopRow(), 2);
    ExpectLikeAFreshPaint("down arrow");

    const TGridCoord beforePage = Grid->TopLeft;
    // Twenty pixels above the centre of the down arrow is bare track while the thumb is still near
    // the top, so the click means a page and not a line.
    const POINT track = BarPoint(SB_VERT, &win32::ScrollBarLayout::ArrowDown, 0, -20);
    ClickScreen(track);
    EXPECT_GT(Grid->TopRow(), beforePage.Y + 5) << "a page down";
    ExpectLikeAFreshPaint("track");

    const POINT thumb = BarPoint(SB_VERT, &win32::ScrollBarLayout::Thumb);
    win32::MouseButtonScreen(MouseButton::Left, true, thumb.x, thumb.y);
    win32::ProcessMessages();
    win32::MouseMoveScreen(thumb.x, thumb.y + 60);
    win32::ProcessMessages();
    win32::MouseButtonScreen(MouseButton::Left, false, thumb.x, thumb.y + 60);
    win32::ProcessMessages();
    EXPECT_GT(Grid->TopRow(), 30) << "the thumb dragged down";
    // Position is the top row's distance from row 1, scaled from the largest possible top row to
    // 127: row 1 gives 0 and the largest top row gives 127. {9, 99} is the last cell of this 10 by
    // 100 grid, and the lambda only supplies the draw info the call needs.
    EXPECT_EQ(GetScrollPos(H(), SB_VERT), MulDiv(Grid->TopRow() - 1, 127,
                                                 Grid->CalcMaxTopLeft({9, 99},
                                                                      [&] {
                                                                          TGridDrawInfo d;
                                                                          Grid->CalcDrawInfo(d);
                                                                          return d;
                                                                      }())
                                                         .Y -
                                                     1));
    ExpectLikeAFreshPaint("thumb");

    // On the horizontal bar the ArrowDown part is the right arrow. The rows are still scrolled
    // from the steps above, so this paint is checked with both axes away from the start.
    ClickScreen(BarPoint(SB_HORZ, &win32::ScrollBarLayout::ArrowDown));
    EXPECT_EQ(Grid->LeftCol(), 2);
    ExpectLikeAFreshPaint("right arrow, both axes scrolled");
}

TEST_F(GridInputTest, WheelAndPagingKeysScrollLikeAFreshPaint) {
    Show(10, 100);
    // One notch towards the user moves the current cell down from row 1 to row 2 instead of merely
    // shifting the view.
    win32::MouseWheel(H(), -WHEEL_DELTA, 100, 100);
    win32::ProcessMessages();
    EXPECT_EQ(Cur(), (TGridCoord{1, 2}));
    Key(VK_NEXT);
    EXPECT_GT(Cur().Y, 5);
    EXPECT_GT(Grid->TopRow(), 1);
    ExpectLikeAFreshPaint("page down");
    Key(VK_END, false, true);
    EXPECT_EQ(Cur(), (TGridCoord{9, 99}));
    TGridDrawInfo d;
    Grid->CalcDrawInfo(d);
    // The last row has to be visible in full, not cut by the bottom edge.
    EXPECT_EQ(d.Vert.LastFullVisibleCell, 99);
    ExpectLikeAFreshPaint("ctrl+end");
    Key(VK_HOME, false, true);
    EXPECT_EQ(Cur(), (TGridCoord{1, 1}));
    EXPECT_EQ(Grid->TopLeft, (TGridCoord{1, 1}));
    ExpectLikeAFreshPaint("ctrl+home");
    EXPECT_EQ(Grid->MoveReason, mrProgram) << "the key's reason does not outlive the key";
    ASSERT_FALSE(Grid->Moves.empty());
    // The front entry is the first move since the grid was created, so this also requires that
    // setting the counts and showing the form log no move.
    EXPECT_EQ(Grid->Moves.front(), "1,2:1") << "the wheel moved by mouse";
    EXPECT_EQ(Grid->Moves.back(), "1,1:0") << "ctrl+home moved by key";
}

TEST_F(GridInputTest, AMergedBlockWhoseOriginScrolledAwayIsDrawnWhole) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge});
    for (int r = 3; r <= 6; ++r)
        for (int c = 1; c <= 2; ++c)
            Grid->Ids[{c, r}] = 7;
    Show(10, 100);
    // Three clicks take the top row from 1 to 4. The block starts in row 3, so its origin is then
    // out of view and rows 4 to 6 remain.
    for (int i = 0; i < 3; ++i)
        ClickScreen(BarPoint(SB_VERT, &win32::ScrollBarLayout::ArrowDown));
    EXPECT_EQ(Grid->TopRow(), 4);
    const Picture p = Now();
    // The block's colour is its origin's, over both columns of what is left of it.
    const TRect top = Grid->CellRect(1, 4);
    // The header row is 18 pixels high and followed by a 1 pixel line, so the first scrolled row
    // starts at 19.
    EXPECT_EQ(top.Top, 19);
    // Thirty pixels below the top is already past row 4 and its line, in row 5. Drawn as separate
    // cells, rows 4 and 5 would differ in red, 188 against 225.
    EXPECT_EQ(p.Pixel(top.Right - 3, top.Top + 10), p.Pixel(top.Left + 40, top.Top + 30));
    ExpectLikeAFreshPaint("block cut at the top");
}

TEST_F(GridInputTest, OneColumnGridScrollsByPixelsWithinTheColumn) {
    // Without a fixed column the single column can be the scrolled one, and the grid then moves by
    // pixels inside it instead of by whole columns.
    Grid->SetFixedCols(0);
    Show(1, 10);
    Grid->SetColWidths(0, 700);
    win32::ProcessMessages();
    const int space = Grid->ClientWidth();
    Grid->Perform(WM_HSCROLL, SB_BOTTOM);
    // At the far end the column's right edge meets the view's right edge: a 400 pixel view of the
    // 700 pixel column would give an offset of 300.
    EXPECT_EQ(Grid->ColOffset, 700 - space);
    Grid->Perform(WM_HSCROLL, SB_TOP);
    EXPECT_EQ(Grid->ColOffset, 0);
    Grid->Perform(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_GT(Grid->ColOffset, 0);
    ExpectLikeAFreshPaint("pixel scroll");
    // A column narrower than the view never gets a negative offset.
    Grid->SetColWidths(0, 100);
    Grid->ColOffset = 0;
    Grid->Perform(WM_HSCROLL, SB_BOTTOM);
    EXPECT_EQ(Grid->ColOffset, 0);
}

TEST_F(GridInputTest, DraggingAColumnBorderSizesTheColumn) {
    Show(6, 10);
    const TRect c2 = Grid->CellRect(2, 0);
    const int line = c2.Right; // the line after column 2
    // The grip is not symmetric: it reaches from 3 pixels before the line to 4 pixels after it.
    // The table tests the last pixel inside and the first outside on either side.
    struct Zone {
        int X;
        bool Split;
    } zones[] = {{line - 4, false}, {line - 3, true}, {line + 4, true}, {line + 5, false}};
    for (const Zone& z : zones) {
        win32::MouseMove(H(), z.X, 5);
        win32::ProcessMessages();
        EXPECT_EQ(win32::CursorName(win32::CurrentCursor()) == "HSPLIT", z.Split) << z.X - line;
    }
    win32::MouseMove(H(), 30, CellCentre(1, 2).Y);
    win32::ProcessMessages();
    EXPECT_NE(win32::CursorName(win32::CurrentCursor()), "HSPLIT") << "not over pure fixed columns";

    const Picture before = Now();
    win32::MouseDown(H(), MouseButton::Left, line, 5);
    win32::ProcessMessages();
    win32::MouseMove(H(), line + 30, 5);
    win32::ProcessMessages();
    const Picture during = win32::CaptureClient(H());
    // Height 120 is well below the header, so the sizing line has to run down through the data
    // cells.
    EXPECT_NE(during.Pixel(line + 30, 120), before.Pixel(line + 30, 120)) << "the sizing line shows";
    EXPECT_EQ(during.Pixel(line, 120), before.Pixel(line, 120)) << "the first line was erased";
    win32::MouseUp(H(), MouseButton::Left, line + 30, 5);
    win32::ProcessMessages();
    // The new width is the distance from the column's left edge to the drop point, here 64 + 30 =
    // 94.
    EXPECT_EQ(Grid->ColWidths(2), line + 30 - c2.Left);
    EXPECT_EQ(Grid->GridState, gsNormal);
    ExpectLikeAFreshPaint("after sizing, no line is left");

    // The handler vetoes the change by clearing can, so the same gesture must leave the 94 pixels
    // of the first drag.
    Grid->OnQueryColWidthsChanged = [](TObject*, int32_t, int32_t, int32_t, bool& can) { can = false; };
    const int l2 = Grid->CellRect(2, 0).Right;
    win32::MouseDown(H(), MouseButton::Left, l2, 5);
    win32::MouseMove(H(), l2 + 10, 5);
    win32::MouseUp(H(), MouseButton::Left, l2 + 10, 5);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->ColWidths(2), line + 30 - c2.Left) << "refused";

    // The veto is removed so that the next drag can fail only because of the width it asks for.
    Grid->OnQueryColWidthsChanged = nullptr;
    const int l3 = Grid->CellRect(3, 0).Right, left3 = Grid->CellRect(3, 0).Left;
    win32::MouseDown(H(), MouseButton::Left, l3, 5);
    // Dropping one pixel right of the column's left edge asks for a width of 1.
    win32::MouseMove(H(), left3 + 1, 5);
    win32::MouseUp(H(), MouseButton::Left, left3 + 1, 5);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->ColWidths(3), 64) << "a width of 1 changes nothing";
}

TEST_F(GridInputTest, AHeaderBlockDropsOnlyInsideItsGroupAndNeverBetweenMergedColumns) {
    Grid->SetFixedRows(2);
    // Sizing is switched off so that a press in the header row starts a move.
    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge, goColMoving} - TGridOptions{goColSizing});
    // Row 0: a group over columns 2-5; row 1: blocks 2-3 and 4-5.
    for (int c = 2; c <= 5; ++c)
        Grid->Ids[{c, 0}] = 1;
    Grid->Ids[{2, 1}] = Grid->Ids[{3, 1}] = 2;
    Grid->Ids[{4, 1}] = Grid->Ids[{5, 1}] = 3;
    // Eight columns of 40 fit into the 400 pixel grid, so the drop target in column 7 is visible
    // without scrolling.
    Grid->SetDefaultColWidth(40);
    Show(8, 10);
    std::vector<std::pair<int, int>> moved;
    Grid->OnColumnMoved = [&](TObject*, int32_t f, int32_t t) { moved.push_back({f, t}); };
    auto drag = [&](TPoint from, TPoint to) {
        moved.clear();
        win32::Advance(1000); // two presses, not a double click
        win32::MouseDown(H(), MouseButton::Left, from.X, from.Y);
        win32::ProcessMessages();
        win32::MouseMove(H(), to.X, to.Y);
        win32::ProcessMessages();
        // The move state is entered even when the target will be refused; the refusal shows only
        // at the release, through the absence of moved events.
        EXPECT_EQ(Grid->GridState, gsColMoving);
        win32::MouseUp(H(), MouseButton::Left, to.X, to.Y);
        win32::ProcessMessages();
    };
    // This point serves both drags, since the refused first one leaves the columns where they are.
    const TPoint block23 = CellCentre(2, 1);
    // Onto column 7, outside the group: refused, nothing moves.
    drag(block23, CellCentre(7, 1));
    EXPECT_TRUE(moved.empty());
    // Onto column 5 (the right block): allowed, the block lands after column 5.
    drag(block23, CellCentre(5, 1));
    // The block moves one column at a time, rightmost first, which keeps its inner order. With A B
    // C D in columns 2 to 5, moving 3 to 5 gives A C D B, and moving 2 to 4 then gives C D A B.
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{3, 5}, {2, 4}}));
    EXPECT_EQ(Grid->GridState, gsNormal);
}

TEST_F(GridInputTest, TabAndShiftTabWrapAndSkipCellsThatCannotTakeInput) {
    Show(5, 5);
    Grid->ReadOnlyCells.insert({2, 1});
    Grid->SplitRows.insert(3);
    // A width of 0 hides the column, and Tab must not stop in it.
    Grid->SetColWidths(3, 0);
    Key(VK_TAB);
    EXPECT_EQ(Cur(), (TGridCoord{4, 1})) << "read-only 2 and hidden 3 skipped";
    Key(VK_TAB);
    EXPECT_EQ(Cur(), (TGridCoord{1, 2}));
    // The three presses go to (2, 2), (4, 2) and then (1, 4). Cell (2, 2) is a stop here because
    // only (2, 1) is read-only.
    Key(VK_TAB);
    Key(VK_TAB);
    Key(VK_TAB);
    EXPECT_EQ(Cur(), (TGridCoord{1, 4})) << "split row 3 skipped";
    // From (1, 4) the stops are (2, 4) and (4, 4), and the third press wraps to the first data
    // cell, not to the fixed row or column.
    Key(VK_TAB);
    Key(VK_TAB);
    Key(VK_TAB);
    EXPECT_EQ(Cur(), (TGridCoord{1, 1})) << "wrapped from the last cell";
    Key(VK_TAB, true);
    EXPECT_EQ(Cur(), (TGridCoord{4, 4})) << "shift+tab wraps back";

    // The other cells of the current block are passed over.
    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge});
    Grid->Ids[{1, 2}] = Grid->Ids[{2, 2}] = 9;
    // Puts the current cell on the first cell of the block. Tab then passes (2, 2), which belongs
    // to the same block, and the hidden column 3.
    Grid->SetCol(1);
    Grid->SetRow(2);
    Key(VK_TAB);
    EXPECT_EQ(Cur(), (TGridCoord{4, 2}));
}

TEST_F(GridInputTest, ArrowKeysPassReadOnlyRowsAndMergedBlocks) {
    Show(6, 8);
    Grid->ReadOnlyRows = {2, 3};
    Key(VK_DOWN);
    EXPECT_EQ(Cur(), (TGridCoord{1, 4})) << "down passes read-only rows";
    // Every row below the current row 4 is now read-only, so the search for a target runs off the
    // end.
    Grid->ReadOnlyRows = {5, 6, 7};
    Key(VK_DOWN);
    EXPECT_EQ(Cur(), (TGridCoord{1, 4})) << "nothing editable below: the row stays";

    Grid->SetOptions(Grid->Options() + TGridOptions{goCellMerge});
    for (int c = 2; c <= 4; ++c)
        Grid->Ids[{c, 4}] = 5;
    // Starts on the block's last column, so a plain step left would land on column 3, still inside
    // the block.
    Grid->SetCol(4);
    Key(VK_LEFT);
    EXPECT_EQ(Cur(), (TGridCoord{1, 4})) << "left over the block of columns 2-4";
}

TEST_F(GridInputTest, ShiftArrowsAndADragExtendTheRangeAndTheTimerScrolls) {
    Show(6, 60);
    Key(VK_RIGHT, true);
    Key(VK_DOWN, true);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 2}));
    const Picture p = Now();
    // Twenty pixels right of the centre keeps clear of the row number drawn at the cell's left
    // edge.
    const TPoint c22 = CellCentre(2, 2);
    EXPECT_EQ(p.Pixel(c22.X + 20, c22.Y), PixelRGB(0, 0, 0x80)) << "highlighted";

    const TPoint start = CellCentre(1, 3);
    win32::MouseDown(H(), MouseButton::Left, start.X, start.Y);
    win32::ProcessMessages();
    const TPoint to = CellCentre(3, 5);
    win32::MouseMove(H(), to.X, to.Y);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 3, 3, 5}));
    // Held below the bottom edge: one row per tick.
    win32::MouseMove(H(), to.X, Grid->ClientHeight() - 1);
    win32::ProcessMessages();
    // Anchor is the end of the range that follows the mouse, so the ticks are counted from where
    // the move to the edge left it.
    const int anchor = Grid->Anchor.Y;
    const int top = Grid->TopRow();
    // Each 60 ms step of the virtual clock has to yield exactly one row, so the check does not
    // depend on real time.
    win32::Advance(60);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->Anchor.Y, anchor + 1);
    win32::Advance(60);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->Anchor.Y, anchor + 2);
    // The view has to follow the growing range, not just the selection.
    EXPECT_GT(Grid->TopRow(), top);
    win32::MouseUp(H(), MouseButton::Left, to.X, Grid->ClientHeight() - 1);
    win32::ProcessMessages();
    const int after = Grid->Anchor.Y;
    // Five such steps pass after the release; a timer still running would move the anchor.
    win32::Advance(300);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->Anchor.Y, after) << "the release stopped the timer";
    ExpectLikeAFreshPaint("after the drag");
}

TEST_F(GridInputTest, CtrlClickAddsASelectionAndHeadersSelectRowsAndColumns) {
    // A press on a header starts a move while moving is on.
    Grid->SetOptions(Grid->Options() + TGridOptions{goMultiSelection} - TGridOptions{goColMoving});
    Grid->OptionExs = {goAllowSelectRow, goAllowSelectCol};
    Show(6, 8);
    const TPoint a = CellCentre(3, 3);
    win32::Click(H(), MouseButton::Left, a.X, a.Y);
    win32::ProcessMessages();
    const TPoint b = CellCentre(4, 5);
    // Ctrl is held only around this click; the later header clicks come without it and replace the
    // selection.
    win32::KeyDown(VK_CONTROL);
    win32::Click(H(), MouseButton::Left, b.X, b.Y);
    win32::KeyUp(VK_CONTROL);
    win32::ProcessMessages();
    ASSERT_EQ(Grid->Selections()->Count(), 2);
    EXPECT_TRUE(Grid->IsCellSelected(3, 3));
    EXPECT_TRUE(Grid->IsCellSelected(4, 5));
    // A single range from (3, 3) to (4, 5) would contain this cell, so its absence shows two
    // separate selections.
    EXPECT_FALSE(Grid->IsCellSelected(4, 4));

    const TPoint rowHeader = CellCentre(0, 4);
    win32::Click(H(), MouseButton::Left, rowHeader.X, rowHeader.Y);
    win32::ProcessMessages();
    ASSERT_EQ(Grid->Selections()->Count(), 1);
    EXPECT_NE(dynamic_cast<TRowSelection*>(Grid->Selections()->Last()), nullptr);
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->GridState, gsNormal);

    const TPoint colHeader = CellCentre(2, 0);
    win32::Click(H(), MouseButton::Left, colHeader.X, colHeader.Y);
    win32::ProcessMessages();
    auto* cs = dynamic_cast<TColSelection*>(Grid->Selections()->Last());
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->Left, 2);
    // Row 7 is the last row, so the column's selection reaches down the whole grid.
    EXPECT_TRUE(Grid->IsCellSelected(2, 7));
    // The timer of the header drag stops with the release.
    win32::Advance(200);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->GridState, gsNormal);
}

TEST_F(GridInputTest, RowMessagesAndOwnerMessages) {
    Show(4, 6);
    // A height of 0 hides row 1, so the first-row message has to pass it.
    Grid->SetRowHeights(1, 0);
    Grid->Perform(GM_FIRSTROW);
    EXPECT_EQ(Grid->Row(), 2) << "the first row with a height";
    EXPECT_EQ(Grid->Perform(2034), 0);
    EXPECT_EQ(Grid->Perform(2035), 1);
    Grid->Perform(GM_LASTROW);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Grid->Perform(2037), 0);
    Grid->Perform(GM_ROWUP);
    EXPECT_EQ(Grid->Row(), 4);
    Grid->Perform(GM_ROWDOWN);
    EXPECT_EQ(Grid->Row(), 5);
    std::vector<UINT> handed;
    Grid->OnGridMessage = [&](TObject*, TMessage& m) { handed.push_back(m.Msg); };
    Grid->Perform(2030);
    Grid->Perform(WM_COPY);
    Grid->Perform(GM_ROWUP);
    // The handler gets only the messages the grid does not act on itself: GM_ROWUP moves the row
    // and is not passed on.
    EXPECT_EQ(handed, (std::vector<UINT>{2030, WM_COPY}));
    EXPECT_EQ(Grid->Row(), 4) << "2024 always moves up";
}

TEST_F(GridInputTest, SettingCountsKeepsTheCurrentRowAndReturnsToTheFirstRows) {
    Show(5, 50);
    Key(VK_END, false, true);
    EXPECT_GT(Grid->TopRow(), 1);
    Grid->SetRow(20);
    Grid->SetRowCount(40);
    EXPECT_EQ(Grid->Row(), 20);
    Grid->SetRowCount(10);
    // Row 20 no longer exists, so the current row drops to the last one, index 9.
    EXPECT_EQ(Grid->Row(), 9);
    // Ten rows of 18 pixels plus their lines take about 190 of the 250 pixels, so nothing needs to
    // stay scrolled off.
    EXPECT_EQ(Grid->TopRow(), 1);
    ExpectLikeAFreshPaint("fewer rows");
    Grid->SetColCount(3);
    EXPECT_EQ(Grid->ColCount(), 3);
    // Ctrl+End had left the current cell in column 4, which is now gone.
    EXPECT_LT(Grid->Col(), 3);
    // A count of 0 is raised to 1, and that one row is the fixed header.
    Grid->SetRowCount(0);
    EXPECT_EQ(Grid->RowCount(), 1);
    EXPECT_EQ(Grid->FixedRows(), 1) << "all rows fixed";
    // Inserting must work even though no data row is left to serve as the current one.
    Grid->InsertRow(-1);
    EXPECT_EQ(Grid->RowCount(), 2);
}

TEST_F(GridInputTest, RowsAreSizedFromTheRowHeadersAndSplitRowsAreNot) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goRowSizing, goRowSplit});
    Grid->SplitRows.insert(3);
    Show(5, 10);
    const TRect r2 = Grid->CellRect(0, 2);
    win32::MouseDown(H(), MouseButton::Left, 20, r2.Bottom);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->GridState, gsRowSizing);
    win32::MouseMove(H(), 20, r2.Bottom + 12);
    win32::MouseUp(H(), MouseButton::Left, 20, r2.Bottom + 12);
    win32::ProcessMessages();
    // As with columns, the height runs from the row's top to the drop point, so 12 pixels more
    // turn 18 into 30.
    EXPECT_EQ(Grid->RowHeights(2), r2.Bottom + 12 - r2.Top);
    ExpectLikeAFreshPaint("after row sizing");

    win32::Advance(1000);
    // Taken only now because the taller row 2 has pushed row 3 down.
    const TRect r3 = Grid->CellRect(0, 3);
    win32::MouseDown(H(), MouseButton::Left, 20, r3.Bottom);
    win32::ProcessMessages();
    EXPECT_NE(Grid->GridState, gsRowSizing) << "a split row is not sized";
    win32::MouseUp(H(), MouseButton::Left, 20, r3.Bottom);
    win32::ProcessMessages();
}

TEST_F(GridInputTest, ARowMovedByItsHeaderAndACancelledMoveLeavesTheOrder) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goRowMoving} - TGridOptions{goRowSizing});
    Show(4, 10);
    std::vector<std::pair<int, int>> moved;
    Grid->OnRowMoved = [&](TObject*, int32_t f, int32_t t) { moved.push_back({f, t}); };
    const TPoint from = CellCentre(0, 2), to = CellCentre(0, 5);
    win32::MouseDown(H(), MouseButton::Left, from.X, from.Y);
    win32::ProcessMessages();
    EXPECT_EQ(Grid->GridState, gsRowMoving);
    win32::MouseMove(H(), to.X, to.Y);
    win32::ProcessMessages();
    win32::MouseUp(H(), MouseButton::Left, to.X, to.Y);
    win32::ProcessMessages();
    // A single row is reported as one move, from its old index to its new one.
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{2, 5}}));
    ExpectLikeAFreshPaint("after the move, the move line is gone");

    moved.clear();
    win32::Advance(1000);
    win32::MouseDown(H(), MouseButton::Left, from.X, from.Y);
    win32::MouseMove(H(), to.X, to.Y);
    win32::ProcessMessages();
    // The cancel comes while the button is still down. The release that follows must then count
    // for nothing, so no move is reported.
    Grid->Perform(WM_CANCELMODE);
    EXPECT_EQ(Grid->GridState, gsNormal);
    win32::MouseUp(H(), MouseButton::Left, to.X, to.Y);
    win32::ProcessMessages();
    EXPECT_TRUE(moved.empty());
    ExpectLikeAFreshPaint("after the cancel");
}

TEST_F(GridInputTest, DeletingAndInsertingRowsAndAdjustingSizes) {
    Show(4, 10);
    // The odd height marks row 4, so the test can tell whether that row or another one was
    // deleted.
    Grid->SetRowHeights(4, 30);
    Grid->SetRow(4);
    // An index of -1 stands for the current row, here 4. The former row 5 then takes its place
    // with the default height of 18.
    Grid->DeleteRow(-1);
    EXPECT_EQ(Grid->RowCount(), 9);
    EXPECT_EQ(Grid->RowHeights(4), 18) << "the sized row went";
    EXPECT_EQ(Grid->Row(), 4);
    Grid->DeleteRow(0);
    EXPECT_EQ(Grid->RowCount(), 9) << "a fixed row stays";
    // The inserted row becomes the current one, which takes Row from 4 to 2.
    Grid->InsertRow(2);
    EXPECT_EQ(Grid->RowCount(), 10);
    EXPECT_EQ(Grid->Row(), 2);
    // Of the 10 rows only 8 and 9 lie from index 8 on, so five cannot be removed there and the
    // call throws.
    EXPECT_THROW(Grid->AdjustSize(8, -5, true), EInvalidGridOperation);
    // Taking 2 rows from 10 leaves 8, which also shows that the refused call before it had removed
    // none.
    Grid->AdjustSize(3, -2, true);
    EXPECT_EQ(Grid->RowCount(), 8);
    ExpectLikeAFreshPaint("after adjusting");
}

} // namespace
} // namespace rebarscope
