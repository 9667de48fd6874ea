// OpenGL on windows: pixel formats, rendering contexts per window, framebuffers that follow the client area
// and SwapBuffers into the window's surface, checked on the captured pixels.
#include "platform/win32/Wgl.h"

#include <deque>

#include <gtest/gtest.h>

#include "platform/win32/Capture.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"

using win32::testing::HeadlessTest;

namespace {

// The tests compare captured pixels with these values for exact equality. White also stands for a
// pixel that no swap has touched.
constexpr uint32_t White = PixelRGB(255, 255, 255);
constexpr uint32_t Red = PixelRGB(255, 0, 0);
constexpr uint32_t Green = PixelRGB(0, 255, 0);
constexpr uint32_t Blue = PixelRGB(0, 0, 255);

// Holds plain handles and frees nothing itself, so copies are harmless; the fixture's TearDown
// deletes the context and releases the DC.
struct GLWindow {
    HWND Hwnd = nullptr;
    HDC Dc = nullptr;
    HGLRC Rc = nullptr;
};

// Make gives each test ready GL windows, Draw paints a known picture into a window's back buffer,
// and the test then swaps and checks what a capture shows. Windows made by Make are cleaned up in
// TearDown.
class WglTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSEX wc;
        // CS_OWNDC gives each window one lasting DC of its own, so the DC fetched once in Make
        // serves for the pixel format, the context and the swaps of the whole test.
        wc.style = CS_OWNDC;
        wc.lpszClassName = "GLTest";
        wc.lpfnWndProc = DefWindowProc;
        RegisterClassEx(&wc);
    }
    void TearDown() override {
        // Nothing may stay current while the contexts are deleted below.
        wglMakeCurrent(nullptr, nullptr);
        for (GLWindow& w : FWindows) {
            // A test that deletes its context itself sets Rc to null, which keeps it from being
            // deleted twice.
            if (w.Rc) wglDeleteContext(w.Rc);
            ReleaseDC(w.Hwnd, w.Dc);
        }
        // The base class goes last because the loop above still needs live windows and DCs.
        HeadlessTest::TearDown();
    }

    // The order is fixed: a context can only be created once the window has a pixel format, and
    // the format is set through the window's DC. The new context is not made current. Failed
    // checks do not stop the function, so the window is recorded for TearDown in any case.
    GLWindow& Make(DWORD style, int x, int y, int width, int height, HWND parent = nullptr) {
        GLWindow w;
        w.Hwnd =
            CreateWindowEx(0, "GLTest", "gl", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
        w.Dc = GetDC(w.Hwnd);
        PIXELFORMATDESCRIPTOR want;
        want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        want.iPixelType = PFD_TYPE_RGBA;
        // Asks for less than format 1 has (24 of 32 colour bits, 16 of 24 depth bits), so the
        // request is met by a better format, not by an exact match.
        want.cColorBits = 24;
        want.cDepthBits = 16;
        const int format = ChoosePixelFormat(w.Dc, &want);
        EXPECT_EQ(format, 1);
        EXPECT_TRUE(SetPixelFormat(w.Dc, format, &want));
        w.Rc = wglCreateContext(w.Dc);
        EXPECT_NE(w.Rc, nullptr);
        FWindows.push_back(w);
        return FWindows.back();
    }

    // A client rectangle starts at (0, 0), so right and bottom are the width and height.
    static RECT ClientSize(HWND hwnd) {
        RECT r;
        GetClientRect(hwnd, &r);
        return r;
    }

    // Clears to `back` and draws a triangle of `fore` with corners (20, 20), (120, 20), (20, 120) in client
    // pixels, y down.
    static void Draw(const GLWindow& w, uint32_t back, uint32_t fore) {
        // A failed assertion leaves only Draw, not the test that called it. On success the
        // window's context stays current after the call.
        ASSERT_TRUE(wglMakeCurrent(w.Dc, w.Rc));
        const RECT c = ClientSize(w.Hwnd);
        // GL does not adjust the viewport when the framebuffer changes size, so it is set anew on
        // each draw.
        glViewport(0, 0, c.right, c.bottom);
        glClearColor(PixelRed(back) / 255.0f, PixelGreen(back) / 255.0f, PixelBlue(back) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Passing the height as the bottom edge and 0 as the top turns y downwards, and one unit
        // becomes one client pixel.
        gluOrtho2D(0, c.right, c.bottom, 0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3ub(PixelRed(fore), PixelGreen(fore), PixelBlue(fore));
        // The slanted edge runs along x + y = 140. Thus (30, 30) with sum 60 lies inside, while
        // (90, 90) with sum 180 and (100, 100) with sum 200 show the background.
        glBegin(GL_TRIANGLES);
        glVertex2i(20, 20);
        glVertex2i(120, 20);
        glVertex2i(20, 120);
        glEnd();
    }

    std::deque<GLWindow> FWindows; // references to its elements stay valid
};

TEST_F(WglTest, TheOneFormatIsDescribedAndChosenForWindowRequests) {
    GLWindow& w = Make(WS_POPUP, 0, 0, 64, 64);
    PIXELFORMATDESCRIPTOR pfd;
    EXPECT_EQ(DescribePixelFormat(w.Dc, 1, sizeof pfd, &pfd), 1);
    EXPECT_EQ(pfd.dwFlags & (PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL),
              PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL);
    EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_EQ(pfd.cDepthBits, 24);
    EXPECT_EQ(pfd.cStencilBits, 8);
    // With no descriptor to fill, the call only reports how many formats there are, even for
    // format number 0.
    EXPECT_EQ(DescribePixelFormat(w.Dc, 0, 0, nullptr), 1);
    // Stereo is off in this test, so format 2 does not exist.
    EXPECT_EQ(DescribePixelFormat(w.Dc, 2, sizeof pfd, &pfd), 0);
    EXPECT_EQ(GetPixelFormat(w.Dc), 1);

    // The window's buffer really has the depth and stencil bits the format promises.
    ASSERT_TRUE(wglMakeCurrent(w.Dc, w.Rc));
    // Starting from zero makes a query that writes nothing fail the checks below.
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);

    // The pixel type is the only thing wrong with this request; size and version come from the
    // member defaults.
    PIXELFORMATDESCRIPTOR indexed;
    indexed.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    indexed.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(ChoosePixelFormat(w.Dc, &indexed), 0);
    // The pixel type defaults to 0, which is PFD_TYPE_RGBA, so drawing to a bitmap is what gets
    // this request refused.
    PIXELFORMATDESCRIPTOR bitmap;
    bitmap.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    EXPECT_EQ(ChoosePixelFormat(w.Dc, &bitmap), 0);
    EXPECT_EQ(ChoosePixelFormat(w.Dc, nullptr), 0);
    EXPECT_EQ(ChoosePixelFormat(nullptr, &bitmap), 0);
    EXPECT_FALSE(SetPixelFormat(w.Dc, 2, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_TRUE(SetPixelFormat(w.Dc, 1, nullptr)) << "setting the same format again is harmless";
}

TEST_F(WglTest, AStereoFormatExistsOnlyWhenTheWindowSystemIsToldStereoIsAvailable) {
    // Make is not used here because it sets format 1, and a window's format can be set only once.
    HWND hwnd =
        CreateWindowEx(0, "GLTest", "stereo", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR want;
    want.dwFlags = PFD_DOUBLEBUFFER | PFD_STEREO | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    PIXELFORMATDESCRIPTOR got;
    // Offscreen Mesa has no stereo buffers: the closest format lacks the flag.
    EXPECT_FALSE(win32::StereoAvailable());
    EXPECT_EQ(ChoosePixelFormat(dc, &want), 1);
    EXPECT_EQ(DescribePixelFormat(dc, 1, sizeof got, &got), 1);
    EXPECT_EQ(got.dwFlags & PFD_STEREO, 0u);
    EXPECT_EQ(DescribePixelFormat(dc, 2, sizeof got, &got), 0);

    // This switch belongs to the whole window system, not to one window; the reset at the end of
    // the test turns it off again.
    win32::SetStereoAvailable(true);
    const int format = ChoosePixelFormat(dc, &want);
    EXPECT_EQ(format, 2);
    EXPECT_EQ(DescribePixelFormat(dc, format, sizeof got, &got), 2);
    EXPECT_EQ(got.dwFlags & PFD_STEREO, PFD_STEREO);
    EXPECT_EQ(got.cDepthBits, 24);
    // Requests without stereo, or that do not care, keep the plain format.
    PIXELFORMATDESCRIPTOR plain = want;
    plain.dwFlags &= ~PFD_STEREO;
    EXPECT_EQ(ChoosePixelFormat(dc, &plain), 1);
    PIXELFORMATDESCRIPTOR either = want;
    // PFD_STEREO is still set here, so this shows that the "don't care" flag outweighs it.
    either.dwFlags |= PFD_STEREO_DONTCARE;
    EXPECT_EQ(ChoosePixelFormat(dc, &either), 1);
    // The stereo format takes a context that draws.
    ASSERT_TRUE(SetPixelFormat(dc, format, &want));
    EXPECT_EQ(GetPixelFormat(dc), 2);
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    EXPECT_TRUE(wglMakeCurrent(dc, rc));
    // This window is not in FWindows, so its context and DC are given back by hand, before the
    // window system is reset.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);
    ReleaseDC(hwnd, dc);

    // A fresh window system has no stereo again.
    win32::ResetWindowSystem();
    EXPECT_FALSE(win32::StereoAvailable());
}

TEST_F(WglTest, ContextsNeedAWindowWithAFormatAndTrackWhatIsCurrent) {
    HWND bare =
        CreateWindowEx(0, "GLTest", "bare", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HDC bareDc = GetDC(bare);
    EXPECT_EQ(wglCreateContext(bareDc), nullptr);
    // The error is read directly after the failing call, before another call can replace it.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(wglCreateContext(nullptr), nullptr);

    GLWindow& w = Make(WS_POPUP, 0, 0, 64, 64);
    EXPECT_FALSE(wglMakeCurrent(bareDc, w.Rc)) << "the window has no pixel format";
    // Handles are numbers issued by the window system, so a made-up one is refused instead of
    // being followed as an address.
    EXPECT_FALSE(wglMakeCurrent(w.Dc, reinterpret_cast<HGLRC>(uintptr_t{0x1234})));
    // Neither of the two refused calls may leave a context current.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(w.Dc, w.Rc));
    EXPECT_EQ(wglGetCurrentContext(), w.Rc);
    EXPECT_EQ(wglGetCurrentDC(), w.Dc);
    EXPECT_TRUE(win32::GLContextOf(w.Rc)->IsCurrent());
    EXPECT_NE(wglGetProcAddress("glGenFramebuffers"), nullptr);

    EXPECT_TRUE(wglDeleteContext(w.Rc));
    // Tells TearDown that this context is already gone.
    w.Rc = nullptr;
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "deleting the current context releases it";
    EXPECT_EQ(GLContext::Current(), nullptr);
    EXPECT_FALSE(SwapBuffers(w.Dc)) << "no context renders into the window any more";
    ReleaseDC(bare, bareDc);
}

TEST_F(WglTest, SwapBuffersShowsTheClearColourAndTriangleInTheWindow) {
    GLWindow& top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 260, 220);
    // A child GL panel inside a plain frame.
    HWND frame = CreateWindowEx(0, "GLTest", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 40, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
    // The border moves the panel's client area away from its window corner, so a swap that mixed
    // up the two origins would miss the probes below.
    GLWindow& panel = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, 25, 15, 200, 180, frame);

    for (GLWindow* w : {&top, &panel}) {
        SCOPED_TRACE(w == &top ? "top-level" : "child");
        Draw(*w, Blue, Red);
        const Picture before = win32::CaptureClient(w->Hwnd);
        // Draw has only filled the back buffer so far.
        EXPECT_EQ(before.Pixel(30, 30), White) << "nothing shows before the swap";
        ASSERT_TRUE(SwapBuffers(w->Dc));

        const Picture client = win32::CaptureClient(w->Hwnd);
        const RECT c = ClientSize(w->Hwnd);
        ASSERT_EQ(client.Width, c.right);
        struct Probe {
            int x, y;
            uint32_t want;
        };
        // (110, 25) and (25, 110) have the sum 135, just inside the slanted edge at 140. (19, 50)
        // and (50, 19) lie one pixel outside the straight edges, and the two corners show that the
        // picture covers the whole client area.
        for (const Probe p : {Probe{30, 30, Red}, Probe{110, 25, Red}, Probe{25, 110, Red}, Probe{0, 0, Blue},
                              Probe{90, 90, Blue}, Probe{c.right - 1, c.bottom - 1, Blue},
                              Probe{19, 50, Blue}, Probe{50, 19, Blue}})
            EXPECT_EQ(client.Pixel(p.x, p.y), p.want) << p.x << "," << p.y;

        // In the whole-window picture the same pixels sit behind the frame, which the swap left alone.
        const Picture window = win32::CaptureWindow(w->Hwnd);
        POINT cs{0, 0};
        ClientToScreen(w->Hwnd, &cs);
        RECT wr;
        GetWindowRect(w->Hwnd, &wr);
        // The window picture starts at the window's outer corner, so client pixel (x, y) is found
        // at (dx + x, dy + y).
        const int dx = cs.x - wr.left, dy = cs.y - wr.top;
        // Without a frame on the left, the probe at dx - 1 below would fall outside the picture.
        ASSERT_GT(dx, 0);
        EXPECT_EQ(window.Pixel(dx + 30, dy + 30), Red);
        EXPECT_EQ(window.Pixel(dx + 90, dy + 90), Blue);
        EXPECT_EQ(window.Pixel(dx - 1, dy + 30), White);
    }
    // The panel's pixels are in the frame's surface, at the panel's place.
    const Picture framePicture = win32::CaptureWindow(frame);
    POINT pc{30, 30};
    // A null target window means screen coordinates; subtracting the frame's corner then gives a
    // position in the frame's picture.
    MapWindowPoints(panel.Hwnd, nullptr, &pc, 1);
    RECT fr;
    GetWindowRect(frame, &fr);
    EXPECT_EQ(framePicture.Pixel(pc.x - fr.left, pc.y - fr.top), Red);
    // The panel starts 25 pixels into the frame's client area, so a point 5 pixels in belongs to
    // the frame itself.
    EXPECT_EQ(framePicture.Pixel(5 + GetSystemMetrics(SM_CXFRAME), framePicture.Height / 2), White);
    // Saves the desktop for viewing by eye; nothing is checked on it.
    WritePng("wgl_windows.png", win32::CaptureWindow(GetDesktopWindow()));
}

TEST_F(WglTest, TwoWindowsKeepTheirOwnPictures) {
    GLWindow& a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 150, 150);
    GLWindow& b = Make(WS_POPUP | WS_VISIBLE, 200, 0, 150, 150);
    Draw(a, Red, Blue);
    Draw(b, Green, Red);
    ASSERT_TRUE(SwapBuffers(b.Dc));
    ASSERT_TRUE(SwapBuffers(a.Dc)) << "a context that is not current still swaps into its window";
    EXPECT_EQ(win32::CaptureClient(a.Hwnd).Pixel(100, 100), Red);
    EXPECT_EQ(win32::CaptureClient(a.Hwnd).Pixel(30, 30), Blue);
    EXPECT_EQ(win32::CaptureClient(b.Hwnd).Pixel(100, 100), Green);
    EXPECT_EQ(win32::CaptureClient(b.Hwnd).Pixel(30, 30), Red);

    // Redrawing one leaves the other's buffer and surface as they were.
    Draw(a, Blue, Green);
    ASSERT_TRUE(SwapBuffers(a.Dc));
    // Window b is swapped again without being redrawn. It still shows green and red because a swap
    // keeps the back buffer's contents.
    ASSERT_TRUE(SwapBuffers(b.Dc));
    EXPECT_EQ(win32::CaptureClient(a.Hwnd).Pixel(100, 100), Blue);
    EXPECT_EQ(win32::CaptureClient(b.Hwnd).Pixel(100, 100), Green);
    EXPECT_EQ(win32::CaptureClient(b.Hwnd).Pixel(30, 30), Red);
}

TEST_F(WglTest, TheFramebufferFollowsTheClientArea) {
    GLWindow& w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 160);
    GLContext* gl = win32::GLContextOf(w.Rc);
    RECT c = ClientSize(w.Hwnd);
    EXPECT_EQ(gl->Width(), c.right);
    EXPECT_EQ(gl->Height(), c.bottom);

    // The buffer has its new size before WM_SIZE arrives, so a handler may set its viewport at once.
    int sizeSeenWidth = 0;
    // Records the buffer width at the moment WM_SIZE arrives; reading it after SetWindowPos would
    // not show which came first.
    WNDPROC proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_SIZE) sizeSeenWidth = gl->Width();
        return DefWindowProc(h, m, wp, lp);
    };
    win32::SetWindowProc(w.Hwnd, proc);
    ASSERT_TRUE(wglMakeCurrent(w.Dc, w.Rc));
    // The flags make the call ignore the position and the null window. 320 by 250 is the outer
    // size, so the client size has to be read again.
    SetWindowPos(w.Hwnd, nullptr, 0, 0, 320, 250, SWP_NOMOVE | SWP_NOZORDER);
    c = ClientSize(w.Hwnd);
    EXPECT_EQ(gl->Width(), c.right);
    EXPECT_EQ(gl->Height(), c.bottom);
    EXPECT_EQ(sizeSeenWidth, c.right);

    Draw(w, Green, Red);
    ASSERT_TRUE(SwapBuffers(w.Dc));
    const Picture p = win32::CaptureClient(w.Hwnd);
    EXPECT_EQ(p.Pixel(c.right - 1, c.bottom - 1), Green) << "the grown corner is drawn";
    EXPECT_EQ(p.Pixel(30, 30), Red);

    // Not current: it follows too, and making it current on a smaller window fits it again.
    wglMakeCurrent(nullptr, nullptr);
    SetWindowPos(w.Hwnd, nullptr, 0, 0, 120, 100, SWP_NOMOVE | SWP_NOZORDER);
    c = ClientSize(w.Hwnd);
    EXPECT_EQ(gl->Width(), c.right);
    GLWindow& other = Make(WS_POPUP, 0, 0, 70, 50);
    // A context may move to another window of the same pixel format. This borderless popup has a
    // client area equal to its window size, hence 70 by 50.
    ASSERT_TRUE(wglMakeCurrent(other.Dc, w.Rc));
    EXPECT_EQ(gl->Width(), 70);
    EXPECT_EQ(gl->Height(), 50);
}

TEST_F(WglTest, SharedListsDrawInBothWindows) {
    GLWindow& a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 150, 150);
    GLWindow& b = Make(WS_POPUP | WS_VISIBLE, 200, 0, 150, 150);
    GLWindow& alone = Make(WS_POPUP | WS_VISIBLE, 400, 0, 150, 150);
    // Sharing comes before any list exists, since b must not own objects yet; the list that a
    // makes later is still visible to b.
    ASSERT_TRUE(wglShareLists(a.Rc, b.Rc));
    EXPECT_FALSE(wglShareLists(a.Rc, a.Rc));
    EXPECT_FALSE(wglShareLists(a.Rc, nullptr));

    ASSERT_TRUE(wglMakeCurrent(a.Dc, a.Rc));
    const GLuint list = glGenLists(1);
    // GL_COMPILE only records; nothing is drawn until glCallList.
    glNewList(list, GL_COMPILE);
    // The colour is part of the list, so the square is red whatever colour the calling context has
    // set.
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    // With the initial matrices the square covers the middle half of the view: about pixels 37 to
    // 112 of 150. So (75, 75) is inside and (5, 5) is outside.
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    glEndList();

    for (GLWindow* w : {&a, &b, &alone}) {
        ASSERT_TRUE(wglMakeCurrent(w->Dc, w->Rc));
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // In the context that shares nothing this list name is undefined. GL ignores such a call,
        // so only the blue clear remains.
        glCallList(list);
        ASSERT_TRUE(SwapBuffers(w->Dc));
    }
    EXPECT_EQ(win32::CaptureClient(a.Hwnd).Pixel(75, 75), Red);
    EXPECT_EQ(win32::CaptureClient(b.Hwnd).Pixel(75, 75), Red) << "b calls a's list";
    EXPECT_EQ(win32::CaptureClient(b.Hwnd).Pixel(5, 5), Blue);
    EXPECT_EQ(win32::CaptureClient(alone.Hwnd).Pixel(75, 75), Blue) << "a context that shares nothing";
}

} // namespace
