// The background dialog run by a document view's command: sliders moved by keys, radios and colour buttons
// clicked inside the modal run, and the view's picture read back at its corners and its top and bottom rows.
#include "fieldscope/view/SelectBkColorDlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "fieldscope/view/testing/InputDriver.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"

using namespace testing_view;

namespace {

// The pairs sit on the edges where cutting matters: 392 gives 0.9996 and so 0, 393 gives 1.002 and
// so 1, and 99999 gives 254.997 and so 254.
TEST(BackgroundArithmetic, SliderPositionsAndBytes) {
    struct Case {
        int position, byte;
    };
    const Case toByte[] = {{100000, 255}, {50000, 127}, {0, 0}, {392, 0}, {393, 1}, {99999, 254}};
    for (const Case& c : toByte)
        EXPECT_EQ(SelectBkColorDlg::ByteFromSlider(c.position), c.byte) << c.position;
    EXPECT_EQ(SelectBkColorDlg::SliderFromByte(255), 100000);
}

// Brings a COLORREF into the layout of the captured pixels, so that both sides of a comparison are
// built the same way.
uint32_t Pixel(COLORREF c) {
    return Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Opens a view of a document with a known plain background and drives the real dialog through the
// view's command, so the tests check the dialog, the view and the painted picture together.
class BackgroundDlgTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        // Three different whole bytes: a mixed-up channel shows at once, and the byte values in
        // the dialog can be compared exactly.
        float start[3] = {30 / 255.0f, 60 / 255.0f, 90 / 255.0f};
        doc->SetPlainBakColor(start);
        // The picture is 120 by 100, so 119, 99 is the corner opposite 0, 0 and row 99 is the last
        // row.
        view = OpenWindow(120, 100);
        ASSERT_NE(view, nullptr);
    }
    // Runs the view's background command; the script acts in the dialog while it is up.
    void Run(std::function<void(HWND)> script) {
        // The script is handed over before the command is sent, because the command does not
        // return until the dialog has closed. Each script therefore has to end by pressing OK or
        // Cancel.
        win32::GetResponder().DriveModal([&] {
            HWND dlg = ::GetActiveWindow();
            ASSERT_NE(dlg, nullptr);
            char caption[64] = {};
            ::GetWindowText(dlg, caption, sizeof caption);
            ASSERT_STREQ(caption, "Select Background Color");
            script(dlg);
        });
        Command(frames[0], 41021);
    }
    static void Press(HWND dlg, int id) { testing_view::PressItem(dlg, id); }
    // Keys go to the window with the focus, so the slider gets it first. The messages are
    // processed before returning, so the dialog and the view have already followed when the test
    // looks. End moves a slider to 100000 and Home to 0.
    static void SliderKey(HWND dlg, int id, int vk) {
        ::SetFocus(GetDlgItem(dlg, id));
        win32::KeyPress(vk);
        win32::ProcessMessages();
    }
    Picture Shot() { return PaintAndCapture(view); }
    static std::string Text(HWND dlg, int id) { return win32::GetDlgItemText(dlg, id); }

    FixtureDocView* view = nullptr;
};

// Walks one dialog through plain, gradient, bottom and top edits and then cancels, comparing the
// controls, the painted pixels and the view's own values on the way.
TEST_F(BackgroundDlgTest, SlidersRadiosAndButtonsRepaintTheViewAndCancelRestoresItExactly) {
    const Picture first = Shot();
    const COLORREF start = RGB(30, 60, 90);
    EXPECT_EQ(At(first, 0, 0), Pixel(start));
    Run([&](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDC_BACKGROUND_RED), "30");
        EXPECT_EQ(Text(dlg, IDC_BACKGROUND_BLUE), "90");
        // Byte 60 stands at 60 × 392.157, cut to 23529.
        EXPECT_EQ(SendDlgItemMessage(dlg, IDC_BACKGROUND_GREEN_SLIDER, TBM_GETPOS, 0, 0),
                  SelectBkColorDlg::SliderFromByte(60));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_BACKGROUND_RESET)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_BACKGROUND_BOTTOM_BUTTON)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_BACKGROUND_EDIT_TOP)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_BACKGROUND_COLOR_LABEL)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_BACKGROUND_TOP_LABEL)));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_BACKGROUND_PLAIN), BST_CHECKED);

        // Red to its end: the plain colour and its field follow at once.
        SliderKey(dlg, IDC_BACKGROUND_RED_SLIDER, VK_END);
        EXPECT_EQ(Text(dlg, IDC_BACKGROUND_RED), "255");
        const Picture red = Shot();
        EXPECT_EQ(At(red, 0, 0), Pixel(RGB(255, 60, 90)));
        // The opposite corner has the same colour, so the background is still plain and not a
        // gradient.
        EXPECT_EQ(At(red, 119, 99), Pixel(RGB(255, 60, 90)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_BACKGROUND_RESET)));

        // A gradient starts with both colours the plain one.
        Press(dlg, IDC_BACKGROUND_GRADIENT);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_BACKGROUND_BOTTOM_BUTTON)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_BACKGROUND_TOP_LABEL)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_BACKGROUND_COLOR_LABEL)));
        const Picture even = Shot();
        EXPECT_TRUE(Near(At(even, 60, 99), Pixel(RGB(255, 60, 90)), 2));
        EXPECT_TRUE(Near(At(even, 60, 0), Pixel(RGB(255, 60, 90)), 2));

        // The bottom colour loses its green; the top colour is picked with its button.
        Press(dlg, IDC_BACKGROUND_EDIT_BOTTOM);
        // Only the bottom colour is being edited now, so the top keeps its green of 60 until the
        // button changes it.
        SliderKey(dlg, IDC_BACKGROUND_GREEN_SLIDER, VK_HOME);
        EXPECT_EQ(Text(dlg, IDC_BACKGROUND_GREEN), "0");
        // The answer is set up before the button is pressed, because the press opens the colour
        // dialog and waits for it.
        win32::GetResponder().AnswerDialog(IDOK, {}, COLORREF(RGB(0, 0, 255)), "FF3C5A");
        Press(dlg, IDC_BACKGROUND_TOP_BUTTON);
        EXPECT_EQ(Text(dlg, IDC_BACKGROUND_GREEN), "0") << "the sliders still edit the bottom colour";
        const Picture gradient = Shot();
        // Kit coordinates: row 99 is the top, row 0 the bottom.
        EXPECT_TRUE(Near(At(gradient, 60, 99), Pixel(RGB(0, 0, 255)), 6)) << std::hex << At(gradient, 60, 99);
        // The red of 255 came from the slider while the background was plain, the blue of 90 was
        // copied along when the gradient began, and the green was taken to 0. Red changes by 255
        // over 100 rows, about 2.6 a row, so an edge row may differ a little from the pure colour.
        EXPECT_TRUE(Near(At(gradient, 60, 0), Pixel(RGB(255, 0, 90)), 6)) << std::hex << At(gradient, 60, 0);
        float lower[3], upper[3];
        view->GetGradientBakColor(lower, upper);
        EXPECT_FALSE(view->IsPlainBakColor());
        // The picked blue of 255 becomes exactly 1.0 on its way through the bytes.
        EXPECT_FLOAT_EQ(upper[2], 1.0f);
        EXPECT_FLOAT_EQ(lower[1], 0.0f);
        Press(dlg, IDCANCEL);
    });
    EXPECT_TRUE(view->IsPlainBakColor());
    EXPECT_EQ(Shot(), first) << "Cancel gives back the first picture byte for byte";
    EXPECT_EQ(desktop.Saves(), 0) << "the document's background is not the defaults'";
}

// Bytes cannot hold these values: 0.37 × 255 is 94.35, and byte 94 would come back as about
// 0.3686. The test passes only if the floats taken at the start are what Cancel gives back.
TEST_F(BackgroundDlgTest, CancelGivesBackAColourThatIsNoWholeBytesExactly) {
    // 0.1 is no whole byte: the dialog's bytes must not replace it when nothing changed it.
    float start[3] = {0.1f, 0.25f, 0.37f};
    doc->SetPlainBakColor(start);
    const Picture first = Shot();
    Run([&](HWND dlg) {
        // Both the mode and a colour are changed first, so Cancel has something real to undo.
        Press(dlg, IDC_BACKGROUND_GRADIENT);
        SliderKey(dlg, IDC_BACKGROUND_RED_SLIDER, VK_END);
        Press(dlg, IDCANCEL);
    });
    float now[3];
    view->GetPlainBakColor(now);
    // The comparison is exact on purpose; a tolerance could hide a value that went through a byte.
    EXPECT_EQ(now[0], 0.1f);
    EXPECT_EQ(now[2], 0.37f);
    EXPECT_EQ(Shot(), first);
}

TEST_F(BackgroundDlgTest, ResetGoesBackAndSaveAsDefaultWritesTheDefaultsAndBecomesTheResetState) {
    // The count is taken beforehand so that the test checks for exactly one more save.
    const int saves = desktop.Saves();
    Run([&](HWND dlg) {
        Press(dlg, IDC_BACKGROUND_GRADIENT);
        SliderKey(dlg, IDC_BACKGROUND_BLUE_SLIDER, VK_END);
        // Reset has to undo the mode as well as the colour, in the view and in the dialog's
        // controls.
        Press(dlg, IDC_BACKGROUND_RESET);
        EXPECT_TRUE(view->IsPlainBakColor());
        EXPECT_EQ(At(Shot(), 5, 5), Pixel(RGB(30, 60, 90)));
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_BACKGROUND_PLAIN), BST_CHECKED);
        EXPECT_EQ(Text(dlg, IDC_BACKGROUND_BLUE), "90");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_BACKGROUND_RESET)));

        Press(dlg, IDC_BACKGROUND_GRADIENT);
        // The sliders start on the top colour, so this gives a top of 30, 60, 255 over a bottom of
        // 30, 60, 90.
        SliderKey(dlg, IDC_BACKGROUND_BLUE_SLIDER, VK_END);
        Press(dlg, IDC_BACKGROUND_SAVE_DEFAULT);
        EXPECT_EQ(desktop.Saves(), saves + 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_BACKGROUND_RESET)));
        // What was saved is now what Cancel comes back to.
        SliderKey(dlg, IDC_BACKGROUND_RED_SLIDER, VK_HOME);
        Press(dlg, IDCANCEL);
    });
    const CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    EXPECT_FALSE(defaults.IsPlainBackground());
    float lower[3], upper[3];
    defaults.GetGradientBakColor(lower, upper);
    // The defaults hold the state at the moment of saving: the top has the raised blue and still
    // its red of 30, and the bottom has the blue of 90 it took from the plain colour.
    EXPECT_FLOAT_EQ(upper[2], 1.0f);
    EXPECT_FLOAT_EQ(upper[0], 30 / 255.0f);
    EXPECT_FLOAT_EQ(lower[2], 90 / 255.0f);
    EXPECT_EQ(
        desktop.ReadIntSetting(0, CFieldscopeDefaults::GetDefaultRegistryPath(), L"IsPlainBackground", 7), 0);
    // Cancel went back to the saved gradient, not to the plain background from before the dialog.
    EXPECT_FALSE(view->IsPlainBakColor());
    view->GetGradientBakColor(lower, upper);
    EXPECT_FLOAT_EQ(upper[0], 30 / 255.0f) << "the red change after saving was cancelled";
    EXPECT_FLOAT_EQ(upper[2], 1.0f);
}

// Reads pixels from the painted controls, so it checks that the brushes from OnCtlColor reach the
// screen for sliders and fields alike.
TEST_F(BackgroundDlgTest, TheColourControlsAreDrawnOnTheirChannelsColours) {
    Run([&](HWND dlg) {
        // Once the controls have painted.
        win32::ProcessMessages();
        const Picture shot = win32::CaptureWindow(dlg);
        WritePng("/tmp/fl-background-dialog.png", shot);
        struct Case {
            int slider, field;
            COLORREF back;
        };
        const Case cases[] = {
            {IDC_BACKGROUND_RED_SLIDER, IDC_BACKGROUND_RED, SelectBkColorDlg::kRedBack},
            {IDC_BACKGROUND_GREEN_SLIDER, IDC_BACKGROUND_GREEN, SelectBkColorDlg::kGreenBack},
            {IDC_BACKGROUND_BLUE_SLIDER, IDC_BACKGROUND_BLUE, SelectBkColorDlg::kBlueBack}};
        for (const Case& c : cases) {
            const Picture slider = win32::CaptureClient(GetDlgItem(dlg, c.slider));
            // A point next to the corner shows the slider's background, clear of thumb and
            // channel. The mask leaves only the three colour bytes to compare.
            EXPECT_EQ(slider.Pixel(1, 1) & 0xFFFFFF, Pixel(c.back)) << c.slider;
            const Picture field = win32::CaptureClient(GetDlgItem(dlg, c.field));
            // The numbers are right-aligned, so a point near the left edge at half height shows
            // the background and not a digit.
            EXPECT_EQ(field.Pixel(2, field.Height / 2) & 0xFFFFFF, Pixel(c.back)) << c.field;
        }
        Press(dlg, IDOK);
    });
}

} // namespace
