// The orientation triad on a render-buffer device and on a view window of 640 x 480: its ink lies only in
// the 120 x 120 square of its position, it turns with the view but ignores the model's scale and place,
// a frame turns it, and the drawing function's state is as it was afterwards.
#include "fieldscope/render/TriadDecoration.h"
#include "fieldscope/render/testing/DecorationPixels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace decoration_pixels;

constexpr int kW = 640, kH = 480;

class TriadTest : public DecorationTest {
protected:
    void SetUp() override {
        DecorationTest::SetUp();
        MoveWindow(Hwnd(), 20, 20, kW, kH, TRUE);
    }
    static void View(vgl_DrawFun* df, float scale = 1, float originX = 320, float originY = 240) {
        FrontView(df, originX, originY, 5, 15, 0, scale, 35, kW, kH, -20);
    }
};

TEST(TriadSquares, CornersAndMiddleOfTheViewport) {
    struct Case {
        int type;
        int32_t viewport[4], square[4];
    } cases[] = {
        {0, {0, 640, 0, 480}, {0, 120, 0, 120}},        {1, {0, 640, 0, 480}, {520, 640, 0, 120}},
        {2, {0, 640, 0, 480}, {520, 640, 360, 480}},    {3, {0, 640, 0, 480}, {0, 120, 360, 480}},
        {7, {0, 640, 0, 480}, {260, 380, 180, 300}},    {4, {0, 640, 0, 480}, {260, 380, 180, 300}},
        {-1, {10, 651, 20, 501}, {270, 390, 200, 320}}, // the middle's bounds truncated
        {1, {10, 650, 20, 500}, {530, 650, 20, 140}},
    };
    for (const Case& c : cases) {
        int32_t square[4];
        CTriad::Square(CTriad::TriadType(c.type), c.viewport, square);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(square[i], c.square[i]) << "type " << c.type << ", bound " << i;
    }
    EXPECT_EQ(CTriad().GetType(), CTriad::kLowerRight);
}

TEST_F(TriadTest, InkStaysInsideTheSquareOfEachPosition) {
    for (int type : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE("type " + std::to_string(type));
        CTriad triad(CTriad::kUpperLeft);
        triad.SetType(CTriad::TriadType(type));
        OnBothDevices(
            [&](IDraw3DDevice& d) {
                View(d.GetDrawFun());
                triad.RefreshTo(&d);
            },
            [&](const Picture& p, const char* where) {
                if (type == 1) Keep(std::string("triad-") + where[0] + ".png", p);
                const int32_t viewport[4] = {0, kW, 0, kH};
                int32_t s[4];
                CTriad::Square(CTriad::TriadType(type), viewport, s);
                EXPECT_EQ(FindNotBackground(p, 0, s[0], s[2], s[1] - 1, s[3] - 1, false).count, 0);
                for (uint32_t rgb : {PixelRGB(0, 128, 0), PixelRGB(0, 0, 255), PixelRGB(255, 0, 0)}) {
                    const Ink ink = FindInk(p, rgb, s[0], s[2], s[1] - 1, s[3] - 1);
                    EXPECT_GT(ink.count, 10) << std::hex << rgb;
                }
            });
    }
}

// Scale and place of the model do not move or size the triad; its picture is the same.
TEST_F(TriadTest, TurnsWithTheViewOnly) {
    CTriad triad;
    Clear(RendBuf(), 0, 0, 0);
    View(RendBuf().GetDrawFun());
    triad.RefreshTo(&RendBuf());
    const Picture plain = RendBufPixels();
    Clear(RendBuf(), 0, 0, 0);
    View(RendBuf().GetDrawFun(), 3, 100, 400);
    triad.RefreshTo(&RendBuf());
    EXPECT_TRUE(RendBufPixels() == plain);
}

// The frame with Z along the view's x: the red axis runs right from the square's centre, the blue one up.
TEST_F(TriadTest, FrameTurnsTheTriad) {
    CTriad triad(CTriad::kMiddle);
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            FrontView(d.GetDrawFun(), 320, 240, 5, 15, 0, 1, 0, kW, kH);
            triad.RefreshTo(&d, CUnitVector3D_T<double>(1, 0, 0), CUnitVector3D_T<double>(0, 1, 0));
        },
        [&](const Picture& p, const char*) {
            // Size 1 in a square of 3 units: 40 pixels from the centre (320, 240).
            const Ink red = FindInk(p, PixelRGB(255, 0, 0), 321, 238, 379, 242);
            EXPECT_GE(red.maxX, 355);
            EXPECT_LE(red.maxX, 362);
            EXPECT_EQ(FindInk(p, PixelRGB(255, 0, 0), 260, 180, 318, 300).count, 0);
            const Ink blue = FindInk(p, PixelRGB(0, 0, 255), 318, 241, 322, 299);
            EXPECT_GE(blue.maxY, 275);
        });
}

// Projection, viewport, z-buffering and blending are as they were, whichever way they were set.
TEST_F(TriadTest, PutsTheDrawingStateBack) {
    CTriad triad;
    vgl_DrawFun* df = RendBuf().GetDrawFun();
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        View(df);
        df->SetMode(VGL_ZBUFFER, on);
        df->SetMode(VGL_ALPHABLEND, on);
        df->Viewport(10, 600, 20, 470);
        float projection[16], after[16];
        df->GetFloat(VGL_PROJMATRIX, projection);
        triad.RefreshTo(&RendBuf());
        df->GetFloat(VGL_PROJMATRIX, after);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(after[i], projection[i]);
        int32_t viewport[4];
        df->GetInteger(VGL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 10);
        EXPECT_EQ(viewport[1], 600);
        EXPECT_EQ(viewport[2], 20);
        EXPECT_EQ(viewport[3], 470);
        EXPECT_EQ(df->GetMode(VGL_ZBUFFER), on);
        EXPECT_EQ(df->GetMode(VGL_ALPHABLEND), on);
    }
    df->Viewport(0, kW, 0, kH);
}

} // namespace
