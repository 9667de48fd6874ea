// Window surfaces: sizes that follow the window, children mapped onto their part of the top-level surface,
// and captures that copy the right pixels out.
#include "platform/win32/Capture.h"

#include <gtest/gtest.h>

#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"
#include "platform/win32/testing/HeadlessTest.h"

using win32::testing::HeadlessTest;

namespace {

// Creates real windows under the headless system, marks the pixels of their surfaces and checks
// where those pixels turn up. SurfaceOf walks up the parents to the top-level window, brings that
// window's surface to its current size and returns it with the offset of the window asked for. The
// tests fetch the surface again after each change, since that call does the resizing. From there
// they check the overlap kept on resizing, the offsets and clipping of children, and what
// CaptureWindow and CaptureClient copy out.
constexpr uint32_t White = PixelRGB(255, 255, 255);

class CaptureTest : public HeadlessTest {
protected:
    // Registers two classes that differ in their background: Plain sets none, which gives a white
    // surface, and Face names a system colour.
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSEX wc;
        wc.lpszClassName = "Plain";
        wc.lpfnWndProc = DefWindowProc;
        RegisterClassEx(&wc);
        wc.lpszClassName = "Face";
        // A class background may be a system colour index plus one, which keeps index 0 apart from
        // no brush at all.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        RegisterClassEx(&wc);
    }

    // For windows that have a surface. The reference is to the Surface member of the top-level
    // window's record, so a child and its parent give the same address, and assigning to it
    // replaces the pixels in place.
    static Picture& SurfaceFor(HWND hwnd) {
        POINT origin;
        Picture* s = win32::detail::SurfaceOf(hwnd, origin);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Where the window's rectangle starts in the surface. SurfaceOf sets the origin even when it
    // finds no surface, so the -1 does not survive the call.
    static POINT OriginOf(HWND hwnd) {
        POINT origin{-1, -1};
        win32::detail::SurfaceOf(hwnd, origin);
        return origin;
    }
    // Every pixel names its own place, so a copy from the wrong place shows.
    static uint32_t Pattern(int x, int y) {
        // x fills the low 12 bits and y the bits above, so (3, 2) gives 0x2003. Places stay
        // distinct as long as x is below 4096.
        return static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 12);
    }
    static void FillPattern(Picture& p) {
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x)
                p.SetPixel(x, y, Pattern(x, y));
    }
};

TEST_F(CaptureTest, SurfaceFollowsTheWindowSizeKeepingWhatOverlaps) {
    HWND top = CreateWindowEx(0, "Face", "t", WS_POPUP, 10, 10, 100, 80, nullptr, nullptr, nullptr, nullptr);
    // COLORREF keeps red in its lowest byte, unlike the pixels of a Picture, so the colour is
    // taken apart and put together again.
    const uint32_t face = [] {
        const COLORREF c = GetSysColor(COLOR_BTNFACE);
        return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
    }();
    Picture* s = &SurfaceFor(top);
    EXPECT_EQ(s->Width, 100);
    EXPECT_EQ(s->Height, 80);
    EXPECT_EQ(s->Pixel(50, 40), face);
    // One mark near the top left corner and one on the very last pixel of the 100 by 80 surface.
    s->SetPixel(5, 5, PixelRGB(1, 2, 3));
    s->SetPixel(99, 79, PixelRGB(4, 5, 6));

    struct Step {
        int cx, cy;
    };
    // Wider but lower, smaller both ways, empty, then large again. The empty step matters: the
    // mark at (5, 5) fits into all the other sizes.
    for (const Step step : {Step{150, 60}, Step{40, 30}, Step{0, 0}, Step{120, 90}}) {
        SCOPED_TRACE(std::to_string(step.cx) + "x" + std::to_string(step.cy));
        SetWindowPos(top, nullptr, 0, 0, step.cx, step.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // This call fits the surface to the new window size before it returns it.
        s = &SurfaceFor(top);
        EXPECT_EQ(s->Width, step.cx);
        EXPECT_EQ(s->Height, step.cy);
        EXPECT_EQ(s->Pixels.size(), static_cast<size_t>(step.cx * step.cy));
    }
    // Shrinking to nothing lost the marks; growing again fills with the class background.
    EXPECT_EQ(s->Pixel(5, 5), face);
    // The last pixel of the 120 by 90 surface, so the fill reaches the far corner.
    EXPECT_EQ(s->Pixel(119, 89), face);

    s->SetPixel(5, 5, PixelRGB(1, 2, 3));
    // A move on its own leaves the size, and so the surface, unchanged.
    SetWindowPos(top, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // From 120 by 90 to 200 by 20 the two sizes share 120 by 20 pixels. (5, 5) lies inside that
    // part and is kept; (150, 10) is new and gets the background.
    SetWindowPos(top, nullptr, 0, 0, 200, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s = &SurfaceFor(top);
    EXPECT_EQ(s->Pixel(5, 5), PixelRGB(1, 2, 3)) << "moving and resizing keep what overlaps";
    EXPECT_EQ(s->Pixel(150, 10), face);

    // A class without a background gets white; the desktop and dead handles have no surface.
    HWND plain = CreateWindowEx(0, "Plain", "p", WS_POPUP, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SurfaceFor(plain).Pixel(10, 10), White);
    POINT o;
    EXPECT_EQ(win32::detail::SurfaceOf(GetDesktopWindow(), o), nullptr);
    DestroyWindow(plain);
    // The handle no longer finds a window, so there is no surface and the capture below is empty.
    EXPECT_EQ(win32::detail::SurfaceOf(plain, o), nullptr);
    EXPECT_EQ(win32::detail::SurfaceOf(nullptr, o), nullptr);
    EXPECT_TRUE(win32::CaptureWindow(plain).Empty());
}

TEST_F(CaptureTest, ChildrenMapOntoTheirPartOfTheTopLevelSurface) {
    HWND top = CreateWindowEx(0, "Plain", "t", WS_OVERLAPPEDWINDOW, 50, 60, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    HWND child = CreateWindowEx(0, "Plain", "c", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 120, 90, top,
                                nullptr, nullptr, nullptr);
    HWND grand = CreateWindowEx(0, "Plain", "g", WS_CHILD | WS_VISIBLE, 100, 5, 60, 40, child, nullptr,
                                nullptr, nullptr);
    // Looks at the child's own record, because SurfaceFor would return the top-level window's
    // surface instead.
    auto& childRecord = *win32::detail::Find(child);
    EXPECT_TRUE(childRecord.Surface.Empty()) << "children draw into their top-level window";
    EXPECT_EQ(&SurfaceFor(child), &SurfaceFor(top));
    EXPECT_EQ(&SurfaceFor(grand), &SurfaceFor(top));

    RECT topRect, childRect, grandRect;
    GetWindowRect(top, &topRect);
    GetWindowRect(child, &childRect);
    GetWindowRect(grand, &grandRect);
    // For all three levels the origin must be the distance on screen between the window's corner
    // and the top-level window's corner, so each parent's frame has to be counted in.
    for (auto [hwnd, rect] :
         {std::pair{top, topRect}, std::pair{child, childRect}, std::pair{grand, grandRect}}) {
        const POINT o = OriginOf(hwnd);
        EXPECT_EQ(o.x, rect.left - topRect.left);
        EXPECT_EQ(o.y, rect.top - topRect.top);
    }
    EXPECT_GT(OriginOf(child).x, 10) << "the top-level frame lies before the client area";

    // The grandchild runs past the child's client area on the right: it is clipped there.
    RECT childClient;
    GetClientRect(child, &childClient);
    POINT cc{0, 0};
    ClientToScreen(child, &cc);
    // The grandchild starts at 100 and is 60 wide, so it would reach 160 in a child only 120 wide.
    // Its visible right edge is therefore that of the child's client area, while its other three
    // edges stay its own.
    const RECT visible = win32::detail::VisibleRectInSurface(grand);
    EXPECT_EQ(visible.left, grandRect.left - topRect.left);
    EXPECT_EQ(visible.top, grandRect.top - topRect.top);
    EXPECT_EQ(visible.right, cc.x + childClient.right - topRect.left);
    EXPECT_EQ(visible.bottom, grandRect.bottom - topRect.top);
    // A top-level window has no parent to clip it, so its whole 300 by 200 rectangle is visible.
    const RECT whole = win32::detail::VisibleRectInSurface(top);
    EXPECT_EQ(whole.right, 300);
    EXPECT_EQ(whole.bottom, 200);

    // Moving the child moves its part; the surface stays the top-level one.
    SetWindowPos(child, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(child, &childRect);
    EXPECT_EQ(OriginOf(child).x, childRect.left - topRect.left);
    EXPECT_EQ(OriginOf(child).y, childRect.top - topRect.top);

    // A child made top-level gets a surface of its own, and gives it up when it becomes a child again.
    SetParent(child, nullptr);
    // A null parent means the desktop, which is what makes a window the owner of a surface.
    EXPECT_NE(&SurfaceFor(child), &SurfaceFor(top));
    EXPECT_EQ(SurfaceFor(child).Width, 120);
    // The grandchild was not touched itself; its surface is found by walking up the parents on
    // each call, so it follows the child.
    EXPECT_EQ(&SurfaceFor(grand), &SurfaceFor(child));
    EXPECT_EQ(OriginOf(child).x, 0);
    SetParent(child, top);
    // Checked before any SurfaceFor call. That would only bring the top-level window's surface up
    // to date, so the child's own must be gone once SetParent returns.
    EXPECT_TRUE(childRecord.Surface.Empty());
    EXPECT_EQ(&SurfaceFor(grand), &SurfaceFor(top));
}

TEST_F(CaptureTest, CapturesCopyTheWindowsPartOfTheSurface) {
    HWND top = CreateWindowEx(0, "Plain", "t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "Plain", "c", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 120, 90, top,
                                nullptr, nullptr, nullptr);
    // Runs past the top-level window's bottom right corner.
    HWND edge = CreateWindowEx(0, "Plain", "e", WS_CHILD | WS_VISIBLE, 250, 150, 100, 100, top, nullptr,
                               nullptr, nullptr);
    // All windows share this one surface, so a single fill covers the children's parts too.
    FillPattern(SurfaceFor(top));

    const Picture all = win32::CaptureWindow(top);
    EXPECT_EQ(all, SurfaceFor(top));

    struct Case {
        const char* name;
        HWND hwnd;
        bool client;
    };
    for (const Case c : {Case{"top client", top, true}, Case{"child", child, false},
                         Case{"child client", child, true}, Case{"edge", edge, false}}) {
        SCOPED_TRACE(c.name);
        const Picture p = c.client ? win32::CaptureClient(c.hwnd) : win32::CaptureWindow(c.hwnd);
        RECT r;
        GetWindowRect(c.hwnd, &r);
        // The place in the surface where the captured rectangle begins, for a window capture.
        POINT at{OriginOf(c.hwnd)};
        if (c.client) {
            RECT cr;
            GetClientRect(c.hwnd, &cr);
            POINT cs{0, 0};
            ClientToScreen(c.hwnd, &cs);
            // A client capture starts further in, by the distance between the window's corner and
            // its client area's corner on screen.
            at = {at.x + cs.x - r.left, at.y + cs.y - r.top};
            r = {cs.x, cs.y, cs.x + cr.right, cs.y + cr.bottom};
        }
        // The sizes are asserted first because the comparison below reads every pixel by position.
        ASSERT_EQ(p.Width, r.right - r.left);
        ASSERT_EQ(p.Height, r.bottom - r.top);
        const Picture& s = SurfaceFor(top);
        // Mismatches are counted, so a shifted copy gives one failure and not one for each of up
        // to thousands of pixels.
        int mismatches = 0;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) {
                const int sx = at.x + x, sy = at.y + y;
                // Where the rectangle leaves the surface the capture has nothing to copy and must
                // stay black.
                const uint32_t want = s.Contains(sx, sy) ? Pattern(sx, sy) : 0;
                mismatches += p.Pixel(x, y) != want;
            }
        EXPECT_EQ(mismatches, 0);
    }
    EXPECT_LT(win32::CaptureWindow(child).Width, 300);
    // The window starts at least 250 across and 150 down, so its last pixel lies at (349, 249) or
    // beyond, outside the 300 by 200 surface.
    EXPECT_EQ(win32::CaptureWindow(edge).Pixel(99, 99), 0u) << "beyond the surface is black";
}

TEST_F(CaptureTest, DesktopShowsVisibleWindowsInZOrder) {
    // The lower window covers 10 to 60 both ways and the upper one 40 to 90, so they overlap from
    // 40 to 60.
    HWND lower = CreateWindowEx(0, "Plain", "l", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
    HWND upper = CreateWindowEx(0, "Plain", "u", WS_POPUP | WS_VISIBLE, 40, 40, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
    HWND hidden =
        CreateWindowEx(0, "Plain", "h", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Each picture has exactly its window's size. SurfaceOf then finds nothing to resize and keeps
    // the colours for the capture.
    SurfaceFor(lower) = Picture(50, 50, PixelRGB(255, 0, 0));
    SurfaceFor(upper) = Picture(50, 50, PixelRGB(0, 0, 255));
    // Filled green although it is never shown: it covers (5, 5), so drawing it by mistake would
    // hide the desktop colour there.
    SurfaceFor(hidden) = Picture(100, 100, PixelRGB(0, 255, 0));
    const Picture d = win32::CaptureWindow(GetDesktopWindow());
    ASSERT_EQ(d.Width, GetSystemMetrics(SM_CXSCREEN));
    const COLORREF back = GetSysColor(COLOR_DESKTOP);
    EXPECT_EQ(d.Pixel(5, 5), PixelRGB(GetRValue(back), GetGValue(back), GetBValue(back)));
    EXPECT_EQ(d.Pixel(20, 20), PixelRGB(255, 0, 0));
    // Inside the overlap. The capture draws the windows from back to front, so the upper one has
    // to win here.
    EXPECT_EQ(d.Pixel(45, 45), PixelRGB(0, 0, 255));
    EXPECT_EQ(d.Pixel(85, 85), PixelRGB(0, 0, 255));
    // Only the order changes, not the surfaces, so the same pixel must now show the other window.
    BringWindowToTop(lower);
    EXPECT_EQ(win32::CaptureWindow(GetDesktopWindow()).Pixel(45, 45), PixelRGB(255, 0, 0));
}

} // namespace
