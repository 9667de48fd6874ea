// Pixel tests of the on-window OpenGL device: what a drawing function draws and swaps shows in the window's
// captured pixels, the queries follow the client area, and bad windows are reported as kit errors.
#include "platform/vki/OpenGLDev.h"

#include "platform/vki/Error.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Wgl.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {
constexpr uint32_t Red = PixelRGB(255, 0, 0);
constexpr uint32_t Green = PixelRGB(0, 255, 0);
constexpr uint32_t Blue = PixelRGB(0, 0, 255);
constexpr uint32_t Black = PixelRGB(0, 0, 0);
constexpr uint32_t White = PixelRGB(255, 255, 255);

std::string OutputPath(const char* name) {
    const char* dir = std::getenv("TEST_OUTPUT_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

std::vector<std::string> Errors;
void Record(const char* function, int32_t, const char*) {
    Errors.emplace_back(function);
}

struct Screen {
    HWND hwnd = nullptr;
    vgl_OpenGLDev* dev = nullptr;
    vgl_DrawFun* df = nullptr;
};

class OpenGLDevTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSEX wc;
        wc.style = CS_OWNDC;
        wc.lpszClassName = "KitView";
        wc.lpfnWndProc = DefWindowProc;
        RegisterClassEx(&wc);
        Errors.clear();
        FPrevious = vut_ErrorSetHandler(Record);
        vgl_OpenGLDevConnectWIN();
    }
    void TearDown() override {
        for (Screen& s : FScreens) {
            vgl_DrawFunEnd(s.df);
            vgl_OpenGLDevEnd(s.dev);
        }
        vgl_OpenGLDevDisconnect();
        vut_ErrorSetHandler(FPrevious);
        HeadlessTest::TearDown();
    }

    // A visible top-level window with a device connected to it.
    Screen& Open(int x, int y, int width, int height) {
        Screen s;
        s.hwnd = CreateWindowEx(0, "KitView", "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height,
                                nullptr, nullptr, nullptr, nullptr);
        s.dev = vgl_OpenGLDevBegin();
        s.df = vgl_DrawFunBegin();
        vgl_OpenGLDevDrawFun(s.dev, s.df);
        s.df->SetWindow(s.hwnd);
        EXPECT_EQ(vgl_DrawFunError(s.df), 0);
        FScreens.push_back(s);
        return FScreens.back();
    }

    static void ClientSize(HWND hwnd, int32_t& w, int32_t& h) {
        RECT r;
        GetClientRect(hwnd, &r);
        w = r.right;
        h = r.bottom;
    }

    // Clears to back and draws a fore square with corners (x0, y0), (x1, y1) in window pixels, y up, under
    // a projection that maps world units to pixels of the whole window.
    static void DrawSquare(Screen& s, uint32_t back, uint32_t fore, float x0, float y0, float x1, float y1) {
        int32_t size[2];
        s.df->GetInteger(VGL_WINDOWSIZE, size);
        s.df->SetMode(VGL_DBUFFER, 1);
        s.df->SetMode(VGL_ZBUFFER, 0);
        s.df->ProjOrtho(0, float(size[0]), 0, float(size[1]), -1, 1);
        const float bg[4] = {PixelRed(back) / 255.0f, PixelGreen(back) / 255.0f, PixelBlue(back) / 255.0f, 1};
        s.df->Background(bg);
        s.df->Clear();
        s.df->Color(PixelRed(fore) / 255.0f, PixelGreen(fore) / 255.0f, PixelBlue(fore) / 255.0f);
        const float pts[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        s.df->Polygon(VGL_POLYGON, 4, pts);
    }

    // Client pixel (x, y) with y counted up from the bottom row, as the kit counts.
    static uint32_t Px(const Picture& client, int32_t x, int32_t y) {
        return client.Pixel(x, client.Height - 1 - y);
    }

    std::deque<Screen> FScreens; // references to its elements stay valid
    vut_ErrorHandler FPrevious = nullptr;
};

TEST_F(OpenGLDevTest, ASwappedPolygonShowsInTheWindowAtItsPlace) {
    Screen& s = Open(30, 40, 260, 220);
    int32_t w, h;
    ClientSize(s.hwnd, w, h);
    int32_t size[2], viewport[4];
    s.df->GetInteger(VGL_WINDOWSIZE, size);
    s.df->GetInteger(VGL_VIEWPORT, viewport);
    EXPECT_EQ(size[0], w);
    EXPECT_EQ(size[1], h);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], w);
    EXPECT_EQ(viewport[2], 0);
    EXPECT_EQ(viewport[3], h);

    DrawSquare(s, Blue, Red, 20, 30, 80, 70);
    // A text in the built-in font, its bottom left corner at (120, 100).
    vgl_RasFont* font = vgl_RasFontBegin();
    vgl_RasFontLoad(font, VGL_RASFONT_MEDIUM);
    s.df->RasFontDefine(1, font);
    s.df->RasFontSelect(1);
    s.df->SetMode(VGL_TEXTANCHORMODE, VGL_TEXTANCHOR_BOTTOMLEFT);
    s.df->Color(1, 1, 1);
    const float at[3] = {120, 100, 0};
    s.df->Text(at, "Kit 3D");
    const int32_t textLength = vgl_RasFontLength(font, "Kit 3D");
    int32_t cell[2];
    vgl_RasFontMetrics(font, &cell[0], &cell[1]);
    vgl_RasFontEnd(font);
    EXPECT_EQ(Px(win32::CaptureClient(s.hwnd), 50, 50), White) << "nothing shows before the swap";
    s.df->Swap();
    EXPECT_EQ(vgl_DrawFunError(s.df), 0);

    const Picture client = win32::CaptureClient(s.hwnd);
    ASSERT_EQ(client.Width, w);
    ASSERT_EQ(client.Height, h);
    struct Probe {
        int32_t x, y;
        uint32_t want;
    };
    for (const Probe p : {Probe{20, 30, Red}, Probe{79, 69, Red}, Probe{50, 50, Red}, Probe{19, 50, Blue},
                          Probe{80, 50, Blue}, Probe{50, 29, Blue}, Probe{50, 70, Blue}, Probe{0, 0, Blue},
                          Probe{w - 1, h - 1, Blue}})
        EXPECT_EQ(Px(client, p.x, p.y), p.want) << p.x << "," << p.y;

    // The text's pixels are all inside its measured box, and there are some.
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (Px(client, x, y) == White)
                ++(x >= 120 && x < 120 + textLength && y >= 100 && y < 100 + cell[1] ? inside : outside);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    // In the whole window's picture the square sits inside the frame, offset by the client's origin.
    const Picture window = win32::CaptureWindow(s.hwnd);
    POINT origin{0, 0};
    ClientToScreen(s.hwnd, &origin);
    RECT wr;
    GetWindowRect(s.hwnd, &wr);
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    EXPECT_EQ(window.Pixel(dx + 50, dy + (h - 1 - 50)), Red);
    EXPECT_EQ(window.Pixel(dx + 10, dy + (h - 1 - 50)), Blue);
    EXPECT_NE(window.Pixel(dx - 1, dy + 10), Blue) << "the frame is left alone";
    WritePng(OutputPath("vki_window_picture.png"), window);
}

TEST_F(OpenGLDevTest, WithoutDoubleBufferingAFlushShowsThePicture) {
    Screen& s = Open(0, 0, 200, 160);
    DrawSquare(s, Black, Green, 10, 10, 40, 40);
    s.df->SetMode(VGL_DBUFFER, 0);
    s.df->Flush();
    const Picture client = win32::CaptureClient(s.hwnd);
    EXPECT_EQ(Px(client, 25, 25), Green);
    EXPECT_EQ(Px(client, 100, 100), Black);
}

TEST_F(OpenGLDevTest, TheQueriesAndThePictureFollowAResizedWindow) {
    Screen& s = Open(10, 10, 260, 220);
    s.df->Viewport(10, 50, 10, 50);
    MoveWindow(s.hwnd, 10, 10, 400, 300, TRUE);
    int32_t w, h;
    ClientSize(s.hwnd, w, h);
    ASSERT_GT(w, 260);

    int32_t size[2], viewport[4];
    s.df->GetInteger(VGL_WINDOWSIZE, size);
    s.df->GetInteger(VGL_VIEWPORT, viewport);
    EXPECT_EQ(size[0], w);
    EXPECT_EQ(size[1], h);
    const int32_t whole[4] = {0, w, 0, h};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(viewport[i], whole[i]) << "viewport value " << i;
    float cm[2];
    s.df->GetFloat(VGL_WINDOWSIZECM, cm);
    EXPECT_NEAR(cm[0], w * 2.54 / 96, 1e-4);
    EXPECT_NEAR(cm[1], h * 2.54 / 96, 1e-4);

    // The whole new client area is drawn: a square near the new top right corner and the cleared corners.
    DrawSquare(s, Blue, Red, float(w - 60), float(h - 50), float(w - 10), float(h - 10));
    s.df->Swap();
    const Picture client = win32::CaptureClient(s.hwnd);
    ASSERT_EQ(client.Width, w);
    EXPECT_EQ(Px(client, w - 30, h - 30), Red);
    EXPECT_EQ(Px(client, w - 1, 0), Blue);
    EXPECT_EQ(Px(client, 0, h - 1), Blue);
    EXPECT_EQ(Px(client, w - 70, h - 30), Blue);

    // Shrinking works the same way.
    MoveWindow(s.hwnd, 10, 10, 150, 120, TRUE);
    ClientSize(s.hwnd, w, h);
    s.df->GetInteger(VGL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[1], w);
    EXPECT_EQ(viewport[3], h);
}

TEST_F(OpenGLDevTest, TwoWindowsKeepTheirOwnPictures) {
    Screen& a = Open(0, 0, 240, 200);
    Screen& b = Open(300, 0, 300, 180);
    // Interleaved: each device draws while the other's context was current last.
    DrawSquare(a, Blue, Red, 10, 10, 60, 60);
    DrawSquare(b, Black, Green, 100, 50, 150, 100);
    a.df->Color(1, 0, 0);
    const float more[4][3] = {{100, 100, 0}, {140, 100, 0}, {140, 140, 0}, {100, 140, 0}};
    a.df->Polygon(VGL_POLYGON, 4, more);
    b.df->Swap();
    a.df->Swap();

    const Picture pa = win32::CaptureClient(a.hwnd), pb = win32::CaptureClient(b.hwnd);
    EXPECT_EQ(Px(pa, 30, 30), Red);
    EXPECT_EQ(Px(pa, 120, 120), Red);
    EXPECT_EQ(Px(pa, 120, 70), Blue) << "b's square is not in a";
    EXPECT_EQ(Px(pb, 120, 70), Green);
    EXPECT_EQ(Px(pb, 30, 30), Black) << "a's squares are not in b";
    EXPECT_EQ(Px(pb, 120, 120), Black);

    int32_t va[4], vb[4];
    a.df->GetInteger(VGL_VIEWPORT, va);
    b.df->GetInteger(VGL_VIEWPORT, vb);
    EXPECT_EQ(va[1], pa.Width);
    EXPECT_EQ(vb[1], pb.Width);
    EXPECT_EQ(Errors.size(), 0u);
}

TEST_F(OpenGLDevTest, BadWindowsAreReportedThroughTheErrorHandler) {
    HWND gone =
        CreateWindowEx(0, "KitView", "gone", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    vgl_OpenGLDev* dev = vgl_OpenGLDevBegin();
    vgl_DrawFun* df = vgl_DrawFunBegin();
    vgl_OpenGLDevDrawFun(dev, df);
    for (void* handle : {static_cast<void*>(gone), reinterpret_cast<void*>(uintptr_t{0x4321})}) {
        Errors.clear();
        df->SetWindow(handle);
        EXPECT_NE(vgl_DrawFunError(df), 0);
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], "vgl_DrawFunSetWindow");
        EXPECT_EQ(dev->Window(), nullptr);
    }
    // Without a window nothing is drawn, and each attempt says so.
    Errors.clear();
    df->Clear();
    df->Swap();
    EXPECT_EQ(Errors.size(), 2u);

    // The OpenGL layer must be connected to the window system first.
    HWND fine = CreateWindowEx(0, "KitView", "fine", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr,
                               nullptr, nullptr);
    vgl_OpenGLDevDisconnect();
    Errors.clear();
    df->SetWindow(fine);
    EXPECT_EQ(Errors.size(), 1u);
    vgl_OpenGLDevConnectWIN();
    df->SetWindow(fine);
    EXPECT_EQ(vgl_DrawFunError(df), 0) << "a good connection starts without the old errors";
    EXPECT_EQ(dev->Window(), fine);

    // A window destroyed under the device: drawing reports it, nothing crashes.
    DestroyWindow(fine);
    Errors.clear();
    df->Clear();
    EXPECT_EQ(Errors.size(), 1u);
    df->SetWindow(nullptr);
    EXPECT_EQ(dev->Window(), nullptr);
    vgl_DrawFunEnd(df);
    vgl_OpenGLDevEnd(dev);
}
} // namespace
