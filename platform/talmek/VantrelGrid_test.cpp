// The grid control in a window of its own: what it paints where, how rows come and go under a selection,
// how columns fill the width, and what the user's clicks and keys select and raise.
#include "platform/talmek/VantrelGrid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/mfc/Afx.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

// One raised event with the id it was registered under, so a test can compare the whole sequence,
// its order and both arguments in one check.
struct Event {
    int id;
    int32_t a, b;
    friend bool operator==(const Event&, const Event&) = default;
};

// googletest uses this to print events when a comparison fails; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.id << ", " << e.a << ", " << e.b << "}";
}

// Injected input waits in the queue like the user's; each helper lets it arrive.
void Key(int vk) {
    // The press only puts messages in the queue. ProcessMessages delivers them before the helper
    // returns, so a test may check the grid's state on its next line.
    win32::KeyPress(vk);
    win32::ProcessMessages();
}
void Type(const char* text) {
    win32::TypeText(text);
    win32::ProcessMessages();
}
void Click(HWND hwnd, int x, int y) {
    win32::Click(hwnd, win32::MouseButton::Left, x, y);
    win32::ProcessMessages();
}
void DoubleClick(HWND hwnd, int x, int y) {
    win32::DoubleClick(hwnd, win32::MouseButton::Left, x, y);
    win32::ProcessMessages();
}
void Wheel(HWND hwnd, int delta) {
    win32::MouseWheel(hwnd, delta, 10, 40);
    win32::ProcessMessages();
}

// COLORREF keeps red in its lowest byte, so the channels are taken apart and repacked in the
// picture's pixel layout before anything is compared.
uint32_t Rgb(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Gives each test a fresh 300 by 200 grid with three columns and a recorder on the five event ids.
// Tests act through the input helpers, then read the grid's state, the painted picture or the
// recorded events.
class GridTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A failed ASSERT leaves SetUp at once, and googletest then skips the test body, so no
        // test runs on a grid without a window.
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Grid", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                    nullptr, nullptr));
        ASSERT_TRUE(grid.Create(WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 7));
        grid.SetNumColumns(3);
        // Three columns of 100 fill the 300 pixel client width exactly, so every column is in
        // sight and can be clicked.
        for (int c = 0; c < 3; ++c)
            grid.SetColumnWidth(c, 100);
        // A handler receives only the two arguments, so each lambda captures its own id by value
        // to record which event came. It also captures the fixture, whose event list must exist
        // whenever the grid raises something.
        for (int id : {kGridEventCellChanged, kGridEventRemoveRequest, kGridEventApplyRequest,
                       kGridEventSelectionChanged, kGridEventHeadingClicked})
            grid.SetEventHandler(id, [this, id](int32_t a, int32_t b) { events.push_back({id, a, b}); });
    }
    void TearDown() override {
        // The child window goes before its parent, and both go before the base class ends the
        // session that SetUp began first.
        grid.DestroyWindow();
        parent.DestroyWindow();
        HeadlessTest::TearDown();
    }
    // Only column 0 is written, with the row's number as text. Rows that already exist keep what
    // their other columns hold.
    void FillRows(int count) {
        grid.SetNumRows(count);
        for (int r = 0; r < count; ++r)
            grid.SetCellText(r, 0, AString(std::to_wstring(r)));
    }
    // The picture is a snapshot: a change made to the grid afterwards shows only in a new call.
    Picture Paint() {
        grid.RedrawWindow();
        return win32::CaptureClient(grid.m_hWnd);
    }
    // A point inside the cell, away from text and lines.
    CPoint Inside(int row, int column) const {
        // The cell must be in sight, because a cell that is scrolled away has an empty rectangle
        // and the point would then miss it. The cell's line is its last pixel column, so right - 6
        // lies five pixels to the left of it.
        const CRect r = grid.GetCellRect(row, column);
        return CPoint(r.right - 6, r.top + 3);
    }
    void ClickRow(int row) {
        const CPoint p = Inside(row, 1);
        Click(grid.m_hWnd, p.x, p.y);
    }

    CWnd parent;
    CVantrelGrid grid;
    // Events in the order they came. Tests clear the list when only what follows matters.
    std::vector<Event> events;
};

TEST_F(GridTest, PaintsHeadingsCellsLinesHighlightAndSwatches) {
    FillRows(3);
    grid.SetColumnHeading(0, L"Name");
    grid.SetColumnBkColor(0, RGB(230, 255, 255));
    grid.SetColumnBkColor(1, RGB(255, 230, 220));
    grid.SetCellColor(2, 2, RGB(200, 0, 0));
    grid.HighlightRow(1);
    const Picture picture = Paint();
    // Leaves the picture on disk to be looked at; the checks below read the one in memory.
    WritePng("/tmp/fo/grid.png", picture);

    struct Case {
        int row, column;
        COLORREF expected;
        const char* what;
    };
    // Column 2 is given no background, so it shows the default. Row 1 is highlighted, and its cell
    // in column 0 must show the highlight although that column has a colour of its own.
    const Case cases[] = {
        {-1, 1, CVantrelGrid::kHeadingColor, "heading"},
        {0, 0, RGB(230, 255, 255), "first column's colour"},
        {0, 1, RGB(255, 230, 220), "second column's colour"},
        {0, 2, CVantrelGrid::kCellColor, "plain cell"},
        {1, 0, CVantrelGrid::kHighlightColor, "highlighted row"},
        {1, 2, CVantrelGrid::kHighlightColor, "highlighted row"},
    };
    for (const Case& c : cases) {
        const CPoint p = Inside(c.row, c.column);
        // The mask drops the pixel's top byte, leaving the three colour channels to compare.
        EXPECT_EQ(picture.Pixel(p.x, p.y) & 0xFFFFFF, Rgb(c.expected))
            << c.what << " at " << c.row << "," << c.column;
    }
    const CRect swatch = grid.GetCellRect(2, 2);
    EXPECT_EQ(picture.Pixel(swatch.CenterPoint().x, swatch.CenterPoint().y) & 0xFFFFFF, PixelRGB(200, 0, 0));
    // The line under the first row and right of the first column.
    const CRect first = grid.GetCellRect(0, 0);
    // A rectangle's right and bottom edges lie outside it, so the lines are found at bottom - 1
    // and right - 1, the last pixels that belong to the cell.
    EXPECT_EQ(picture.Pixel(first.left + 5, first.bottom - 1) & 0xFFFFFF, Rgb(CVantrelGrid::kLineColor));
    EXPECT_EQ(picture.Pixel(first.right - 1, first.top + 5) & 0xFFFFFF, Rgb(CVantrelGrid::kLineColor));
    // Below the last row the client area is empty.
    const CRect last = grid.GetCellRect(2, 0);
    EXPECT_EQ(picture.Pixel(50, last.bottom + 10) & 0xFFFFFF, Rgb(CVantrelGrid::kCellColor));

    // Text shows as dark pixels in its cell, light ones on the highlight.
    auto count = [&](const CRect& r, auto pred) {
        // Counts the pixels that satisfy pred, each adding 0 or 1. The outermost pixel on each
        // side is left out so that grid lines don't count as text.
        int n = 0;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x)
                n += pred(picture.Pixel(x, y));
        return n;
    };
    // Works only on light backgrounds. The highlight colour (10, 36, 106) has red and green under
    // 100 and would itself count as dark, so the highlighted row is tested for light pixels
    // instead.
    auto dark = [](uint32_t p) { return PixelRed(p) < 100 && PixelGreen(p) < 100; };
    EXPECT_GT(count(grid.GetCellRect(-1, 0), dark), 10) << "the heading's text";
    EXPECT_GT(count(grid.GetCellRect(0, 0), dark), 3) << "the cell's text";
    EXPECT_EQ(count(grid.GetCellRect(0, 2), dark), 0) << "an empty cell";
    EXPECT_GT(
        count(grid.GetCellRect(1, 0), [](uint32_t p) { return PixelRed(p) > 200 && PixelBlue(p) > 200; }), 3)
        << "the highlighted row's text";
}

TEST_F(GridTest, ScrollingShowsLaterRows) {
    FillRows(40);
    const int visible = grid.VisibleRowCount();
    // The checks below need a window that holds several rows but not all 40; otherwise there would
    // be nothing to scroll.
    ASSERT_GT(visible, 3);
    ASSERT_LT(visible, 40);
    grid.ScrollToRow(30);
    // Row 30 becomes the last whole row in sight. If 8 rows fit, the top row is 30 - 8 + 1 = 23
    // and rows 23 to 30 show.
    EXPECT_EQ(grid.GetTopRow(), 30 - visible + 1) << "scrolled just enough to show the whole row";
    EXPECT_FALSE(grid.GetCellRect(30, 0).IsRectEmpty());
    EXPECT_TRUE(grid.GetCellRect(0, 0).IsRectEmpty());
    // Row 5 now lies above the window, so the least scrolling that shows it makes it the top row.
    grid.ScrollToRow(5);
    EXPECT_EQ(grid.GetTopRow(), 5);
    grid.HighlightRow(5);
    const Picture picture = Paint();
    const CPoint p = Inside(5, 1);
    // Inside adds 3 to the cell's top, so this also shows that the heading is exactly one row
    // high.
    EXPECT_EQ(p.y, grid.GetRowHeight() + 3) << "the top row sits below the heading";
    EXPECT_EQ(picture.Pixel(p.x, p.y) & 0xFFFFFF, Rgb(CVantrelGrid::kHighlightColor));
    grid.ScrollToTop();
    EXPECT_EQ(grid.GetTopRow(), 0);
    // The wheel scrolls three rows a notch and stops at the ends.
    grid.SetFocus();
    // A negative delta moves towards later rows, from 0 to 3. Five notches back would be 15 rows,
    // so the second turn has to stop at 0.
    Wheel(grid.m_hWnd, -WHEEL_DELTA);
    EXPECT_EQ(grid.GetTopRow(), 3);
    Wheel(grid.m_hWnd, 5 * WHEEL_DELTA);
    EXPECT_EQ(grid.GetTopRow(), 0);
}

TEST_F(GridTest, RowsComeAndGoUnderTheSelection) {
    struct Case {
        const char* what;
        int selected;
        // A plain function pointer is enough because the lambdas capture nothing; the grid is
        // handed to them as the argument.
        void (*change)(CVantrelGrid&);
        int rows, selectedAfter;
        const char* firstCells; // column 0 of each row
    };
    // Inserting above selected row 1 puts the empty row at index 1 and gives "0.12"; the old row 1
    // is now row 2, and the selection follows it there. Deleting row 0 with row 2 selected gives
    // "12", and the selection moves to 1.
    const Case cases[] = {
        {"append", 1, [](CVantrelGrid& g) { EXPECT_EQ(g.AddRow(), 3); }, 4, 1, "012."},
        {"insert above the selection", 1, [](CVantrelGrid& g) { EXPECT_EQ(g.AddRowAboveSelectedRow(), 1); },
         4, 2, "0.12"},
        {"insert without a selection appends", -1,
         [](CVantrelGrid& g) { EXPECT_EQ(g.AddRowAboveSelectedRow(), 3); }, 4, -1, "012."},
        {"delete above the selection", 2, [](CVantrelGrid& g) { g.DeleteRow(0); }, 2, 1, "12"},
        {"delete the selected row", 1, [](CVantrelGrid& g) { g.DeleteRow(1); }, 2, -1, "02"},
        {"delete below the selection", 0, [](CVantrelGrid& g) { g.DeleteRow(2); }, 2, 0, "01"},
        {"delete a row that is not there", 0, [](CVantrelGrid& g) { g.DeleteRow(7); }, 3, 0, "012"},
        {"fewer rows drop a selection past the end", 2, [](CVantrelGrid& g) { g.SetNumRows(2); }, 2, -1,
         "01"},
        {"delete all", 1, [](CVantrelGrid& g) { g.DeleteAllRows(); }, 0, -1, ""},
    };
    for (const Case& c : cases) {
        // Undoes the previous case: the row count returns to 3 and column 0 is rewritten.
        // HighlightRow then sets the selection anew, or clears it for -1.
        FillRows(3);
        grid.HighlightRow(c.selected);
        c.change(grid);
        EXPECT_EQ(grid.GetNumRows(), c.rows) << c.what;
        EXPECT_EQ(grid.GetSelectedRow(), c.selectedAfter) << c.what;
        std::string cells;
        for (int r = 0; r < grid.GetNumRows(); ++r) {
            const AString t = grid.GetCellText(r, 0);
            // One character per row is enough, as the row numbers here have a single digit; a dot
            // stands for an empty cell.
            cells += t.empty() ? '.' : static_cast<char>(t[0]);
        }
        EXPECT_EQ(cells, c.firstCells) << c.what;
    }
    EXPECT_TRUE(events.empty()) << "the program's changes raise nothing";
    // Cells outside the grid are ignored; a colour cell is not text.
    grid.SetCellText(5, 0, L"x");
    // The last case deleted every row, so this cell is outside by its row as well as by its
    // column.
    grid.SetCellText(0, 9, L"x");
    EXPECT_TRUE(grid.GetCellText(5, 0).empty());
    FillRows(1);
    COLORREF colour = 0;
    EXPECT_FALSE(grid.GetCellColor(0, 1, colour));
    grid.SetCellColor(0, 1, RGB(1, 2, 3));
    ASSERT_TRUE(grid.GetCellColor(0, 1, colour));
    EXPECT_EQ(colour, RGB(1, 2, 3));
    // Setting text turns a colour cell back into a text cell, so its colour can no longer be read.
    grid.SetCellText(0, 1, L"t");
    EXPECT_FALSE(grid.GetCellColor(0, 1, colour));
}

TEST_F(GridTest, ColumnsFillTheClientWidth) {
    struct Case {
        std::vector<int> widths;
        int first, minWidth;
        std::vector<int> expected;
    };
    // The client is 300 wide. Widths 100, 50, 50 sum to 200, so sharing by all gives 100 * 300 /
    // 200 = 150, then 75 and 75. With first 1, column 0 keeps its 100 and the others split 200.
    // For 200, 10, 30 the remaining 100 can't hold two columns of 60, so the total becomes 320,
    // wider than the client. A column before the first sharing one may stay below the minimum, as
    // the 5 does.
    const Case cases[] = {
        {{100, 50, 50}, -1, 20, {150, 75, 75}},
        {{10, 10, 10}, -1, 30, {100, 100, 100}},
        {{100, 50, 50}, 1, 20, {100, 100, 100}},
        {{100, 50, 150}, 1, 20, {100, 50, 150}},
        {{200, 10, 30}, 1, 60, {200, 60, 60}}, // too little room: the least width holds
        {{5, 50, 50}, 2, 20, {5, 50, 245}},
        {{100, 100, 100}, 7, 20, {100, 100, 100}}, // not a column: every column shares
    };
    for (const Case& c : cases) {
        // The current widths are the proportions for sharing, so each case sets all three again
        // after the previous one changed them.
        for (int i = 0; i < 3; ++i)
            grid.SetColumnWidth(i, c.widths[static_cast<std::size_t>(i)]);
        grid.FitColumnsInClientRect(c.first, c.minWidth);
        std::vector<int> widths;
        for (int i = 0; i < 3; ++i)
            widths.push_back(grid.GetColumnWidth(i));
        EXPECT_EQ(widths, c.expected) << "first " << c.first << " min " << c.minWidth;
    }
}

TEST_F(GridTest, ClicksAndKeysSelectAndRaiseEvents) {
    FillRows(30);
    // Read-only keeps a double click from opening an editor, so the keys that follow go to the
    // grid.
    grid.MakeReadOnly(true);
    ClickRow(2);
    ClickRow(2); // the second click on the row is a double click: it asks for the row's use
    const CRect heading = grid.GetCellRect(-1, 2);
    Click(grid.m_hWnd, heading.left + 5, heading.top + 5);
    Key(VK_DOWN);
    Key(VK_DELETE);
    Key(VK_RETURN);
    Key(VK_HOME);
    Key(VK_UP); // already at the top
    Key(VK_END);
    // End selects row 29 and scrolls until it is the last whole row in sight.
    EXPECT_EQ(grid.GetTopRow(), 30 - grid.VisibleRowCount()) << "the last row is scrolled into view";
    Key(VK_PRIOR);
    // After Page Up the selection is the top row. Aiming one row lower makes the double click
    // raise a selection change before its request for use.
    const CPoint p = Inside(grid.GetTopRow() + 1, 0);
    DoubleClick(grid.m_hWnd, p.x, p.y);
    Key(VK_F2); // read-only: no editor
    EXPECT_EQ(grid.GetEditorWindow(), nullptr);

    // Read after all the input, because the last expected events depend on where Page Up left the
    // window. The selection went from 29 to 29 - page, one row above the former top row of 30 -
    // page, so the grid scrolled by one.
    const int page = grid.VisibleRowCount();
    const int top = grid.GetTopRow();
    const std::vector<Event> expected = {
        {kGridEventSelectionChanged, -1, 2},
        {kGridEventApplyRequest, 2, 0},
        {kGridEventHeadingClicked, 2, 0},
        {kGridEventSelectionChanged, 2, 3},
        {kGridEventRemoveRequest, 3, 0},
        {kGridEventApplyRequest, 3, 0},
        {kGridEventSelectionChanged, 3, 0},
        {kGridEventSelectionChanged, 0, 29},
        {kGridEventSelectionChanged, 29, 29 - page},
        {kGridEventSelectionChanged, 29 - page, top + 1},
        {kGridEventApplyRequest, top + 1, 0},
    };
    EXPECT_EQ(events, expected);
    // A click below the rows selects nothing.
    grid.SetNumRows(2);
    // Drops the sequence already checked, so that an empty list proves the click raised nothing.
    events.clear();
    Click(grid.m_hWnd, 50, 190);
    EXPECT_TRUE(events.empty());
}

TEST_F(GridTest, CellEditorKeepsOrDropsTheText) {
    FillRows(3);
    grid.HighlightRow(1);
    // F2 and the typed keys go to the window with the focus, so the grid needs it before the first
    // case.
    grid.SetFocus();
    struct Case {
        int key;
        const char* typed;
        const char* cell;
        bool raised;
    };
    // The cases build on each other in cell (1, 0). The first turns "1" into "abc", Escape then
    // drops "zz" and leaves "abc", and the third enters "abc" again, which raises nothing.
    const Case cases[] = {
        {VK_RETURN, "abc", "abc", true},
        {VK_ESCAPE, "zz", "abc", false},
        {VK_RETURN, "abc", "abc", false}, // the same text is no change
    };
    for (const Case& c : cases) {
        events.clear();
        Key(VK_F2);
        // The handle is kept because GetEditorWindow answers null once editing ends, and the
        // visibility check below still needs it.
        HWND editor = grid.GetEditorWindow();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(GetFocus(), editor);
        Type(c.typed); // replaces the selected text
        Key(c.key);
        EXPECT_EQ(grid.GetEditorWindow(), nullptr);
        EXPECT_FALSE(IsWindowVisible(editor));
        EXPECT_EQ(GetFocus(), grid.m_hWnd) << "the focus comes back to the grid";
        EXPECT_EQ(grid.GetCellText(1, 0), AString(c.cell)) << c.typed;
        EXPECT_EQ(events.size(), c.raised ? 1u : 0u) << c.typed;
        if (c.raised) {
            // The extra parentheses keep the macro from splitting its arguments at the commas
            // inside the braces.
            EXPECT_EQ(events[0], (Event{kGridEventCellChanged, 1, 0}));
        }
    }
    // A double click opens the cell under the pointer; a click elsewhere keeps what was typed.
    const CPoint p = Inside(2, 1);
    DoubleClick(grid.m_hWnd, p.x, p.y);
    ASSERT_NE(grid.GetEditorWindow(), nullptr);
    Type("q");
    // The double click moved the selection from row 1 to row 2 and raised an event for it; only
    // what the next click causes is of interest.
    events.clear();
    ClickRow(0);
    EXPECT_EQ(grid.GetCellText(2, 1), AString(L"q"));
    // The order matters: the edit is committed and reported for its own cell before the selection
    // leaves that row.
    const std::vector<Event> expected = {{kGridEventCellChanged, 2, 1}, {kGridEventSelectionChanged, 2, 0}};
    EXPECT_EQ(events, expected);
}

} // namespace

TEST_F(GridTest, CheckCellsPaintATickAndToggleByClickAndSpaceInEnabledColumnsOnly) {
    FillRows(3);
    for (int r = 0; r < 3; ++r) {
        grid.SetCellCheck(r, 1, r == 1);
        grid.SetCellCheck(r, 2, false);
        // The list's address serves only as a recognisable non-null pointer; it is compared and
        // never followed.
        grid.SetCellData(r, 1, &events);
    }
    grid.EnableColumn(2, false);
    EXPECT_TRUE(grid.IsCheckCell(0, 1));
    EXPECT_FALSE(grid.IsCheckCell(0, 0));
    EXPECT_TRUE(grid.GetCellCheck(1, 1));
    EXPECT_EQ(grid.GetCellData(2, 1), &events);
    EXPECT_EQ(grid.GetCellData(2, 0), nullptr);

    // The box is light inside, with a dark tick only where the cell is checked.
    const Picture picture = Paint();
    // Counts dark pixels in a 9 by 9 square around the cell's centre. It reads the picture taken
    // before any click, so it tests the boxes as the program set them.
    auto darkInBox = [&](int row, int column) {
        const CRect cell = grid.GetCellRect(row, column);
        const CPoint c = cell.CenterPoint();
        int n = 0;
        for (int y = c.y - 4; y <= c.y + 4; ++y)
            for (int x = c.x - 4; x <= c.x + 4; ++x)
                n += PixelRed(picture.Pixel(x, y)) < 80;
        return n;
    };
    EXPECT_GT(darkInBox(1, 1), 6) << "checked";
    EXPECT_EQ(darkInBox(0, 1), 0) << "unchecked";
    EXPECT_EQ(PixelRed(picture.Pixel(grid.GetCellRect(0, 1).CenterPoint().x,
                                     grid.GetCellRect(0, 1).CenterPoint().y)),
              255)
        << "the inside of an enabled box";

    // A click anywhere in the cell toggles it and raises a cell change; data stays with the cell.
    const CRect box = grid.GetCellRect(0, 1);
    // Three pixels from the cell's corner rather than at its centre, to show that the whole cell
    // reacts and not just the box.
    Click(grid.m_hWnd, box.left + 3, box.top + 3);
    EXPECT_TRUE(grid.GetCellCheck(0, 1));
    EXPECT_EQ(grid.GetSelectedRow(), 0);
    ASSERT_FALSE(events.empty());
    // The click also selects row 0, so the list holds a selection event too; the cell change is
    // the last to come.
    EXPECT_EQ(events.back(), (Event{kGridEventCellChanged, 0, 1}));
    EXPECT_EQ(grid.GetCellData(0, 1), &events);
    // Time passes between the clicks so that they aren't joined into a double click.
    win32::Advance(1000);

    // The disabled column keeps its box as the program set it.
    events.clear();
    const CRect off = grid.GetCellRect(0, 2);
    Click(grid.m_hWnd, off.CenterPoint().x, off.CenterPoint().y);
    EXPECT_FALSE(grid.GetCellCheck(0, 2));
    // Only cell changes are ruled out, since a click in a disabled column may still act on the
    // row.
    for (const Event& e : events)
        EXPECT_NE(e.id, kGridEventCellChanged);
    win32::Advance(1000);

    // Space toggles the selected row's box in the enabled column.
    Key(VK_SPACE);
    // Row 0 is still selected and the click had ticked its box in column 1, so Space clears it
    // again.
    EXPECT_FALSE(grid.GetCellCheck(0, 1));
    EXPECT_EQ(events.back(), (Event{kGridEventCellChanged, 0, 1}));

    // A double click is two toggles, and never opens the editor on a box.
    events.clear();
    const CRect second = grid.GetCellRect(2, 1);
    DoubleClick(grid.m_hWnd, second.CenterPoint().x, second.CenterPoint().y);
    // The box goes from clear to ticked and back. Clear is also what an untouched box would show,
    // so the two cell changes are counted below.
    EXPECT_FALSE(grid.GetCellCheck(2, 1));
    EXPECT_EQ(grid.GetEditorWindow(), nullptr);
    int toggles = 0;
    for (const Event& e : events)
        toggles += e.id == kGridEventCellChanged;
    EXPECT_EQ(toggles, 2);
}
