// Scroll bars of a window: the client area they take, their pixels, and a press held or dragged on them
// with injected mouse input on the virtual clock. Also the clipboard and code-page typing.
#include "platform/win32/ScrollBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/Capture.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

using ::testing::ElementsAre;

uint32_t Pixel(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

class ScrollBarTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSEX wc;
        wc.lpszClassName = "Scrolled";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_VSCROLL || m == WM_HSCROLL) {
                Log.push_back(std::string(m == WM_VSCROLL ? "V" : "H") + Code(LOWORD(wp)) +
                              (LOWORD(wp) == SB_THUMBTRACK || LOWORD(wp) == SB_THUMBPOSITION
                                   ? " " + std::to_string(HIWORD(wp))
                                   : ""));
                Times.push_back(GetTickCount() - Start);
                return 0;
            }
            if (m == WM_SIZE)
                Sizes.push_back({LOWORD(static_cast<uintptr_t>(lp)), HIWORD(static_cast<uintptr_t>(lp))});
            if (m == WM_LBUTTONUP || m == WM_MOUSEMOVE) ClientMouse.push_back(m);
            return DefWindowProc(h, m, wp, lp);
        };
        RegisterClassEx(&wc);
        Hwnd = CreateWindowEx(0, "Scrolled", "", WS_POPUP | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100, 100,
                              200, 150, nullptr, nullptr, nullptr, nullptr);
        Start = GetTickCount();
    }
    static std::string Code(WORD c) {
        const char* names[] = {"LINEUP",     "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                               "THUMBTRACK", "TOP",      "BOTTOM", "ENDSCROLL"};
        return c < 9 ? names[c] : "?";
    }
    void SetBar(int bar, int min, int max, UINT page, int pos) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = min;
        si.nMax = max;
        si.nPage = page;
        si.nPos = pos;
        SetScrollInfo(Hwnd, bar, &si, TRUE);
    }
    // Window coordinates to screen coordinates.
    void Press(int x, int y) { win32::MouseButtonScreen(win32::MouseButton::Left, true, 100 + x, 100 + y); }
    void Release(int x, int y) {
        win32::MouseButtonScreen(win32::MouseButton::Left, false, 100 + x, 100 + y);
    }
    void Move(int x, int y) { win32::MouseMoveScreen(100 + x, 100 + y); }

    HWND Hwnd = nullptr;
    DWORD Start = 0;
    std::vector<std::string> Log;
    std::vector<DWORD> Times;
    std::vector<std::pair<int, int>> Sizes;
    std::vector<UINT> ClientMouse;
};

TEST_F(ScrollBarTest, BarsTakeTheirStripAndShowAtComputedPixels) {
    SetBar(SB_VERT, 0, 99, 20, 0);
    SetBar(SB_HORZ, 0, 9, 0, 0);
    win32::ProcessMessages();
    RECT client;
    GetClientRect(Hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 183, 133}));

    const win32::ScrollBarLayout v = win32::GetScrollBarLayout(Hwnd, SB_VERT);
    EXPECT_EQ(v.Bar, (RECT{183, 0, 200, 133}));
    EXPECT_EQ(v.ArrowUp, (RECT{183, 0, 200, 17}));
    EXPECT_EQ(v.ArrowDown, (RECT{183, 116, 200, 133}));
    // Track 17..116 (99 pixels); the thumb is a fifth of it (page 20 of 100) at the top.
    EXPECT_EQ(v.Thumb, (RECT{183, 17, 200, 17 + 19}));
    const win32::ScrollBarLayout h = win32::GetScrollBarLayout(Hwnd, SB_HORZ);
    EXPECT_EQ(h.Bar, (RECT{0, 133, 183, 150}));
    EXPECT_EQ(h.Thumb, (RECT{17, 133, 17 + 17, 150})); // no page: a square thumb

    const Picture p = win32::CaptureWindow(Hwnd);
    const uint32_t face = Pixel(GetSysColor(COLOR_BTNFACE)), light = Pixel(GetSysColor(COLOR_BTNHIGHLIGHT));
    const uint32_t window = Pixel(GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(p.Pixel(100, 60), window);                               // the client area
    EXPECT_EQ(p.Pixel(184, 25), light);                                // thumb's lit edge
    EXPECT_EQ(p.Pixel(191, 26), face);                                 // thumb's face
    EXPECT_EQ(p.Pixel(199, 26), Pixel(GetSysColor(COLOR_3DDKSHADOW))); // thumb's dark edge
    // The track below the thumb: the one-pixel checker of face and highlight.
    EXPECT_NE(p.Pixel(190, 80), p.Pixel(191, 80));
    EXPECT_EQ(p.Pixel(190, 80), p.Pixel(191, 81));
    // Each arrow is a raised button with a dark glyph in its middle.
    EXPECT_EQ(p.Pixel(191, 8), Pixel(GetSysColor(COLOR_BTNTEXT)));
    EXPECT_EQ(p.Pixel(191, 124), Pixel(GetSysColor(COLOR_BTNTEXT)));
    EXPECT_EQ(p.Pixel(8, 141), Pixel(GetSysColor(COLOR_BTNTEXT)));
    EXPECT_EQ(p.Pixel(190, 140), face); // the corner between the bars

    // Moving the position moves the thumb to the end of the track.
    SetScrollPos(Hwnd, SB_VERT, 80, TRUE);
    EXPECT_EQ(win32::GetScrollBarLayout(Hwnd, SB_VERT).Thumb, (RECT{183, 116 - 19, 200, 116}));
    EXPECT_EQ(win32::CaptureWindow(Hwnd).Pixel(191, 105), face);
}

TEST_F(ScrollBarTest, AOneValueRangeHidesTheBarAndGivesItsPixelsToTheClient) {
    win32::ProcessMessages();
    Sizes.clear();
    SetScrollRange(Hwnd, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLong(Hwnd, GWL_STYLE) & WS_VSCROLL);
    EXPECT_THAT(Sizes, ElementsAre(std::make_pair(200, 133)));
    win32::ProcessMessages();
    EXPECT_EQ(win32::CaptureWindow(Hwnd).Pixel(191, 60), Pixel(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(win32::GetScrollBarLayout(Hwnd, SB_VERT).Bar, RECT{});
    SetScrollRange(Hwnd, SB_VERT, 0, 5, TRUE);
    EXPECT_THAT(Sizes, ElementsAre(std::make_pair(200, 133), std::make_pair(183, 133)));
    ShowScrollBar(Hwnd, SB_BOTH, FALSE);
    RECT client;
    GetClientRect(Hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 200, 150}));
}

TEST_F(ScrollBarTest, PositionsAreClampedToTheRangeAndPage) {
    struct Case {
        int Min, Max;
        UINT Page;
        int Pos, Expected;
    } cases[] = {
        {0, 127, 0, -1, 0}, // a MulDiv failure lands on the minimum
        {0, 127, 0, 500, 127}, {10, 20, 0, 5, 10},
        {0, 99, 20, 90, 80}, // the last position leaves a page in view
        {0, 9, 50, 3, 0},    // a page larger than the range is the range
        {5, 1, 0, 3, 5},     // an inverted range is one value
    };
    for (const Case& c : cases) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = c.Min;
        si.nMax = c.Max;
        si.nPage = c.Page;
        si.nPos = c.Pos;
        EXPECT_EQ(SetScrollInfo(Hwnd, SB_VERT, &si, FALSE), c.Expected) << c.Min << ".." << c.Max;
        EXPECT_EQ(GetScrollPos(Hwnd, SB_VERT), c.Expected);
    }
    SetScrollRange(Hwnd, SB_HORZ, -5, 5, FALSE);
    EXPECT_EQ(SetScrollPos(Hwnd, SB_HORZ, 3, FALSE), 0);
    EXPECT_EQ(SetScrollPos(Hwnd, SB_HORZ, 9, FALSE), 3);
    int lo = 0, hi = 0;
    GetScrollRange(Hwnd, SB_HORZ, &lo, &hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(-5, 5));
    SCROLLINFO got;
    got.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(Hwnd, SB_HORZ, &got));
    EXPECT_EQ(got.nPos, 5);
    EXPECT_EQ(got.nTrackPos, 5);
    EXPECT_FALSE(GetScrollInfo(Hwnd, SB_CTL, &got));
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsOnTheVirtualClock) {
    SetBar(SB_VERT, 0, 99, 20, 40);
    win32::ProcessMessages();
    Press(191, 125); // the down arrow
    win32::ProcessMessages();
    EXPECT_THAT(Log, ElementsAre("VLINEDOWN"));
    EXPECT_EQ(GetCapture(), Hwnd);
    win32::Advance(399);
    EXPECT_EQ(Log.size(), 1u);
    // Pressed, the arrow is drawn flat and sunken: its edge is no longer the raised highlight.
    EXPECT_NE(win32::CaptureWindow(Hwnd).Pixel(184, 117), Pixel(GetSysColor(COLOR_BTNHIGHLIGHT)));
    win32::Advance(1);   // 400 ms
    win32::Advance(100); // 450, 500
    ASSERT_EQ(Log.size(), 4u);
    EXPECT_THAT(Times, ElementsAre(0u, 400u, 450u, 500u));
    // Off the arrow the repeats pause; back on it they go on.
    Move(100, 60);
    win32::Advance(100);
    EXPECT_EQ(Log.size(), 4u);
    Move(191, 125);
    win32::Advance(50);
    EXPECT_EQ(Log.size(), 5u);
    Release(191, 125);
    win32::ProcessMessages();
    EXPECT_EQ(Log.back(), "VENDSCROLL");
    EXPECT_EQ(GetCapture(), nullptr);
    win32::Advance(500);
    EXPECT_EQ(Log.size(), 6u);
    EXPECT_TRUE(ClientMouse.empty()); // the window never saw the bar's mouse messages
}

TEST_F(ScrollBarTest, ATrackPressPagesUntilTheThumbReachesTheMouse) {
    // The application moves the position as it is told, as a scrolling window does.
    SetBar(SB_HORZ, 0, 99, 10, 0);
    win32::ProcessMessages();
    win32::SetWindowProc(Hwnd, [old = win32::GetWindowProc(Hwnd)](HWND h, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_HSCROLL && LOWORD(wp) == SB_PAGEDOWN)
            SetScrollPos(h, SB_HORZ, GetScrollPos(h, SB_HORZ) + 10, TRUE);
        return old(h, m, wp, lp);
    });
    Press(100, 141); // track right of the thumb, about 60 % along it
    win32::ProcessMessages();
    win32::Advance(1000);
    Release(100, 141);
    win32::ProcessMessages();
    // Steps stop once the thumb covers the mouse; the release ends the scroll.
    const RECT thumb = win32::GetScrollBarLayout(Hwnd, SB_HORZ).Thumb;
    EXPECT_LE(thumb.left, 100);
    EXPECT_GT(thumb.right, 100);
    ASSERT_GE(Log.size(), 3u);
    EXPECT_EQ(Log.back(), "HENDSCROLL");
    for (size_t i = 0; i + 1 < Log.size(); ++i)
        EXPECT_EQ(Log[i], "HPAGEDOWN");
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksTheMouseThenSetsThePosition) {
    SetBar(SB_VERT, 0, 127, 0, 0);
    win32::ProcessMessages();
    // Track 17..116 with a 17-pixel thumb: 82 pixels of travel for 127 positions.
    Press(191, 20);
    win32::ProcessMessages();
    EXPECT_TRUE(Log.empty());
    Move(191, 20 + 20);
    win32::ProcessMessages();
    Move(191, 20 + 41); // half way
    win32::ProcessMessages();
    SCROLLINFO si;
    si.fMask = SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(Hwnd, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 0); // the position waits for the application
    EXPECT_EQ(si.nTrackPos, 64);
    EXPECT_EQ(win32::GetScrollBarLayout(Hwnd, SB_VERT).Thumb.top, 17 + 41);
    Release(191, 20 + 41);
    win32::ProcessMessages();
    EXPECT_THAT(Log, ElementsAre("VTHUMBTRACK 31", "VTHUMBTRACK 64", "VTHUMBPOSITION 64", "VENDSCROLL"));
    // Pulled beyond the track, the thumb stops at the last position.
    Log.clear();
    Press(191, 20);
    win32::ProcessMessages(); // the press takes the mouse before it moves on
    Move(191, 400);
    Release(191, 400);
    win32::ProcessMessages();
    EXPECT_THAT(Log, ElementsAre("VTHUMBTRACK 127", "VTHUMBPOSITION 127", "VENDSCROLL"));
}

class ClipboardTest : public win32::testing::HeadlessTest {};

TEST_F(ClipboardTest, TextRoundTripsThroughOwnedBlocks) {
    const std::string text = "\xB9\xE2\xD4\xB4 ok"; // GBK bytes
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), text.size() + 1);
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr); // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(0x1234))); // not a window
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
    EXPECT_EQ(GlobalFree(h), h); // the clipboard owns it now
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // closed
    ASSERT_TRUE(OpenClipboard(nullptr));
    const HANDLE got = GetClipboardData(CF_TEXT);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), text.c_str());
    EmptyClipboard();
    EXPECT_EQ(GlobalLock(got), nullptr); // emptying freed the block
    CloseClipboard();
    EXPECT_EQ(win32::ClipboardText(), "");
    win32::SetClipboardText("abc");
    EXPECT_EQ(win32::ClipboardText(), "abc");
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, win32::MaxGlobalBlock + 1), nullptr);
    EXPECT_EQ(GlobalFree(reinterpret_cast<HGLOBAL>(0x77)), reinterpret_cast<HGLOBAL>(0x77));
}

TEST_F(ClipboardTest, ResetEmptiesTheClipboard) {
    win32::SetClipboardText("kept?");
    win32::ResetWindowSystem();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(win32::ClipboardText(), "");
}

TEST_F(ClipboardTest, CodePageTextArrivesAsLeadThenTrailBytes) {
    std::vector<WPARAM> chars;
    WNDCLASSEX wc;
    wc.lpszClassName = "Typed";
    wc.lpfnWndProc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_CHAR) chars.push_back(wp);
        return DefWindowProc(h, m, wp, lp);
    };
    RegisterClassEx(&wc);
    HWND w = CreateWindowEx(0, "Typed", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                            nullptr);
    SetFocus(w);
    win32::TypeCodePageText("a\xB9\xE2");
    win32::ProcessMessages();
    EXPECT_THAT(chars, ElementsAre(WPARAM{'a'}, WPARAM{0xB9}, WPARAM{0xE2}));
    EXPECT_EQ(win32::MessageBeepCount(), 0);
    MessageBeep(0);
    EXPECT_EQ(win32::MessageBeepCount(), 1);
}

} // namespace
