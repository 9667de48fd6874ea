// The rectangular axes on a render-buffer device and on a view window: where each arrow's ink ends in a
// front orthographic view, axes hidden when the origin is off the side they point to, the perspective
// length, fixed lengths, the frame, the depth mapping left as it was for what is drawn afterwards; the
// label cut, the pixel width of labels and the fixed length in inches.
#include "fieldscope/render/Axes3D.h"
#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/testing/DecorationPixels.h"

#include "platform/vki/Xfm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace decoration_pixels;

constexpr uint32_t kXInk = PixelRGB(0, 128, 0), kYInk = PixelRGB(0, 0, 255), kZInk = PixelRGB(255, 0, 0);

using AxesTest = DecorationTest;

// Front view, origin in the middle: X runs right to the edge less half the widest label, Y up to the top
// less 1.5 character heights, Z is seen end on; the labels are whole, as a free text of the same letter.
TEST_F(AxesTest, FrontViewArrowsReachTheLabelSafeEdges) {
    CAxes3D axes(IDraw3DDevice::kNormZ, false, 1.0f, false);
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            FrontView(d.GetDrawFun(), 80, 60);
            axes.RefreshTo(&d);
        },
        [&](const Picture& p, const char* where) {
            SCOPED_TRACE(where);
            Keep(std::string("axes-front-") + (where[0] == 'w' ? "window" : "buffer") + ".png", p);
            const FontCell f = Font(RendBuf(), 2);
            const float xTip = kWidth - 0.5f * float(f.w), yTip = kHeight - 1.5f * float(f.h);
            const Ink xShaft = FindInk(p, kXInk, 0, 58, kWidth, 61);
            EXPECT_EQ(xShaft.minX, 81);
            EXPECT_LE(float(xShaft.maxX), xTip);
            EXPECT_GE(float(xShaft.maxX), xTip - 3);
            const Ink yShaft = FindInk(p, kYInk, 78, 0, 79, kHeight);
            EXPECT_EQ(yShaft.minY, 61);
            EXPECT_LE(float(yShaft.maxY), yTip);
            EXPECT_GE(float(yShaft.maxY), yTip - 3);
            EXPECT_GT(FindInk(p, kZInk, 78, 58, 82, 62).count, 0); // the Z arrow end on

            // The X label above the tip, the Y label right of it: as many ink pixels as a free letter.
            const Ink xLabel = FindInk(p, kXInk, 0, 62, kWidth, kHeight);
            const Ink yLabel = FindInk(p, kYInk, 80, int(yTip), kWidth, kHeight);
            EXPECT_EQ(xLabel.count, LetterInk(2, "X"));
            EXPECT_EQ(yLabel.count, LetterInk(2, "Y"));
            EXPECT_LT(xLabel.maxX, kWidth);
            EXPECT_LT(yLabel.maxY, kHeight);
            EXPECT_GE(float(xLabel.minX), xTip - 0.5f * float(f.w) - 1);
            EXPECT_GE(float(yLabel.minY), yTip - 1);
        });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(axes.IsAxisVisible(i));
}

// The origin left of the window: an axis with room to the right reaches the label-safe right edge, one
// pointing left (or up from outside the box) is hidden.
TEST_F(AxesTest, OriginLeftOfTheWindowHidesAxesWithoutRoom) {
    struct Case {
        const char* name;
        float turn; // degrees about the view's z axis
        bool visible[3];
    } cases[] = {
        {"straight", 0, {true, false, false}},
        {"turned 45 degrees", 45, {true, false, false}},
        {"turned 180 degrees", 180, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAxes3D axes(IDraw3DDevice::kNormZ, false, 1.0f, false);
        OnBothDevices(
            [&](IDraw3DDevice& d) {
                FrontView(d.GetDrawFun(), -20, 60, 5, 15, c.turn);
                axes.RefreshTo(&d);
            },
            [&](const Picture& p, const char*) {
                EXPECT_EQ(FindInk(p, kYInk).count, 0);
                EXPECT_EQ(FindInk(p, kZInk).count, 0);
                EXPECT_EQ(FindInk(p, kXInk).count > 0, c.visible[0]);
                if (c.turn == 0) {
                    const Ink shaft = FindInk(p, kXInk, 0, 58, kWidth, 61);
                    const float tip = kWidth - 0.5f * float(Font(RendBuf(), 2).w);
                    EXPECT_EQ(shaft.minX, 0);
                    EXPECT_LE(float(shaft.maxX), tip);
                    EXPECT_GE(float(shaft.maxX), tip - 3);
                }
            });
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(axes.IsAxisVisible(i), c.visible[i]) << i;
        if (c.turn == 45) {
            // Through the top face: 34.5 pixels up from the origin's row to the top less 1.5 rows of text.
            const float rise = (kHeight - 1.5f * float(Font(RendBuf(), 2).h)) - 60;
            EXPECT_NEAR(axes.GetAxisLength(0), rise * std::sqrt(2.0f) * kUnit, 1e-3f);
        }
    }
}

// In perspective all three arrows are 0.65 of the projection width long, in the model's own transform.
TEST_F(AxesTest, PerspectiveArrowsAreAFixedShareOfTheProjectionWidth) {
    CAxes3D axes(IDraw3DDevice::kNormZ, false, 1.0f, false);
    const float a = 0.65f * 2.0f;
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            vgl_DrawFun* df = d.GetDrawFun();
            df->ProjFrustum(-1, 1, -0.75f, 0.75f, 2, 30);
            float m[16];
            vgl_MatIdentity(m);
            m[14] = -kEye;
            df->XfmLoad(m);
            axes.RefreshTo(&d);
        },
        [&](const Picture& p, const char*) {
            float px = 0, py = 0, pz = 0;
            RendBuf().Project(a, 0, 0, px, py, pz);
            const Ink xShaft = FindInk(p, kXInk, 0, 58, kWidth, 61);
            EXPECT_NEAR(float(xShaft.maxX), px, 3.0f);
            RendBuf().Project(0, a, 0, px, py, pz);
            const Ink yShaft = FindInk(p, kYInk, 78, 0, 79, kHeight);
            EXPECT_NEAR(float(yShaft.maxY), py, 3.0f);
        });
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(axes.GetAxisLength(i), a);
}

// Fixed lengths: in model units they scale with the model, in inches they do not.
TEST_F(AxesTest, FixedLengthsInModelUnitsAndInches) {
    float cm[2] = {0, 0};
    RendBuf().GetDrawFun()->GetFloat(VGL_WINDOWSIZECM, cm);
    const float k = std::floor(kWidth * 0.1f / cm[0]);
    struct Case {
        const char* name;
        bool modelUnits;
        float length, scale, pixels;
    } cases[] = {
        {"3 model units", true, 3, 1, 30},
        {"3 model units at scale 2", true, 3, 2, 60},
        {"half an inch", false, 0.5f, 1, 0.5f * 25.4f * k},
        {"half an inch at scale 2", false, 0.5f, 2, 0.5f * 25.4f * k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAxes3D axes(IDraw3DDevice::kNormZ, true, c.length, c.modelUnits);
        OnBothDevices(
            [&](IDraw3DDevice& d) {
                FrontView(d.GetDrawFun(), 40, 30, 5, 15, 0, c.scale);
                axes.RefreshTo(&d);
            },
            [&](const Picture& p, const char*) {
                const Ink xShaft = FindInk(p, kXInk, 0, 28, kWidth, 31);
                EXPECT_LE(float(xShaft.maxX), 40 + c.pixels);
                EXPECT_GE(float(xShaft.maxX), 40 + c.pixels - 3);
                const Ink yShaft = FindInk(p, kYInk, 38, 0, 39, kHeight);
                EXPECT_GE(float(yShaft.maxY), 30 + c.pixels - 3);
            });
    }
    // SetAxesLength changes the length of fixed axes only.
    CAxes3D fixed(IDraw3DDevice::kNormZ, true, 3, true), automatic(IDraw3DDevice::kNormZ, false, 1, false);
    fixed.SetAxesLength(2, true);
    automatic.SetAxesLength(2, true);
    Clear(RendBuf(), 0, 0, 0);
    FrontView(RendBuf().GetDrawFun(), 40, 30);
    fixed.RefreshTo(&RendBuf());
    automatic.RefreshTo(&RendBuf());
    EXPECT_FLOAT_EQ(fixed.GetAxisLength(0), 2);
    EXPECT_NEAR(automatic.GetAxisLength(0), (kWidth - 40 - 0.5f * float(Font(RendBuf(), 2).w)) * kUnit,
                1e-3f);
}

// The axes in a frame: origin (2, 1, 0), Z along the view's x, Y up; its Z arrow (red) runs right.
TEST_F(AxesTest, FrameAtAnOriginTurnsTheAxes) {
    CAxes3D axes(IDraw3DDevice::kNormZ, false, 1.0f, false);
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            FrontView(d.GetDrawFun(), 80, 60);
            axes.RefreshTo(&d, CPos3D_T<double>(2, 1, 0), CUnitVector3D_T<double>(1, 0, 0),
                           CUnitVector3D_T<double>(0, 1, 0));
        },
        [&](const Picture& p, const char*) {
            const Ink zShaft = FindInk(p, kZInk, 0, 68, kWidth, 71);
            EXPECT_NEAR(zShaft.minX, 100, 1);
            EXPECT_GE(float(zShaft.maxX), kWidth - 0.5f * float(Font(RendBuf(), 2).w) - 3);
            EXPECT_EQ(FindInk(p, kXInk, 0, 0, 97, kHeight).count, 0); // X points at the viewer
            EXPECT_GT(FindInk(p, kYInk, 98, 75, 99, kHeight).count, 0);
        });
}

// The widened depth range serves the axes alone: the projection is the same afterwards, and a polygon
// drawn after them stays behind a nearer one drawn before.
TEST_F(AxesTest, DepthMappingIsTheSameAfterTheAxes) {
    CAxes3D axes(IDraw3DDevice::kNormZ, false, 1.0f, false);
    OnBothDevices(
        [&](IDraw3DDevice& d) {
            vgl_DrawFun* df = d.GetDrawFun();
            df->SetMode(VGL_ZBUFFER, 1);
            df->Clear();
            // The Z axis points away from the viewer: its tip lies beyond the far limit.
            FrontView(df, 80, 60, 8, 12, 0, 1, 180);
            float before[6], matrix[16], after[6], matrixAfter[16];
            df->GetFloat(VGL_PROJLIMITS, before);
            df->GetFloat(VGL_PROJMATRIX, matrix);
            EyeQuad(df, 100, 20, 140, 40, 10, 1, 0, 0);
            axes.RefreshTo(&d);
            df->GetFloat(VGL_PROJLIMITS, after);
            df->GetFloat(VGL_PROJMATRIX, matrixAfter);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(after[i], before[i]) << i;
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(matrixAfter[i], matrix[i]) << i;
            EyeQuad(df, 100, 20, 140, 40, 10.5f, 0, 0, 1);
        },
        [&](const Picture& p, const char*) {
            EXPECT_EQ(At(p, 120, 30), PixelRGB(255, 0, 0));
            EXPECT_GT(FindInk(p, kXInk, 0, 58, 79, 61).count, 0); // X turned to the left
        });
}

class DefaultsLabelSize {
public:
    explicit DefaultsLabelSize(int size) : m_saved(CFieldscopeDefaults::GetDefaults().GetAxes3DLabelSize()) {
        CFieldscopeDefaults::GetDefaults().SetAxes3DLabelSize(size);
    }
    ~DefaultsLabelSize() { CFieldscopeDefaults::GetDefaults().SetAxes3DLabelSize(m_saved); }

private:
    int m_saved;
};

TEST(AxesLabels, LongLabelsAreCutToTheDefaultsLabelSize) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    struct Case {
        int size, length;
        std::string expected;
    } cases[] = {
        {20, 25, alphabet.substr(0, 17) + "..."},
        {20, 30, alphabet.substr(0, 17) + "..."},
        {20, 20, alphabet.substr(0, 20)},
        {20, 1, "A"},
        {4, 5, "A..."},
        {3, 5, "..."},
        {0, 5, "..."},
        {-2, 5, "..."},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " / " + std::to_string(c.length));
        DefaultsLabelSize size(c.size);
        const AString label(alphabet.substr(0, size_t(c.length)).c_str());
        CAxes3D axes(label, AString("Y"), AString(""), IDraw3DDevice::kNormZ, false, 1, false);
        EXPECT_EQ(axes.GetLabel(0).ASCII(), c.expected);
        EXPECT_EQ(axes.GetLabel(2).ASCII(), "");
    }
    CAxes3D plain(IDraw3DDevice::kNormX, true, 2, true);
    EXPECT_EQ(plain.GetNorm(), IDraw3DDevice::kNormX);
    EXPECT_EQ(plain.GetLabel(0).ASCII() + plain.GetLabel(1).ASCII() + plain.GetLabel(2).ASCII(), "XYZ");
}

TEST(AxesLengths, LabelWidthsAndInchLengths) {
    EXPECT_EQ(CAxes3D::LabelPixelWidth(0, 7, 1), 0); // an empty label takes no room
    EXPECT_EQ(CAxes3D::LabelPixelWidth(1, 7, 1), 7);
    EXPECT_EQ(CAxes3D::LabelPixelWidth(3, 7, 1), 23);
    EXPECT_EQ(CAxes3D::LabelPixelWidth(20, 8, 0), 160);

    struct Case {
        float inches;
        int pixels;
        float cm, u, expected;
    } cases[] = {
        {1, 1000, 26.4f, 0.01f, 25.4f * 3 * 0.01f}, // k = 3, the integer part of 3.787
        {2, 1000, 26.4f, 0.01f, 2 * 25.4f * 3 * 0.01f},
        {1, 1000, 10.0f, 0.5f, 25.4f * 10 * 0.5f},
        {1, 1000, 0.0f, 0.01f, 0}, // no size in centimetres: nothing to draw
        {1, 1000, -3.0f, 0.01f, 0},
        {1, 0, 26.4f, 0.01f, 0},
        {1, 10, 26.4f, 0.01f, 0}, // less than a pixel a millimetre
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CAxes3D::InchLength(c.inches, c.pixels, c.cm, c.u), c.expected, 1e-5f)
            << c.pixels << " px, " << c.cm << " cm";
}

} // namespace
