// The screen device on a view window: the abort rule on the virtual clock with input injected through the
// window system, a display list abandoned between items, refresh-state reports and the unclipped DC.
#include "fieldscope/render/Screen3DDevice.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/mfc/Dc.h"
#include "platform/vki/DList.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testing_devices::DeviceTest;

class ScreenDeviceTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        UpdateWindow(Hwnd()); // nothing left to paint, so the queue holds only what a test puts there
        SetFocus(Hwnd());
        win32::ProcessMessages();
    }
    void TearDown() override {
        win32::SetKeyState(VK_LBUTTON, false);
        DeviceTest::TearDown();
    }
    void HeldMove(int x) {
        win32::SetKeyState(VK_LBUTTON, true);
        win32::MouseMove(Hwnd(), x, 10);
    }
    void FreeMove(int x) {
        win32::SetKeyState(VK_LBUTTON, false);
        win32::MouseMove(Hwnd(), x, 10);
    }
    // A refresh past its delay during a drag, whose last counted move is now: two held moves 151 ms apart
    // always leave the process-wide reference at the second, whatever earlier devices left behind.
    void BeginDragRefreshPastDelay() {
        CScreen3DDevice& s = Screen();
        s.BeginRefresh();
        Sleep(kAbortDelay + 1);
        s.SetIsDragging(true);
        Sleep(200);
        HeldMove(1);
        s.CheckRefreshAbort();
        Sleep(151);
        HeldMove(2);
        s.CheckRefreshAbort();
        s.SetAbortRefresh(false);
        ASSERT_EQ(win32::QueuedMessageCount(), 0u);
    }
    static void Drain() {
        win32::SetKeyState(VK_LBUTTON, false);
        win32::ProcessMessages();
    }
};

TEST_F(ScreenDeviceTest, NeverAbandonsWithinTheDelay) {
    CScreen3DDevice& s = Screen();
    s.BeginRefresh();
    s.SetIsDragging(true);
    win32::Click(Hwnd(), win32::MouseButton::Left, 5, 5);
    Sleep(kAbortDelay);
    EXPECT_FALSE(s.CheckRefreshAbort());
    EXPECT_FALSE(s.GetRefreshAbort());
    Sleep(1);
    EXPECT_TRUE(s.CheckRefreshAbort());
    s.EndRefresh();
}

TEST_F(ScreenDeviceTest, NeverAbandonsWithoutADrag) {
    CScreen3DDevice& s = Screen();
    s.BeginRefresh();
    Sleep(kAbortDelay + 100);
    win32::Click(Hwnd(), win32::MouseButton::Left, 5, 5);
    HeldMove(30);
    EXPECT_FALSE(s.CheckRefreshAbort());
    EXPECT_GT(win32::QueuedMessageCount(), 0u); // nothing looked at, nothing taken
    s.EndRefresh();
}

// One drag past the delay, one row after the other; each row starts with the abort flag cleared and an
// empty queue.
TEST_F(ScreenDeviceTest, AbortRuleDuringADrag) {
    BeginDragRefreshPastDelay();
    CScreen3DDevice& s = Screen();
    const struct {
        const char* what;
        DWORD sleep;
        std::function<void()> input;
        bool abandons;
        size_t queuedAfter;
    } table[] = {
        {"held move 150 ms after the counted one", 150, [&] { HeldMove(20); }, false, 0},
        {"held move 151 ms after the counted one", 1, [&] { HeldMove(21); }, true, 0},
        {"held move 100 ms after that", 100, [&] { HeldMove(22); }, false, 0},
        {"move without a button", 200, [&] { FreeMove(23); }, false, 1},
        {"key press", 0, [] { win32::KeyPress('A'); }, false, 2},
        {"button click", 0, [&] { win32::Click(Hwnd(), win32::MouseButton::Left, 24, 10); }, true, 3},
        {"posted message", 0, [&] { PostMessage(Hwnd(), WM_USER + 1, 0, 0); }, true, 1},
    };
    for (const auto& row : table) {
        Sleep(row.sleep);
        row.input();
        EXPECT_EQ(s.CheckRefreshAbort(), row.abandons) << row.what;
        EXPECT_EQ(s.GetRefreshAbort(), row.abandons) << row.what;
        EXPECT_EQ(win32::QueuedMessageCount(), row.queuedAfter) << row.what;
        s.SetAbortRefresh(false);
        Drain();
    }
    s.EndRefresh();
}

TEST_F(ScreenDeviceTest, RefreshStateFlagsAndReports) {
    CScreen3DDevice& s = Screen();
    CAssertCapture capture;
    EXPECT_FALSE(s.GetRefreshAbort());
    EXPECT_TRUE(capture.Has("inRefresh == true"));
    EXPECT_TRUE(s.BeginRefresh());
    EXPECT_FALSE(s.AbortRefresh());
    EXPECT_TRUE(s.AbortRefresh());
    EXPECT_TRUE(s.SetAbortRefresh(false));
    EXPECT_FALSE(s.SetAbortRefresh(true));
    const size_t before = capture.Reports().size();
    s.BeginRefresh(); // clears the abort flag all the same
    EXPECT_TRUE(capture.Has("inRefresh == false"));
    EXPECT_EQ(capture.Reports().size(), before + 1);
    EXPECT_FALSE(s.GetRefreshAbort());
    s.AbortRefresh();
    EXPECT_TRUE(s.EndRefresh());
    EXPECT_TRUE(s.GetRefreshAbort()); // the flag outlives the refresh
    for (const auto& report : capture.Reports())
        EXPECT_EQ(report.file, "Screen3DDevice");
}

// 2000 squares in rows of 40 along the bottom of the window; a click waits in the queue.
TEST_F(ScreenDeviceTest, DisplayListStopsAtTheFirstCheckAfterAClick) {
    const struct {
        int interval;
        int drawnRows;
    } table[] = {{40, 1}, {0, 50}};
    for (const auto& row : table) {
        CScreen3DDevice& s = Screen();
        vgl_DrawFun* df = s.GetDrawFun();
        vgl_DList* list = vgl_DListBegin();
        vgl_DrawFun* recorder = vgl_DrawFunBegin();
        vgl_DListDrawFun(list, recorder);
        for (int k = 0; k < 2000; ++k) {
            const float x = float(k % 40) * 4, y = float(k / 40) * 2;
            const float quad[4][3] = {{x, y, 0}, {x + 3, y, 0}, {x + 3, y + 1, 0}, {x, y + 1, 0}};
            recorder->Polygon(VGL_POLYGON, 4, quad);
        }
        ASSERT_EQ(vgl_DListCount(list), 2000);
        Clear(s, 0, 0, 0);
        df->ProjOrtho(0, float(kWidth), 0, float(kHeight), -1, 1);
        df->SetMode(VGL_ZBUFFER, 0);
        df->Color(1, 1, 0);

        s.BeginRefresh();
        Sleep(kAbortDelay + 1);
        s.SetIsDragging(true);
        win32::Click(Hwnd(), win32::MouseButton::Left, 150, 110);
        EXPECT_EQ(s.RefreshDList(list, row.interval), row.drawnRows == 50) << row.interval;
        s.EndRefresh();
        s.SetIsDragging(false);

        const Picture p = ScreenPixels();
        const uint32_t yellow = PixelRGB(255, 255, 0), black = PixelRGB(0, 0, 0);
        for (int r : {0, 1, 25, 49}) {
            const bool drawn = r < row.drawnRows;
            for (int c : {0, 39}) {
                EXPECT_EQ(At(p, c * 4 + 1, r * 2), drawn ? yellow : black)
                    << "interval " << row.interval << " row " << r << " column " << c;
            }
        }
        vgl_DrawFunEnd(recorder);
        vgl_DListEnd(list);
        Drain();
        DropScreen();
    }
}

TEST_F(ScreenDeviceTest, UnclippedDCWhileItsContextLives) {
    CScreen3DDevice& s = Screen();
    CDC* windowDC = s.GetDC();
    ASSERT_NE(windowDC, nullptr);
    EXPECT_EQ(WindowFromDC(windowDC->m_hDC), Hwnd());
    {
        std::unique_ptr<IVtlContext> context = s.CreateUnclippedDCContext();
        CDC* unclipped = s.GetDC();
        ASSERT_NE(unclipped, nullptr);
        EXPECT_NE(unclipped, windowDC);
        EXPECT_EQ(WindowFromDC(unclipped->m_hDC), Hwnd());
        // The GDI pass draws through it onto the window.
        unclipped->FillSolidRect(10, 10, 20, 20, RGB(0, 0, 255));
        const Picture shot = win32::CaptureClient(Hwnd());
        EXPECT_EQ(shot.Pixel(15, 15) & 0xFFFFFF, PixelRGB(0, 0, 255));

        // A copy made meanwhile draws on the window's own DC and takes nothing over.
        {
            CScreen3DDevice copy(s);
            EXPECT_EQ(copy.GetDC(), windowDC);
        }
        EXPECT_EQ(s.GetDC(), unclipped);

        // A second context while the first holds the DC takes and gives back nothing.
        CAssertCapture capture;
        { std::unique_ptr<IVtlContext> second = s.CreateUnclippedDCContext(); }
        EXPECT_TRUE(capture.Has("m_pScrDev->m_pUnclippedDC == 0"));
        EXPECT_EQ(s.GetDC(), unclipped);
        EXPECT_EQ(GetObjectType(unclipped->m_hDC), OBJ_DC);
    }
    EXPECT_EQ(s.GetDC(), windowDC);
}

TEST_F(ScreenDeviceTest, DeviceDestroyedBeforeItsContextGivesTheDCBack) {
    std::unique_ptr<IVtlContext> context = Screen().CreateUnclippedDCContext();
    HDC held = Screen().GetDC()->m_hDC;
    DropScreen();
    EXPECT_EQ(GetObjectType(held), 0u);
    CAssertCapture capture;
    context.reset(); // detached: nothing to give back, nothing to report
    EXPECT_TRUE(capture.Reports().empty());

    CScreen3DDeviceUnclippedDCContext none(nullptr);
    EXPECT_TRUE(capture.Has("m_pScrDev != 0"));
}

TEST_F(ScreenDeviceTest, AnswersOfTheScreenDevice) {
    CScreen3DDevice& s = Screen();
    s.BeginRefresh();
    int x = -1, y = -1, w = 0, h = 0;
    EXPECT_TRUE(s.GetDeviceViewport(x, y, w, h));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    s.GetScreenSize(w, h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_EQ(s.GetDeviceType(), IDraw3DDevice::kScreen);
    EXPECT_EQ(s.CompareResolutionToScreen(), 1.0);
    EXPECT_EQ(s.GetWindow(), Window());
    s.EndRefresh();
}

} // namespace
