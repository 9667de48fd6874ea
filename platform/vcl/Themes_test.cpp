// Themed and classic faces of the push button, the drop-down button and the check box, told apart in a
// capture of a control that paints them the way the grid and its editor do.
#include "platform/vcl/Themes.h"

#include <gtest/gtest.h>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

uint32_t Pixel(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Paints a push button at (0, 0, 40, 20), a drop-down button at (50, 0, 67, 20) and check boxes at
// (80, 0, 96, 16), each in the state a test gives.
class TFaces : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    TThemedButton Push = tbPushButtonNormal;
    TThemedComboBox Drop = tcDropDownButtonNormal;
    TThemedButton Check = tbCheckBoxCheckedNormal;

protected:
    void Paint() override {
        HDC dc = Canvas()->Handle();
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
        TThemeServices* t = ThemeServices();
        if (t->ThemesEnabled()) {
            t->DrawElement(dc, t->GetElementDetails(Push), Rect(0, 0, 40, 20));
            t->DrawElement(dc, t->GetElementDetails(Drop), Rect(50, 0, 67, 20));
            t->DrawElement(dc, t->GetElementDetails(Check), Rect(80, 0, 96, 16));
            return;
        }
        RECT push{0, 0, 40, 20}, drop{50, 0, 67, 20}, check{81, 1, 94, 14};
        DrawEdge(dc, &push, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        DrawFrameControl(dc, &drop, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
        DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    }
};

class ThemesTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = CreateOwned<TForm>(nullptr);
        form->SetBounds(0, 0, 200, 100);
        faces = new TFaces(form.get());
        faces->SetParent(form.get());
        faces->SetBounds(0, 0, 120, 30);
        form->Show();
    }
    void TearDown() override {
        form.reset();
        HeadlessTest::TearDown();
    }
    Picture Capture() {
        faces->Repaint();
        return win32::CaptureClient(faces->Handle());
    }
    TOwnedPtr<TForm> form;
    TFaces* faces = nullptr;
};

TEST_F(ThemesTest, ThemesAreOffUntilTurnedOnAndOffAfterAReset) {
    EXPECT_FALSE(ThemeServices()->ThemesEnabled());
    win32::SetVisualStyles(true);
    EXPECT_TRUE(ThemeServices()->ThemesEnabled());
    win32::ResetWindowSystem();
    EXPECT_FALSE(ThemeServices()->ThemesEnabled());
}

TEST_F(ThemesTest, ThemedFacesAreFlatWhereClassicOnesAreRaised) {
    const Picture classic = Capture();
    const uint32_t face = Pixel(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(classic.Pixel(0, 0), Pixel(GetSysColor(COLOR_3DLIGHT))); // raised: lit outer edge
    EXPECT_EQ(classic.Pixel(1, 1), 0xFFFFFFu);                         // and the highlight inside it
    EXPECT_EQ(classic.Pixel(20, 10), face);
    EXPECT_EQ(classic.Pixel(51, 1), 0xFFFFFFu); // the drop-down button is raised too
    EXPECT_EQ(classic.Pixel(81, 1), Pixel(GetSysColor(COLOR_BTNSHADOW))); // sunken box

    win32::SetVisualStyles(true);
    const Picture themed = Capture();
    // A one-pixel border around a plain face, the same on every side.
    EXPECT_EQ(themed.Pixel(0, 0), 0xADADADu);
    EXPECT_EQ(themed.Pixel(39, 19), 0xADADADu);
    EXPECT_EQ(themed.Pixel(1, 1), 0xE1E1E1u);
    EXPECT_EQ(themed.Pixel(20, 10), 0xE1E1E1u);
    EXPECT_EQ(themed.Pixel(51, 1), 0xF0F0F0u);
    EXPECT_EQ(themed.Pixel(58, 12), 0x606060u); // the chevron
    // The check box: 13 pixels in the middle of 16, a dark frame, white inside, the tick.
    EXPECT_EQ(themed.Pixel(81, 1), 0x333333u);
    EXPECT_EQ(themed.Pixel(82, 2), 0xFFFFFFu);
    EXPECT_EQ(themed.Pixel(86, 9), 0x333333u);
}

TEST_F(ThemesTest, EachStateHasItsOwnFace) {
    win32::SetVisualStyles(true);
    struct Case {
        TThemedButton Push;
        TThemedComboBox Drop;
        TThemedButton Check;
        uint32_t PushFace, DropFace, CheckMiddle;
    } cases[] = {
        {tbPushButtonNormal, tcDropDownButtonNormal, tbCheckBoxUncheckedNormal, 0xE1E1E1, 0xF0F0F0, 0xFFFFFF},
        {tbPushButtonHot, tcDropDownButtonHot, tbCheckBoxCheckedNormal, 0xE5F1FB, 0xE5F1FB, 0xFFFFFF},
        {tbPushButtonPressed, tcDropDownButtonPressed, tbCheckBoxMixedNormal, 0xC4E5F6, 0xCCE4F7, 0x333333},
        {tbPushButtonDisabled, tcDropDownButtonDisabled, tbCheckBoxMixedDisabled, 0xF4F4F4, 0xF0F0F0,
         0xBCBCBC},
    };
    for (const Case& c : cases) {
        faces->Push = c.Push;
        faces->Drop = c.Drop;
        faces->Check = c.Check;
        const Picture p = Capture();
        EXPECT_EQ(p.Pixel(20, 10), c.PushFace);
        EXPECT_EQ(p.Pixel(52, 3), c.DropFace);
        EXPECT_EQ(p.Pixel(87, 7), c.CheckMiddle);
    }
    // A clip rectangle keeps the element inside it.
    HDC dc = GetDC(faces->Handle());
    const TRect clip = Rect(0, 0, 10, 10);
    ThemeServices()->DrawElement(dc, ThemeServices()->GetElementDetails(tbPushButtonPressed),
                                 Rect(0, 0, 40, 20), &clip);
    ReleaseDC(faces->Handle(), dc);
    const Picture p = win32::CaptureClient(faces->Handle());
    EXPECT_EQ(p.Pixel(5, 5), 0xC4E5F6u);
    EXPECT_EQ(p.Pixel(20, 10), 0xF4F4F4u);
}

} // namespace
} // namespace vcl
