// Window DCs: drawing lands at the client origin of the window's part of its top-level surface, paint DCs
// keep to the update region, children and frames clip, the background erase uses the class brush, and
// scrolling moves pixels. Ends with a picture of a small window drawn with shapes and text.
#include <gtest/gtest.h>

#include <functional>

#include "platform/win32/Capture.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/Text.h"
#include "platform/win32/Wgl.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"

using win32::testing::HeadlessTest;

namespace {

// Expected values go through PixelRGB because they are compared with Picture pixels; RGB() makes
// the COLORREF that the drawing calls take.
constexpr uint32_t White = PixelRGB(255, 255, 255);
constexpr uint32_t Black = PixelRGB(0, 0, 0);
constexpr uint32_t Red = PixelRGB(255, 0, 0);

uint32_t SysPixel(int index) {
    const COLORREF c = GetSysColor(index);
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The procedure of the "Painted" class captures the fixture and hands each WM_PAINT to OnPaint
// between BeginPaint and EndPaint. While OnPaint is empty the message goes to DefWindowProc, so a
// test can draw through its own DCs or let a first paint run before it installs a painter.
class WindowDCTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSEX wc;
        wc.lpszClassName = "Painted";
        // A system colour stands in for a brush as its index plus one, which keeps index 0 apart
        // from a null brush. Erased pixels therefore equal SysPixel(COLOR_WINDOW).
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_PAINT && OnPaint) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                OnPaint(h, dc, ps);
                EndPaint(h, &ps);
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        };
        RegisterClassEx(&wc);
    }
    // The sizes are those of the whole window, so with WS_BORDER the client area is smaller. The
    // screen position (100, 50) differs from the surface position (0, 0), so mixing up the two
    // coordinate systems would shift every pixel the tests look at.
    HWND Top(DWORD style, int w, int h) {
        return CreateWindowEx(0, "Painted", "", style | WS_VISIBLE, 100, 50, w, h, nullptr, nullptr, nullptr,
                              nullptr);
    }
    // The painters set here capture test locals by reference, so no paint may run after the test
    // body has returned.
    std::function<void(HWND, HDC, const PAINTSTRUCT&)> OnPaint;
};

TEST_F(WindowDCTest, GetDCDrawsFromTheClientOriginAndGetWindowDCFromTheFrame) {
    HWND w = Top(WS_POPUP | WS_BORDER, 40, 30); // a one-pixel border
    RECT client;
    GetClientRect(w, &client);
    HDC dc = GetDC(w);
    EXPECT_EQ(WindowFromDC(dc), w);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    // A client DC stops at the client area.
    const RECT all{-5, -5, 100, 100};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Client (-1, -1) is the border pixel just outside the client corner; the client DC's clip has
    // to drop it.
    SetPixel(dc, -1, -1, RGB(0, 255, 0));
    ReleaseDC(w, dc);
    const Picture shot = win32::CaptureWindow(w);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    RECT frame;
    GetWindowRect(w, &frame);
    // Captures count from the window's top-left corner, so the client origin has to be made
    // relative to the frame: screen (101, 51) less (100, 50) gives (1, 1).
    const int cx = origin.x - frame.left, cy = origin.y - frame.top;
    EXPECT_EQ(shot.Pixel(cx, cy), Red);
    EXPECT_NE(shot.Pixel(cx - 1, cy - 1), PixelRGB(0, 255, 0));

    // A window DC starts at the frame corner and is clipped to the window rather than the client
    // area, so the oversized fill reaches border and client alike.
    HDC whole = GetWindowDC(w);
    FillRect(whole, &all, black);
    ReleaseDC(w, whole);
    const Picture framed = win32::CaptureWindow(w);
    EXPECT_EQ(framed.Pixel(0, 0), Black);
    EXPECT_EQ(framed.Pixel(cx, cy), Black);
    EXPECT_EQ(ReleaseDC(w, whole), 0) << "released once";
}

TEST_F(WindowDCTest, PaintDCsKeepToTheUpdateRegionAndEraseWithTheClassBrush) {
    HWND w = Top(WS_POPUP, 40, 30);
    int paints = 0;
    OnPaint = [&](HWND h, HDC dc, const PAINTSTRUCT& ps) {
        ++paints;
        EXPECT_EQ(WindowFromDC(dc), h);
        EXPECT_FALSE(ps.fErase) << "the default erase happened";
        const RECT all{0, 0, 40, 30};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    };
    // UpdateWindow sends WM_PAINT before it returns, so the count and the pixels can be checked
    // straight away.
    UpdateWindow(w);
    EXPECT_EQ(paints, 1);
    Picture shot = win32::CaptureWindow(w);
    EXPECT_EQ(shot.Pixel(20, 15), Black);

    // Only the invalid part is painted: erase (window colour) first, then the painter's black, both
    // limited to it. Here the painter leaves a white square to see the erase.
    OnPaint = [&](HWND, HDC dc, const PAINTSTRUCT& ps) {
        EXPECT_EQ(ps.rcPaint, (RECT{5, 5, 15, 10}));
        const RECT all{0, 0, 40, 30};
        // The clip is the client area without the square (5, 5)-(8, 8), so the grey fill leaves
        // out pixel (6, 6) and the erase colour stays visible there.
        HRGN hole = CreateRectRgn(0, 0, 40, 30);
        HRGN square = CreateRectRgn(5, 5, 8, 8);
        CombineRgn(hole, hole, square, RGN_DIFF);
        SelectClipRgn(dc, hole);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        DeleteObject(hole);
        DeleteObject(square);
    };
    const RECT part{5, 5, 15, 10};
    // TRUE asks for the erase; without it (6, 6) would still hold the black of the first paint.
    InvalidateRect(w, &part, TRUE);
    UpdateWindow(w);
    shot = win32::CaptureWindow(w);
    // Right and bottom edges are exclusive: (14, 9) is the last pixel of the invalid part and (15,
    // 10) the first beyond it, which keeps its black from the first paint.
    EXPECT_EQ(shot.Pixel(4, 4), Black);
    EXPECT_EQ(shot.Pixel(15, 10), Black);
    EXPECT_EQ(shot.Pixel(14, 9), PixelRGB(128, 128, 128));
    EXPECT_EQ(shot.Pixel(6, 6), SysPixel(COLOR_WINDOW));
}

TEST_F(WindowDCTest, ChildrenDrawIntoTheirPartAndClipChildrenKeepsParentsOut) {
    HWND parent = Top(WS_POPUP | WS_CLIPCHILDREN, 60, 40);
    HWND child = CreateWindowEx(0, "Painted", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, parent, nullptr,
                                nullptr, nullptr);
    HDC dc = GetDC(child);
    // Reaches past the child on all sides, so only clipping can confine the fill. The child covers
    // x 10 to 29 and y 10 to 19 of its borderless parent.
    const RECT all{-50, -50, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(child, dc);
    Picture shot = win32::CaptureWindow(parent);
    EXPECT_EQ(shot.Pixel(10, 10), Black);
    EXPECT_EQ(shot.Pixel(29, 19), Black);
    EXPECT_NE(shot.Pixel(30, 20), Black);
    EXPECT_NE(shot.Pixel(9, 9), Black);
    HDC pdc = GetDC(parent);
    FillRect(pdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(parent, pdc);
    shot = win32::CaptureWindow(parent);
    EXPECT_EQ(shot.Pixel(15, 15), Black) << "the parent does not paint over its child";
    EXPECT_EQ(shot.Pixel(5, 5), White);
    // A hidden window draws nothing.
    ShowWindow(child, SW_HIDE);
    HDC hidden = GetDC(child);
    FillRect(hidden, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(child, hidden);
    // The black from before is still there: a DC of a hidden window gets no surface to draw on,
    // and the parent has not been repainted in between.
    EXPECT_EQ(win32::CaptureWindow(parent).Pixel(15, 15), Black);
}

TEST_F(WindowDCTest, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
    HWND w = Top(WS_POPUP, 30, 20);
    // Empties the update region first. Otherwise the whole new window would still be waiting for
    // paint and the check that (10, 10) is valid would fail.
    UpdateWindow(w);
    HDC dc = GetDC(w);
    SetPixel(dc, 5, 5, RGB(255, 0, 0));
    ReleaseDC(w, dc);
    ScrollWindow(w, 3, 2, nullptr, nullptr);
    const Picture shot = win32::CaptureWindow(w);
    // The red pixel moves from (5, 5) by (3, 2) to (8, 7).
    EXPECT_EQ(shot.Pixel(8, 7), Red);
    EXPECT_NE(shot.Pixel(5, 5), Red);
    const win32::Region update = win32::GetUpdateRegion(w);
    // The scroll uncovers the two top rows and the three left columns: (29, 1) lies in the rows,
    // (1, 19) in the columns, and (10, 10) holds moved pixels that need no paint.
    EXPECT_TRUE(update.Contains({0, 0}));
    EXPECT_TRUE(update.Contains({29, 1}));
    EXPECT_TRUE(update.Contains({1, 19}));
    EXPECT_FALSE(update.Contains({10, 10}));
}

TEST_F(WindowDCTest, PictureOfAWindowWithShapesAndText) {
    HWND w = Top(WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 300, 120);
    HWND gl =
        CreateWindowEx(0, "Painted", "", WS_CHILD | WS_VISIBLE, 222, 8, 70, 70, w, nullptr, nullptr, nullptr);
    OnPaint = [&](HWND, HDC dc, const PAINTSTRUCT&) {
        HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 200));
        HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 140, 0));
        HPEN dots = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HBRUSH yellow = CreateSolidBrush(RGB(250, 220, 60));
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, blue);
        HGDIOBJ oldBrush = SelectObject(dc, yellow);
        Rectangle(dc, 8, 8, 60, 48);
        SelectObject(dc, hatch);
        Ellipse(dc, 66, 8, 118, 48);
        SelectObject(dc, wide);
        SelectObject(dc, yellow);
        const POINT tri[] = {{126, 46}, {150, 8}, {174, 46}};
        Polygon(dc, tri, 3);
        SelectObject(dc, dots);
        MoveToEx(dc, 8, 56, nullptr);
        LineTo(dc, 200, 56);
        RECT edge{180, 8, 210, 46};
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        // A negative height asks for the character height, not the cell height. The face name and
        // the texts are converted because the ANSI calls take code page bytes, and TextOutA counts
        // those bytes.
        HFONT song = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                                win32::Utf8ToAnsi("宋体").c_str());
        HGDIOBJ oldFont = SelectObject(dc, song);
        SetBkMode(dc, TRANSPARENT);
        const std::string floor = win32::Utf8ToAnsi("第 1 层");
        TextOutA(dc, 10, 64, floor.data(), static_cast<int>(floor.size()));
        RECT box{10, 82, 210, 112};
        const std::string text = win32::Utf8ToAnsi("三维显示 Drawing test");
        SetTextColor(dc, RGB(0, 0, 160));
        DrawTextA(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        DrawFocusRect(dc, &box);
        // The old objects go back into the DC first, so that none of the pens, brushes or the font
        // is still selected when it is deleted.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        for (HGDIOBJ o :
             {static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(wide), static_cast<HGDIOBJ>(dots),
              static_cast<HGDIOBJ>(yellow), static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(song)})
            DeleteObject(o);
    };
    UpdateWindow(w);
    // Beside the shapes, a child window with a GL triangle on dark blue.
    HDC glDc = GetDC(gl);
    PIXELFORMATDESCRIPTOR want;
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    want.iPixelType = PFD_TYPE_RGBA;
    want.cColorBits = 24;
    // The pixel format must be set before a context can be created for the DC.
    ASSERT_TRUE(SetPixelFormat(glDc, ChoosePixelFormat(glDc, &want), &want));
    HGLRC rc = wglCreateContext(glDc);
    ASSERT_TRUE(wglMakeCurrent(glDc, rc));
    glClearColor(0.1f, 0.1f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0.5f, 0);
    glVertex2f(-0.8f, -0.8f);
    glVertex2f(0.8f, -0.8f);
    glVertex2f(0, 0.8f);
    glEnd();
    // The format is double-buffered, so the triangle reaches the window only with this swap, which
    // must come before the capture.
    SwapBuffers(glDc);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    ReleaseDC(gl, glDc);
    const Picture shot = win32::CaptureWindow(w);
    WritePng("gdi_window.png", shot);
    // The child sits at client (222, 8), so this is its pixel (2, 2). The clear colour scales to
    // bytes as 0.1 * 255 = 25.5, giving 26, and 0.4 * 255 = 102.
    EXPECT_EQ(shot.Pixel(1 + 224, 1 + 10), PixelRGB(26, 26, 102)); // the GL clear colour
    EXPECT_EQ(shot.Pixel(1 + 257, 1 + 50), PixelRGB(255, 128, 0)); // inside the triangle
    // Spot checks at computed places (the client area starts one pixel in, past the border).
    EXPECT_EQ(shot.Pixel(1 + 8, 1 + 8), PixelRGB(0, 0, 200));      // rectangle corner
    EXPECT_EQ(shot.Pixel(1 + 30, 1 + 30), PixelRGB(250, 220, 60)); // its inside
    EXPECT_EQ(shot.Pixel(1 + 150, 1 + 30), PixelRGB(250, 220, 60));
    EXPECT_EQ(shot.Pixel(1 + 180, 1 + 8), SysPixel(COLOR_3DLIGHT));
    EXPECT_EQ(shot.Pixel(1 + 8, 1 + 56), Black);
    EXPECT_EQ(shot.Pixel(1 + 11, 1 + 56), SysPixel(COLOR_WINDOW)) << "a gap of the dotted line";
    // Counts pure black in the area of the first text only; the second text is blue and starts
    // lower down.
    int ink = 0;
    for (int y = 1 + 64; y < 1 + 80; ++y)
        for (int x = 1 + 10; x < 1 + 80; ++x)
            ink += shot.Pixel(x, y) == Black;
    EXPECT_GT(ink, 40) << "the text has glyph pixels";
}

} // namespace

TEST_F(WindowDCTest, GetDCExTakenDuringAPaintReachesTheWholeClientArea) {
    HWND w = Top(WS_POPUP, 40, 30);
    // The first paint runs without a painter and validates the window, so later only the corner is
    // pending.
    UpdateWindow(w);
    HDC exDc = nullptr;
    OnPaint = [&](HWND h, HDC, const PAINTSTRUCT&) {
        // The DC from BeginPaint would stop at the 5 x 5 corner; this one carries no paint clip
        // although a paint is under way.
        exDc = GetDCEx(h, nullptr, DCX_CACHE | DCX_CLIPCHILDREN);
        const RECT all{0, 0, 40, 30};
        FillRect(exDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(h, exDc);
    };
    const RECT corner{0, 0, 5, 5}; // only this corner needs painting
    InvalidateRect(w, &corner, FALSE);
    UpdateWindow(w);
    ASSERT_NE(exDc, nullptr);
    const Picture shot = win32::CaptureWindow(w);
    EXPECT_EQ(shot.Pixel(2, 2), Black);
    EXPECT_EQ(shot.Pixel(30, 20), Black); // outside the update region all the same

    HRGN clip = CreateRectRgn(0, 0, 5, 5);
    // A clip region passed with these flags is refused with null, and the region stays with the
    // caller to delete.
    EXPECT_EQ(GetDCEx(w, clip, DCX_CACHE), nullptr);
    DeleteObject(clip);
}
