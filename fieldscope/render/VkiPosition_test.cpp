// The light direction as angles and texts, the contrast colour, and the lantern drawn on a render-buffer
// device and on a view window: where its ink lies for each direction, its blended colour, the direction
// along -z seen through the depth test, the drawing function's state left alone, a window without height.
#include "fieldscope/render/VkiPosition.h"

#include "fieldscope/render/FieldscopeStrings.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/vki/DList.h"
#include "platform/vki/Xfm.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

using testing_devices::DeviceTest;

constexpr double kPi = std::numbers::pi;

// The tolerance of 1e-6 suits components that are stored as floats after being computed in double.
void ExpectDirection(const VkiPosition& p, double x, double y, double z, const std::string& what) {
    float d[3];
    p.GetDirection(d);
    EXPECT_NEAR(d[0], x, 1e-6) << what;
    EXPECT_NEAR(d[1], y, 1e-6) << what;
    EXPECT_NEAR(d[2], z, 1e-6) << what;
}

VkiPosition Position(float x, float y, float z) {
    VkiPosition p;
    const float d[3] = {x, y, z};
    p.SetDirection(d);
    return p;
}

TEST(VkiPosition, AnglesOfDirections) {
    struct Row {
        float x, y, z;
        double azimuth, elevation, radius;
    };
    const double e111 = std::asin(1 / std::sqrt(3.0)) * 180 / kPi; // 35.26
    // (-1, -1, 0) has to give -135, which needs the signs of both components: the quotient y / x
    // alone is 1 and would give 45. (3, 0, 4) has length 5, hence the elevation of asin(4 / 5).
    const Row rows[] = {
        {1, 1, 1, 45, e111, std::sqrt(3.0)},
        {1, 0, 0, 0, 0, 1},
        {0, 2, 0, 90, 0, 2},
        {0, -1, 0, -90, 0, 1},
        {1e-16f, 3, 0, 90, 0, 3}, // x below the tolerance
        {-1, -1, 0, -135, 0, std::sqrt(2.0)},
        {0, 0, -1, 0, -90, 1},
        {0, 0, 5, 0, 90, 5},
        {3, 0, 4, 0, std::asin(0.8) * 180 / kPi, 5},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const VkiPosition p = Position(r.x, r.y, r.z);
        const std::string what = std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.z);
        EXPECT_NEAR(p.GetAzimuth(), r.azimuth, 1e-4) << what;
        EXPECT_NEAR(p.GetElevation(), r.elevation, 1e-4) << what;
        EXPECT_NEAR(p.GetRadius(), r.radius, 1e-6) << what;
    }
    // A new object has to answer like the first row, as its direction is (1, 1, 1).
    const VkiPosition fresh;
    EXPECT_NEAR(fresh.GetAzimuth(), 45, 1e-9);
    EXPECT_NEAR(fresh.GetElevation(), e111, 1e-4);

    // Back from angles.
    VkiPosition p;
    // The height is 2 * sin 30 = 1, and the remaining 2 * cos 30 = 1.732 points along y because
    // the azimuth is 90.
    p.SetFromAngles(2, 90, 30);
    ExpectDirection(p, 0, std::sqrt(3.0), 1, "from angles");
}

TEST(VkiPosition, SetComponentKeepsTheOtherValues) {
    const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    struct Row {
        float x, y, z;
        int index;
        double value;
        double ex, ey, ez;
    };
    const double r3 = std::sqrt(3.0); // the length of (1, 1, 1)
    // A row holds the direction before, the component's index, its new value and the direction
    // expected after. Indices 0 to 2 replace one coordinate, 3 to 5 go through the angles. With
    // elevation 0, (1, 1, 1) lies down in the plane at its full length, 1.732 * cos 45 = 1.2247
    // for both x and y.
    const Row rows[] = {
        {1, 0, 0, 0, 2.5, 2.5, 0, 0},
        {1, 0, 0, 1, -1, 1, -1, 0},
        {1, 0, 0, 2, 3, 1, 0, 3},
        {1, 0, 0, 4, 30, c30, 0, s30},
        {1, 0, 0, 3, 90, 0, 1, 0},
        {1, 0, 0, 5, 4, 4, 0, 0},
        // Turning (1, 1, 1) keeps its length and its height instead of snapping it upright.
        {1, 1, 1, 3, 135, -1, 1, 1},
        {1, 1, 1, 4, 0, r3 * std::cos(kPi / 4), r3 * std::sin(kPi / 4), 0},
        {1, 1, 1, 5, r3 * 2, 2, 2, 2},
        {0, 0, 0, 3, 60, 0, 0, 0},
    };
    for (const Row& r : rows) {
        VkiPosition p = Position(r.x, r.y, r.z);
        p.SetComponent(r.index, r.value);
        ExpectDirection(p, r.ex, r.ey, r.ez, std::to_string(r.index) + " " + std::to_string(r.value));
    }
    // A radius beyond 1 keeps the elevation a number.
    VkiPosition up = Position(0, 0, 1);
    // The elevation comes from z divided by the length, here 2 / 2. The arcsine of the bare z, 2,
    // would not be a number.
    up.SetComponent(5, 2);
    EXPECT_NEAR(up.GetElevation(), 90, 1e-9);

    // 6 is the first index past the last component and -1 the first before it; the direction has
    // to survive them unchanged.
    for (int index : {6, -1, 100}) {
        CAssertCapture capture;
        VkiPosition p = Position(1, 2, 3);
        p.SetComponent(index, 9);
        ExpectDirection(p, 1, 2, 3, std::to_string(index));
        // An ASSERT and not an EXPECT, since the lines below read the first report and must not
        // run on an empty list.
        ASSERT_EQ(capture.Reports().size(), 1u) << index;
        EXPECT_EQ(capture.Reports()[0].expression, "false");
        EXPECT_EQ(capture.Reports()[0].file, "VkiPosition");
    }
}

TEST(VkiPosition, TextsAndContrastColours) {
    // The texts are formatted from numbered strings, so the strings have to be installed before
    // the first one is asked for.
    InstallFieldscopeStrings();
    // 1e-16 is below the tolerance of 1e-15 on either side of zero, so both x and y show as a
    // plain 0 without a sign.
    const VkiPosition tiny = Position(1e-16f, -1e-16f, 0.5f);
    EXPECT_EQ(tiny.GetXText(), L"0");
    EXPECT_EQ(tiny.GetYText(), L"0");
    EXPECT_EQ(tiny.GetZText(), L"0.5");
    const VkiPosition p = Position(1, 1, 1);
    EXPECT_EQ(p.GetXText(), L"1");
    EXPECT_EQ(p.GetAzimuthText(), L"45");
    // Six significant digits are shown: 35.2644 for the elevation of (1, 1, 1) and 1.73205 for its
    // length.
    EXPECT_EQ(p.GetElevationText(), L"35.2644");
    EXPECT_EQ(p.GetRadiusText(), L"1.73205");
    EXPECT_EQ(Position(0, -2, 0).GetAzimuthText(), L"-90");

    struct Row {
        COLORREF background;
        float expected[3];
    };
    const Row rows[] = {
        {RGB(255, 255, 255), {0.3f, 0.3f, 0.3f}}, {RGB(0, 0, 102), {1.0f, 0.95f, 0.9f}},
        {RGB(100, 100, 100), {0.3f, 0.3f, 0.3f}}, // sums to 300
        {RGB(100, 100, 99), {1.0f, 0.95f, 0.9f}}, {RGB(0, 0, 0), {1.0f, 0.95f, 0.9f}},
    };
    for (const Row& r : rows) {
        VkiPosition lantern;
        lantern.SetContrastColor(RGB(255, 255, 255), r.background); // the first colour counts for nothing
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(lantern.GetContrastColor()[c], r.expected[c]) << std::hex << r.background;
    }
}

// Saves a picture for looking at, only when TEST_OUTPUT_DIR is set. No check depends on the file.
void Keep(const char* name, const Picture& p) {
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) WritePng(std::string(dir) + "/" + name, p);
}

using LanternTest = DeviceTest;

// The lantern's ink on black: one or two layers of the colour at 0.4 (the cone's near and far sides
// overlap where it is seen from the side).
bool IsLanternInk(uint32_t p, const float color[3]) {
    const int channel[3] = {PixelRed(p), PixelGreen(p), PixelBlue(p)};
    // The three channels have to agree on the same number of layers; red matching one layer and
    // blue matching two is not accepted.
    bool one = true, two = true;
    for (int c = 0; c < 3; ++c) {
        one = one && std::abs(channel[c] - 0.4 * 255 * color[c]) <= 2.5;
        // A second layer adds 0.4 to the 0.6 of the first that shows through: 0.4 + 0.6 * 0.4 =
        // 0.64. For a red of 1.0 that makes 102 for one layer and 163.2 for two.
        two = two && std::abs(channel[c] - 0.64 * 255 * color[c]) <= 2.5;
    }
    return one || two;
}

TEST_F(LanternTest, InkLiesAtTheDirectionInTheScreenCentredSpace) {
    // Pixels of a point of the lantern's space: h / 2 pixels to a unit, the origin at the centre.
    const float s = kHeight / 2.0f;
    struct Row {
        float x, y, z;
        const char* where;
    };
    // The cone stands at minus the direction, so a direction to the right (1, 0, 0) puts it on the
    // left. Only x and y move it on the screen: (0.6, 0, 0.8) lies 0.6 units left, and both
    // directions along z stay in the centre.
    const Row rows[] = {
        {1, 0, 0, "left"},       {0, 1, 0, "bottom"},          {0, 0.5f, 0, "below"}, {-0.5f, 0, 0, "right"},
        {0.6f, 0, 0.8f, "left"}, {0.5f, 0.5f, 0, "down left"}, {0, 0, 1, "centre"},   {0, 0, -1, "centre"},
    };
    for (bool window : {false, true}) {
        for (const Row& r : rows) {
            const std::string what = std::string(window ? "window " : "render buffer ") + r.where + " " +
                                     std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                                     std::to_string(r.z);
            VkiPosition lantern = Position(r.x, r.y, r.z);
            lantern.SetContrastColor(0, RGB(0, 0, 0));
            IDraw3DDevice& device =
                window ? static_cast<IDraw3DDevice&>(Screen()) : static_cast<IDraw3DDevice&>(RendBuf());
            Clear(device, 0, 0, 0);
            // Without lighting the ink is the plain contrast colour, which IsLanternInk can
            // compute; shading would vary it over the cone.
            device.GetDrawFun()->SetMode(VGL_LIGHTING, 0);
            Picture p;
            if (window) {
                // On the window, the drawing is placed between BeginRefresh and EndRefresh, and
                // the pixels are read only after the latter.
                Screen().BeginRefresh();
                lantern.DrawLantern(&device);
                Screen().EndRefresh();
                p = ScreenPixels();
            } else {
                lantern.DrawLantern(&device);
                p = RendBufPixels();
            }
            if (r.x == 1 && !window) Keep("lantern-rendbuf.png", p);
            if (r.x == 1 && window) Keep("lantern-window.png", p);

            // The cone runs from -direction a length 0.18 along the direction, 0.06 wide at its end.
            const float bx = kWidth / 2.0f - r.x * s, by = kHeight / 2.0f - r.y * s;
            const float ex = bx + 0.18f * s * r.x, ey = by + 0.18f * s * r.y;
            // 0.06 * s is the radius of the wide end in pixels; the further 1.5 allows for how
            // edges fall on pixels.
            const float margin = 0.06f * s + 1.5f;
            int ink = 0, near = 0;
            for (int y = 0; y < p.Height; ++y)
                for (int x = 0; x < p.Width; ++x) {
                    // The picture's rows count from the top while y here counts upward, so the row
                    // is turned over. The mask leaves only the three colour bytes.
                    const uint32_t px = p.Pixel(x, p.Height - 1 - y) & 0xFFFFFF;
                    if (px == 0) continue;
                    ++ink;
                    // A pixel is measured at its centre, half a unit from its lower left corner.
                    const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                    EXPECT_TRUE(IsLanternInk(px, lantern.GetContrastColor())) << what << " " << x << "," << y;
                    EXPECT_GE(cx, std::min(bx, ex) - margin) << what;
                    EXPECT_LE(cx, std::max(bx, ex) + margin) << what;
                    EXPECT_GE(cy, std::min(by, ey) - margin) << what;
                    EXPECT_LE(cy, std::max(by, ey) + margin) << what;
                    if (std::hypot(cx - bx, cy - by) < 2.5f) ++near;
                }
            // The checks inside the loop run only on inked pixels and would pass on an empty
            // picture, so a minimum amount of ink is asked for here.
            EXPECT_GT(ink, 12) << what;
            EXPECT_GT(near, 0) << what; // the cone's narrow end at the pixel of -direction
        }
    }
}

TEST_F(LanternTest, StraightDownPointsAwayFromTheViewer) {
    CRendBuf3DDevice& rend = RendBuf();
    vgl_DrawFun* df = rend.GetDrawFun();
    const float aspect = float(kWidth) / float(kHeight);
    const uint32_t grey = PixelRGB(128, 128, 128);
    for (float z : {1.0f, -1.0f}) {
        Clear(rend, 0, 0, 0);
        df->SetMode(VGL_LIGHTING, 0);
        // The depth test has to be on, as the square hides the cone through depth and not through
        // drawing order: the lantern is drawn after it.
        df->SetMode(VGL_ZBUFFER, 1);
        // An opaque square in the lantern's space a little in front of its origin: only a cone coming
        // towards the viewer reaches through it.
        float identity[16];
        vgl_MatIdentity(identity);
        df->ProjPush();
        df->XfmPush();
        df->ProjOrtho(-aspect, aspect, -1, 1, -1, 1);
        df->XfmLoad(identity);
        // At z = 0.09 the square cuts the cone halfway along its length of 0.18. Towards the
        // viewer the cone runs from 0 to 0.18 and its outer half is in front; the other way it
        // runs from 0 to -0.18 and stays behind. The half width of 0.3 covers the cone's radius of
        // 0.06 amply.
        const float square[4][3] = {
            {-0.3f, 0.3f, 0.09f}, {-0.3f, -0.3f, 0.09f}, {0.3f, -0.3f, 0.09f}, {0.3f, 0.3f, 0.09f}};
        // 128 / 255 lands on the byte 128, so the square's pixels can be compared exactly with
        // grey.
        df->Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f);
        df->Polygon(VGL_POLYGON, 4, square);
        df->XfmPop();
        df->ProjPop();

        VkiPosition lantern = Position(0, 0, z);
        lantern.SetContrastColor(0, RGB(0, 0, 0));
        lantern.DrawLantern(&rend);
        const Picture p = RendBufPixels();
        int through = 0;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x) {
                // A pixel that is neither the square's grey nor the black background has lantern
                // ink on it.
                const uint32_t px = p.Pixel(x, y) & 0xFFFFFF;
                if (px != grey && px != 0) ++through;
            }
        if (z > 0)
            EXPECT_GT(through, 10); // the wide end towards the viewer
        else
            EXPECT_EQ(through, 0); // wholly behind the square
    }
}

TEST_F(LanternTest, LeavesTheDrawingFunctionAsItWas) {
    CRendBuf3DDevice& rend = RendBuf();
    vgl_DrawFun* df = rend.GetDrawFun();
    // The values differ from those the lantern works with: blending off, transparency 0.25, a
    // perspective projection and a shifted model view. One that is not put back therefore changes
    // the state.
    df->Color(0.2f, 0.3f, 0.4f);
    df->Trans(0.25f);
    df->SetMode(VGL_ALPHABLEND, 0);
    df->SetMode(VGL_LIGHTING, 1);
    df->ProjFrustum(-1, 1, -1, 1, 2, 50);
    float m[16];
    vgl_MatIdentity(m);
    m[12] = 3;
    df->XfmLoad(m);
    struct State {
        float modelView[16], projection[16], color[3], trans;
        int32_t blend, lighting, zbuffer;
        // The floats are compared exactly, because saved values are expected back and not values
        // computed anew.
        bool operator==(const State& o) const {
            return std::equal(modelView, modelView + 16, o.modelView) &&
                   std::equal(projection, projection + 16, o.projection) &&
                   std::equal(color, color + 3, o.color) && trans == o.trans && blend == o.blend &&
                   lighting == o.lighting && zbuffer == o.zbuffer;
        }
    };
    const auto read = [df] {
        State s;
        df->GetFloat(VGL_MODELVIEWMATRIX, s.modelView);
        df->GetFloat(VGL_PROJMATRIX, s.projection);
        df->GetFloat(VGL_COLOR, s.color);
        df->GetFloat(VGL_TRANSPARENCY, &s.trans);
        s.blend = df->GetMode(VGL_ALPHABLEND);
        s.lighting = df->GetMode(VGL_LIGHTING);
        s.zbuffer = df->GetMode(VGL_ZBUFFER);
        return s;
    };
    const State before = read();
    // With x = 1 the lantern pushes a matrix of its own for the translation and rotation, with x =
    // 0 it points straight up and pushes none. Both paths have to leave the state alone.
    for (float x : {1.0f, 0.0f}) {
        VkiPosition lantern = Position(x, 0, 1);
        lantern.SetContrastColor(0, RGB(255, 255, 255));
        lantern.DrawLantern(&rend);
        EXPECT_TRUE(read() == before) << x;
    }
    // The kit must not have noted an error on the way either, even where the state came out right.
    EXPECT_EQ(vgl_DrawFunError(df), 0);
}

// A render-buffer device that draws into a recording drawing function instead.
class ListDevice : public CRendBuf3DDevice {
public:
    // The base is built without a buffer and then given the recording function. That function
    // still belongs to the test, which ends it itself.
    explicit ListDevice(vgl_DrawFun* df) : CRendBuf3DDevice(nullptr) { SelectDrawFun(df); }
};

TEST_F(LanternTest, AWindowWithoutHeightDrawsNothing) {
    vgl_DList* list = vgl_DListBegin();
    vgl_DrawFun* rec = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, rec);
    {
        // The device lives in an inner scope so that it is gone before the recording function it
        // was given is ended below.
        ListDevice device(rec);
        // Clears whatever setting up the device may have recorded, so that the count below speaks
        // for the lantern alone.
        vgl_DListErase(list);
        VkiPosition lantern;
        // Untied, the list answers a window size of 0 by 0.
        lantern.DrawLantern(&device);
        EXPECT_EQ(vgl_DListCount(list), 0);
        // Tied to a real buffer it has a size, and the lantern is recorded.
        vgl_DListSetObject(list, VGL_DRAWFUN, RendBuf().GetDrawFun());
        lantern.DrawLantern(&device);
        // The bound is loose on purpose: it tells a recorded lantern from an empty list without
        // fixing how many entries the cone takes.
        EXPECT_GT(vgl_DListCount(list), 20);
        // A null device has to return before a drawing function is asked for.
        lantern.DrawLantern(nullptr);
    }
    vgl_DrawFunEnd(rec);
    vgl_DListEnd(list);
}

} // namespace
