// The view grid over an owner of in-memory tables: what it asks, what it writes back, tree rows, Boolean
// cells, tags and widths, and the pixels of each kind of cell.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/controls/TessarViewGrid.h"

namespace rebarscope {
namespace {

using namespace vcl;
using win32::MouseButton;

// A TColor keeps red in its lowest byte, and ColorToRGB first turns system colours such as
// clInfoBk into real ones. For clYellow, 0x00FFFF, the parts are red 255, green 255 and blue 0.
uint32_t Px(TColor c) {
    const uint32_t v = ColorToRGB(c);
    return PixelRGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// All three channels must be dark, so pure red, pure blue and the grey 128 are not ink. Several
// tests rely on this to tell black text from coloured lines and grey marks.
bool IsInk(uint32_t p) {
    return PixelRed(p) < 110 && PixelGreen(p) < 110 && PixelBlue(p) < 110;
}

// Right and bottom are exclusive, as in CellRect. Pixels outside the picture count as no ink, so a
// rectangle that lies off the picture gives 0 instead of failing; a test that expects 0 needs a
// rectangle that is really on it.
int32_t InkIn(const Picture& pic, const TRect& r) {
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            n += pic.Contains(x, y) && IsInk(pic.Pixel(x, y));
    return n;
}

// Only exact matches count, so the colour has to be in the picture's own form, as Px or PixelRGB
// returns it.
int32_t CountOf(const Picture& pic, const TRect& r, uint32_t pixel) {
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            n += pic.Contains(x, y) && pic.Pixel(x, y) == pixel;
    return n;
}

using Cell = std::pair<int, int>;

// The owner: tables of values, attributes, levels and read-only cells, and a log of what was written.
struct Owner {
    std::map<Cell, std::string> Values;
    std::map<Cell, std::function<void(TCellAttrInfo&)>> Attrs;
    std::map<int, uint8_t> Levels;
    std::set<Cell> ReadOnly;
    std::vector<std::string> Writes;
    int ValueQueries = 0;

    // The handlers hold a pointer to this owner, so it has to outlive the grid's last query. A
    // cell without an entry leaves the grid's own default in place, because each query handler
    // writes its result only when it finds something.
    void Attach(TTessarViewGrid* g) {
        g->OnQueryCellValue = [this](TObject*, int32_t c, int32_t r, std::string& v) {
            ++ValueQueries;
            if (const auto it = Values.find({c, r}); it != Values.end()) v = it->second;
        };
        g->OnUpdateCellValue = [this](TObject*, int32_t c, int32_t r, const std::string& v) {
            Values[{c, r}] = v;
            // Each write is logged as column, row and text, for example "1,2=areas", so a test can
            // check the number and order of writes as well as the final value.
            Writes.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
        };
        // The set of requested attributes is ignored: the stored function fills in its fields
        // whichever ones the grid asked for.
        g->OnQueryCellAttribute = [this](TObject*, int32_t c, int32_t r, TCellAttributes, TCellAttrInfo& a) {
            if (const auto it = Attrs.find({c, r}); it != Attrs.end()) it->second(a);
        };
        g->OnQueryRowLevel = [this](TObject*, int32_t r, uint8_t& l) {
            if (const auto it = Levels.find(r); it != Levels.end()) l = it->second;
        };
        g->OnQueryReadOnly = [this](TObject*, int32_t c, int32_t r, bool& ro) {
            if (ReadOnly.count({c, r})) ro = true;
        };
    }
    void Set(int c, int r, std::function<void(TCellAttrInfo&)> f) {
        auto& slot = Attrs[{c, r}];
        if (!slot) {
            slot = std::move(f);
            return;
        }
        // A second call for the same cell does not replace the first. The old function is copied
        // into the new one and runs before it, so where both set the same field the later call
        // wins.
        slot = [a = slot, b = std::move(f)](TCellAttrInfo& i) {
            a(i);
            b(i);
        };
    }
};

class ViewGridTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Without visual styles the controls are drawn in the classic way, which the pixel checks
        // below count on.
        win32::SetVisualStyles(false);
        Form = CreateOwned<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 420);
        Grid = new TTessarViewGrid(Form.get());
        // With no border the grid's client area starts at its window's corner, and the columns and
        // rows set below fit into it: six of 80 and twelve of 24 pixels, with their lines, stay
        // under 560 by 380. Every cell can be captured without scrolling.
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 560, 380);
        Grid->SetDefaultColWidth(80);
        Grid->SetDefaultRowHeight(24);
        Grid->SetColCount(6);
        Grid->SetRowCount(12);
    }
    void TearDown() override {
        // The form goes first and takes the grid with it, while Data, which the grid's handlers
        // point to, is still alive. Grid must not be used after this.
        Form.reset();
        HeadlessTest::TearDown();
    }
    void Show(bool withOwner = true) {
        // The owner is attached before the form is shown, so the first paint already sees its
        // values. Without it, handlers that the test has set itself stay as they are.
        if (withOwner) Data.Attach(Grid);
        Form->Show();
        Grid->SetFocus();
        Pump();
    }
    void Pump() { win32::ProcessMessages(); }
    Picture Shot() {
        // The repaint has to be processed before the capture, or the picture would show the state
        // before the test's last change.
        Grid->Invalidate();
        Pump();
        return win32::CaptureClient(Grid->Handle());
    }
    void Key(int vk) {
        win32::KeyPress(vk);
        Pump();
    }
    TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    void Click(int x, int y) {
        win32::Click(Grid->Handle(), MouseButton::Left, x, y);
        Pump();
        // The clock moves on so that two clicks in a row at the same place count as single clicks
        // and not as a double click.
        win32::Advance(1000);
    }

    // Reading a missing cell through the map adds an empty entry for it. A test that wants to know
    // whether a cell was ever written has to use Data.Values.count instead.
    std::string ValueOf(int c, int r) { return Data.Values[{c, r}]; }

    TOwnedPtr<TForm> Form;
    TTessarViewGrid* Grid = nullptr;
    Owner Data;
};

// ---- Values, attributes, tags -----------------------------------------------------------------------------
TEST_F(ViewGridTest, QueriesStartFromTheDefaultsAndCellsOutsideTheGridAskNoOne) {
    TCellAttributes seen;
    Grid->OnQueryCellAttribute = [&](TObject*, int32_t, int32_t, TCellAttributes m, TCellAttrInfo& a) {
        // The handler only keeps the mask of the last query. Its checks show that the record
        // arrives already filled with the defaults, before the owner changes anything.
        seen = m;
        EXPECT_EQ(a.FontName, "宋体");
        EXPECT_EQ(a.FontSize, 9);
        EXPECT_EQ(a.BackColor, Grid->Color());
        EXPECT_EQ(a.VertAlign, 3);
        EXPECT_EQ(a.Style, 1);
        EXPECT_EQ(a.ImageIndex, -1);
        EXPECT_EQ(a.HorzMargin, 2);
    };
    TCellAttrInfo info;
    Grid->GetCellAttribute(0, 3, info, {caHorzAlign});
    EXPECT_EQ(info.HorzAlign, 3) << "a non-editable fixed column is centred";
    Grid->GetCellAttribute(2, 3, info, {caHorzAlign, caFontName});
    EXPECT_EQ(info.HorzAlign, 0);
    EXPECT_EQ(seen, (TCellAttributes{caHorzAlign, caFontName}));
    int asked = 0;
    Grid->OnQueryCellValue = [&](TObject*, int32_t, int32_t, std::string&) { ++asked; };
    // The text starts as "x" so that the empty result proves the grid cleared it. Column 9 and row
    // 99 lie outside the 6 columns and 12 rows.
    std::string v = "x";
    Grid->GetCellValue(9, 1, v);
    Grid->GetCellAttribute(1, 99, info, {caMergeID});
    EXPECT_EQ(v, "");
    EXPECT_EQ(asked, 0);
    Grid->SetOptions(Grid->Options() + TGridOptions{goShowRowNo});
    Grid->OnQueryCellValue = nullptr;
    Grid->GetCellValue(0, 7, v);
    EXPECT_EQ(v, "7") << "the row index of a row-number cell";
}

TEST_F(ViewGridTest, TagsFollowTheCountsAndMovesAndBadIndicesRaise) {
    // The grid starts smaller than the fixture made it, so that the later growth to 8 rows shows
    // both sides: old rows keep tag and flag, new ones start with tag 0 and expanded.
    Grid->SetRowCount(5);
    for (int r = 0; r < 5; ++r)
        Grid->SetRowTag(r, 100 + r);
    Grid->SetRowExpanded(2, false);
    Grid->SetRowCount(8);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Grid->GetRowTag(r), 100 + r);
    for (int r = 5; r < 8; ++r) {
        EXPECT_EQ(Grid->GetRowTag(r), 0);
        EXPECT_TRUE(Grid->RowExpanded(r));
    }
    EXPECT_FALSE(Grid->RowExpanded(2));
    // Moving row 1 to place 3 shifts the two rows between up by one. The tags 100, 101, 102, 103
    // become 100, 102, 103, 101, and the collapsed flag goes from row 2 to row 1 with its row.
    Grid->MoveRow(1, 3);
    EXPECT_EQ(Grid->GetRowTag(3), 101);
    EXPECT_EQ(Grid->GetRowTag(1), 102);
    EXPECT_FALSE(Grid->RowExpanded(1)) << "the flag moves with its row";
    Grid->SetColTag(1, 7);
    Grid->MoveColumn(1, 4);
    EXPECT_EQ(Grid->GetColTag(4), 7);
    try {
        Grid->GetRowTag(8);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, SInvalidRowIndex);
    }
    // The grid has six columns, so 6 is the first index past the end. The setters and the moves
    // have to raise for it too, not just the readers.
    EXPECT_THROW(Grid->SetColTag(6, 1), Exception);
    EXPECT_THROW(Grid->SetRowExpandedChecked(-1, true), Exception);
    EXPECT_THROW(Grid->MoveColumn(0, 6), Exception);
    EXPECT_EQ(TTessarCustomViewGrid::ColumnLetters(26), "Z");
    EXPECT_EQ(TTessarCustomViewGrid::ColumnLetters(27), "AA");
    EXPECT_EQ(TTessarCustomViewGrid::ColumnLetters(255), "IU");
    EXPECT_EQ(TTessarCustomViewGrid::ColumnLetters(256), "");
}

TEST_F(ViewGridTest, RowNumbersStartAfterTheNonEditableFixedRows) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goShowRowNo});
    EXPECT_EQ(Grid->RowNumberText(0), "");
    EXPECT_EQ(Grid->RowNumberText(1), "1");
    // Of the two fixed rows one is now editable. Row 0 stays a plain heading without a number and
    // the count begins at row 1, still within the fixed rows.
    Grid->SetFixedRows(2);
    Grid->SetFixedEditRows(1);
    EXPECT_EQ(Grid->RowNumberText(0), "");
    EXPECT_EQ(Grid->RowNumberText(1), "1") << "an editable fixed row is numbered";
    Show();
    const Picture p = Shot();
    EXPECT_EQ(InkIn(p, Grid->CellRect(0, 0)), 0);
    EXPECT_GT(InkIn(p, Grid->CellRect(0, 1)), 0);
}

// ---- Pictures ---------------------------------------------------------------------------------------------
TEST_F(ViewGridTest, WithoutHandlersOnlyTheColourAndTheGridLines) {
    Show(false);
    const Picture p = Shot();
    // The cell is away from the focused one at (1, 1), so no focus rectangle disturbs the count.
    // CellRect leaves out the grid lines, which is why its Right and Bottom are the first pixels
    // of the lines themselves.
    const TRect c = Grid->CellRect(2, 3);
    EXPECT_EQ(CountOf(p, c, Px(Grid->Color())), c.Width() * c.Height());
    EXPECT_EQ(p.Pixel(c.Right, c.Top + 5), Px(Grid->GridLineColor()));
    EXPECT_EQ(p.Pixel(c.Left + 5, c.Bottom), Px(Grid->GridLineColor()));
}

TEST_F(ViewGridTest, LinesOfCellsInBoundLineColourTheirJointAndDiagonals) {
    Grid->SetBoundLineColor(clBlue);
    Data.Set(1, 1, [](TCellAttrInfo& a) { a.BottomLine = 3; });
    Data.Set(3, 2, [](TCellAttrInfo& a) { a.BottomLine = 3; });
    Data.Set(2, 3, [](TCellAttrInfo& a) { a.RightLine = 3; });
    Data.Set(4, 4, [](TCellAttrInfo& a) {
        a.Diagonal = 1;
        a.AntiDiagonal = 1;
    });
    Show();
    const Picture p = Shot();
    const TRect c = Grid->CellRect(1, 1);
    const int32_t nextTop = Grid->CellRect(1, 2).Top;
    // A line of thickness 3 takes the grid line below the cell and the cell's last two pixel rows.
    // If the cell ends at 49, the next row starts at 50 and the line covers 47, 48 and 49. That
    // also explains why the content rectangle loses 2 pixels and not 3.
    for (int32_t dy = 1; dy <= 3; ++dy)
        EXPECT_EQ(p.Pixel(c.Left + 10, nextTop - dy), Px(clBlue)) << dy;
    EXPECT_NE(p.Pixel(c.Left + 10, nextTop - 4), Px(clBlue));
    EXPECT_EQ(p.Pixel(c.Left + 10, nextTop), Px(clWhite)) << "the next row starts as before";
    TRect content;
    Grid->GetCellContentRect(1, 1, c, content);
    EXPECT_EQ(content.Bottom, c.Bottom - 2) << "the text keeps off the line";

    // The joint of (2, 2): its right neighbour's bottom line and its lower neighbour's right line are thick.
    const TRect j = Grid->CellRect(2, 2);
    EXPECT_EQ(p.Pixel(j.Right - 2, j.Bottom - 2), Px(clBlue));
    const TRect k = Grid->CellRect(3, 1);
    EXPECT_EQ(p.Pixel(k.Right - 2, k.Bottom - 2), Px(clWhite)) << "no joint where the neighbours are thin";

    const TRect d = Grid->CellRect(4, 4);
    // The point follows the slope of the diagonal in whole pixels: 4 across in a cell of 80 by 24
    // is 4 * 24 / 80, so 1 down.
    EXPECT_EQ(p.Pixel(d.Left + 4, d.Top + 4 * d.Height() / d.Width()), Px(clBlue));
    const TPoint mid = Centre(d);
    EXPECT_EQ(CountOf(p, {mid.X - 1, mid.Y - 1, mid.X + 2, mid.Y + 2}, Px(clBlue)) > 0, true) << "they cross";
    EXPECT_EQ(p.Pixel(d.Right - 5, d.Top + 1), Px(clWhite));
}

TEST_F(ViewGridTest, CheckBoxesForTrueFalseAndOtherTexts) {
    for (int c = 1; c <= 3; ++c)
        Data.Set(c, 1, [](TCellAttrInfo& a) { a.DataType = dtBoolean; });
    Data.Values[{1, 1}] = "T";
    Data.Values[{2, 1}] = "F";
    Data.Values[{3, 1}] = "yes";
    Grid->SetOptions(Grid->Options() - TGridOptions{goAllowCheckBoxGrayed});
    Show();
    // This works out where the box should be: the content is inset by 2, the side is at most 13,
    // and the box is centred and shifted by one. An inset area of 76 by 20 from (0, 0) gives a
    // side of 13 at (32, 4).
    auto box = [&](int c) {
        TRect r;
        Grid->GetCellContentRect(c, 1, Grid->CellRect(c, 1), r);
        r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
        const int32_t s = std::min(13, r.Height() + 1);
        const int32_t left = (r.Left + r.Right - s) / 2 + 1, top = (r.Top + r.Bottom - s) / 2 + 1;
        return TRect{left, top, left + s, top + s};
    };
    Picture p = Shot();
    // Three pixels of frame are cut from each side, so for a box of 13 only the 7 by 7 field with
    // the mark is examined.
    const auto inner = [](TRect b) { return TRect{b.Left + 3, b.Top + 3, b.Right - 3, b.Bottom - 3}; };
    EXPECT_GT(InkIn(p, inner(box(1))), 4) << "the check mark of T";
    EXPECT_EQ(InkIn(p, inner(box(2))), 0) << "F: an empty box";
    EXPECT_NE(p.Pixel(box(2).Left, box(2).Top), Px(clWhite)) << "F: the box is drawn";
    EXPECT_EQ(CountOf(p, Grid->CellRect(3, 1), Px(clWhite)),
              Grid->CellRect(3, 1).Width() * Grid->CellRect(3, 1).Height())
        << "\"yes\" draws nothing";
    Grid->SetOptions(Grid->Options() + TGridOptions{goAllowCheckBoxGrayed});
    p = Shot();
    EXPECT_NE(p.Pixel(box(3).Left, box(3).Top), Px(clWhite)) << "grayed with the option";
    // The grey mark is too light for IsInk, so no ink alone would also fit an empty box. The next
    // check, that the field is not all white, shows that a mark is there.
    EXPECT_EQ(InkIn(p, inner(box(3))), 0) << "a grey mark, no black";
    EXPECT_NE(CountOf(p, inner(box(3)), Px(clWhite)), inner(box(3)).Width() * inner(box(3)).Height());
}

TEST_F(ViewGridTest, ARightImageWiderThanItsCellLeavesNoRoomForTheText) {
    TCustomImageList images(nullptr);
    images.SetSize(100, 10);
    // The image is opaque green and 100 pixels wide against a column of 80, so it must be clipped
    // and leaves nothing for the text.
    images.AddPixels(std::vector<uint32_t>(100 * 10, 0xFF00FF00));
    Grid->SetImages(&images);
    Data.Values[{1, 1}] = "text";
    Data.Set(1, 1, [](TCellAttrInfo& a) {
        a.ImageIndex = 0;
        a.ImageLayout = 1;
    });
    Data.Values[{2, 1}] = "text";
    Show();
    const Picture p = Shot();
    const TRect c = Grid->CellRect(1, 1);
    // The ink check on the cell's top row expects the focus rectangle there, so the test first
    // makes sure that this cell is the current one.
    ASSERT_EQ(Grid->Current, (TGridCoord{1, 1}));
    EXPECT_EQ(p.Pixel(c.Left + 3, (c.Top + c.Bottom) / 2), PixelRGB(0, 255, 0)) << "clipped to the cell";
    EXPECT_EQ(p.Pixel(c.Right + 2, (c.Top + c.Bottom) / 2), Px(clWhite)) << "not beyond it";
    EXPECT_EQ(InkIn(p, {c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom - 1}), 0) << "no text";
    EXPECT_GT(InkIn(p, {c.Left, c.Top, c.Right, c.Top + 1}), 10) << "only the focus rectangle";
    EXPECT_GT(InkIn(p, Grid->CellRect(2, 1)), 0);
    // The image list is a local that dies before TearDown frees the form, so the grid has to let
    // go of it here.
    Grid->SetImages(nullptr);
}

TEST_F(ViewGridTest, CommentMarksAreRedTrianglesAlsoWithoutShowComment) {
    Data.Set(2, 2, [](TCellAttrInfo& a) {
        a.ShowComment = true;
        a.Comment = "note";
    });
    for (const bool show : {true, false}) {
        Grid->ShowComment = show;
        // The form is shown once, in the first pass. The second only changes the flag and captures
        // again.
        if (show) Show();
        const Picture p = Shot();
        const TRect c = Grid->CellRect(2, 2);
        for (int32_t i = 0; i < 5; ++i) {
            // The mark is a right triangle against the cell's right edge: its five rows hold 5, 4,
            // 3, 2 and 1 red pixels.
            EXPECT_EQ(CountOf(p, {c.Left, c.Top + i, c.Right, c.Top + i + 1}, PixelRGB(255, 0, 0)), 5 - i)
                << i;
            EXPECT_EQ(p.Pixel(c.Right - 1, c.Top + i), PixelRGB(255, 0, 0));
        }
        EXPECT_EQ(CountOf(p, Grid->CellRect(3, 2), PixelRGB(255, 0, 0)), 0);
    }
}

TEST_F(ViewGridTest, ChineseTextInANarrowColumnBreaksBetweenCharacters) {
    Grid->SetColWidths(2, 40);
    Grid->SetRowHeights(1, 60);
    Data.Values[{2, 1}] = "钢筋混凝土结构";
    Show();
    TBitmap measure;
    measure.SetSize(1, 1);
    TCanvas* canvas = measure.Canvas();
    canvas->Font()->Assign(Grid->Font());
    // The column is 40 wide and the default margin takes 2 pixels on each side, which leaves 36
    // for the text.
    const std::vector<std::string> lines = CutTextLines(canvas, "钢筋混凝土结构", 36);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.size() % 2, 0u) << "whole double-byte characters";
        EXPECT_LE(canvas->TextWidth(l), 36);
        joined += l;
    }
    // Joined again, the pieces must give the original text, so a break neither drops nor adds a
    // character.
    EXPECT_EQ(joined, "钢筋混凝土结构");
    EXPECT_EQ(CutTextLines(canvas, "ab\r\ncd", 500), (std::vector<std::string>{"ab", "cd"}));
    const Picture p = Shot();
    const TRect c = Grid->CellRect(2, 1);
    int32_t bands = 0;
    bool in = false;
    for (int32_t y = c.Top; y < c.Bottom; ++y) {
        const bool ink = InkIn(p, {c.Left, y, c.Right, y + 1}) > 0;
        // A band starts where a pixel row with ink follows one without. Gaps inside a character
        // can split a line of text into more bands, so the check asks for at least two and not for
        // an exact number.
        bands += ink && !in;
        in = ink;
    }
    EXPECT_GE(bands, 2);
    EXPECT_EQ(InkIn(p, {c.Right + 1, c.Top, c.Right + 20, c.Bottom}), 0) << "nothing spills over";
}

TEST_F(ViewGridTest, AHandledDrawCellKeepsBackgroundAndLinesAndDropsTheText) {
    Grid->SetBoundLineColor(clRed);
    Data.Values[{2, 2}] = "hidden";
    Data.Set(2, 2, [](TCellAttrInfo& a) {
        a.BackColor = clYellow;
        a.BottomLine = 2;
        a.ShowComment = true;
    });
    Grid->OnDrawCell = [](TObject*, TCanvas*, int32_t c, int32_t r, TRect, TGridDrawState, bool& handled) {
        handled = c == 2 && r == 2;
    };
    Show();
    const Picture p = Shot();
    const TRect c = Grid->CellRect(2, 2);
    EXPECT_EQ(p.Pixel(c.Left + 4, c.Top + 8), Px(clYellow));
    EXPECT_EQ(p.Pixel(c.Left + 4, c.Bottom - 1), Px(clRed));
    EXPECT_EQ(InkIn(p, c), 0);
    // Of the two pixels of the bottom line one falls on the grid line outside the cell, so just
    // one row of red remains inside. A comment mark has the same red and would add 15 pixels to
    // the count.
    EXPECT_EQ(CountOf(p, c, PixelRGB(255, 0, 0)), c.Width()) << "the bottom line only, no comment mark";
}

TEST_F(ViewGridTest, TreeRowsFoldByTheirButtonAndDrawTheirLines) {
    Grid->SetIsTree(true);
    // Row 1 has children 2 and 3; row 3 has child 4; row 5 is another root.
    Data.Levels = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 0}};
    for (int r = 1; r <= 5; ++r)
        Data.Values[{1, r}] = "n" + std::to_string(r);
    Show();
    EXPECT_EQ(Grid->GetParentRow(4), 3);
    EXPECT_EQ(Grid->GetParentRow(3), 1);
    EXPECT_EQ(Grid->GetParentRow(1), -1);
    EXPECT_TRUE(Grid->HasChildren(1));
    EXPECT_FALSE(Grid->HasChildren(2));
    // The count takes in the whole subtree: rows 2 and 3, and row 4 below row 3.
    EXPECT_EQ(Grid->DescendantCount(1), 3);
    const TRect cell = Grid->CellRect(1, 1);
    // The click lands 10 pixels from the cell's left edge. The button is centred at 7 and reaches
    // 5 to either side, so the point is inside it.
    const TPoint button{cell.Left + 10, (cell.Top + cell.Bottom) / 2};
    Picture p = Shot();
    // The button of row 1 (level 0): a square around (left + margin + 5, middle) in the line colour.
    const int32_t bx = cell.Left + 2 + 5, by = (cell.Top + cell.Bottom) / 2;
    EXPECT_EQ(p.Pixel(bx - 5, by), Px(Grid->GridLineColor()));
    EXPECT_EQ(p.Pixel(bx + 5, by - 2), Px(Grid->GridLineColor()));
    // A pixel inside the button but off its sign gives the button's background. The place of the
    // plus's upright is compared with it before the fold and with the line colour after.
    const uint32_t back = p.Pixel(bx - 3, by - 3);
    EXPECT_NE(back, Px(Grid->GridLineColor()));
    EXPECT_EQ(p.Pixel(bx, by - 2), back) << "expanded: a minus, no plus";
    EXPECT_EQ(p.Pixel(bx + 2, by), Px(Grid->GridLineColor())) << "the minus";
    EXPECT_EQ(p.Pixel(bx, by + 7), Px(Grid->GridLineColor())) << "the line down to the children";
    const TRect r2 = Grid->CellRect(1, 2);
    EXPECT_EQ(p.Pixel(r2.Left + 2 + 5, (r2.Top + r2.Bottom) / 2 - 3), Px(Grid->GridLineColor()))
        << "a child's line from its parent";

    const int32_t heightBefore = Grid->RowHeights(4);
    Click(button.X, button.Y);
    EXPECT_FALSE(Grid->RowExpanded(1));
    EXPECT_FALSE(Grid->EditorMode()) << "the button opens no editor";
    // Folded rows stay in the grid with height 0, so row indices and values do not shift. They
    // take no grid line either, which is why row 5 follows row 1 after a single pixel.
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(Grid->RowHeights(r), 0) << r;
    EXPECT_EQ(Grid->CellRect(1, 5).Top, Grid->CellRect(1, 1).Bottom + 1) << "the next root moves up";
    p = Shot();
    EXPECT_EQ(p.Pixel(bx, by - 2), Px(Grid->GridLineColor())) << "collapsed: the plus";
    Click(button.X, button.Y);
    EXPECT_TRUE(Grid->RowExpanded(1));
    // The height was noted before the fold, as a folded row's own height reads 0 and would not
    // show what has to come back.
    EXPECT_EQ(Grid->RowHeights(4), heightBefore) << "heights kept";

    // A row selection on a parent covers its descendants.
    Grid->Selections()->Add(std::make_unique<TRowSelection>(3, 3), true);
    EXPECT_EQ(Grid->Selections()->Last()->Rect().Bottom, 4);
}

TEST_F(ViewGridTest, SpaceAndClicksToggleBooleanCellsThatAreNotReadOnly) {
    for (int c = 1; c <= 2; ++c)
        Data.Set(c, 1, [](TCellAttrInfo& a) { a.DataType = dtBoolean; });
    // A lower case "t" counts as true as well; the grid writes the result back as an upper case
    // "F".
    Data.Values[{1, 1}] = "t";
    Data.Values[{2, 1}] = "F";
    Data.ReadOnly.insert({2, 1});
    Show();
    Grid->SetCol(1);
    Grid->SetRow(1);
    win32::TypeText(" ");
    Pump();
    EXPECT_EQ(ValueOf(1, 1), "F");
    EXPECT_FALSE(Grid->EditorMode()) << "a Boolean cell never opens the editor";
    // The log is emptied so that an attempt to write the read-only cell would stand out, even one
    // that wrote the same value.
    Data.Writes.clear();
    Grid->SetCol(2);
    EXPECT_EQ(Grid->Col(), 2);
    win32::TypeText(" ");
    Pump();
    EXPECT_EQ(ValueOf(2, 1), "F") << "the owner's read-only cell keeps its value";
    EXPECT_TRUE(Data.Writes.empty());

    // Without the box switch a click anywhere in the cell toggles it.
    Grid->SetOptions(Grid->Options() - TGridOptions{goBoolClickBoxSwitch});
    const TRect c = Grid->CellRect(1, 1);
    // The focus is still on column 2, so this one click both moves to the cell and toggles it.
    // Three pixels from the left edge is well outside the check box in the middle.
    Click(c.Left + 3, Centre(c).Y);
    EXPECT_EQ(ValueOf(1, 1), "T");
    Click(c.Left + 3, Centre(c).Y);
    EXPECT_EQ(ValueOf(1, 1), "F");
    Grid->SetOptions(Grid->Options() + TGridOptions{goBoolClickBoxSwitch});
    const TPoint mid = Centre(c);
    Click(mid.X + 1, mid.Y + 1);
    EXPECT_EQ(ValueOf(1, 1), "T") << "a click in the box";
    // The value is T from the click before, so a wrong toggle would show as F. The last click in
    // the box then proves that the cell still reacts.
    Click(c.Left + 3, mid.Y);
    EXPECT_EQ(ValueOf(1, 1), "T") << "a click beside it does nothing";
    Click(mid.X + 1, mid.Y + 1);
    EXPECT_EQ(ValueOf(1, 1), "F");
}

TEST_F(ViewGridTest, EditingAMergedAreaWritesOneValueAtItsTopLeft) {
    for (int c = 1; c <= 3; ++c)
        Data.Set(c, 2, [](TCellAttrInfo& a) { a.MergeID = 5; });
    Data.Values[{1, 2}] = "area";
    Show();
    // The test enters the area at its last cell, where the owner has no value. The text that comes
    // up can only be that of the top left cell (1, 2).
    Grid->SetCol(3);
    Grid->SetRow(2);
    EXPECT_EQ(Grid->GetEditText(3, 2), "area");
    win32::KeyPress(VK_F2);
    Pump();
    ASSERT_TRUE(Grid->InplaceEdit);
    EXPECT_EQ(Grid->InplaceEdit->Text(), "area");
    win32::TypeText("s");
    Pump();
    // Leaving the cell commits the edit. One write is expected for the whole area, addressed to
    // its top left cell and not to the cell where the typing took place.
    Key(VK_DOWN);
    EXPECT_EQ(Data.Writes, std::vector<std::string>{"1,2=areas"});
    EXPECT_EQ(Data.Values.count({3, 2}), 0u);
    // The same text written again is no change.
    Grid->SetEditText(2, 2, "areas");
    EXPECT_EQ(Data.Writes.size(), 1u);
}

TEST_F(ViewGridTest, ADoubleClickOnTheLastColumnsBorderFitsItToItsWidestText) {
    Grid->SetColCount(4);
    Data.Values[{3, 1}] = "a considerably longer text";
    Data.Values[{3, 2}] = "short";
    Show();
    // The width is that of the longest text plus the margin of 2 pixels on each side.
    const int32_t expected = MeasureText(Grid->Font(), "a considerably longer text").cx + 4;
    const TRect c = Grid->CellRect(3, 1);
    // The last column has no neighbour to its right, so the double click is aimed one pixel inside
    // its right edge.
    win32::DoubleClick(Grid->Handle(), MouseButton::Left, c.Right - 1, c.Top + 5);
    Pump();
    EXPECT_EQ(Grid->ColWidths(3), expected);
    Data.Values.clear();
    EXPECT_EQ(Grid->AutoColWidth(3), 10) << "at least 10 pixels";
}

TEST_F(ViewGridTest, APictureOfEveryKindOfCell) {
    TCustomImageList images(nullptr);
    images.SetSize(12, 12);
    images.AddPixels(std::vector<uint32_t>(144, 0xFF2080FF));
    Grid->SetImages(&images);
    Grid->SetIsTree(true);
    Grid->SetBoundLineColor(clNavy);
    Grid->SetOptions(Grid->Options() + TGridOptions{goShowRowNo, goAllowCheckBoxGrayed});
    Data.Levels = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 0}};
    // Rows with values start at 1, so the first name is an unused filler for the heading row.
    const char* names[] = {"", "梁", "KL1", "KL2", "KL2a", "柱"};
    for (int r = 1; r <= 5; ++r)
        Data.Values[{1, r}] = names[r];
    for (int r = 1; r <= 3; ++r)
        Data.Set(2, r, [](TCellAttrInfo& a) { a.DataType = dtBoolean; });
    Data.Values[{2, 1}] = "T";
    Data.Values[{2, 2}] = "F";
    Data.Values[{2, 3}] = "?";
    Data.Values[{3, 1}] = "右对齐";
    Data.Set(3, 1, [](TCellAttrInfo& a) {
        a.HorzAlign = 2;
        a.BottomLine = 3;
        a.FontColor = clRed;
    });
    Data.Values[{3, 2}] = "图像";
    Data.Set(3, 2, [](TCellAttrInfo& a) { a.ImageIndex = 0; });
    Data.Set(3, 3, [](TCellAttrInfo& a) {
        a.Diagonal = 1;
        a.AntiDiagonal = 1;
        a.BackColor = clInfoBk;
    });
    Data.Values[{4, 1}] = "合并";
    for (int c = 4; c <= 5; ++c)
        Data.Set(c, 1, [](TCellAttrInfo& a) {
            a.MergeID = 3;
            a.ShowComment = true;
        });
    Data.Values[{4, 2}] = "钢筋混凝土结构的长文字";
    Grid->SetRowHeights(2, 40);
    Show();
    const Picture p = Shot();
    // The picture is written out to be looked at. The test itself only makes sure that painting
    // all these kinds of cells together works and that the first tree cell has text.
    WritePng("view-grid-cells.png", p);
    EXPECT_GT(InkIn(p, Grid->CellRect(1, 1)), 0);
    Grid->SetImages(nullptr);
}

// ---- Comments and the size readout ------------------------------------------------------------------------
TEST_F(ViewGridTest, HoveringACommentedCellShowsTheCalloutBesideItAndLeavingTheGridHidesIt) {
    Data.Set(2, 3, [](TCellAttrInfo& a) {
        a.ShowComment = true;
        a.Comment = "钢筋保护层";
    });
    for (int c = 3; c <= 4; ++c)
        Data.Set(c, 6, [](TCellAttrInfo& a) {
            a.MergeID = 9;
            a.ShowComment = true;
            a.Comment = "merged";
        });
    Show();
    const HWND g = Grid->Handle();
    const TRect c = Grid->CellRect(2, 3);
    win32::MouseMove(g, c.Left + 10, c.Top + 10);
    Pump();
    // The grid creates the callout at the first hover over a commented cell, so it can be fetched
    // only after the mouse move.
    TCustomCommentBox* box = Grid->CommentBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Left(), c.Right);
    EXPECT_EQ(box->Top(), c.Top - 10);
    EXPECT_EQ(box->Memo()->Text(), "钢筋保护层");
    EXPECT_TRUE(IsWindowVisible(box->Memo()->Handle()));
    EXPECT_EQ(box->Memo()->Left(), box->Left() + 15);
    // The grid paints first, with the callout's pointer and shadow, and the memo afterwards. Its
    // frame is drawn outside its client area and is checked pixel by pixel below, so the memo gets
    // a paint of its own before the capture.
    Grid->Invalidate();
    Pump();
    box->Memo()->Invalidate();
    Pump();
    const Picture p = win32::CaptureClient(g);
    WritePng("view-grid-comment.png", p);
    const TRect memo = box->Memo()->BoundsRect();
    EXPECT_EQ(p.Pixel(memo.Right - 3, memo.Bottom - 3), Px(clInfoBk));
    EXPECT_GT(InkIn(p, memo), 10) << "the comment's text";
    // The memo's frame: its outermost ring of pixels black, the three rings within in the callout's colour,
    // and the text inside them.
    for (int ring = 0; ring < 4; ++ring) {
        const int left = memo.Left + ring, top = memo.Top + ring, right = memo.Right - 1 - ring,
                  bottom = memo.Bottom - 1 - ring;
        const uint32_t want = ring == 0 ? 0u : Px(clInfoBk);
        int wrong = 0;
        for (int x = left; x <= right; ++x)
            wrong += (p.Pixel(x, top) != want) + (p.Pixel(x, bottom) != want);
        for (int y = top; y <= bottom; ++y)
            wrong += (p.Pixel(left, y) != want) + (p.Pixel(right, y) != want);
        EXPECT_EQ(wrong, 0) << "ring " << ring;
    }
    EXPECT_EQ(box->Memo()->ClientWidth(), memo.Width() - 8);
    EXPECT_EQ(box->Memo()->ClientHeight(), memo.Height() - 8);
    // The point (3, 9) lies within the triangle (0, 10), (3, 5), (6, 10) at the tip of the
    // pointer.
    EXPECT_EQ(p.Pixel(box->Left() + 3, box->Top() + 9), 0u) << "the corner's triangle";
    // The memo ends 3 pixels before the box does, so a point 2 pixels from the right edge shows
    // the bare shadow.
    EXPECT_EQ(p.Pixel(box->Left() + box->Width() - 2, box->Top() + 20), PixelRGB(128, 128, 128))
        << "the shadow";

    const TRect other = Grid->CellRect(1, 4);
    win32::MouseMove(g, other.Left + 5, other.Top + 5);
    Pump();
    EXPECT_FALSE(box->Visible());
    EXPECT_FALSE(IsWindowVisible(box->Memo()->Handle()));

    const TRect m = Grid->CellRect(3, 6);
    win32::MouseMove(g, m.Left + 5, m.Top + 5);
    Pump();
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Left(), Grid->CellRect(4, 6).Right) << "beside the whole merged area";
    EXPECT_EQ(box->Memo()->Text(), "merged");

    // The point is inside the form, which is 640 by 420, but beyond the grid's 560 by 380. The
    // mouse thus leaves the grid without passing over another cell.
    POINT outside{600, 400};
    ClientToScreen(Form->Handle(), &outside);
    win32::MouseMoveScreen(outside.x, outside.y);
    Pump();
    EXPECT_FALSE(box->Visible()) << "leaving the grid hides it";

    Grid->ShowComment = false;
    win32::MouseMove(g, c.Left + 10, c.Top + 10);
    Pump();
    EXPECT_FALSE(box->Visible());
}

TEST_F(ViewGridTest, DraggingABorderShowsTheSizeInPixelsAndMillimetres) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goRowSizing});
    Show();
    const HWND g = Grid->Handle();
    const TRect h = Grid->CellRect(1, 0);
    win32::MouseDown(g, MouseButton::Left, h.Right, 5);
    Pump();
    ASSERT_EQ(Grid->GridState, gsColSizing);
    TCustomHintBox* hint = Grid->HintBox();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->Shown());
    RECT wr{};
    GetWindowRect(hint->Handle(), &wr);
    // The readout stands 15 pixels left of the pointer and 10 below it, the offset PlaceSizingHint
    // uses for columns. It is a popup window, so the expected point is converted to screen
    // coordinates.
    POINT at{h.Right - 15, 5 + 10};
    ClientToScreen(g, &at);
    EXPECT_EQ(wr.left, at.x);
    EXPECT_EQ(wr.top, at.y);
    // The sizing line may stand a little off the pointer, and the grid keeps that distance while
    // dragging. Taking it off the target puts the line, not the pointer, exactly 96 pixels from
    // the column's left edge.
    const int32_t ofs = Grid->SizingPos - h.Right;
    win32::MouseMove(g, h.Left + 96 - ofs, 5);
    Pump();
    EXPECT_EQ(hint->Text(), "宽度: 96 象素 (25.4 毫米)");
    GetWindowRect(hint->Handle(), &wr);
    // The window is sized anew with each text: the text's width plus 10.
    EXPECT_EQ(wr.right - wr.left, MeasureText(hint->Font(), hint->Text()).cx + 10);
    EXPECT_EQ(SendMessage(hint->Handle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    WritePng("view-grid-readout.png", win32::CaptureWindow(hint->Handle()));
    win32::MouseUp(g, MouseButton::Left, h.Left + 96 - ofs, 5);
    Pump();
    EXPECT_FALSE(hint->Shown());
    EXPECT_EQ(Grid->ColWidths(1), 96);

    const TRect v = Grid->CellRect(0, 2);
    // The pause keeps this press from being paired with the one before as a double click, which
    // would fit the size instead of starting a drag.
    win32::Advance(1000);
    win32::MouseDown(g, MouseButton::Left, 5, v.Bottom);
    Pump();
    ASSERT_EQ(Grid->GridState, gsRowSizing);
    const int32_t rowOfs = Grid->SizingPos - v.Bottom;
    win32::MouseMove(g, 5, v.Top + 48 - rowOfs);
    Pump();
    // At 96 pixels per inch 48 pixels are half an inch, 12.7 mm. The same readout window now
    // serves the rows with the other wording.
    EXPECT_EQ(hint->Text(), "高度: 48 象素 (12.7 毫米)");
    win32::MouseUp(g, MouseButton::Left, 5, v.Top + 48 - rowOfs);
    Pump();
    EXPECT_FALSE(hint->Shown());
}

// ---- A colour column --------------------------------------------------------------------------------------
TEST_F(ViewGridTest, AColourColumnDrawsSwatchesAndItsListSetsTheNumber) {
    // The cells hold colours as decimal TColor numbers with red in the lowest byte: 255 is red and
    // 65280, or 0xFF00, is green.
    Data.Values[{2, 1}] = "255";
    Data.Values[{2, 2}] = "65280";
    Grid->OnQueryEditStyle = [](TObject*, int32_t c, int32_t, TEditStyle& s) {
        if (c == 2) s = esColorList;
    };
    Grid->OnDrawCell = [this](TObject*, TCanvas* cv, int32_t c, int32_t r, TRect rect, TGridDrawState,
                              bool& handled) {
        // Other columns and the heading row return with handled untouched, so the grid draws their
        // text as usual.
        if (c != 2 || r < 1) return;
        cv->Brush()->SetColor(static_cast<TColor>(StrToIntDef(ValueOf(c, r), 0)));
        cv->FillRect({rect.Left + 3, rect.Top + 3, rect.Right - 3, rect.Bottom - 3});
        handled = true;
    };
    Show();
    Picture p = Shot();
    const TPoint red = Centre(Grid->CellRect(2, 1)), green = Centre(Grid->CellRect(2, 2));
    EXPECT_EQ(p.Pixel(red.X, red.Y), PixelRGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(green.X, green.Y), PixelRGB(0, 255, 0));

    Grid->SetCol(2);
    Grid->SetRow(1);
    // Alt has to be down while the arrow key is pressed, since the arrow alone would not open the
    // list. It is released again so that the keys after it arrive without Alt.
    auto altDown = [&] {
        win32::KeyDown(VK_MENU);
        win32::KeyPress(VK_DOWN);
        win32::KeyUp(VK_MENU);
        Pump();
    };
    Key(VK_F2);
    altDown();
    ASSERT_TRUE(Grid->InplaceEdit);
    ASSERT_TRUE(Grid->InplaceEdit->ListVisible());
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_RETURN);
    // 65535 is 0xFFFF, full red and full green. Moving through the open list writes nothing; the
    // single entry comes from Enter, which also ends the editing.
    EXPECT_EQ(Data.Writes, std::vector<std::string>{"2,1=65535"}) << "yellow, two rows above red";
    EXPECT_FALSE(Grid->EditorMode());
    p = Shot();
    EXPECT_EQ(p.Pixel(red.X, red.Y), PixelRGB(255, 255, 0));

    // A change of the grid's size closes an open list without taking its value.
    Key(VK_F2);
    altDown();
    ASSERT_TRUE(Grid->InplaceEdit->ListVisible());
    // The selection is moved first, so a list that took its value on closing would add a second
    // write. The log still holds only the one from before.
    Key(VK_DOWN);
    Grid->SetBounds(0, 0, 500, 360);
    Pump();
    EXPECT_FALSE(Grid->InplaceEdit->ListVisible());
    EXPECT_EQ(Data.Writes.size(), 1u);
}

} // namespace
} // namespace rebarscope
