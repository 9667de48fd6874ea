// The base draw device over a render buffer: the resources it defines, pixel mode, raster text offsets,
// display lists with abort, projection and the centimetre measure.
#include "fieldscope/render/Draw3DDevice.h"

#include "platform/vki/DList.h"
#include "platform/vki/RendBuf.h"
#include "platform/vki/Xfm.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Runs the base draw device over a 200 by 100 render buffer and checks what it does, for the most
// part by reading pixels back. The fixture gives each test its own buffer, a device over it and a
// picture cleared to black, so a pixel that nothing has drawn on reads 0. Tests that draw through
// an ordinary projection and then look at pixels make one world unit one pixel, which lets the
// coordinates in the code double as pixel positions. The last test records arrows into a display
// list instead and counts what was recorded.
constexpr int32_t W = 200, H = 100;

// The smallest concrete device: a render buffer, with an abort rule the test sets.
class TestDevice : public CDraw3DDevice {
public:
    // Static because it runs while the base class is being constructed, before m_rb has a value,
    // so the buffer has to come in as a parameter. The drawing function is tied to the buffer and
    // given its window size before the window is opened.
    static vgl_DrawFun* MakeDrawFun(vgl_RendBuf* rb) {
        vgl_DrawFun* df = vgl_DrawFunBegin();
        vgl_RendBufDrawFun(rb, df);
        df->PositionWindow(0, 0, W, H);
        df->OpenWindow("Software Buffer");
        return df;
    }
    explicit TestDevice(vgl_RendBuf* rb) : CDraw3DDevice(nullptr, MakeDrawFun(rb)), m_rb(rb) {}
    // Over a drawing function of the caller's (the device ends it).
    TestDevice(vgl_RendBuf* rb, vgl_DrawFun* df) : CDraw3DDevice(nullptr, df), m_rb(rb) {}
    // The pointer can still be read here, since the base part of an object is destroyed after the
    // derived part.
    ~TestDevice() override { vgl_DrawFunEnd(GetDrawFun()); }

    bool GetRefreshAbort() const override { return m_aborted; }
    // Counts the calls and raises the abort at call number m_abortAtCheck. The first call counts
    // as 1, so the default of 0 does not abort. Once raised, the abort stays until a test clears
    // m_aborted.
    bool CheckRefreshAbort() override {
        ++m_checks;
        if (m_checks == m_abortAtCheck) m_aborted = true;
        return m_aborted;
    }
    bool DrawColorkey(const AString&, vis_Levels*, vis_ColorMap*, bool) override { return true; }
    bool DrawCoordSys(CoordSysType) override { return true; }
    bool DrawText2D(float&, float&, const AString&, int, int, int, TextAlignType, bool, bool, bool) override {
        return true;
    }
    bool DrawText2D(const AString&, int, int, int, TextAlignType) override { return true; }
    double CompareResolutionToScreen() const override { return 1.0; }
    bool GetDeviceViewport(int& x, int& y, int& w, int& h) const override {
        x = 0, y = 0, w = W, h = H;
        return true;
    }
    void GetScreenSize(int& w, int& h) const override { w = W, h = H; }
    DeviceType GetDeviceType() const override { return kRenderBuffer; }

    // Takes y upwards from the bottom edge, while the picture counts its rows from the top: Px(20,
    // 10) reads row 89.
    uint32_t Px(int32_t x, int32_t y) {
        const Picture& p = vgl_FBufferPixels(vgl_RendBufGetFBuffer(m_rb));
        return p.Pixel(x, H - 1 - y);
    }
    // Leftmost lit column, or -1.
    int32_t FirstInkColumn() {
        // Searches column by column, so the first hit is the leftmost one whatever its height.
        // Every value but 0 counts as ink, which works only over a black background.
        const Picture& p = vgl_FBufferPixels(vgl_RendBufGetFBuffer(m_rb));
        for (int32_t x = 0; x < W; ++x)
            for (int32_t y = 0; y < H; ++y)
                if (p.Pixel(x, y) != 0) return x;
        return -1;
    }
    using CDraw3DDevice::InitDevice;

    vgl_RendBuf* m_rb;
    bool m_aborted = false;
    int m_checks = 0, m_abortAtCheck = 0;
};

class Draw3DDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        rb = vgl_RendBufBegin();
        device = std::make_unique<TestDevice>(rb);
        df = device->GetDrawFun();
        // The background colour has to be set before Clear, which fills the picture with it.
        const float black[4] = {0, 0, 0, 1};
        df->Background(black);
        df->Clear();
    }
    void TearDown() override {
        // The device goes first, because its destructor ends a drawing function that is tied to
        // the buffer.
        device.reset();
        vgl_RendBufEnd(rb);
    }
    vgl_RendBuf* rb = nullptr;
    std::unique_ptr<TestDevice> device;
    vgl_DrawFun* df = nullptr;
};

TEST_F(Draw3DDeviceTest, DefinesFontsOneToThreeAndThePatternTexture) {
    int32_t n = 0, indices[3] = {}, small[2], large[2];
    df->GetInteger(VGL_NUMRASFONTS, &n);
    ASSERT_EQ(n, 3);
    df->GetInteger(VGL_RASFONTINDICES, indices);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[2], 3);
    df->RasFontSelect(1);
    df->GetInteger(VGL_CHARSIZE, small);
    df->RasFontSelect(3);
    df->GetInteger(VGL_CHARSIZE, large);
    EXPECT_LT(small[1], large[1]); // font 1 is the kit's kind 3, the smallest

    // Texture 1 over black with blending: each texel's alpha becomes its grey level.
    device->Set2DMode(true);
    // Blending white over black turns alpha into brightness: an alpha of 0.5 gives about 128 and
    // 0.7 about 178. The quad is 16 pixels on a side so that the texels checked below each fall on
    // a pixel of their own.
    df->SetMode(VGL_ALPHABLEND, 1);
    df->TextureSelect(1);
    df->Color(1, 1, 1);
    const float quad[4][3] = {{0, 0, 0}, {16, 0, 0}, {16, 16, 0}, {0, 16, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    df->Polygon(VGL_POLYGON, 4, quad, nullptr, uv);
    device->Set2DMode(false);
    // Texel row 0 is the bottom row: 5 0 0 0 0 5 7 7 ...
    EXPECT_NEAR(PixelRed(device->Px(0, 0)), 128, 1);
    EXPECT_EQ(PixelRed(device->Px(1, 0)), 0);
    EXPECT_NEAR(PixelRed(device->Px(6, 0)), 178, 1);
    EXPECT_NEAR(PixelRed(device->Px(1, 1)), 128, 1); // row 1: 0 5 0 ...
}

// Z-buffering is off before pixel mode is entered, so finding it on afterwards shows that leaving
// sets it and does not restore the earlier state.
TEST_F(Draw3DDeviceTest, Set2DModeIsPixelsAndAlwaysLeavesZBufferingOn) {
    df->ProjFrustum(-1, 1, -1, 1, 1, 10);
    df->SetMode(VGL_ZBUFFER, 0);
    // A viewport that starts away from (0, 0) tells window coordinates from ones counted from its
    // own corner: with the latter, the quad below would begin at pixel (40, 20).
    df->Viewport(20, 120, 10, 90);
    device->Set2DMode(true);
    EXPECT_EQ(df->GetMode(VGL_ZBUFFER), 0);
    df->Color(1, 0, 0);
    // World units are window pixels: the viewport's corner (20, 10) is the point (20, 10).
    const float px[4][3] = {{20, 10, 0}, {30, 10, 0}, {30, 15, 0}, {20, 15, 0}};
    df->Polygon(VGL_POLYGON, 4, px);
    device->Set2DMode(false);
    EXPECT_EQ(df->GetMode(VGL_ZBUFFER), 1);
    EXPECT_EQ(device->Px(20, 10), PixelRGB(255, 0, 0));
    EXPECT_EQ(device->Px(29, 14), PixelRGB(255, 0, 0));
    // The quad spans x = 20 to 30 but fills only columns 20 to 29, so its right edge is not lit.
    EXPECT_EQ(device->Px(30, 14), 0u);
    int32_t type = 0;
    df->GetInteger(VGL_PROJTYPE, &type);
    EXPECT_EQ(type, VGL_PROJ_PERSPEC); // the projection came back
}

TEST_F(Draw3DDeviceTest, GetInterfaceAnswersZeroAndTwentyTwo) {
    EXPECT_EQ(device->GetInterface(0), device.get());
    EXPECT_EQ(device->GetInterface(22), device.get());
    EXPECT_EQ(device->GetInterface(1), nullptr);
}

TEST_F(Draw3DDeviceTest, RasterTextAlignmentMovesTheTextByItsWidth) {
    df->ProjOrtho(0, W, 0, H, -1, 1);
    df->Color(1, 1, 1);
    int32_t size[2], spacing;
    df->RasFontSelect(2);
    df->GetInteger(VGL_CHARSIZE, size);
    df->GetInteger(VGL_CHARSPACE, &spacing);
    const AString text(L"IIIIIII");
    // Seven characters have six gaps between them. With characters 8 wide and a spacing of 1 this
    // would be 62, and centring would shift the text by 31.
    const int32_t width = 7 * size[0] + 6 * spacing;
    struct Case {
        IDraw3DDevice::TextAlignType align;
        int32_t shift;
    };
    // The value 5 names no alignment and is expected to place the text as kLeft does.
    const Case cases[] = {{IDraw3DDevice::kLeft, 0},
                          {IDraw3DDevice::kCenter, -(width / 2)},
                          {IDraw3DDevice::kRight, -width},
                          {IDraw3DDevice::TextAlignType(5), 0}};
    df->Clear();
    device->DrawRasterText(text, CPos3D_T<double>(100, 50, 0), IDraw3DDevice::kLeft);
    // A glyph may have blank columns before its ink, so the cases are compared with this
    // left-aligned result and not with x = 100. The assertion also rules out -1, a picture without
    // ink.
    const int32_t left = device->FirstInkColumn();
    ASSERT_GE(left, 100);
    for (const Case& c : cases) {
        df->Clear();
        device->DrawRasterText(text, CPos3D_T<double>(100, 50, 0), c.align);
        EXPECT_EQ(device->FirstInkColumn(), left + c.shift) << c.align;
    }
}

TEST_F(Draw3DDeviceTest, RefreshDListDrawsAndStopsWhenTheDeviceAborts) {
    df->ProjOrtho(0, W, 0, H, -1, 1);
    vgl_DList* list = vgl_DListBegin();
    vgl_DrawFun* rec = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, rec);
    rec->Color(1, 1, 1);
    // The points sit on pixel centres, 10 apart. The colour is item 1 of the list, so point i is
    // item i + 2 and the list holds nine items.
    for (int32_t i = 0; i < 8; ++i) {
        const float p[1][3] = {{i * 10 + 0.5f, 0.5f, 0}};
        rec->PolyPoint(1, p);
    }
    vgl_DrawFunEnd(rec);

    EXPECT_TRUE(device->RefreshDList(list, 0)); // no callback, everything drawn
    EXPECT_EQ(device->m_checks, 0);
    EXPECT_EQ(device->Px(70, 0), PixelRGB(255, 255, 255));

    df->Clear();
    // With an interval of 3 the device is asked after items 3 and 6, and the second question
    // aborts.
    device->m_abortAtCheck = 2;
    EXPECT_FALSE(device->RefreshDList(list, 3));
    EXPECT_EQ(device->m_checks, 2);
    EXPECT_EQ(device->Px(40, 0), PixelRGB(255, 255, 255)); // items 1 to 6: points 0 to 4
    EXPECT_EQ(device->Px(50, 0), 0u);
    EXPECT_EQ(list->callback, nullptr); // cleared afterwards

    // Already abandoned: nothing is drawn.
    df->Clear();
    EXPECT_FALSE(device->RefreshDList(list, 3));
    EXPECT_EQ(device->Px(0, 0), 0u);

    CAssertCapture capture;
    // Cleared so that the result below depends on the null list alone: it raises an assertion, yet
    // the refresh counts as complete.
    device->m_aborted = false;
    EXPECT_TRUE(device->RefreshDList(nullptr, 3));
    EXPECT_TRUE(capture.Has("dlist != 0"));
    vgl_DListEnd(list);
}

TEST_F(Draw3DDeviceTest, ProjectUnprojectAndTheViewVectors) {
    // The view is 20 by 10 units over 200 by 100 pixels. x = 5 lies 15/20 of the way across, at
    // 150, and y = 2.5 lies 7.5/10 of the way up, at 75. A depth of 11 is halfway between 1 and
    // 21, hence 0.5.
    df->ProjOrtho(-10, 10, -5, 5, 1, 21);
    float px, py, pz, x, y, z;
    device->Project(5, 2.5f, -11, px, py, pz);
    EXPECT_NEAR(px, 150, 1e-3);
    EXPECT_NEAR(py, 75, 1e-3);
    EXPECT_NEAR(pz, 0.5f, 1e-5);
    device->Unproject(px, py, pz, x, y, z);
    EXPECT_NEAR(x, 5, 1e-4);
    EXPECT_NEAR(y, 2.5f, 1e-4);
    EXPECT_NEAR(z, -11, 1e-4);
    device->GetViewVector(x, y, z);
    EXPECT_NEAR(x, 0, 1e-4);
    EXPECT_NEAR(z, -20, 1e-3); // near to far, not normalised
    device->GetUpVector(x, y, z);
    EXPECT_NEAR(y, -10, 1e-4); // from the top edge down to the bottom edge, as given
}

TEST_F(Draw3DDeviceTest, OneCentimetreInWorldUnits) {
    // 96 pixels per inch: 37 whole pixels per centimetre; 0.1 world units per pixel.
    df->ProjOrtho(-10, 10, -5, 5, -1, 1);
    // 96 / 2.54 is 37.8, of which the whole 37 pixels count; at 20 / 200 = 0.1 units each they
    // make 3.7.
    EXPECT_NEAR(device->GetWorldDimFor1cmDeviceDim(CPos3D_T<double>(0, 0, 0)), 3.7f, 1e-4);
    // Perspective: the depth over the near distance scales it.
    df->ProjFrustum(-1, 1, -0.5f, 0.5f, 2, 100);
    // The frustum is 2 units wide at its near plane, or 0.01 per pixel. The point is 8 deep
    // against a near distance of 2, so the factor is 4 and the result 1.48.
    EXPECT_NEAR(device->GetWorldDimFor1cmDeviceDim(CPos3D_T<double>(0, 0, -8)), 37 * 0.01f * 4, 1e-4);
    CAssertCapture capture;
    // The eye looks along negative z, so a point at z = 3 lies behind it.
    device->GetWorldDimFor1cmDeviceDim(CPos3D_T<double>(0, 0, 3));
    EXPECT_TRUE(capture.Has("zval < 0"));
}

TEST_F(Draw3DDeviceTest, EndPointsArrowIsAsLongAsItsEnds) {
    df->ProjOrtho(0, W, 0, H, -50, 50);
    df->SetMode(VGL_ZBUFFER, 0);
    df->Color(1, 1, 1);
    // y = 50.5 is the centre of pixel row 50. The four samples below take the shaft, the head, the
    // space beside the shaft and the space past the tip at x = 120.
    device->DrawEndPointsArrow(CPos3D_T<double>(20, 50.5, 0), CPos3D_T<double>(120, 50.5, 0), 1, 0.2f, 0.5f,
                               true, true, true);
    EXPECT_EQ(device->Px(60, 50), PixelRGB(255, 255, 255));  // shaft
    EXPECT_EQ(device->Px(105, 54), PixelRGB(255, 255, 255)); // the head: 0.5 cm = 18 pixels long
    EXPECT_EQ(device->Px(60, 54), 0u);
    EXPECT_EQ(device->Px(125, 50), 0u);
    CAssertCapture capture;
    device->DrawFixedLengthArrow(CPos3D_T<double>(0, 0, 0), CUnitVector3D_T<double>(1, 0, 0), 1, 0, 1, 1,
                                 true, true, true);
    EXPECT_TRUE(capture.Has("length"));
}
TEST_F(Draw3DDeviceTest, AViewportWithoutAreaHasNoMeasureAndItsArrowsDrawNothing) {
    // A second device draws into a display list whose queries the render buffer answers: what its
    // arrows record is what they would draw.
    vgl_DList* list = vgl_DListBegin();
    vgl_DListSetObject(list, VGL_DRAWFUN, df);
    vgl_DrawFun* rec = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, rec);
    auto recorder = std::make_unique<TestDevice>(rb, rec);
    float identity[16], nothing[16] = {};
    vgl_MatIdentity(identity);
    struct Case {
        const char* what;
        int32_t x0, x1, y0, y1;
        bool perspective, zeroScale, measurable;
    };
    const Case cases[] = {
        {"the whole buffer", 0, W, 0, H, false, false, true},
        {"the whole buffer in perspective", 0, W, 0, H, true, false, true},
        {"no width", 50, 50, 0, H, false, false, false},
        {"no width in perspective", 50, 50, 0, H, true, false, false},
        {"no height", 0, W, 30, 30, false, false, false},
        {"no height in perspective", 0, W, 30, 30, true, false, false},
        {"a model-view that shrinks everything to a point", 0, W, 0, H, false, true, false},
    };
    // Eight units in front of the eye, which is within the depth range of both projections used
    // below.
    const CPos3D_T<double> at(0, 0, -8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        df->Viewport(c.x0, c.x1, c.y0, c.y1);
        if (c.perspective)
            df->ProjFrustum(-1, 1, -0.5f, 0.5f, 2, 100);
        else
            df->ProjOrtho(-10, 10, -5, 5, -10, 10);
        df->XfmLoad(c.zeroScale ? nothing : identity);
        // The measure comes from the fixture's device and the arrows from the recorder, but both
        // depend on the viewport and matrices just set in df.
        const float w = device->GetWorldDimFor1cmDeviceDim(at);
        EXPECT_TRUE(std::isfinite(w)) << w;
        // Erased for each case, so that the count below covers only the arrows of this case and
        // nothing recorded earlier.
        vgl_DListErase(list);
        recorder->DrawEndPointsArrow(at, CPos3D_T<double>(1, 0, -8), 1, 0.2f, 0.5f, true, true, true);
        recorder->DrawFixedLengthArrow(at, CUnitVector3D_T<double>(0, 1, 0), 1, 2, 0.2f, 0.5f, true, true,
                                       true);
        if (c.measurable) {
            EXPECT_GT(w, 0);
            EXPECT_GT(vgl_DListCount(list), 0);
        } else {
            EXPECT_EQ(w, 0);
            EXPECT_EQ(vgl_DListCount(list), 0);
        }
    }
    // The recorder ends the drawing function that writes into the list, so it has to go before the
    // list does.
    recorder.reset();
    vgl_DListEnd(list);
}
} // namespace
