// The four orientation decorations in one picture, in the order a view draws them: the rectangular and
// the polar axes, the triad in its corner, then a coordinate-system symbol; each leaves the drawing
// function so that the next lands where it should.
#include "fieldscope/render/Axes3D.h"
#include "fieldscope/render/CoordSystemSymbol.h"
#include "fieldscope/render/PolarAxes3D.h"
#include "fieldscope/render/TriadDecoration.h"
#include "fieldscope/render/testing/DecorationPixels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace decoration_pixels;

constexpr int kW = 640, kH = 480;

class AllDecorationsTest : public DecorationTest {
protected:
    void SetUp() override {
        DecorationTest::SetUp();
        MoveWindow(Hwnd(), 20, 20, kW, kH, TRUE);
    }
    static void View(vgl_DrawFun* df) { FrontView(df, 320, 240, -30, 50, 0, 1, 35, kW, kH, -20); }
};

TEST_F(AllDecorationsTest, EachLandsWhereItShouldAfterTheOthers) {
    CAxes3D axes(IDraw3DDevice::kNormZ, false, 1.0f, false);
    const float polarOrigin[3] = {-25, 5, 0};
    CPolarAxes3D polar(polarOrigin, 8);
    CTriad triad;
    CCSSymbol symbol;
    symbol.SetOrigin(CVec3D_T<double>(12, -15, 0));
    symbol.SetName(AString("CS1"));
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            vgl_DrawFun* df = d.GetDrawFun();
            View(df);
            float projection[16], after[16];
            df->GetFloat(VGL_PROJMATRIX, projection);
            axes.RefreshTo(&d);
            polar.RefreshTo(&d, AString("Phi"), AString("Theta"));
            triad.RefreshTo(&d);
            symbol.RefreshTo(&d);
            df->GetFloat(VGL_PROJMATRIX, after);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(after[i], projection[i]) << i;
        },
        [&](const Picture& p, const char* where) {
            SCOPED_TRACE(where);
            Keep(std::string("all-four-") + where[0] + ".png", p);
            View(RendBuf().GetDrawFun());
            // The triad in the lower right square, nothing of the others there.
            EXPECT_GT(FindNotBackground(p, 0xFFFFFF, 520, 0, 639, 119, true).count, 50);
            // The rectangular axes' X colour and the polar axes' pure green both there.
            EXPECT_GT(FindInk(p, PixelRGB(0, 128, 0), 0, 120, kW, kH).count, 0);
            EXPECT_GT(FindInk(p, PixelRGB(0, 255, 0)).count, 0);
            // The symbol's name beside its origin, whole.
            const float s = symbol.GetSize() / 3;
            float px = 0, py = 0, pz = 0;
            RendBuf().Project(12 + s, -15 + s, s, px, py, pz);
            const FontCell f = Font(RendBuf(), 2);
            const Ink name = FindInk(p, PixelRGB(0, 0, 0), int(px) - 1, int(py) - 1,
                                     int(px) + 3 * (f.w + f.spacing) + 1, int(py) + f.h + 1);
            EXPECT_EQ(name.count, LetterInk(2, "CS1"));
        },
        1);
}

} // namespace
