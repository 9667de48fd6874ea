// A group box over the controls it frames: clicks inside it reach them, and its paint leaves them showing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Dialog.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/DialogItems.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

constexpr int IDC_INSIDE = 100;
constexpr int IDC_FRAME = 101;

class GroupBoxTest : public win32::testing::HeadlessTest {};

TEST_F(GroupBoxTest, ClicksReachTheFramedControlAndItShowsThrough) {
    const auto button =
        win32::testing::Item(WC_BUTTON, "Inside", IDC_INSIDE, 20, 25, 60, 14, WS_TABSTOP | BS_PUSHBUTTON);
    const auto frame = win32::testing::Item(WC_BUTTON, "Group", IDC_FRAME, 5, 5, 110, 70, BS_GROUPBOX);
    // Made first, the frame is found first under the pointer; made last, it is painted last.
    for (bool frameFirst : {true, false}) {
        DLGTEMPLATE t;
        t.cx = 120;
        t.cy = 80;
        t.Caption = "Frame";
        t.Items = frameFirst ? std::vector{frame, button} : std::vector{button, frame};
        int clicks = 0;
        HWND dialog = CreateDialogIndirectParam(
            nullptr, &t, nullptr,
            [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
                if (msg == WM_COMMAND && LOWORD(wParam) == IDC_INSIDE) ++clicks;
                return FALSE;
            },
            0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        HWND inside = GetDlgItem(dialog, IDC_INSIDE);
        RECT r;
        GetClientRect(inside, &r);
        win32::Click(inside, win32::MouseButton::Left, r.right / 2, r.bottom / 2);
        win32::ProcessMessages();
        EXPECT_EQ(clicks, 1) << "frame first " << frameFirst;

        // The button's caption and edges show inside the frame, not covered by a fill of the frame.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
        const Picture picture = win32::CaptureClient(inside);
        int dark = 0;
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                dark += PixelRed(picture.Pixel(x, y)) < 64;
        EXPECT_GT(dark, 20) << "frame first " << frameFirst;
        DestroyWindow(dialog);
        win32::Advance(1000);
    }
}

} // namespace
