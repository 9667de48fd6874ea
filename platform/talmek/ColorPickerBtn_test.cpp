// The colour button in a window of its own: what it paints, how a click reaches the colour dialog and
// what its parent hears.
#include "platform/talmek/ColorPickerBtn.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/Afx.h"
#include "platform/win32/Capture.h"
#include "platform/win32/ColorDlg.h"
#include "platform/win32/CommDlg.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Input.h"
#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

// A real button sits in a parent window that records each change message, and the responder stands
// in for the user in the colour dialog. Answers are queued before the click that needs them, and
// afterwards the tests look at the parent's record, the button's colour, its pixels and the logged
// request. This helper turns a COLORREF into the pixel layout of a captured picture, and the
// comparisons mask off the top byte.
uint32_t Rgb(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Hears the button's change messages.
class PickerParent : public CWnd {
public:
    struct Heard {
        COLORREF colour;
        LPARAM sender;
    };
    // Kept in order of arrival; the tests check its size to prove that nothing was sent.
    std::vector<Heard> heard;

protected:
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam) {
        heard.push_back({static_cast<COLORREF>(wParam), lParam});
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PickerParent, CWnd)
ON_MESSAGE(CColorPickerBtn::kColourChangedMessage, OnColourChanged)
END_MESSAGE_MAP()

class ColorPickerTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Picker", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                                    100, nullptr, nullptr));
        // The rectangle makes the button 60 by 24 pixels, so 30,12 is its middle.
        ASSERT_TRUE(button.Create(WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 70, 34), &parent, 4034));
    }
    // The child goes before its parent, while both objects still exist.
    void TearDown() override {
        button.DestroyWindow();
        parent.DestroyWindow();
        HeadlessTest::TearDown();
    }
    Picture Paint() {
        button.RedrawWindow();
        return win32::CaptureClient(button.m_hWnd);
    }
    void ClickIt() {
        win32::Click(button.m_hWnd, win32::MouseButton::Left, 30, 12);
        win32::ProcessMessages();
        win32::Advance(1000);
    }
    // Counts the waits logged so far; an unchanged count means that no dialog was opened.
    std::size_t Waits() const { return win32::GetResponder().Log().size(); }

    PickerParent parent;
    CColorPickerBtn button;
};

TEST_F(ColorPickerTest, PaintsASwatchOfItsColourInsideAFrame) {
    button.SetCurrentColor(RGB(10, 200, 30));
    EXPECT_EQ(button.GetCurrentColor(), RGB(10, 200, 30));
    const Picture p = Paint();
    ASSERT_EQ(p.Width, 60);
    ASSERT_EQ(p.Height, 24);
    const int inset = CColorPickerBtn::kSwatchInset;
    EXPECT_EQ(p.Pixel(30, 12) & 0xFFFFFF, Rgb(RGB(10, 200, 30)));
    // The inset is 4, so pixel 4 is the swatch's border and pixel 5 the first one of its filling.
    EXPECT_EQ(p.Pixel(inset + 1, inset + 1) & 0xFFFFFF, Rgb(RGB(10, 200, 30)));
    EXPECT_EQ(p.Pixel(inset, 12) & 0xFFFFFF, Rgb(CColorPickerBtn::kSwatchFrameColor));
    // Column 2 lies between the raised edge and the swatch. The focus rectangle would run through
    // it, so this check relies on the button not having the focus.
    EXPECT_EQ(p.Pixel(2, 12) & 0xFFFFFF, Rgb(CColorPickerBtn::kFaceColor));
    EXPECT_TRUE(parent.heard.empty()) << "a colour set by the program is not reported";

    // Disabled: the swatch is empty.
    button.EnableWindow(FALSE);
    const Picture off = Paint();
    EXPECT_EQ(off.Pixel(30, 12) & 0xFFFFFF, Rgb(CColorPickerBtn::kFaceColor));
    EXPECT_EQ(off.Pixel(inset, 12) & 0xFFFFFF, Rgb(CColorPickerBtn::kDisabledFrameColor));
}

TEST_F(ColorPickerTest, AClickAsksTheColourDialogAndTellsTheParentWhatWasPicked) {
    // Three different bytes, so an exchange of red and blue would be noticed.
    button.SetCurrentColor(RGB(0x12, 0x34, 0x56));
    win32::GetResponder().AnswerDialog(IDOK, {}, COLORREF(RGB(200, 100, 50)), "123456");
    ClickIt();
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0].colour, RGB(200, 100, 50));
    EXPECT_EQ(parent.heard[0].sender, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(button.GetCurrentColor(), RGB(200, 100, 50));
    EXPECT_EQ(Paint().Pixel(30, 12) & 0xFFFFFF, Rgb(RGB(200, 100, 50)));
    const win32::WaitRecord& wait = win32::GetResponder().Log().back();
    EXPECT_EQ(wait.Request.Detail, "colour");
    // The owner is the parent window, not the button that was clicked.
    EXPECT_EQ(wait.Request.Owner, parent.m_hWnd);
    EXPECT_EQ(wait.Request.Flags & CC_FULLOPEN, 0u);

    // Cancelled: nothing changes, nothing is said.
    win32::GetResponder().AnswerDialog(IDCANCEL);
    ClickIt();
    EXPECT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(button.GetCurrentColor(), RGB(200, 100, 50));

    // The option opens the mixing part; Space on the focused button clicks it too.
    button.SetCustomColoursOpen(true);
    button.SetFocus();
    // A COLORREF holds red in its lowest byte, so this answer is pure red.
    win32::GetResponder().AnswerDialog(IDOK, "0x0000FF");
    win32::KeyPress(VK_SPACE);
    win32::ProcessMessages();
    ASSERT_EQ(parent.heard.size(), 2u);
    EXPECT_EQ(parent.heard[1].colour, COLORREF(0x0000FF));
    EXPECT_NE(win32::GetResponder().Log().back().Request.Flags & CC_FULLOPEN, 0u);

    // A release outside the button takes the press back; a disabled button asks nothing.
    const std::size_t waits = Waits();
    win32::MouseDown(button.m_hWnd, win32::MouseButton::Left, 30, 12);
    // x = 150 is beyond the button's width of 60. The capture still brings the release to the
    // button, which ends the press without asking for a colour.
    win32::MouseUp(button.m_hWnd, win32::MouseButton::Left, 150, 12);
    win32::ProcessMessages();
    button.EnableWindow(FALSE);
    ClickIt();
    // Neither the release outside nor the click on the disabled button added a wait.
    EXPECT_EQ(Waits(), waits);
    EXPECT_EQ(parent.heard.size(), 2u);
}

// Structure errors come back as FALSE, with a code to read afterwards, while an answer that cannot
// be a colour throws.
TEST_F(ColorPickerTest, TheColourDialogRefusesABadStructureAndAnAnswerThatIsNoColour) {
    CHOOSECOLOR bad;
    bad.lStructSize = 3;
    EXPECT_FALSE(ChooseColor(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    EXPECT_FALSE(ChooseColor(nullptr));

    CHOOSECOLOR cc;
    cc.rgbResult = RGB(1, 2, 3);
    cc.Flags = CC_RGBINIT;
    win32::GetResponder().AnswerDialog(IDOK, "blue");
    EXPECT_THROW(ChooseColor(&cc), win32::UnansweredWaitError);
    // 16777216 is 0x1000000, one more than the largest three-byte colour.
    win32::GetResponder().AnswerDialog(IDOK, "16777216");
    EXPECT_THROW(ChooseColor(&cc), win32::UnansweredWaitError);
    win32::GetResponder().AnswerDialog(IDOK, "255");
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, COLORREF(255));
    // The request carries the starting colour as hex digits with red first. That it is still 1, 2,
    // 3 shows that the two failed calls left rgbResult alone.
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Text, "010203");
}

} // namespace
