// The grid's in-place editor driven by injected keys and mouse on a grid that keeps its texts: where the
// editor lies (checked on captured pixels), what it writes back, its buttons and their events, and the
// rules of editor mode.
#include <gtest/gtest.h>

#include <map>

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
#include "rebarscope/controls/InplaceEdit.h"

namespace rebarscope {
namespace {

using namespace vcl;
using win32::MouseButton;

// A grid that keeps the texts written into it.
class TextGrid : public TTessarDrawGrid {
public:
    using TTessarDrawGrid::TTessarDrawGrid;
    std::map<std::pair<int, int>, std::string> Texts;
    std::vector<std::string> Writes;
    bool FailWrites = false;
    int32_t Limit = 0;

    int32_t GetEditLimit() override { return Limit; }
    std::string GetEditText(int32_t c, int32_t r) override {
        const auto it = Texts.find({c, r});
        return it == Texts.end() ? std::string() : it->second;
    }
    void SetEditText(int32_t c, int32_t r, const std::string& v) override {
        if (FailWrites) throw Exception("the value is refused");
        Texts[{c, r}] = v;
        Writes.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
    }
};

// Cell (1, 1) is a vector graph of three parts side by side.
class PartGrid : public TextGrid {
public:
    using TextGrid::TextGrid;
    int32_t Part = 0;
    static constexpr int32_t PartWidth = 30;

    bool IsVectorGraphCell(int32_t c, int32_t r) override { return c == 1 && r == 1; }
    int32_t GetSubPartCount(int32_t, int32_t) override { return 3; }
    int32_t GetSubPartIndex(int32_t, int32_t) override { return Part; }
    void SetSubPartIndex(int32_t, int32_t, int32_t i) override { Part = i; }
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

bool IsInk(uint32_t p) {
    return PixelRed(p) < 110 && PixelGreen(p) < 110 && PixelBlue(p) < 110;
}

int32_t InkIn(const Picture& pic, const TRect& r) {
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            n += pic.Contains(x, y) && IsInk(pic.Pixel(x, y));
    return n;
}

// The rows of a rectangle that hold ink, as runs of consecutive rows.
int32_t InkBands(const Picture& pic, const TRect& r) {
    int32_t bands = 0;
    bool in = false;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const bool ink = InkIn(pic, {r.Left, y, r.Right, y + 1}) > 0;
        if (ink && !in) ++bands;
        in = ink;
    }
    return bands;
}

template <class G> class EditorFixture : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        win32::SetVisualStyles(false);
        Form = CreateOwned<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Grid = new G(Form.get());
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 420, 260);
        Grid->SetDefaultColWidth(80);
        Grid->SetDefaultRowHeight(24);
        Grid->SetColCount(5);
        Grid->SetRowCount(30);
        Grid->Texts[{1, 1}] = "old";
        Grid->Texts[{2, 1}] = "next";
        Form->Show();
        Grid->SetFocus();
        win32::ProcessMessages();
    }
    void TearDown() override {
        Form.reset();
        HeadlessTest::TearDown();
    }
    void Pump() { win32::ProcessMessages(); }
    // Each character lands where the focus is once the one before it was handled, as with a person typing.
    void Type(const std::string& ascii) {
        for (const char c : ascii) {
            win32::TypeText(std::string(1, c));
            Pump();
        }
    }
    void Key(int vk, bool shift = false, bool ctrl = false, bool alt = false) {
        if (shift) win32::KeyDown(VK_SHIFT);
        if (ctrl) win32::KeyDown(VK_CONTROL);
        if (alt) win32::KeyDown(VK_MENU);
        win32::KeyPress(vk);
        if (alt) win32::KeyUp(VK_MENU);
        if (ctrl) win32::KeyUp(VK_CONTROL);
        if (shift) win32::KeyUp(VK_SHIFT);
        Pump();
    }
    TInplaceEdit* Ed() { return Grid->InplaceEdit; }
    std::string TextOf(int c, int r) { return Grid->Texts[{c, r}]; }
    bool EditorShown() { return Ed() && Ed()->HandleAllocated() && IsWindowVisible(Ed()->Handle()); }
    // The editor's window in the grid's client coordinates.
    TRect EditorPlace() {
        RECT w{};
        GetWindowRect(Ed()->Handle(), &w);
        POINT tl{w.left, w.top};
        ScreenToClient(Grid->Handle(), &tl);
        return {tl.x, tl.y, tl.x + (w.right - w.left), tl.y + (w.bottom - w.top)};
    }
    Picture Shot() {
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
    EXPECT_EQ(p.Pixel(cell.Right - 3, cell.Bottom - 3), PixelRGB(255, 255, 255)) << "the editor's background";
    EXPECT_EQ(InkIn(p, Grid->CellRect(2, 2)), 0);

    Key(VK_RETURN);
    EXPECT_EQ(Grid->Writes, std::vector<std::string>{"1,1=12.5"});
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1})) << "Enter moves like Tab";
    Key(VK_ESCAPE);
    EXPECT_EQ(TextOf(2, 1), "next");
}

TEST_F(GridEditorTest, ChineseTextTypedIntoAClosedCellBecomesItsText) {
    Grid->SetCol(1);
    Grid->SetRow(1);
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
    EXPECT_EQ(Grid->GetEditorText(), "") << "outside editor mode, even though the editor holds a text";

    Key(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Ed()->SelLength(), 0);
    EXPECT_EQ(Ed()->SelStart(), 3);
    EXPECT_EQ(Grid->GetEditorText(), "old");
    Type("s");
    Key(VK_DOWN);
    EXPECT_EQ(TextOf(1, 1), "olds") << "a move writes the text";
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 2}));
}

TEST_F(GridEditorTest, CtrlEnterBreaksTheLineIntoTwoRowsOfInk) {
    Grid->SetRowHeights(1, 44);
    Grid->SetCol(1);
    Grid->SetRow(1);
    Type("ab");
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
    ClickGrid(cell);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(EditorPlace(), cell);
    win32::Advance(100);
    win32::Click(Ed()->Handle(), MouseButton::Left, 5, 5);
    Pump();
    EXPECT_EQ(dbl, 1) << "the press on the editor soon after the grid's is the editor's double click";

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
    const int32_t s = bw / 8;
    const int32_t x = button.Left + bw / 2 - 1, y = button.Top + button.Height() / 2 - 1;
    for (const int32_t dx : {-2 * s, 0, 2 * s}) {
        EXPECT_EQ(p.Pixel(x + dx, y), 0u) << dx;
        EXPECT_EQ(p.Pixel(x + dx + s - 1, y + s - 1), 0u) << dx;
        EXPECT_NE(p.Pixel(x + dx + s, y), 0u) << "the gap after the square at " << dx;
    }
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(p.Pixel(button.Left + 2, y), PixelRGB(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF))
        << "the raised face";
    EXPECT_EQ(p.Pixel(button.Left - 2, y), PixelRGB(255, 255, 255)) << "the text area";
    RECT fmt{};
    Ed()->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    EXPECT_EQ(fmt.right, place.Width() - 2 - bw) << "the text keeps off the button";
}

TEST_F(GridEditorTest, TheEditButtonEventFiresOnAReleaseOverTheButtonForItsStyles) {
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
        Key(VK_ESCAPE);
        Key(VK_F2);
        ASSERT_TRUE(EditorShown());
        const HWND h = Ed()->Handle();
        const int32_t bx = Ed()->Width() - Ed()->ButtonWidth() / 2, by = Ed()->Height() / 2;
        win32::MouseDown(h, MouseButton::Left, bx, by);
        Pump();
        EXPECT_EQ(Ed()->Pressed(), c.Style != esSimple) << static_cast<int>(c.Style);
        win32::MouseUp(h, MouseButton::Left, bx, by);
        Pump();
        EXPECT_EQ(clicks, c.ReleaseOver) << "release over, style " << static_cast<int>(c.Style);
        EXPECT_FALSE(Ed()->Pressed());
        clicks = 0;
        win32::Advance(1000);
        win32::MouseDown(h, MouseButton::Left, bx, by);
        Pump();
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
        Ed()->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("q"));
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
    auto arrowInk = [&](TEditStyle style) {
        Grid->OnQueryEditStyle = [=](TObject*, int32_t, int32_t, TEditStyle& s) { s = style; };
        Key(VK_ESCAPE);
        Key(VK_F2);
        const TRect place = EditorPlace();
        return InkIn(Shot(), {place.Right - Ed()->ButtonWidth(), place.Top, place.Right, place.Bottom});
    };
    const int32_t enabled = arrowInk(esDropDownWindow);
    EXPECT_GT(enabled, 3) << "a black arrow";
    EXPECT_LT(arrowInk(esCustom), enabled) << "no editor in the factory: no list, the arrow is greyed";
}

// ---- Editor mode ------------------------------------------------------------------------------------------
TEST_F(GridEditorTest, WithAlwaysShowEditorTheEditorFollowsEachMoveWithItsTextSelected) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goAlwaysShowEditor});
    Grid->SetCol(1);
    Grid->SetRow(1);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Ed()->SelLength(), 3) << "the whole text selected";
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Current, (TGridCoord{2, 1})) << "all selected: Right moves the cell";
    EXPECT_EQ(EditorPlace(), Grid->CellRect(2, 1));
    EXPECT_EQ(Ed()->Text(), "next");
    EXPECT_EQ(Ed()->SelLength(), 4);
    Key(VK_END);
    EXPECT_EQ(Grid->Current, (TGridCoord{4, 1}))
        << "End with the whole text selected goes to the last column";
    Grid->SetCol(2);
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
    SendMessage(Grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    Pump();
    EXPECT_EQ(Grid->TopRow(), 2);
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(EditorPlace(), Grid->CellRect(1, 3));
    const Picture p = Shot();
    EXPECT_EQ(p.Pixel(Grid->CellRect(1, 3).Right - 3, Grid->CellRect(1, 3).Top + 3), PixelRGB(255, 255, 255));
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
    bool refuse = true, nested = true;
    std::string asked;
    Grid->OnQueryEditHide = [&](TObject*, int32_t, int32_t, const std::string& text, bool& can) {
        asked = text;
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
    EXPECT_EQ(Grid->Current, (TGridCoord{1, 1}));
    EXPECT_TRUE(EditorShown());
    EXPECT_TRUE(Grid->Writes.empty());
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
    EXPECT_THROW(Grid->SetEditorMode(false), Exception);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Grid->InplaceCol, -1);
    EXPECT_EQ(Grid->InplaceRow, -1);
    EXPECT_EQ(GetFocus(), Grid->Handle());
}

TEST_F(GridEditorTest, TheEditLookComesFromTheOwnerAndALimitOfMinusOneForbidsChanges) {
    Grid->OnQueryEditProperty = [](TObject*, int32_t, int32_t, TEditProperty& p) {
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
    Grid->Limit = -1;
    Key(VK_F2);
    EXPECT_FALSE(Grid->CanEditModify());
    Type("z");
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
    Grid->Part = 0;
    const TRect part2{cell.Left + 2 + 2 * PartGrid::PartWidth, cell.Top + 3,
                      cell.Left + 3 * PartGrid::PartWidth, cell.Top + 20};
    ClickGrid(part2);
    EXPECT_EQ(Grid->Part, 2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(EditorPlace().Left, part2.Left);
    EXPECT_EQ(Grid->SubPartAt(1, 1, part2.Left + 1, part2.Top + 1), 2);
    EXPECT_EQ(Grid->SubPartAt(1, 1, cell.Left, cell.Bottom - 1), -1);
    EXPECT_EQ(Grid->SubPartAt(2, 1, part2.Left + 1, part2.Top + 1), -1) << "not a vector-graph cell";
}

TEST_F(VectorGraphEditorTest, TypingWidensTheEditorToItsText) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(VK_F2);
    const int32_t before = Ed()->Width();
    Type("wwwwwwww");
    EXPECT_GT(Ed()->Width(), before);
}

// ---- Pictures ---------------------------------------------------------------------------------------------
TEST_F(GridEditorTest, APictureOfTheOpenEditorOfEachStyle) {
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

} // namespace
} // namespace rebarscope
