// The polar axes on a render-buffer device and on a view window, white behind them: the axis letters at
// 1.022 L on each axis and the two angle labels beside their arrows, at the pixels their points project
// to, whole; an origin moves all of it; long labels are cut; the device's DrawCoordSys draws the polar or
// the rectangular kind.
#include "fieldscope/render/PolarAxes3D.h"
#include "fieldscope/render/testing/DecorationPixels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace decoration_pixels;

constexpr int kW = 400, kH = 300;
constexpr float kOriginX = 60, kOriginY = 50;
constexpr uint32_t kBlack = PixelRGB(0, 0, 0);

class PolarAxesTest : public DecorationTest {
protected:
    void SetUp() override {
        DecorationTest::SetUp();
        MoveWindow(Hwnd(), 20, 20, kW, kH, TRUE);
    }
    // Turned so that every axis runs right or up, away from the text boxes at its end.
    static void View(vgl_DrawFun* df, float scale) {
        FrontView(df, kOriginX, kOriginY, -25, 45, 0, scale, 35, kW, kH, -20);
    }
    // The text's ink, in its colour, in the box right of and above the point it was drawn at, matches a
    // free text of the same font.
    void ExpectTextAt(const Picture& p, float x, float y, float z, int font, const char* text, uint32_t rgb) {
        SCOPED_TRACE(text);
        float px = 0, py = 0, pz = 0;
        RendBuf().Project(x, y, z, px, py, pz);
        const FontCell f = Font(RendBuf(), font);
        const int w = int(std::string(text).size()) * (f.w + f.spacing);
        const Ink ink = FindInk(p, rgb, int(px) - 1, int(py) - 1, int(px) + w + 1, int(py) + f.h + 1);
        EXPECT_EQ(ink.count, LetterInk(font, text));
        EXPECT_NEAR(ink.minX, px, 2.5);
        EXPECT_NEAR(ink.minY, py, 4.5);
    }
};

TEST_F(PolarAxesTest, LettersAndAngleLabelsStandAtTheirPoints) {
    const float origin[3] = {2, 1, -1};
    struct Case {
        const char* name;
        bool withOrigin;
        float scale;
        std::string first, second, firstShown;
    } cases[] = {
        {"default, scaled", false, 20, "Phi", "Theta", "Phi"},
        {"at an origin", true, 1, "Phi", "Theta", "Phi"},
        {"a long label", false, 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "T", "ABCDEFGHIJKLMNOPQ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolarAxes3D defaulted;
        CPolarAxes3D placed(origin, 20);
        CPolarAxes3D& axes = c.withOrigin ? placed : defaulted;
        OnBothDevices(
            [&](IDraw3DDevice& d) {
                View(d.GetDrawFun(), c.scale);
                axes.RefreshTo(&d, AString(c.first.c_str()), AString(c.second.c_str()));
            },
            [&](const Picture& p, const char* where) {
                SCOPED_TRACE(where);
                if (c.withOrigin) Keep(std::string("polar-axes-") + where[0] + ".png", p);
                View(RendBuf().GetDrawFun(), c.scale);
                const float* o = axes.GetOrigin();
                const float l = axes.GetLength();
                const uint32_t colors[3] = {PixelRGB(0, 255, 0), PixelRGB(0, 0, 255), PixelRGB(255, 0, 0)};
                const char* letters[3] = {"X", "Y", "Z"};
                for (int axis = 0; axis < 3; ++axis) {
                    float at[3] = {o[0], o[1], o[2]};
                    at[axis] += 1.022f * l;
                    ExpectTextAt(p, at[0], at[1], at[2], 2, letters[axis], colors[axis]);
                }
                ExpectTextAt(p, o[0] + 0.8f * l, o[1] + 0.168f * l, o[2], 1, c.firstShown.c_str(), kBlack);
                ExpectTextAt(p, o[0] + 0.168f * l, o[1], o[2] + 0.8f * l, 1, c.second.c_str(), kBlack);
                // The axis arrows start at the origin.
                float px = 0, py = 0, pz = 0;
                RendBuf().Project(o[0] + 0.5f * l, o[1], o[2], px, py, pz);
                EXPECT_GT(FindInk(p, colors[0], int(px) - 2, int(py) - 2, int(px) + 2, int(py) + 2).count, 0);
            },
            1);
    }
}

TEST_F(PolarAxesTest, DrawCoordSysDrawsBothKinds) {
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            View(d.GetDrawFun(), 20);
            EXPECT_TRUE(d.DrawCoordSys(IDraw3DDevice::kPolar));
        },
        [&](const Picture& p, const char*) {
            View(RendBuf().GetDrawFun(), 20);
            ExpectTextAt(p, 0.8f, 0.168f, 0, 1, "Phi", kBlack);
            ExpectTextAt(p, 0.168f, 0, 0.8f, 1, "Theta", kBlack);
            EXPECT_EQ(FindInk(p, PixelRGB(0, 128, 0)).count, 0);
        },
        1);
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            View(d.GetDrawFun(), 20);
            EXPECT_TRUE(d.DrawCoordSys(IDraw3DDevice::kRectangular));
        },
        [&](const Picture& p, const char* where) {
            Keep(std::string("coordsys-rectangular-") + where[0] + ".png", p);
            EXPECT_GT(FindInk(p, PixelRGB(0, 128, 0)).count, 0); // the defaults' X colour
            EXPECT_EQ(FindInk(p, PixelRGB(0, 255, 0)).count, 0);
            EXPECT_EQ(FindInk(p, kBlack).count, 0);
        },
        1);
}

} // namespace
