// The coordinate-system symbol on a render-buffer device and on a view window of 600 x 400, white behind
// it: 30 pixels long at two zooms, its name beside it, its frame; nothing on a drawing function without a
// window (nor the axes); the state put back.
#include "fieldscope/render/Axes3D.h"
#include "fieldscope/render/CoordSystemSymbol.h"
#include "fieldscope/render/testing/DecorationPixels.h"

#include "platform/vki/DList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace decoration_pixels;

constexpr int kW = 600, kH = 400;
constexpr uint32_t kXInk = PixelRGB(0, 128, 0), kBlack = PixelRGB(0, 0, 0);

class CSSymbolTest : public DecorationTest {
protected:
    void SetUp() override {
        DecorationTest::SetUp();
        MoveWindow(Hwnd(), 20, 20, kW, kH, TRUE);
    }
};

TEST(CSSymbolFrame, RotationNameAndOrigin) {
    CCSSymbol symbol;
    EXPECT_EQ(CCSSymbol::kCSSize, 30);
    EXPECT_TRUE(symbol.GetName().empty());
    symbol.SetName(AString("Local"));
    EXPECT_EQ(symbol.GetName().ASCII(), "Local");
    symbol.SetRotation(CUnitVector3D_T<double>(0, 1, 0), CUnitVector3D_T<double>(0, 0, 1));
    const float expected[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(symbol.GetAxis(axis)[i], expected[axis][i]) << axis << ", " << i;
    symbol.SetOrigin(CVec3D_T<double>(1.5, -2, 3));
    EXPECT_FLOAT_EQ(symbol.GetOrigin()[0], 1.5f);
    EXPECT_FLOAT_EQ(symbol.GetOrigin()[1], -2);
    EXPECT_FLOAT_EQ(symbol.GetOrigin()[2], 3);
}

// 600 pixels and 12 units: size 0.6, the name at (0.2, 0.2, 0.2), 10 pixels right of and above the
// origin. Zooming the model leaves the symbol 30 pixels long.
TEST_F(CSSymbolTest, KeepsItsPixelSizeAndWritesItsName) {
    CCSSymbol symbol;
    symbol.SetName(AString("CS1"));
    symbol.SetOrigin(CVec3D_T<double>(2, 1, 0));
    for (float scale : {1.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        OnBothDevices(
            [&](IDraw3DDevice& d) {
                FrontView(d.GetDrawFun(), 100, 100, 5, 15, 0, scale, 0, kW, kH);
                d.GetDrawFun()->ProjOrtho(-10, 50, -10, 30, 5, 15); // 0.1 units a pixel
                symbol.RefreshTo(&d);
            },
            [&](const Picture& p, const char* where) {
                SCOPED_TRACE(where);
                Keep(std::string("cs-symbol-") + where[0] + std::to_string(int(scale)) + ".png", p);
                EXPECT_FLOAT_EQ(symbol.GetSize(), 30 * 60.0f / kW);
                const float cx = 100 + (2 * scale) / kUnit, cy = 100 + (1 * scale) / kUnit;
                const Ink x = FindInk(p, kXInk, int(cx) - 2, int(cy) - 3, int(cx) + 40, int(cy) + 3);
                EXPECT_NEAR(x.minX, cx, 4); // the Z arrow, end on, covers the origin
                EXPECT_NEAR(x.maxX, cx + 30, 2.5);
                const float s = symbol.GetSize() / 3 / kUnit;
                const FontCell f = Font(RendBuf(), 2);
                const Ink name = FindInk(p, kBlack, int(cx + s) - 1, int(cy + s) - 1,
                                         int(cx + s) + 3 * (f.w + f.spacing) + 1, int(cy + s) + f.h + 1);
                EXPECT_EQ(name.count, LetterInk(2, "CS1"));
                EXPECT_NEAR(name.minX, cx + s, 2.5);
            },
            1);
    }
}

TEST_F(CSSymbolTest, PutsZBufferingAndBlendingBack) {
    CCSSymbol symbol;
    vgl_DrawFun* df = RendBuf().GetDrawFun();
    FrontView(df, 100, 100, 5, 15, 0, 1, 0, kW, kH);
    for (int on : {0, 1}) {
        df->SetMode(VGL_ZBUFFER, on);
        df->SetMode(VGL_ALPHABLEND, on);
        symbol.RefreshTo(&RendBuf());
        EXPECT_EQ(df->GetMode(VGL_ZBUFFER), on);
        EXPECT_EQ(df->GetMode(VGL_ALPHABLEND), on);
    }
}

// A device over a display list that is tied to nothing: every query answers 0, so the window is 0
// pixels wide.
class ListDevice : public CDraw3DDevice {
public:
    explicit ListDevice(vgl_DrawFun* df) : CDraw3DDevice(nullptr, df) {}
    double CompareResolutionToScreen() const override { return 1.0; }
    bool GetDeviceViewport(int& x, int& y, int& w, int& h) const override {
        x = y = w = h = 0;
        return true;
    }
    void GetScreenSize(int& w, int& h) const override { w = h = 0; }
    DeviceType GetDeviceType() const override { return kRenderBuffer; }
};

// Neither the symbol nor the axes divide by the width of a window 0 pixels wide: they record nothing.
TEST(DecorationsWithoutAWindow, RecordNothing) {
    vgl_DList* list = vgl_DListBegin();
    vgl_DrawFun* df = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, df);
    {
        ListDevice device(df);
        const int32_t before = vgl_DListCount(list);
        CCSSymbol symbol;
        symbol.SetName(AString("none"));
        symbol.RefreshTo(&device);
        EXPECT_EQ(vgl_DListCount(list), before);
        EXPECT_EQ(symbol.GetSize(), 0);
        CAxes3D axes(IDraw3DDevice::kNormZ, false, 1, false), inches(IDraw3DDevice::kNormZ, true, 1, false);
        axes.RefreshTo(&device);
        inches.RefreshTo(&device);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(axes.IsAxisVisible(i) || inches.IsAxisVisible(i));
        // Only the font selection of the axes is recorded.
        EXPECT_LE(vgl_DListCount(list), before + 2);
    }
    vgl_DrawFunEnd(df);
    vgl_DListEnd(list);
}

} // namespace
