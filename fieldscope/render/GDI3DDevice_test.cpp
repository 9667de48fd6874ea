// The GDI and render-buffer devices: a kit triangle drawn by the GDI device lands in a memory DC and in a
// window DC at its computed pixels; the render-buffer device follows its window's size; the answers each
// device gives in the slots it overrides.
#include "fieldscope/render/GDI3DDevice.h"
#include "fieldscope/render/RendBuf3DDevice.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/mfc/Dc.h"
#include "platform/vki/RendBuf.h"
#include "platform/win32/testing/MemoryCanvas.h"

#include <gtest/gtest.h>

namespace {

using testing_devices::DeviceTest;
using win32::testing::MemoryCanvas;

// White is what the memory canvas holds before any drawing. DrawTriangle leaves only red and grey,
// so a white pixel shows that nothing has reached the DC yet.
constexpr uint32_t White = PixelRGB(255, 255, 255);
constexpr uint32_t Red = PixelRGB(255, 0, 0);
constexpr uint32_t Grey = PixelRGB(128, 128, 128);

// A red triangle with corners (20, 10), (100, 10), (20, 90) in pixels, y up, on a grey background.
void DrawTriangle(IDraw3DDevice& device, int width, int height) {
    vgl_DrawFun* df = device.GetDrawFun();
    // 128 / 255 comes back as exactly 128 in an 8-bit channel, which lets the tests compare the
    // background with EXPECT_EQ instead of a tolerance.
    const float grey[4] = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    df->Background(grey);
    df->Clear();
    // One unit per pixel with the origin at the lower left, so the corners below are pixel
    // positions as long as width and height are the size of the device's picture.
    df->ProjOrtho(0, float(width), 0, float(height), -1, 1);
    df->SetMode(VGL_ZBUFFER, 0);
    df->Color(1, 0, 0);
    const float tri[3][3] = {{20, 10, 0}, {100, 10, 0}, {20, 90, 0}};
    df->Polygon(VGL_POLYGON, 3, tri);
}

// Inside near the right-angle corner, beyond the hypotenuse, left of the triangle, below it.
void ExpectTriangle(const std::function<uint32_t(int, int)>& atKitPixel) {
    // The hypotenuse runs from (100, 10) to (20, 90), the line x + y = 110. Each probe stays
    // several pixels from an edge, so rounding in the rasterizer cannot change the answer; (55,
    // 40) sums to 95 and is inside.
    EXPECT_EQ(atKitPixel(25, 15), Red);
    EXPECT_EQ(atKitPixel(55, 40), Red);
    EXPECT_EQ(atKitPixel(70, 60), Grey); // x + y = 130 > 110: past the hypotenuse
    EXPECT_EQ(atKitPixel(15, 50), Grey);
    EXPECT_EQ(atKitPixel(50, 5), Grey);
}

using GDIDeviceTest = DeviceTest;

TEST_F(GDIDeviceTest, DrawsIntoAMemoryDC) {
    MemoryCanvas canvas(kWidth, kHeight, White);
    CGDI3DDevice device(CDC::FromHandle(canvas.Dc), Window());
    DrawTriangle(device, kWidth, kHeight);
    EXPECT_EQ(canvas.At(25, kHeight - 1 - 15), White); // nothing shows before the flush
    device.GetDrawFun()->Flush();
    EXPECT_EQ(vgl_DrawFunError(device.GetDrawFun()), 0);
    // The canvas counts rows from the top and the triangle's coordinates from the bottom, so row y
    // is read at kHeight - 1 - y.
    ExpectTriangle([&](int x, int y) { return canvas.At(x, kHeight - 1 - y); });
}

TEST_F(GDIDeviceTest, DrawsIntoAWindowDC) {
    CDC* windowDC = Window()->GetDC();
    {
        // The inner scope ends the device, whose destructor detaches from the DC with
        // SetWindow(nullptr), before the window takes that DC back.
        CGDI3DDevice device(windowDC, Window());
        DrawTriangle(device, kWidth, kHeight);
        device.GetDrawFun()->Swap();
        EXPECT_EQ(vgl_DrawFunError(device.GetDrawFun()), 0);
    }
    Window()->ReleaseDC(windowDC);
    const Picture shot = win32::CaptureClient(Hwnd());
    ExpectTriangle([&](int x, int y) { return At(shot, x, y); });
}

TEST_F(GDIDeviceTest, WithoutATargetNothingIsShownAndNothingFails) {
    CGDI3DDevice device(nullptr, nullptr);
    DrawTriangle(device, 640, 480);
    device.GetDrawFun()->Flush();
    EXPECT_EQ(vgl_DrawFunError(device.GetDrawFun()), 0);
    // Starting at -1 proves that GetScreenSize writes the zeros itself: the device holds no DC, so
    // there is no window to measure.
    int w = -1, h = -1;
    device.GetScreenSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(GDIDeviceTest, RenderBufferFollowsItsWindowAndShowsWhatItDrew) {
    CRendBuf3DDevice& device = RendBuf();
    ASSERT_NE(device.GetFBuffer(), nullptr);
    EXPECT_EQ(device.GetDC(), nullptr);
    int32_t w = 0, h = 0;
    vgl_FBufferInq(device.GetFBuffer(), &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    DrawTriangle(device, kWidth, kHeight);
    const Picture p = RendBufPixels();
    ExpectTriangle([&](int x, int y) { return At(p, x, y); });

    CRendBuf3DDevice windowless(nullptr);
    vgl_FBufferInq(windowless.GetFBuffer(), &w, &h);
    EXPECT_EQ(w, 640); // the kit's own size
}

TEST_F(GDIDeviceTest, AnswersOfTheGDIAndRenderBufferDevices) {
    MemoryCanvas canvas(kWidth, kHeight);
    CGDI3DDevice gdi(CDC::FromHandle(canvas.Dc), Window());
    CRendBuf3DDevice& rend = RendBuf();
    // The refresh answers are taken while the table is built, on the concrete types: CGDI3DDevice
    // declares these three methods without override, and a row keeps only a CDraw3DDevice
    // reference.
    const struct {
        const char* name;
        CDraw3DDevice& device;
        IDraw3DDevice::DeviceType type;
        bool begin, end, setAbort;
    } table[] = {
        {"GDI", gdi, IDraw3DDevice::kGDI, gdi.BeginRefresh(), gdi.EndRefresh(), gdi.SetAbortRefresh(true)},
        {"render buffer", rend, IDraw3DDevice::kRenderBuffer, rend.BeginRefresh(), rend.EndRefresh(),
         rend.SetAbortRefresh(true)},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.device.GetDeviceType(), row.type) << row.name;
        EXPECT_TRUE(row.begin) << row.name;
        // EndRefresh is the one refresh answer in which the two devices differ: false from the GDI
        // device, true from the render buffer.
        EXPECT_EQ(row.end, row.type == IDraw3DDevice::kRenderBuffer) << row.name;
        EXPECT_FALSE(row.setAbort) << row.name;
        EXPECT_FALSE(row.device.GetRefreshAbort()) << row.name;
        EXPECT_FALSE(row.device.CheckRefreshAbort()) << row.name;
        EXPECT_EQ(row.device.CompareResolutionToScreen(), 1.0) << row.name;
        int x = -1, y = -1, w = 0, h = 0;
        EXPECT_TRUE(row.device.GetDeviceViewport(x, y, w, h)) << row.name;
        EXPECT_EQ(w, kWidth) << row.name;
        EXPECT_EQ(h, kHeight) << row.name;
        row.device.GetScreenSize(w, h);
        EXPECT_EQ(w, kWidth) << row.name;
        EXPECT_EQ(h, kHeight) << row.name;
        EXPECT_TRUE(row.device.DrawCoordSys(IDraw3DDevice::kRectangular)) << row.name;
    }
}

} // namespace
