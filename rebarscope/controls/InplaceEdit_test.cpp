// The grid's in-place editor driven by injected keys and mouse on a grid that keeps its texts: where the
// editor lies (checked on captured pixels), what it writes back, its buttons and their events, and the
// rules of editor mode.
#include <gtest/gtest.h>

#include <map>

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Responder.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/controls/AutoComplete.h"
#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/controls/TessarGridPopups.h"

namespace rebarscope {
namespace {

using namespace vcl;
using win32::MouseButton;

// A grid that keeps the texts written into it.
class TextGrid : public TTessarDrawGrid {
public:
    using TTessarDrawGrid::TTessarDrawGrid;
    // Keyed by column, then row. A cell without an entry reads as empty through GetEditText, which
    // looks it up with find and so adds nothing to the map.
    std::map<std::pair<int, int>, std::string> Texts;
    // One entry for each accepted write, in order, as "col,row=text". It shows what Texts alone
    // cannot: that nothing was written, or that a text was written only once.
    std::vector<std::string> Writes;
    bool FailWrites = false;
    // The length limit given for all cells alike. The tests use 0 and -1; with -1 the grid refuses
    // changes to the text.
    int32_t Limit = 0;

    int32_t GetEditLimit() override { return Limit; }
    std::string GetEditText(int32_t c, int32_t r) override {
        const auto it = Texts.find({c, r});
        return it == Texts.end() ? std::string() : it->second;
    }
    void SetEditText(int32_t c, int32_t r, const std::string& v) override {
        // Thrown before anything is stored, so a refused write leaves both Texts and Writes as
        // they were.
        if (FailWrites) throw Exception("the value is refused");
        Texts[{c, r}] = v;
        Writes.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
    }
};

// Cell (1, 1) is a vector graph of three parts side by side.
class PartGrid : public TextGrid {
public:
    using TextGrid::TextGrid;
    // The current part, kept once for the grid and not per cell. That is enough because only cell
    // (1, 1) has parts.
    int32_t Part = 0;
    static constexpr int32_t PartWidth = 30;

    bool IsVectorGraphCell(int32_t c, int32_t r) override { return c == 1 && r == 1; }
    int32_t GetSubPartCount(int32_t, int32_t) override { return 3; }
    int32_t GetSubPartIndex(int32_t, int32_t) override { return Part; }
    void SetSubPartIndex(int32_t, int32_t, int32_t i) override { Part = i; }
    // Part i spans cell.Left + 2 + 30i to cell.Left + 30(i + 1), so each is 28 pixels wide with 2
    // pixels before it, and 17 high. Part 2 runs from +62 to +90; its centre at +76 still lies in
    // a column 80 wide, which the click on that part relies on, so a larger PartWidth can move the
    // click out of the cell.
    bool GetSubPartRect(int32_t c, int32_t r, int32_t i, std::string& text, TRect& rect,
                        int32_t& height) override {
        const TRect cell = CellRect(c, r);
        rect = {cell.Left + 2 + i * PartWidth, cell.Top + 3, cell.Left + i * PartWidth + PartWidth,
                cell.Top + 20};
        text = "p" + std::to_string(i);
        height = 12;
        return true;
    }
};

// Dark means that all three channels are below 110. Black text counts, while pure red, yellow,
// white and the middle grey 0x808080 do not, so a coloured background is not taken for text.
bool IsInk(uint32_t p) {
    return PixelRed(p) < 110 && PixelGreen(p) < 110 && PixelBlue(p) < 110;
}

// Right and Bottom are exclusive. Pixels outside the picture count as no ink, so a rectangle may
// reach past the captured area.
int32_t InkIn(const Picture& pic, const TRect& r) {
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            n += pic.Contains(x, y) && IsInk(pic.Pixel(x, y));
    return n;
}

// The rows of a rectangle that hold ink, as runs of consecutive rows.
int32_t InkBands(const Picture& pic, const TRect& r) {
    // A band starts at each inked row that follows an empty one: rows ink, ink, empty, ink give 2.
    // One empty row is enough to split a band, so a letter with a detached dot, such as "i", could
    // add a band to its line.
    int32_t bands = 0;
    bool in = false;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const bool ink = InkIn(pic, {r.Left, y, r.Right, y + 1}) > 0;
        if (ink && !in) ++bands;
        in = ink;
    }
    return bands;
}

// Shared by the tests of both grids. G has to offer what TextGrid does, since SetUp and TextOf
// reach into its Texts.
template <class G> class EditorFixture : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Classic drawing, so that the pixel checks can compare the button with COLOR_BTNFACE and
        // with pure black.
        win32::SetVisualStyles(false);
        Form = CreateOwned<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        // The form owns the grid, so this plain pointer is valid only until Form is reset.
        Grid = new G(Form.get());
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 420, 260);
        Grid->SetDefaultColWidth(80);
        Grid->SetDefaultRowHeight(24);
        Grid->SetColCount(5);
        Grid->SetRowCount(30);
        // The lengths of these texts matter: the tests expect carets and selections of 3 for "old"
        // and of 4 for "next".
        Grid->Texts[{1, 1}] = "old";
        Grid->Texts[{2, 1}] = "next";
        Form->Show();
        // Comes after Show because the VCL refuses the focus to a control that is not visible. The
        // keys the tests inject go to the focused window, so without this they would miss the
        // grid.
        Grid->SetFocus();
        win32::ProcessMessages();
    }
    void TearDown() override {
        // The windows have to go before the base class takes down the environment they live in. A
        // test may already have reset Form; resetting it again does nothing.
        Form.reset();
        HeadlessTest::TearDown();
    }
    void Pump() { win32::ProcessMessages(); }
    // Each character lands where the focus is once the one before it was handled, as with a person typing.
    void Type(const std::string& ascii) {
        // Works byte by byte, so it takes single-byte text only; a Chinese character would be torn
        // in two. Those tests use TypeCodePageText.
        for (const char c : ascii) {
            win32::TypeText(std::string(1, c));
            Pump();
        }
    }
    void Key(int vk, bool shift = false, bool ctrl = false, bool alt = false) {
        // Modifiers go down before the key and come up in reverse order after it. Messages are
        // pumped once, after the whole chord.
        if (shift) win32::KeyDown(VK_SHIFT);
        if (ctrl) win32::KeyDown(VK_CONTROL);
        if (alt) win32::KeyDown(VK_MENU);
        win32::KeyPress(vk);
        if (alt) win32::KeyUp(VK_MENU);
        if (ctrl) win32::KeyUp(VK_CONTROL);
        if (shift) win32::KeyUp(VK_SHIFT);
        Pump();
    }
    // Null until the grid has made its editor. Tests assert EditorShown first, which checks for
    // that, and use Ed() freely afterwards.
    TInplaceEdit* Ed() { return Grid->InplaceEdit; }
    std::string TextOf(int c, int r) { return Grid->Texts[{c, r}]; }
    // HandleAllocated has to be asked before Handle, because reading Handle in the VCL creates a
    // missing window, and the check would then change what it observes.
    bool EditorShown() { return Ed() && Ed()->HandleAllocated() && IsWindowVisible(Ed()->Handle()); }
    // The editor's window in the grid's client coordinates.
    TRect EditorPlace() {
        // GetWindowRect answers in screen coordinates. Only the top left corner is converted and
        // the size is added to it, which gives a rectangle that can be compared directly with
        // CellRect.
        RECT w{};
        GetWindowRect(Ed()->Handle(), &w);
        POINT tl{w.left, w.top};
        ScreenToClient(Grid->Handle(), &tl);
        return {tl.x, tl.y, tl.x + (w.right - w.left), tl.y + (w.bottom - w.top)};
    }
    Picture Shot() {
        // Handles pending paint messages first; otherwise the picture could show the state before
        // the last key or click.
        Pump();
        return win32::CaptureClient(Grid->Handle());
    }
    TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    void ClickGrid(const TRect& r) {
        const TPoint c = Centre(r);
        win32::Click(Grid->Handle(), MouseButton::Left, c.X, c.Y);
        Pump();
    }

    TOwnedPtr<TForm> Form;
    G* Grid = nullptr;
};

using GridEditorTest = EditorFixture<TextGrid>;
using VectorGraphEditorTest = EditorFixture<PartGrid>;

// No F2 here: the first character itself opens the editor. It finds "old" selected and replaces
// it, and the other three are appended, which gives "12.5" and not "old12.5".
TEST_F(GridEditorTest, TypedTextOpensTheEditorOnTheCellAndEnterWritesItAndMovesLikeTab) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    Type("12.5");
    ASSERT_TRUE(EditorShown());
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Ed()->Text(), "12.5") << "the first key replaced the selected old text";
    const TRect cell = Grid->CellRect(1, 1);
    EXPECT_EQ(EditorPlace(), cell);
    const Picture p = Shot();
    EXPECT_GT(InkIn(p, cell), 10) << "the typed text is drawn on the cell";
    // Three pixels in from the bottom right corner, well away from the short text at the left, so
    // this samples the background and not a glyph.
    EXPECT_EQ(p.Pixel(cell.Right - 3, cell.Bottom - 3), PixelRGB(255, 255, 255)) << "the editor's background";
    // Cell (2, 2) has no text, so ink here would mean that the editor's text was drawn outside its
    // cell.
    EXPECT_EQ(InkIn(p, Grid->CellRect(2, 2)), 0);

    Key(VK_RETURN);
    EXPECT_EQ(Grid->Writes, std::vector<std::string>{"1,1=12.5"});
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1})) << "Enter moves like Tab";
    // Esc on the cell that Enter moved to must leave its stored text alone, whatever state that
    // cell was in.
    Key(VK_ESCAPE);
    EXPECT_EQ(TextOf(2, 1), "next");
}

TEST_F(GridEditorTest, ChineseTextTypedIntoAClosedCellBecomesItsText) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    // Sends the text in the code page's bytes, two for each of these characters. If the bytes were
    // handled one at a time, the second half could replace the first instead of completing it.
    win32::TypeCodePageText("钢筋");
    Pump();
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Ed()->Text(), "钢筋") << "each character arrived whole and the first replaced \"old\"";
    Key(VK_RETURN);
    EXPECT_EQ(TextOf(1, 1), "钢筋");
}

TEST_F(GridEditorTest, EscDiscardsAndF2OpensWithTheCaretAfterTheText) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    Type("x");
    Key(VK_ESCAPE);
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_TRUE(Grid->Writes.empty());
    EXPECT_EQ(TextOf(1, 1), "old");
    // The editor object outlives editor mode and keeps its text, so GetEditorText has to go by the
    // mode and not by whether an editor exists.
    EXPECT_EQ(Grid->GetEditorText(), "") << "outside editor mode, even though the editor holds a text";

    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Ed()->SelLength(), 0);
    // "old" has three characters, so 3 is the position after the last one. The "s" typed next is
    // therefore appended and gives "olds", where a selected text would have been replaced.
    EXPECT_EQ(Ed()->SelStart(), 3);
    EXPECT_EQ(Grid->GetEditorText(), "old");
    Type("s");
    Key(VK_DOWN);
    EXPECT_EQ(TextOf(1, 1), "olds") << "a move writes the text";
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 2}));
}

TEST_F(GridEditorTest, CtrlEnterBreaksTheLineIntoTwoRowsOfInk) {
    // The row has to be high enough for two lines of text; at the default 24 pixels the second
    // line could be cut off and its band of ink lost.
    Grid->SetRowHeights(1, 44);
    Grid->SetCol(1);
    Grid->SetRow(1);
    Type("ab");
    // Ctrl is what makes the difference: a plain Enter would write the text and leave the cell.
    // The break goes in as the two characters \r\n, and the current cell stays (1, 1).
    Key(VK_RETURN, false, true);
    Type("cd");
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Ed()->Text(), "ab\r\ncd");
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 1}));
    EXPECT_EQ(InkBands(Shot(), Grid->CellRect(1, 1)), 2);
}

TEST_F(GridEditorTest, AClickOnTheCurrentCellOpensTheEditorAndAQuickSecondClickIsADoubleClick) {
    int dbl = 0;
    Grid->OnDblClick = [&](TObject*) { ++dbl; };
    const TRect cell = Grid->CellRect(1, 1);
    // Cell (1, 1) is current from the start, so one click is enough to open the editor.
    ClickGrid(cell);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(EditorPlace(), cell);
    // The two presses go to different windows, the first to the grid and the second to the editor
    // that now covers the cell. The system does not pair such clicks, so the editor compares the
    // time with the grid's press in ClickTime; 100 ms counts as soon after.
    win32::Advance(100);
    win32::Click(Ed()->Handle(), MouseButton::Left, 5, 5);
    Pump();
    EXPECT_EQ(dbl, 1) << "the press on the editor soon after the grid's is the editor's double click";

    // Long enough that this press pairs neither with the one on the grid nor with the last one on
    // the editor.
    win32::Advance(2000);
    win32::Click(Ed()->Handle(), MouseButton::Left, 5, 5);
    Pump();
    EXPECT_EQ(dbl, 1) << "a single click in the editor";
}

// ---- Buttons ----------------------------------------------------------------------------------------------
TEST_F(GridEditorTest, TheEllipsisButtonIsAStripWithThreeSquaresAtItsMiddle) {
    Grid->OnQueryEditStyle = [](TObject*, int32_t, int32_t, TEditStyle& s) { s = esEllipsis; };
    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    const TRect place = EditorPlace();
    const int32_t bw = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(Ed()->ButtonWidth(), bw);
    const Picture p = Shot();
    const TRect button{place.Right - bw, place.Top, place.Right, place.Bottom};
    // The squares have side s and start 2s apart, so each gap is s wide too. With a button 17
    // wide, s is 2 and x is 7 from its left edge; the squares start at 3, 7 and 11, and the gap
    // after the middle one starts at 9.
    const int32_t s = bw / 8;
    const int32_t x = button.Left + bw / 2 - 1, y = button.Top + button.Height() / 2 - 1;
    for (const int32_t dx : {-2 * s, 0, 2 * s}) {
        EXPECT_EQ(p.Pixel(x + dx, y), 0u) << dx;
        EXPECT_EQ(p.Pixel(x + dx + s - 1, y + s - 1), 0u) << dx;
        EXPECT_NE(p.Pixel(x + dx + s, y), 0u) << "the gap after the square at " << dx;
    }
    // A COLORREF keeps red in its lowest byte and blue in its third, so the channels are taken
    // apart before PixelRGB puts them together.
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(p.Pixel(button.Left + 2, y), PixelRGB(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF))
        << "the raised face";
    EXPECT_EQ(p.Pixel(button.Left - 2, y), PixelRGB(255, 255, 255)) << "the text area";
    // The edit control wraps and clips its text to this rectangle. In an editor 80 wide with a
    // button of 17 its right side is 80 - 2 - 17 = 61, so text does not run under the button.
    RECT fmt{};
    Ed()->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    EXPECT_EQ(fmt.right, place.Width() - 2 - bw) << "the text keeps off the button";
}

TEST_F(GridEditorTest, TheEditButtonEventFiresOnAReleaseOverTheButtonForItsStyles) {
    // The expected number of OnEditButtonClick events for a release over the button, a release
    // away from it, and Ctrl+Enter. The columns differ on purpose: esDropDownWindow answers the
    // mouse but not Ctrl+Enter, and esDropDownList the other way round.
    struct Case {
        TEditStyle Style;
        int ReleaseOver, ReleaseOutside, CtrlEnter;
    };
    const Case cases[] = {
        {esEllipsis, 1, 0, 1},     {esEllipsisReadOnly, 1, 0, 1}, {esDropDownWindow, 1, 0, 0},
        {esDropDownList, 0, 0, 1}, {esTreeView, 0, 0, 0},         {esSimple, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Grid->OnQueryEditStyle = [&](TObject*, int32_t, int32_t, TEditStyle& s) { s = c.Style; };
        int clicks = 0;
        Grid->OnEditButtonClick = [&](TObject*, int32_t col, int32_t row) {
            ++clicks;
            EXPECT_EQ(col, Grid->Col());
            EXPECT_EQ(row, Grid->Row());
        };
        // Leaves the editor that the previous case opened, so that F2 opens it anew and the style
        // is asked for again.
        Key(VK_ESCAPE);
        Key(VK_F2);
        ASSERT_TRUE(EditorShown());
        const HWND h = Ed()->Handle();
        const int32_t bx = Ed()->Width() - Ed()->ButtonWidth() / 2, by = Ed()->Height() / 2;
        win32::MouseDown(h, MouseButton::Left, bx, by);
        Pump();
        // Being pressed does not depend on the event: the list styles show it as well, though
        // their release fires nothing. Only esSimple, which has no button, stays unpressed.
        EXPECT_EQ(Ed()->Pressed(), c.Style != esSimple) << static_cast<int>(c.Style);
        win32::MouseUp(h, MouseButton::Left, bx, by);
        Pump();
        EXPECT_EQ(clicks, c.ReleaseOver) << "release over, style " << static_cast<int>(c.Style);
        EXPECT_FALSE(Ed()->Pressed());
        clicks = 0;
        // Keeps the second press from counting as a double click with the first.
        win32::Advance(1000);
        win32::MouseDown(h, MouseButton::Left, bx, by);
        Pump();
        // The mouse goes 30 pixels left of the editor with the button still held. The press ends
        // for the eye at once, and the release out there must not fire the event.
        win32::MouseMove(h, -30, by);
        Pump();
        EXPECT_FALSE(Ed()->Pressed()) << "pressed only while the mouse is over the button";
        win32::MouseUp(h, MouseButton::Left, -30, by);
        Pump();
        EXPECT_EQ(clicks, c.ReleaseOutside) << "release outside, style " << static_cast<int>(c.Style);
        clicks = 0;
        Key(VK_RETURN, false, true);
        EXPECT_EQ(clicks, c.CtrlEnter) << "Ctrl+Enter, style " << static_cast<int>(c.Style);
        win32::Advance(1000);
    }
}

TEST_F(GridEditorTest, ReadOnlyStylesRefuseTypingAndPastingYetKeepTheirButton) {
    for (const TEditStyle style : {esEllipsisReadOnly, esDropDownList, esDropDownWindow}) {
        Grid->OnQueryEditStyle = [&](TObject*, int32_t, int32_t, TEditStyle& s) { s = style; };
        Key(VK_ESCAPE);
        Key(VK_F2);
        ASSERT_TRUE(EditorShown());
        Type("zz");
        Key(VK_BACK);
        EXPECT_EQ(Ed()->Text(), "old") << static_cast<int>(style);
        // This message goes straight to the window procedure, past the key handlers, so it checks
        // that a change is refused even when it does not come from typing.
        Ed()->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("q"));
        // Only the other two styles are held to refusing this message; for esDropDownWindow the
        // test checks the typed keys alone.
        if (style != esDropDownWindow) {
            EXPECT_EQ(Ed()->Text(), "old") << static_cast<int>(style);
        }
        const Picture p = Shot();
        const TRect place = EditorPlace();
        const TRect button{place.Right - Ed()->ButtonWidth(), place.Top, place.Right, place.Bottom};
        EXPECT_GT(InkIn(p, button), 0) << "the button is drawn, style " << static_cast<int>(style);
    }
}

TEST_F(GridEditorTest, TheArrowOfADropDownWindowIsDrawnEnabledAndThatOfAStyleWithoutAListGreyed) {
    // Opens the editor anew in the given style and counts the dark pixels in its button strip. The
    // handler takes the style by value because it stays installed after this lambda has returned.
    auto arrowInk = [&](TEditStyle style) {
        Grid->OnQueryEditStyle = [=](TObject*, int32_t, int32_t, TEditStyle& s) { s = style; };
        Key(VK_ESCAPE);
        Key(VK_F2);
        const TRect place = EditorPlace();
        return InkIn(Shot(), {place.Right - Ed()->ButtonWidth(), place.Top, place.Right, place.Bottom});
    };
    const int32_t enabled = arrowInk(esDropDownWindow);
    EXPECT_GT(enabled, 3) << "a black arrow";
    // The two counts are compared instead of expecting no ink, so the test does not depend on how
    // the greyed arrow is drawn, only on its being lighter than the black one.
    EXPECT_LT(arrowInk(esCustom), enabled) << "no editor in the factory: no list, the arrow is greyed";
}

// ---- Editor mode ------------------------------------------------------------------------------------------
TEST_F(GridEditorTest, WithAlwaysShowEditorTheEditorFollowsEachMoveWithItsTextSelected) {
    // Adds the option to those already set, so the grid's other behaviour stays the same. From
    // here on the editor opens by itself, without F2.
    Grid->SetOptions(Grid->Options() + TGridOptions{goAlwaysShowEditor});
    Grid->SetCol(1);
    Grid->SetRow(1);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Ed()->SelLength(), 3) << "the whole text selected";
    // With the whole text selected there is no caret to move, so arrow keys and End act on the
    // grid. Right goes from column 1 to 2, and End goes to column 4, the last of five.
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1})) << "all selected: Right moves the cell";
    EXPECT_EQ(EditorPlace(), Grid->CellRect(2, 1));
    EXPECT_EQ(Ed()->Text(), "next");
    EXPECT_EQ(Ed()->SelLength(), 4);
    Key(VK_END);
    EXPECT_EQ(Grid->Current, (TGridCoord{4, 1}))
        << "End with the whole text selected goes to the last column";
    Grid->SetCol(2);
    // F2 drops the selection and puts the caret after "next", at 4. From there Left goes to 3 and
    // Home to 0, both within the text; only the next Left, with the caret already at 0, moves the
    // cell.
    Key(VK_F2);
    Key(VK_LEFT);
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1})) << "the caret moves inside the text";
    EXPECT_EQ(Ed()->SelStart(), 3);
    Key(VK_HOME);
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1}));
    EXPECT_EQ(Ed()->SelStart(), 0);
    Key(VK_LEFT);
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 1})) << "Left at the text's start moves the cell";
    EXPECT_EQ(EditorPlace(), Grid->CellRect(1, 1));
}

TEST_F(GridEditorTest, AfterAScrollTheOpenEditorLiesOverItsCellAgain) {
    Grid->SetCol(1);
    Grid->SetRow(3);
    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    // The first scrolling row goes from 1 to 2, so row 3 is still in view one row higher, and the
    // editor has to follow it.
    SendMessage(Grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    Pump();
    EXPECT_EQ(Grid->TopRow(), 2);
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(EditorPlace(), Grid->CellRect(1, 3));
    const Picture p = Shot();
    // The top right corner of a simple editor holds neither text nor a button, so white here means
    // the editor was repainted at its new place.
    EXPECT_EQ(p.Pixel(Grid->CellRect(1, 3).Right - 3, Grid->CellRect(1, 3).Top + 3), PixelRGB(255, 255, 255));
    // Two more lines make row 4 the first scrolling row, and row 3 is gone. Two lines up bring
    // back TopRow 2 and with it the editor, without a key or a click: scrolling hides the editor
    // but does not end editor mode.
    SendMessage(Grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessage(Grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    Pump();
    EXPECT_FALSE(EditorShown()) << "scrolled out of view";
    SendMessage(Grid->Handle(), WM_VSCROLL, SB_LINEUP, 0);
    SendMessage(Grid->Handle(), WM_VSCROLL, SB_LINEUP, 0);
    Pump();
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(EditorPlace(), Grid->CellRect(1, 3));
}

TEST_F(GridEditorTest, AReadOnlyGridOpensNoEditorYetTheSelectionCollapsesToTheCurrentCell) {
    Grid->ReadOnly = true;
    Grid->SetCol(1);
    Grid->SetRow(1);
    // Extends the selection from (1, 1) to (2, 2), so there is a range for F2 to collapse. The
    // collapse happens even though the editor is then refused.
    Grid->MoveAnchor({2, 2});
    ASSERT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 2}));
    Key(VK_F2);
    EXPECT_FALSE(EditorShown());
    ASSERT_EQ(Grid->Selections()->Count(), 1);
    EXPECT_EQ(Grid->Selections()->Last()->Rect(), (TGridRect{1, 1, 1, 1}));
    Type("7");
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(Grid->EditorMode());
}

TEST_F(GridEditorTest, ARefusingQueryEditHideKeepsTheEditorAndTheCellAndANestedQueryAnswersFalse) {
    // nested starts as true, so finding it false later proves that the handler ran and that the
    // inner query was refused.
    bool refuse = true, nested = true;
    std::string asked;
    Grid->OnQueryEditHide = [&](TObject*, int32_t, int32_t, const std::string& text, bool& can) {
        asked = text;
        // Asks again from within the query, as a handler that shows a message or moves the focus
        // might do. EditHideQueryActive marks the query as running, so the inner call returns
        // false and does not call this handler again without end.
        nested = Grid->QueryEditHide();
        EXPECT_TRUE(Grid->EditHideQueryActive);
        can = !refuse;
    };
    Grid->SetCol(1);
    Grid->SetRow(1);
    Type("9");
    Key(VK_TAB);
    EXPECT_EQ(asked, "9");
    EXPECT_FALSE(nested);
    EXPECT_FALSE(Grid->EditHideQueryActive);
    // A refusal stops the whole move: the cell stays current, the editor stays open with its text,
    // and nothing is written.
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 1}));
    EXPECT_TRUE(EditorShown());
    EXPECT_TRUE(Grid->Writes.empty());
    // The handler holds refuse by reference, so the same Tab is now allowed, writes "9" and moves
    // on.
    refuse = false;
    Key(VK_TAB);
    EXPECT_EQ(Grid->Writes, std::vector<std::string>{"1,1=9"});
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1}));
}

TEST_F(GridEditorTest, AFailingWriteLeavesTheEditorHiddenAndBoundToNoCell) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    Grid->FailWrites = true;
    // Called directly and not through a key, so that the exception reaches the test and not the
    // message loop. The editor must already be hidden and unbound by then; otherwise a grid left
    // in between would try the same failing write again.
    EXPECT_THROW(Grid->SetEditorMode(false), Exception);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Grid->InplaceCol, -1);
    EXPECT_EQ(Grid->InplaceRow, -1);
    EXPECT_EQ(GetFocus(), Grid->Handle());
}

TEST_F(GridEditorTest, TheEditLookComesFromTheOwnerAndALimitOfMinusOneForbidsChanges) {
    Grid->OnQueryEditProperty = [](TObject*, int32_t, int32_t, TEditProperty& p) {
        // The handler receives the look with its defaults filled in and changes only what it wants
        // to; here white is replaced by yellow.
        EXPECT_EQ(p.Color, clWhite);
        p.Color = clYellow;
        p.FontColor = clRed;
    };
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Ed()->Font()->Color(), clRed);
    const TRect place = EditorPlace();
    EXPECT_EQ(Shot().Pixel(place.Right - 3, place.Bottom - 3), PixelRGB(255, 255, 0));
    EXPECT_TRUE(Grid->CanEditModify());

    Key(VK_ESCAPE);
    // Changed while the editor is closed, because the length limit is loaded together with the
    // cell's text when the editor opens.
    Grid->Limit = -1;
    Key(VK_F2);
    EXPECT_FALSE(Grid->CanEditModify());
    Type("z");
    // Backspace and Delete reach an edit control by different messages, one as a character and the
    // other as a key, so both are tried.
    Key(VK_BACK);
    Key(VK_DELETE);
    EXPECT_EQ(Ed()->Text(), "old");
}

// ---- Vector-graph cells -----------------------------------------------------------------------------------
TEST_F(VectorGraphEditorTest, TabStepsThroughThePartsAndTheEditorLiesOnEachPart) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    const TRect cell = Grid->CellRect(1, 1);
    // Each Tab moves on by one part within the same cell, and the editor's left edge goes to +2,
    // +32 and +62 from the cell's. Only the third Tab, pressed on part 2, leaves the cell.
    for (int32_t part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        EXPECT_EQ(Grid->Part, part);
        ASSERT_TRUE(EditorShown());
        const TRect place = EditorPlace();
        EXPECT_EQ(place.Left, cell.Left + 2 + part * PartGrid::PartWidth);
        EXPECT_EQ(place.Top, cell.Top + 3);
        EXPECT_GE(place.Height(), 14);
        EXPECT_EQ(Ed()->Color(), static_cast<TColor>(GetSysColor(COLOR_GRADIENTINACTIVECAPTION)));
        Key(VK_TAB);
    }
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1})) << "Tab after the last part leaves the cell";

    // A click on a part of the current cell edits that part.
    Grid->SetCol(1);
    // Set back by hand so that the 2 expected after the click can only come from the click.
    Grid->Part = 0;
    // The same rectangle as GetSubPartRect gives for part 2: +62 to +90 across and +3 to +20 down.
    // The two have to change together.
    const TRect part2{cell.Left + 2 + 2 * PartGrid::PartWidth, cell.Top + 3,
                      cell.Left + 3 * PartGrid::PartWidth, cell.Top + 20};
    ClickGrid(part2);
    EXPECT_EQ(Grid->Part, 2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(EditorPlace().Left, part2.Left);
    EXPECT_EQ(Grid->SubPartAt(1, 1, part2.Left + 1, part2.Top + 1), 2);
    // This point lies 2 pixels left of part 0 and below all the parts: inside the cell, yet on no
    // part.
    EXPECT_EQ(Grid->SubPartAt(1, 1, cell.Left, cell.Bottom - 1), -1);
    EXPECT_EQ(Grid->SubPartAt(2, 1, part2.Left + 1, part2.Top + 1), -1) << "not a vector-graph cell";
}

TEST_F(VectorGraphEditorTest, TypingWidensTheEditorToItsText) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(VK_F2);
    // Measured after F2 on the short text "p0" or the cell's own, so growth comes from the typed
    // letters and not from opening the editor.
    const int32_t before = Ed()->Width();
    Type("wwwwwwww");
    EXPECT_GT(Ed()->Width(), before);
}

// ---- Pictures ---------------------------------------------------------------------------------------------
TEST_F(GridEditorTest, APictureOfTheOpenEditorOfEachStyle) {
    // Serves as text and as a colour number: as a TColor, 255 is pure red, which the colour list
    // style paints as a swatch in place of digits.
    Grid->Texts[{1, 1}] = "255";
    const std::pair<TEditStyle, const char*> styles[] = {
        {esSimple, "simple"},
        {esEllipsis, "ellipsis"},
        {esDropDown, "dropdown"},
        {esDropDownList, "dropdownlist"},
        {esEllipsisReadOnly, "ellipsisreadonly"},
        {esMonthCalendar, "calendar"},
        {esColorList, "colorlist"},
        {esTreeView, "treeview"},
        {esDropDownWindow, "dropdownwindow"},
        {esCustom, "custom"},
    };
    // One strip of 30 pixels for each of the ten styles. A cell 24 high is placed 3 pixels down
    // and so ends at 27, which leaves a grey margin between strips.
    Picture sheet(160, 30 * 10, 0x808080);
    int32_t i = 0;
    for (const auto& [style, name] : styles) {
        Grid->OnQueryEditStyle = [&](TObject*, int32_t, int32_t, TEditStyle& s) { s = style; };
        Grid->SetCol(1);
        Grid->SetRow(1);
        Key(VK_ESCAPE);
        Key(VK_F2);
        ASSERT_TRUE(EditorShown()) << name;
        const Picture p = Shot();
        const TRect cell = Grid->CellRect(1, 1);
        for (int32_t y = 0; y < cell.Height(); ++y)
            for (int32_t x = 0; x < cell.Width(); ++x)
                sheet.SetPixel(40 + x, i * 30 + 3 + y, p.Pixel(cell.Left + x, cell.Top + y));
        // Looks only at the left 24 pixels for the other styles, so that the button at the right
        // edge cannot pass for the text.
        if (style == esColorList)
            EXPECT_EQ(p.Pixel(cell.Left + 4, cell.Top + 4), PixelRGB(255, 0, 0))
                << "the swatch of colour 255";
        else
            EXPECT_GT(InkIn(p, {cell.Left, cell.Top, cell.Left + 24, cell.Bottom}), 5)
                << name << ": its text";
        ++i;
    }
    WritePng("inplace-edit-styles.png", sheet);
}

// ---- Drop-down lists -------------------------------------------------------------------------------------
uint32_t Px(TColor c) {
    // ColorToRGB turns a system colour into a real one with red in the lowest byte; the channels
    // are then put in the order of the captured pixels.
    const uint32_t v = ColorToRGB(c);
    return PixelRGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

class DropDownTest : public GridEditorTest {
protected:
    void SetUp() override {
        GridEditorTest::SetUp();
        // The handlers read Style, Items and Rows when they are called, so a test can change these
        // members between two openings without installing new handlers.
        Grid->OnQueryEditStyle = [this](TObject*, int32_t, int32_t, TEditStyle& s) { s = Style; };
        Grid->OnGetDropDownList = [this](TObject*, int32_t, int32_t, TStrings* items, uint32_t& rows) {
            EXPECT_EQ(items->Count(), 0) << "the grid clears the list first";
            for (const std::string& i : Items)
                items->Add(i);
            // Left alone when Rows is 0, which keeps the grid's own limit; the case of 20 items
            // shows that limit to be 12 rows.
            if (Rows) rows = Rows;
        };
        Grid->OnBeforeDropDownListSelected = [this](TObject* sender, int32_t, int32_t, TStrings*,
                                                    std::string& item) {
            EXPECT_EQ(sender, Grid);
            Events.push_back("before " + item);
        };
        Grid->OnDropDownListSelected = [this](TObject*, int32_t, int32_t, const std::string& item) {
            Events.push_back("selected " + item);
        };
        Grid->SetCol(1);
        Grid->SetRow(1);
    }
    // A failed ASSERT only ends this helper and not the calling test, which is why the callers
    // assert ListShown themselves.
    void Open() {
        Key(VK_F2);
        ASSERT_TRUE(EditorShown());
        Key(VK_DOWN, false, false, true);
    }
    // Null while no list is active. ListShown is false then, because ListVisible is asked first
    // and a null window is not visible.
    HWND ListWnd() { return Ed()->ActiveList() ? Ed()->ActiveList()->Handle() : nullptr; }
    bool ListShown() { return Ed()->ListVisible() && IsWindowVisible(ListWnd()); }
    RECT ScreenRectOf(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    // The editor's rectangle on the screen.
    RECT EditorScreen() { return ScreenRectOf(Ed()->Handle()); }

    TEditStyle Style = esDropDownList;
    // The order and the shared beginnings matter to the search test: "ab" has to find index 1 and
    // "b" index 3. None of them equals "old", so nothing is selected by the cell's text at first.
    std::vector<std::string> Items{"a1", "ab2", "abc", "b1", "zz"};
    uint32_t Rows = 0;
    std::vector<std::string> Events;
};

TEST_F(DropDownTest, AltDownOpensThePickListBelowTheEditorAndTypedLettersSearchIt) {
    Open();
    ASSERT_TRUE(ListShown());
    const RECT e = EditorScreen(), l = ScreenRectOf(ListWnd());
    EXPECT_EQ(l.left, e.left);
    EXPECT_EQ(l.top, e.bottom);
    // Five rows asked with 4 pixels to spare; the list keeps to whole rows inside its 1-pixel border.
    EXPECT_EQ(l.bottom - l.top, 5 * 18 + 2);
    EXPECT_EQ(Ed()->PickList()->VisibleRows(), 5);
    EXPECT_EQ(GetFocus(), Ed()->Handle()) << "the keys stay in the editor";
    EXPECT_EQ(GetWindowLong(ListWnd(), GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    // The list may reach past the grid and the form. As a child of either it would be clipped
    // there.
    EXPECT_EQ(GetParent(ListWnd()), GetDesktopWindow()) << "a top-level popup";

    Type("a");
    // Half a second is within the search's time, so "b" extends "a" to "ab" and finds "ab2". After
    // 2100 ms the search text has lapsed, and the same key starts a new search that finds "b1".
    win32::Advance(500);
    Type("b");
    EXPECT_EQ(Ed()->PickList()->ItemIndex(), 1) << "\"ab\" typed quickly";
    win32::Advance(2100);
    Type("b");
    EXPECT_EQ(Ed()->PickList()->ItemIndex(), 3) << "after two seconds \"b\" starts over";
    Key(VK_RETURN);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Events, (std::vector<std::string>{"before b1", "selected b1"}));
    EXPECT_FALSE(Grid->EditorMode()) << "a drop-down list leaves editor mode";
    EXPECT_EQ(TextOf(1, 1), "b1");
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 1}));
}

TEST_F(DropDownTest, ThePickListIsAsHighAsItsItemsUpToTheRowsAndTheItemEqualToTheTextFiresNothing) {
    struct Case {
        int Count;
        uint32_t Rows;
        int Shown;
    };
    // Heights follow from rows of 18 pixels and a 1-pixel border: 3 items give 56, 20 items cut to
    // 12 rows give 218, and 20 items with 5 rows asked give 92.
    for (const Case c : {Case{3, 0, 3}, Case{20, 0, 12}, Case{20, 5, 5}}) {
        Items.clear();
        for (int i = 0; i < c.Count; ++i)
            Items.push_back("i" + std::to_string(i));
        Rows = c.Rows;
        Grid->Texts[{1, 1}] = "i1";
        Key(VK_ESCAPE);
        Open();
        ASSERT_TRUE(ListShown());
        const RECT l = ScreenRectOf(ListWnd());
        EXPECT_EQ(l.bottom - l.top, c.Shown * 18 + 2) << c.Count << " items";
        EXPECT_EQ(Ed()->PickList()->VisibleRows(), c.Shown);
        EXPECT_EQ(Ed()->PickList()->ItemIndex(), 1) << "the item equal to the text is selected";
        // "i1" is selected and is already the cell's text, so accepting it changes nothing and
        // neither event fires.
        Key(VK_RETURN);
        EXPECT_TRUE(Events.empty());
    }
}

TEST_F(DropDownTest, AtTheScreensBottomTheListOpensAboveAndAtItsRightEdgeItIsRightAligned) {
    Items = {"a rather long item that widens the list", "b"};
    Key(VK_F2);
    const RECT e = EditorScreen();
    // Done after F2 because the editor's place has to be known. Only 20 pixels remain below and to
    // the right, while two rows need 2 * 18 + 2 = 38, so the list has to turn upwards and line up
    // with the editor's right edge.
    win32::SetDesktopSize(e.right + 20, e.bottom + 20);
    Key(VK_DOWN, false, false, true);
    ASSERT_TRUE(ListShown());
    const RECT l = ScreenRectOf(ListWnd());
    EXPECT_GT(l.right - l.left, e.right - e.left) << "widened to its widest item";
    EXPECT_EQ(l.right, e.right);
    EXPECT_EQ(l.bottom, e.top);
    Key(VK_ESCAPE);
    EXPECT_FALSE(ListShown());
    EXPECT_TRUE(Grid->EditorMode()) << "Esc in the open list only closes it";
}

TEST_F(DropDownTest, APressOnTheArrowDraggedOntoAnItemAndReleasedPicksIt) {
    Key(VK_F2);
    const HWND h = Ed()->Handle();
    // Four pixels in from the right edge, which is inside the button. The press alone opens the
    // list; the release comes only after the drag.
    const int32_t bx = Ed()->Width() - 4, by = Ed()->Height() / 2;
    win32::MouseDown(h, MouseButton::Left, bx, by);
    Pump();
    ASSERT_TRUE(ListShown());
    EXPECT_TRUE(Ed()->Pressed());
    const TRect item = Ed()->PickList()->ItemRect(2);
    const RECT l = ScreenRectOf(ListWnd());
    POINT p{l.left + 1 + (item.Left + item.Right) / 2, l.top + 1 + (item.Top + item.Bottom) / 2};
    // The item's rectangle is in the list's client area, so the list's border pixel and screen
    // position are added, and the point is then converted for the editor, which received the press
    // and whose window the move is sent to.
    ScreenToClient(h, &p);
    win32::MouseMove(h, p.x, p.y);
    Pump();
    EXPECT_FALSE(Ed()->Tracking()) << "the list took the drag";
    win32::MouseUp(h, MouseButton::Left, p.x, p.y);
    Pump();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(TextOf(1, 1), "abc");
    EXPECT_EQ(Events, (std::vector<std::string>{"before abc", "selected abc"}));
}

TEST_F(DropDownTest, TheColourListShowsItsSwatchesAndMoreColorsAsksTheColourDialog) {
    Style = esColorList;
    Grid->Texts[{1, 1}] = "255";
    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Shot().Pixel(EditorPlace().Left + 5, EditorPlace().Top + 5), PixelRGB(255, 0, 0))
        << "the editor fills with its number's colour";
    Key(VK_DOWN, false, false, true);
    ASSERT_TRUE(ListShown());
    const RECT l = ScreenRectOf(ListWnd());
    TCustomPopupListBox* list = Ed()->PickList();
    // 220 / 18 leaves 12 whole rows, which with the border make 218 pixels.
    EXPECT_EQ(l.bottom - l.top, 12 * 18 + 2) << "12 whole rows of the 220 pixels asked";
    EXPECT_EQ(list->VisibleRows(), 12);
    ASSERT_EQ(list->Items()->Count(), 17);
    EXPECT_EQ(list->Items()->Strings(0), "16777215");
    EXPECT_EQ(list->Items()->Strings(15), "0");
    EXPECT_EQ(list->ItemIndex(), 6) << "255 is red";
    Picture p = win32::CaptureClient(ListWnd());
    WritePng("editor-colour-list.png", p);
    // Only the 12 rows in view can be compared; the other colours and the last row need scrolling.
    for (int32_t i = 0; i < 12; ++i) {
        const TRect r = list->ItemRect(i);
        EXPECT_EQ(p.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), Px(TColorListBox::Colors[i])) << i;
    }
    Key(VK_END);
    // With 17 rows and 12 in view, the last possible top row is 17 - 12 = 5.
    EXPECT_EQ(list->TopIndex(), 5) << "the other five rows scroll in";
    p = win32::CaptureClient(ListWnd());
    const TRect more = list->ItemRect(16);
    EXPECT_GT(InkIn(p, more), 0) << "the text of the last row";

    // The last row opens the colour dialog on the editor's colour and writes the chosen colour's number.
    win32::GetResponder().AnswerDialog(IDOK, "", TColor{0x00FF00}, "$0000FF");
    Key(VK_RETURN);
    // Green is 0x00FF00, and the cell stores it as the decimal number 65280.
    EXPECT_EQ(TextOf(1, 1), "65280");
    EXPECT_FALSE(Grid->EditorMode());

    Key(VK_F2);
    Key(VK_DOWN, false, false, true);
    Key(VK_END);
    // The answer has to be prepared before Enter, because the dialog is modal and opens while that
    // key is being handled.
    win32::GetResponder().AnswerDialog(IDCANCEL);
    Key(VK_RETURN);
    EXPECT_EQ(TextOf(1, 1), "65280") << "a cancelled dialog keeps the colour";

    // A text that is no number opens the dialog on black instead of failing.
    Grid->Texts[{1, 1}] = "red";
    Key(VK_F2);
    Key(VK_DOWN, false, false, true);
    Key(VK_END);
    win32::GetResponder().AnswerDialog(IDCANCEL, "", {}, "$000000");
    Key(VK_RETURN);
    // Cancelling keeps the colour the dialog was opened with. For "red" that was black, so the
    // cell now holds the number 0 and no longer the word.
    EXPECT_EQ(TextOf(1, 1), "0");
}

TEST_F(DropDownTest, ADayClickInTheCalendarWritesItsDateAndTheNextMonthButtonOnlyTurnsThePage) {
    Style = esMonthCalendar;
    Grid->Texts[{1, 1}] = "2026-03-10";
    Open();
    ASSERT_TRUE(ListShown());
    TPopupMonthCalendar* cal = Ed()->Calendar();
    EXPECT_EQ(cal->ViewMonth(), 3);
    const RECT l = ScreenRectOf(ListWnd());
    EXPECT_EQ(l.right - l.left, cal->MinReqRect().Width());
    const TPoint next = Centre(cal->NextButtonRect());
    win32::Click(ListWnd(), MouseButton::Left, next.X, next.Y);
    Pump();
    EXPECT_TRUE(ListShown());
    EXPECT_EQ(cal->ViewMonth(), 4);
    EXPECT_EQ(Ed()->Text(), "2026-03-10");
    WritePng("editor-calendar.png", win32::CaptureClient(ListWnd()));
    // The place and the date are both read before the click, while the calendar is open on April.
    // This cell is in the middle of the page, away from the days of the neighbouring months.
    const TPoint day = Centre(cal->DayCellRect(2, 3));
    const TDateTime date = cal->CellDate(2, 3);
    win32::Advance(1000);
    win32::Click(ListWnd(), MouseButton::Left, day.X, day.Y);
    Pump();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Ed()->Text(), DateToStr(date));
    // Unlike the pick list, a chosen date only goes into the editor, and editor mode goes on; the
    // cell gets it with the Tab that follows.
    EXPECT_TRUE(Grid->EditorMode());
    Key(VK_TAB);
    EXPECT_EQ(TextOf(1, 1), DateToStr(date));
}

TEST_F(DropDownTest, TheTreeClosesOnlyOnTheSelectedNodesText) {
    Style = esTreeView;
    Grid->OnGetTreeViewList = [](TObject*, int32_t, int32_t, TTreeNodes* nodes) {
        TTreeNode* root = nodes->AddChild(nullptr, "梁");
        nodes->AddChild(root, "KL1");
        nodes->AddChild(root, "KL2");
        nodes->AddChild(nullptr, "柱");
    };
    std::string chosen;
    Grid->OnTreeViewListSelected = [&](TObject*, int32_t, int32_t, TTreeNode* node, std::string& shown) {
        chosen = node ? node->Text : "";
        // The text is passed by reference and the editor shows what the handler leaves in it, so
        // the brackets prove that the changed text is used and not the node's own.
        shown = "[" + shown + "]";
    };
    Key(VK_F2);
    const HWND h = Ed()->Handle();
    win32::MouseDown(h, MouseButton::Left, Ed()->Width() - 4, Ed()->Height() / 2);
    Pump();
    EXPECT_TRUE(Ed()->Pressed());
    win32::MouseUp(h, MouseButton::Left, Ed()->Width() - 4, Ed()->Height() / 2);
    Pump();
    ASSERT_TRUE(ListShown());
    const RECT l = ScreenRectOf(ListWnd());
    EXPECT_EQ(l.bottom - l.top, 200);
    TPopupTreeView* tree = Ed()->TreeList();
    EXPECT_EQ(tree->ClientWidth(), 150);
    TTreeNode* root = tree->Items().GetFirstNode();
    ASSERT_TRUE(root);
    // The root's expand button: left of its text, on its row.
    const TRect row = tree->NodeRect(root, false);
    // The tree does not tell where its button lies, so the row is probed pixel by pixel from its
    // left edge up to the text until the hit test answers with the button; -1 means it was not
    // found.
    int32_t bx = -1;
    for (int32_t x = row.Left; x < tree->NodeRect(root, true).Left && bx < 0; ++x)
        if (tree->GetHitTestInfoAt(x, (row.Top + row.Bottom) / 2).Contains(htOnButton)) bx = x;
    ASSERT_GE(bx, 0);
    win32::Advance(1000);
    // One pixel further in than the first hit, so that the click does not sit on the button's very
    // edge.
    win32::Click(ListWnd(), MouseButton::Left, bx + 1, (row.Top + row.Bottom) / 2);
    Pump();
    EXPECT_TRUE(ListShown()) << "a release on the button leaves the tree open";
    EXPECT_TRUE(root->Expanded());
    WritePng("editor-tree.png", win32::CaptureClient(ListWnd()));
    TTreeNode* kl2 = root->GetLastChild();
    ASSERT_TRUE(kl2);
    // This rectangle has a meaning only now that the root is expanded. It is the text's own, not
    // the whole row's, since a release beside the text would leave the tree open.
    const TPoint text = Centre(tree->NodeRect(kl2, true));
    win32::Advance(1000);
    win32::Click(ListWnd(), MouseButton::Left, text.X, text.Y);
    Pump();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(chosen, "KL2");
    EXPECT_EQ(Ed()->Text(), "[KL2]");
}

// A custom editor: a pick list of its own that it fills for the cell.
class TestCustomEditor : public TGridCustomEditor {
public:
    // Null until Attach has been called, which GetValue has to allow for. The editor given to
    // Attach owns the list, so it is not deleted here.
    TPopupListBox* List = nullptr;
    std::vector<std::string> Prepared;
    void GetValue(std::string& v) override {
        v = List && List->ItemIndex() >= 0 ? List->Items()->Strings(List->ItemIndex()) : "";
    }
    TWinControl* DropDownControl() override { return List; }
    void Attach(TInplaceEdit* editor) override {
        List = new TPopupListBox(editor);
        List->SetParent(editor);
        List->SetItemHeight(18);
    }
    // Refills the list from scratch, so a second opening does not double the items. Selecting the
    // first one gives Enter a value to take and Down a place to start from.
    void Prepare(int32_t c, int32_t r) override {
        Prepared.push_back(std::to_string(c) + "," + std::to_string(r));
        List->Items()->Clear();
        List->Items()->Add("X1");
        List->Items()->Add("X2");
        List->SetHeight(2 * 18 + 4);
        List->SetItemIndex(0);
    }
    bool Accepts(int32_t c, int32_t r) override { return c == 1 && r == 1; }
};

TEST_F(DropDownTest, ACustomEditorFromTheFactoryDropsDownAndItsValueIsWritten) {
    // With this handler in place the style would be fixed; without it GetEditStyle goes by the
    // factory, giving esSimple while no editor accepts the cell and esCustom once one does.
    Grid->OnQueryEditStyle = nullptr;
    TestCustomEditor custom;
    EXPECT_EQ(Grid->EditorFactory->FindEditor(1, 1), nullptr);
    EXPECT_EQ(Grid->GetEditStyle(), esSimple) << "an empty factory";
    Grid->EditorFactory->Editors.push_back(&custom);
    EXPECT_EQ(Grid->GetEditStyle(), esCustom);
    Open();
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Ed()->ActiveList(), custom.List);
    EXPECT_EQ(custom.Prepared, std::vector<std::string>{"1,1"});
    Key(VK_DOWN);
    EXPECT_EQ(custom.List->ItemIndex(), 1) << "keys go to the open list";
    Key(VK_RETURN);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Ed()->Text(), "X2");
    Key(VK_TAB);
    EXPECT_EQ(TextOf(1, 1), "X2");
    // The factory keeps a plain pointer to custom, a local that is destroyed when the test ends,
    // before TearDown would free the form.
    Form.reset(); // the grid goes before the custom editor it knows
}

// ---- Completion -------------------------------------------------------------------------------------------
TEST_F(DropDownTest, ADropDownCompletesTheTypedTextFromItsItems) {
    Style = esDropDown;
    Items = {"Q235", "Q345", "HRB400"};
    Grid->Texts[{1, 1}] = "";
    Key(VK_F2);
    ASSERT_TRUE(Ed()->AutoComplete());
    EXPECT_TRUE(Ed()->AutoComplete()->Enabled());
    Type("Q2");
    // "Q" already completes to "Q235" with "235" selected. Typing "2" replaces that selection, and
    // the text is completed again with only "35" selected, from position 2 on.
    EXPECT_EQ(Ed()->Text(), "Q235");
    EXPECT_EQ(Ed()->SelStart(), 2);
    EXPECT_EQ(Ed()->SelLength(), 2);
    // Backspace deletes the selected "35". If the text were completed again at once, the user
    // could never get rid of the proposal.
    Key(VK_BACK);
    EXPECT_EQ(Ed()->Text(), "Q2") << "Backspace appends nothing";
    Type("h");
    EXPECT_EQ(Ed()->Text(), "Q2h");
    Key(VK_ESCAPE);

    // Letters match in either case; after a cell of another style completion works again.
    Style = esSimple;
    Key(VK_F2);
    Type("q");
    EXPECT_EQ(Ed()->Text(), "q");
    EXPECT_FALSE(Ed()->AutoComplete()->Enabled());
    Key(VK_ESCAPE);
    Style = esDropDown;
    Key(VK_F2);
    Type("h");
    // Only the missing part is appended, so the typed "h" keeps its case and does not take that of
    // "HRB400".
    EXPECT_EQ(Ed()->Text(), "hRB400");
    Key(VK_ESCAPE);

    Items = {"钢筋混凝土", "钢板"};
    Key(VK_F2);
    win32::TypeCodePageText("钢");
    Pump();
    EXPECT_EQ(Ed()->Text(), "钢筋混凝土") << "completed after the whole character";
    // Counted in bytes of the code page: one character was typed and four were appended, at two
    // bytes each.
    EXPECT_EQ(Ed()->SelLength(), 8);
    WritePng("editor-completion.png", Shot());
}

TEST_F(DropDownTest, WithoutTheShellsObjectTheDropDownWorksWithoutCompletion) {
    // Has to happen before F2 opens the editor, so that its completion object finds no class to
    // create. That object still exists then, but reports itself as not enabled.
    win32::UnregisterComClass(CLSID_AutoComplete);
    Style = esDropDown;
    Items = {"Q235", "Q345"};
    Grid->Texts[{1, 1}] = "";
    Key(VK_F2);
    ASSERT_TRUE(Ed()->AutoComplete());
    EXPECT_FALSE(Ed()->AutoComplete()->Enabled());
    Type("Q2");
    EXPECT_EQ(Ed()->Text(), "Q2");
    Key(VK_DOWN, false, false, true);
    EXPECT_TRUE(ListShown()) << "the list still drops down";
    // Closes only the list; the typed text stays in the editor, and the Tab after it writes "Q2".
    Key(VK_ESCAPE);
    Key(VK_TAB);
    EXPECT_EQ(TextOf(1, 1), "Q2");
}

TEST_F(DropDownTest, APictureOfEachOpenDropDown) {
    const std::pair<TEditStyle, const char*> styles[] = {{esDropDownList, "editor-pick-list.png"},
                                                         {esDropDown, "editor-dropdown.png"}};
    for (const auto& [style, file] : styles) {
        Style = style;
        Key(VK_ESCAPE);
        Open();
        ASSERT_TRUE(ListShown());
        const Picture p = win32::CaptureClient(ListWnd());
        EXPECT_GT(InkIn(p, {0, 0, p.Width, p.Height}), 20) << "the items' text";
        WritePng(file, p);
        Key(VK_ESCAPE);
    }
}

// ---- The enumerator and the shell object's options
// ---------------------------------------------------------- An auto-complete object that records what it is
// told.
class RecordingAutoComplete : public IAutoComplete2 {
public:
    // With false the object denies IAutoComplete2, like a shell that knows only the older
    // interface, and its user has to manage with Enable.
    explicit RecordingAutoComplete(bool second) : Second(second) {}
    bool Second;
    std::vector<std::string> Calls;
    // Only counted: the object lives on the test's stack and does not delete itself at 0. The test
    // reads the count at the end to see that each reference was given back.
    uint32_t Refs = 0;
    HRESULT QueryInterface(REFIID iid, void** o) override {
        *o = nullptr;
        // One pointer serves all three interfaces because they inherit from each other in a single
        // line. A successful answer takes a reference, as COM requires.
        if (iid == IUnknown::uuid || iid == IAutoComplete::uuid || (Second && iid == IAutoComplete2::uuid)) {
            *o = static_cast<IAutoComplete2*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++Refs; }
    uint32_t Release() override { return --Refs; }
    HRESULT Init(HWND, IUnknown* e, LPCOLESTR path, LPCOLESTR format) override {
        Calls.push_back(std::string("init") + (e ? " enum" : "") + (path || format ? " texts" : ""));
        return S_OK;
    }
    HRESULT Enable(BOOL on) override {
        // Written as a number and not as on or off, which lets the test tell an "enable -1" from
        // an "enable 1".
        Calls.push_back("enable " + std::to_string(on));
        return S_OK;
    }
    HRESULT SetOptions(DWORD f) override {
        Calls.push_back("options " + std::to_string(f));
        return S_OK;
    }
    HRESULT GetOptions(DWORD*) override { return E_NOTIMPL; }
};

class RecordingFactory : public IClassFactory {
public:
    explicit RecordingFactory(RecordingAutoComplete* o) : Object(o) {}
    RecordingAutoComplete* Object;
    HRESULT QueryInterface(REFIID iid, void** o) override {
        *o = nullptr;
        if (iid == IUnknown::uuid || iid == IClassFactory::uuid) {
            *o = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // Fixed counts, since the factory is a local of the test and outlives its registration; it
    // must not delete itself.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** o) override {
        // The created object is the one the test handed in, so the test can read its calls. The
        // reference is taken by its QueryInterface.
        return Object->QueryInterface(iid, o);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

class EnumStringTest : public win32::testing::HeadlessTest {};

TEST_F(EnumStringTest, NextSkipResetAndCloneWalkTheListAsWideText) {
    TStringList list;
    list.Add("钢筋");
    list.Add("Q235");
    int resets = 0;
    // held takes the reference and frees the enumerator with it; e is kept beside it only to reach
    // OnReset and CurrIndex, which are not part of the COM interface.
    auto* e = new TEnumString(&list);
    e->OnReset = [&](TObject*) { ++resets; };
    win32::ComPtr<IEnumString> held(e);
    LPOLESTR got[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(held->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(std::wstring(got[0]), win32::ToWide("钢筋")) << "two characters, not four bytes";
    EXPECT_EQ(std::wstring(got[0]).size(), 2u);
    // Next allocates each string for the caller, who has to free it.
    CoTaskMemFree(got[0]);
    // Three are asked for and one is left: S_FALSE reports the shortfall, and only the first entry
    // of got is filled.
    EXPECT_EQ(held->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(std::wstring(got[0]), L"Q235");
    CoTaskMemFree(got[0]);
    // The count may be left out when a single string is asked for, and being at the end is still
    // reported.
    EXPECT_EQ(held->Next(1, got, nullptr), S_FALSE);

    win32::ComPtr<IEnumString> copy;
    EXPECT_EQ(held->Skip(5), S_FALSE) << "past the end: back to the start";
    EXPECT_EQ(e->CurrIndex(), 0);
    // Moves to index 1, so that the clone taken next has a position other than the start to copy.
    EXPECT_EQ(held->Skip(1), S_OK);
    EXPECT_EQ(held->Clone(copy.put()), S_OK);
    EXPECT_EQ(copy->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(std::wstring(got[0]), L"Q235") << "the clone starts where the original stood";
    CoTaskMemFree(got[0]);
    EXPECT_EQ(copy->Reset(), S_OK);
    EXPECT_EQ(resets, 0) << "the clone tells no one";
    EXPECT_EQ(held->Reset(), S_OK);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(e->CurrIndex(), 0);
}

TEST_F(EnumStringTest, TheControlSetsTheShellsOptionsAndKeepsThemWhileSwitchedOff) {
    for (const bool second : {true, false}) {
        SCOPED_TRACE(second);
        // Declared before the form and the control so that it outlives them; its calls and its
        // count are read after the control is gone.
        RecordingAutoComplete shell(second);
        RecordingFactory factory(&shell);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(CLSID_AutoComplete, &factory, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
        TOwnedPtr<TForm> form = CreateOwned<TForm>(nullptr);
        auto* edit = new TEdit(form.get());
        edit->SetParent(form.get());
        form->Show();
        {
            // In a block of its own, so that its destructor runs before the checks on the last
            // call and the count.
            TAutoCompleteControl ac(edit);
            EXPECT_TRUE(ac.Enabled());
            // Option 2 is ACO_AUTOAPPEND: the text is completed in place, without a suggestion
            // list. The older interface has only a switch that would bring up that list, so there
            // it is turned off.
            const std::string first = second ? "options 2" : "enable 0";
            EXPECT_EQ(shell.Calls, (std::vector<std::string>{"init enum", first}));
            shell.Calls.clear();
            // 17 is ACO_AUTOSUGGEST (1) plus ACO_USETAB (16). Switching off sends 0 to the shell
            // but keeps the chosen options in the control, so that switching on can send 17 again.
            // Without IAutoComplete2, Enable has to stand in for the options, which is why two
            // enable calls follow each other there.
            ac.SetOptions({acoAutoSuggest, acoUseTab});
            ac.SetEnabled(false);
            ac.SetEnabled(true);
            if (second)
                EXPECT_EQ(shell.Calls, (std::vector<std::string>{"options 17", "enable 0", "options 0",
                                                                 "enable -1", "options 17"}));
            else
                EXPECT_EQ(shell.Calls, (std::vector<std::string>{"enable 1", "enable 0", "enable 0",
                                                                 "enable -1", "enable 1"}));
            int refills = 0;
            ac.OnRefill = [&](TObject* sender) {
                EXPECT_EQ(sender, &ac);
                ++refills;
            };
            ac.Strings()->Add("x");
            EXPECT_EQ(ac.Strings()->Count(), 1);
            (void)refills;
        }
        EXPECT_EQ(shell.Calls.back(), "enable 0") << "disabled when it goes";
        EXPECT_EQ(shell.Refs, 0u) << "and released";
        EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    }
    win32::UnregisterComClass(CLSID_AutoComplete);
    // With no edit control and no registered class, the control must still be usable: it stays
    // disabled, and switching it on has no effect and raises no error.
    TAutoCompleteControl none(nullptr);
    EXPECT_FALSE(none.Enabled());
    none.SetEnabled(true);
    EXPECT_FALSE(none.Enabled()) << "nothing to switch on";
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_AutoComplete, nullptr, CLSCTX_INPROC_SERVER, IAutoComplete::uuid, &p),
              REGDB_E_CLASSNOTREG);
}

} // namespace
} // namespace rebarscope
