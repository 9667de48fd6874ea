// The list box driven by injected mouse and keys: rows and its bar at computed pixels, press-drag-release
// selection, owner drawing of the visible rows, the list messages and the keys that move the selection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

using ::testing::ElementsAre;

uint32_t Pixel(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

class ListBoxTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = CreateOwned<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        list = new TListBox(form.get());
        list->SetParent(form.get());
        list->Font()->SetName("Test Fixed");
        list->Font()->SetHeight(-12);
        for (int i = 0; i < 20; ++i)
            list->Items()->Add("item " + std::to_string(i));
        list->SetItemHeight(18);
        list->SetIntegralHeight(true);
        list->SetBounds(10, 10, 150, 12 * 18 + 4 + 10); // the extra 10 pixels are not a whole row
        form->Show();
        win32::ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        HeadlessTest::TearDown();
    }
    // Client point of the middle of a row shown at `row` (0 the top row).
    static int RowY(int row) { return row * 18 + 9; }
    TOwnedPtr<TForm> form;
    TListBox* list = nullptr;
};

TEST_F(ListBoxTest, TwelveRowsAndABarAtComputedPixels) {
    EXPECT_EQ(list->Height(), 12 * 18 + 4);
    EXPECT_EQ(list->ClientHeight(), 216);
    EXPECT_EQ(list->ClientWidth(), 150 - 4 - 17); // the bar shows: twenty items overflow twelve rows
    EXPECT_EQ(list->VisibleRows(), 12);
    list->SetItemIndex(1);
    win32::ProcessMessages();
    const Picture p = win32::CaptureWindow(list->Handle());
    const uint32_t window = Pixel(GetSysColor(COLOR_WINDOW)), highlight = Pixel(GetSysColor(COLOR_HIGHLIGHT));
    // Row 1 selected in the highlight colour, rows 0 and 2 white; text boxes start 2 pixels in.
    EXPECT_EQ(p.Pixel(2 + 100, 2 + 18 + 9), highlight);
    EXPECT_EQ(p.Pixel(2 + 100, 2 + 9), window);
    EXPECT_EQ(p.Pixel(2 + 100, 2 + 36 + 9), window);
    for (int row : {0, 2, 11}) {
        const int top = 2 + row * 18 + (18 - 12) / 2;          // the text is centred in its row
        EXPECT_NE(p.Pixel(2 + 2 + 1, top + 1), window) << row; // the first character's box
    }
    // The bar in the frame strip: arrows of 17, a thumb of 12/20 of the 182-pixel track at the top.
    const win32::ScrollBarLayout bar = win32::GetScrollBarLayout(list->Handle(), SB_VERT);
    EXPECT_EQ(bar.Bar, (RECT{131, 2, 148, 218}));
    EXPECT_EQ(bar.Thumb, (RECT{131, 19, 148, 19 + 182 * 12 / 20}));
    EXPECT_EQ(p.Pixel(139, 60), Pixel(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(p.Pixel(139, 10), Pixel(GetSysColor(COLOR_BTNTEXT))); // the up arrow's glyph
    // Fewer items than rows: no bar, the rows get its width.
    while (list->Items()->Count() > 5)
        list->Items()->Delete(0);
    EXPECT_EQ(list->ClientWidth(), 146);
}

TEST_F(ListBoxTest, PressDragAndReleaseSelectTheItemUnderTheMouse) {
    int ups = 0, clicks = 0;
    list->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++ups; };
    list->OnClick = [&](TObject*) { ++clicks; };
    const HWND h = list->Handle();
    win32::MouseDown(h, win32::MouseButton::Left, 40, RowY(2));
    win32::ProcessMessages();
    EXPECT_EQ(list->ItemIndex(), 2);
    win32::MouseMove(h, 40, RowY(3));
    win32::ProcessMessages();
    win32::MouseMove(h, 40, RowY(4));
    win32::ProcessMessages();
    win32::MouseUp(h, win32::MouseButton::Left, 40, RowY(4));
    win32::ProcessMessages();
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 3); // each new item the user reached
    EXPECT_TRUE(list->Focused());
    // Dragged below the rows, the list scrolls toward the mouse.
    win32::Advance(1000);
    win32::MouseDown(h, win32::MouseButton::Left, 40, RowY(11));
    win32::ProcessMessages();
    win32::MouseMove(h, 40, 230);
    win32::ProcessMessages();
    win32::MouseUp(h, win32::MouseButton::Left, 40, 230);
    win32::ProcessMessages();
    EXPECT_EQ(list->ItemIndex(), 12);
    EXPECT_EQ(list->TopIndex(), 1);
    EXPECT_EQ(list->ItemAtPos({40, RowY(0)}, true), 1);
    EXPECT_EQ(list->ItemAtPos({40, -5}, true), -1);
}

TEST_F(ListBoxTest, OwnerDrawingGetsTheVisibleRowsWithTheSelectedStateOnce) {
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemIndex(3);
    list->SetTopIndex(2);
    std::vector<int> drawn;
    std::vector<int> selected;
    list->OnDrawItem = [&](TWinControl*, int32_t index, TRect r, TOwnerDrawState state) {
        drawn.push_back(index);
        if (state.Contains(odSelected)) selected.push_back(index);
        EXPECT_EQ(r.Top, (index - 2) * 18);
        list->Canvas()->FillRect(r); // the canvas brush is already the row's colour
    };
    list->Repaint();
    EXPECT_EQ(drawn, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_THAT(selected, ElementsAre(3));
    EXPECT_EQ(win32::CaptureClient(list->Handle()).Pixel(60, 18 + 9), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
    // Variable rows ask for each height.
    list->SetStyle(lbOwnerDrawVariable);
    list->SetTopIndex(0);
    list->OnMeasureItem = [](TWinControl*, int32_t index, int32_t& height) { height = index % 2 ? 30 : 10; };
    EXPECT_EQ(list->ItemRect(3).Top, 10 + 30 + 10);
    EXPECT_EQ(list->ItemAtPos({5, 45}, true), 2);
    EXPECT_EQ(list->VisibleRows(), 11); // five pairs of 40 and one of 10 in 216
}

TEST_F(ListBoxTest, KeysAndListMessagesMoveTheSelection) {
    list->SetFocus();
    struct Step {
        int Key;
        int Index, Top;
    } steps[] = {
        {VK_DOWN, 0, 0}, {VK_DOWN, 1, 0},  {VK_NEXT, 11, 0}, {VK_NEXT, 19, 8},
        {VK_UP, 18, 8},  {VK_PRIOR, 8, 8}, {VK_HOME, 0, 0},  {VK_END, 19, 8},
    };
    for (const Step& s : steps) {
        win32::KeyPress(s.Key);
        win32::ProcessMessages();
        EXPECT_EQ(list->ItemIndex(), s.Index) << s.Key;
        EXPECT_EQ(list->TopIndex(), s.Top) << s.Key;
    }
    list->Items()->SetStrings(5, "Beam");
    list->Items()->SetStrings(9, "beam 2");
    const auto select = [&](int start, const char* prefix) {
        return list->Perform(LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(prefix));
    };
    EXPECT_EQ(select(-1, "BEAM"), 5); // case does not matter
    EXPECT_EQ(select(5, "beam"), 9);  // the search starts after the given item
    EXPECT_EQ(select(9, "beam"), 5);  // and wraps
    EXPECT_EQ(select(-1, "column"), LB_ERR);
    EXPECT_EQ(list->ItemIndex(), 5);
    EXPECT_EQ(list->Perform(LB_GETCURSEL), 5);
    EXPECT_EQ(list->Perform(LB_SETCURSEL, 17), 17);
    EXPECT_EQ(list->Perform(LB_GETTOPINDEX), 6);
    EXPECT_EQ(list->Perform(LB_SETCURSEL, 99), LB_ERR);
    EXPECT_EQ(list->ItemIndex(), -1);
    RECT r{};
    list->Perform(LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, (RECT{0, 18, 129, 36}));
}

TEST_F(ListBoxTest, TheBarScrollsTheRows) {
    const win32::ScrollBarLayout bar = win32::GetScrollBarLayout(list->Handle(), SB_VERT);
    RECT wr;
    GetWindowRect(list->Handle(), &wr);
    const int x = wr.left + (bar.ArrowDown.left + bar.ArrowDown.right) / 2;
    const int y = wr.top + (bar.ArrowDown.top + bar.ArrowDown.bottom) / 2;
    win32::MouseButtonScreen(win32::MouseButton::Left, true, x, y);
    win32::ProcessMessages();
    win32::MouseButtonScreen(win32::MouseButton::Left, false, x, y);
    win32::ProcessMessages();
    EXPECT_EQ(list->TopIndex(), 1);
    EXPECT_EQ(GetScrollPos(list->Handle(), SB_VERT), 1);
    list->Perform(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(list->TopIndex(), 8); // the last twelve rows
}

} // namespace
} // namespace vcl
