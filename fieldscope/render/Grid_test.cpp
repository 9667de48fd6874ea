// The grid drawn on a render-buffer device and on a view window with a top view of the XY plane: line ink
// at the projected lattice, heavy every fifth line; the point styles; polar rings and their clipping; the
// automatic spacing; the order and size of the lists; the projection widened for a tilted plane; copies;
// and the calls that draw nothing.
#include "fieldscope/render/Grid.h"
#include "fieldscope/render/VKIRenderContext.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/vki/DList.h"
#include "platform/vki/Xfm.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using testing_devices::DeviceTest;

constexpr int kSize = 200;
// Half the world width of the view: 10 pixels per unit, with x = k and y = k at pixel centres 100 + 10 k.
constexpr float kHalf = 10.0f, kShift = 0.05f;
const uint32_t kBlack = PixelRGB(0, 0, 0), kWhite = PixelRGB(255, 255, 255),
               kLineInk = PixelRGB(225, 225, 225);

void Keep(const char* name, const Picture& p) {
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) WritePng(std::string(dir) + "/" + name, p);
}

uint32_t At(const Picture& p, int x, int y) {
    return p.Pixel(x, p.Height - 1 - y) & 0xFFFFFF;
}

// A render-buffer device that notes every list handed to it (its size and the line width and point size
// it leaves behind, and the projection limits while it is drawn) and may claim another resolution.
class RecordingDevice : public CRendBuf3DDevice {
public:
    struct Call {
        int count;
        float lineWidth, pointSize;
        float limits[6];
    };
    using CRendBuf3DDevice::CRendBuf3DDevice;
    bool RefreshDList(vgl_DList* list, int checkInterval) override {
        EXPECT_EQ(checkInterval, 40);
        const bool result = CRendBuf3DDevice::RefreshDList(list, checkInterval);
        Call call{vgl_DListCount(list), 0, 0, {}};
        GetDrawFun()->GetFloat(VGL_LINEWIDTH, &call.lineWidth);
        GetDrawFun()->GetFloat(VGL_POINTSIZE, &call.pointSize);
        GetDrawFun()->GetFloat(VGL_PROJLIMITS, call.limits);
        calls.push_back(call);
        return result;
    }
    double CompareResolutionToScreen() const override { return ratio; }

    std::vector<Call> calls;
    double ratio = 1.0;
};

// An orthographic view of the world window (cx +- w, cy +- w) over the whole viewport.
void OrthoView(IDraw3DDevice& device, float cx, float cy, float w, float nearZ = -1, float farZ = 1,
               const float* modelView = nullptr) {
    vgl_DrawFun* df = device.GetDrawFun();
    df->Viewport(0, kSize, 0, kSize);
    df->ProjOrtho(cx - w, cx + w, cy - w, cy + w, nearZ, farZ);
    float identity[16];
    vgl_MatIdentity(identity);
    df->XfmLoad(modelView ? modelView : identity);
}

// The top view in which x = k and y = k fall on pixel centres 100 + 10 k.
void TopView(IDraw3DDevice& device) {
    OrthoView(device, -kShift, -kShift, kHalf);
}

CTransf3D WorldCS(double ox = 0, double oy = 0) {
    const double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return CTransf3D(rows, {ox, oy, 0});
}

// How many pixels of the colour lie in the columns x0 ... x1 of row y (or the rows of column x).
int InkInRow(const Picture& p, int y, int x0, int x1, uint32_t ink) {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += At(p, x, y) == ink;
    return n;
}
int InkInColumn(const Picture& p, int x, int y0, int y1, uint32_t ink) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += At(p, x, y) == ink;
    return n;
}
int InkInBox(const Picture& p, int cx, int cy, int r, uint32_t ink) {
    int n = 0;
    for (int y = cy - r; y <= cy + r; ++y)
        n += InkInRow(p, y, cx - r, cx + r, ink);
    return n;
}

class GridTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        SetWindowPos(Hwnd(), nullptr, 0, 0, kSize, kSize, SWP_NOMOVE | SWP_NOZORDER);
        m_cs = WorldCS();
    }

    // Clears the device to the colour, sets up the view, draws the grid and reads the picture; on the
    // screen device inside a refresh, as a view draws.
    Picture Draw(IDraw3DDevice& device, CGrid& grid, float background,
                 const std::function<void(IDraw3DDevice&)>& view = TopView) {
        Clear(device, background, background, background);
        view(device);
        if (auto* screen = dynamic_cast<CScreen3DDevice*>(&device)) {
            screen->BeginRefresh();
            grid.RefreshTo(&device);
            screen->EndRefresh();
            return ScreenPixels();
        }
        grid.RefreshTo(&device);
        return vgl_FBufferPixels(static_cast<CRendBuf3DDevice&>(device).GetFBuffer());
    }
    RecordingDevice& Recorder() {
        if (!m_recorder) m_recorder = std::make_unique<RecordingDevice>(Window());
        return *m_recorder;
    }
    void TearDown() override {
        m_recorder.reset();
        DeviceTest::TearDown();
    }

    CTransf3D m_cs;
    std::unique_ptr<RecordingDevice> m_recorder;
};

TEST_F(GridTest, LinesLieOnTheProjectedLatticeHeavyEveryFifth) {
    CGrid grid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kLines);
    grid.SetCS(&m_cs);
    for (IDraw3DDevice* device :
         {static_cast<IDraw3DDevice*>(&RendBuf()), static_cast<IDraw3DDevice*>(&Screen())}) {
        const bool screen = device == static_cast<IDraw3DDevice*>(&Screen());
        const Picture p = Draw(*device, grid, 0);
        Keep(screen ? "grid-lines-window.png" : "grid-lines-rendbuf.png", p);
        for (int k = -9; k <= 9; ++k) {
            const int at = 100 + 10 * k, width = k % 5 == 0 ? 2 : 1;
            // Across the line at a row (column) half-way between two lines of the other direction.
            EXPECT_EQ(InkInRow(p, 105, at - 4, at + 4, kLineInk), width)
                << "x = " << k << (screen ? " window" : "");
            EXPECT_EQ(InkInColumn(p, 105, at - 4, at + 4, kLineInk), width) << "y = " << k;
            EXPECT_EQ(At(p, at, 105), kLineInk);
            EXPECT_EQ(At(p, 105, at), kLineInk);
            // Nothing in the cells between the lines.
            for (int d = 3; d <= 7; ++d) {
                EXPECT_EQ(At(p, at + d, 103), kBlack) << k << " " << d;
                EXPECT_EQ(At(p, 103, at + d), kBlack) << k << " " << d;
            }
        }
        EXPECT_EQ(vgl_DrawFunError(device->GetDrawFun()), 0);
        EXPECT_EQ(device->GetDrawFun()->GetMode(VGL_ZBUFFER), 1);
    }
}

TEST_F(GridTest, PointsSitOnTheLatticeHeavyWhereBothIndicesAreMultiplesOfFive) {
    CGrid grid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kPoints);
    grid.SetCS(&m_cs);
    const Picture p = Draw(RendBuf(), grid, 1);
    Keep("grid-points.png", p);
    for (int i = -9; i <= 9; ++i)
        for (int j = -9; j <= 9; ++j) {
            const int x = 100 + 10 * i, y = 100 + 10 * j;
            const bool heavy = i % 5 == 0 && j % 5 == 0;
            EXPECT_EQ(At(p, x, y), kBlack) << i << " " << j;
            EXPECT_EQ(InkInBox(p, x, y, 3, kBlack), heavy ? 4 : 1) << i << " " << j;
            EXPECT_EQ(At(p, x + 5, y + 5), kWhite);
        }
}

TEST_F(GridTest, PolarRingsLieAtTheRingRadiiAndStartAtTheSpacingAroundTheOrigin) {
    CGrid lines(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1.0, 10.0, CGrid::kLines);
    lines.SetCS(&m_cs);
    const Picture p = Draw(RendBuf(), lines, 0);
    Keep("grid-polar-lines.png", p);
    // Between two spokes (at 5 and 85 degrees) a chord of ring k crosses the ray at k cos 5; half-way
    // between two rings nothing is drawn. Across the ring at 85 degrees ring 5 is two rows wide.
    const double deg = std::acos(-1.0) / 180.0, chord = std::cos(5 * deg);
    for (int k = 1; k <= 9; ++k) {
        // Near the origin the spokes either side come within a few pixels of the ray.
        if (k < 3) continue;
        for (double t : {5 * deg, 85 * deg}) {
            const double r = 10 * k * chord;
            EXPECT_GT(InkInBox(p, int(100.5 + r * std::cos(t)), int(100.5 + r * std::sin(t)), 1, kLineInk), 0)
                << k;
            const double half = 10 * (k + 0.5) * chord;
            EXPECT_EQ(At(p, int(100.5 + half * std::cos(t)), int(100.5 + half * std::sin(t))), kBlack) << k;
        }
        const double r = 10 * k * chord;
        const int x = int(100.5 + r * std::cos(85 * deg)), y = int(100.5 + r * std::sin(85 * deg));
        EXPECT_EQ(InkInColumn(p, x, y - 3, y + 3, kLineInk), k == 5 ? 2 : 1) << k;
    }

    // The points style on white: ring 0 is left out, so the origin stays white; points of ring 5 are heavy.
    CGrid points(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1.0, 10.0, CGrid::kPoints);
    points.SetCS(&m_cs);
    const Picture q = Draw(RendBuf(), points, 1);
    Keep("grid-polar-points.png", q);
    EXPECT_EQ(InkInBox(q, 100, 100, 3, kBlack), 0);
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(At(q, 100 + 10 * k, 100), kBlack) << k;
        EXPECT_EQ(At(q, 100, 100 + 10 * k), kBlack) << k; // 90 degrees
        // Away from the origin, where the points of one ring lie more than 3 pixels apart.
        if (k >= 3) {
            EXPECT_EQ(InkInBox(q, 100 + 10 * k, 100, 3, kBlack), k == 5 ? 4 : 1) << k;
        }
    }
}

TEST_F(GridTest, PolarPointsStayInsideTheViewQuadrilateral) {
    // The grid's rectangle is the middle 100 x 100 pixels of the viewport: world -5.05 ... 4.95.
    CGrid grid(50, 150, 50, 150, IDraw3DDevice::kNormZ, 0.5, 5.0, CGrid::kPoints);
    grid.SetCS(&m_cs);
    const Picture p = Draw(RendBuf(), grid, 1);
    Keep("grid-polar-clipped.png", p);
    int inside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (At(p, x, y) == kWhite) continue;
            EXPECT_TRUE(x >= 49 && x <= 150 && y >= 49 && y <= 150) << x << " " << y;
            ++inside;
        }
    EXPECT_GT(inside, 200);
}

TEST_F(GridTest, AutomaticSpacingIsOneTwoOrFiveTimesAPowerOfTen) {
    // 100 pixels of a 200-pixel viewport measure half the view's width.
    struct Row {
        double length, spacing;
        double ratio = 1;
        float turn = 0; // degrees about the view axis, taken out before measuring
    } rows[] = {{0.0123, 0.01},        {0.0274, 0.02},    {0.0449, 0.05}, {0.08, 0.1},
                {0.0274, 0.02, 1, 30}, {0.0123, 0.05, 3}, {800, 1000}};
    for (const Row& row : rows) {
        RecordingDevice& device = Recorder();
        device.ratio = row.ratio;
        vgl_Xfm* turn = vgl_XfmBegin();
        vgl_XfmRotate(turn, row.turn, 'z');
        OrthoView(device, 3, 4, float(row.length), -1, 1, turn->m);
        vgl_XfmEnd(turn);
        CGrid rect(0, kSize, 0, kSize, CGrid::kRectangular, IDraw3DDevice::kNormZ, 100, 10, CGrid::kLines);
        EXPECT_NEAR(rect.GetGridSpace(&device), row.spacing, row.spacing * 1e-9) << row.length;
        CGrid polar(0, kSize, 0, kSize, CGrid::kPolar, IDraw3DDevice::kNormZ, 100, 10, CGrid::kLines);
        EXPECT_NEAR(polar.GetGridSpace(&device), row.spacing, row.spacing * 1e-9) << row.length;
        // The measure leaves the model-view as it was.
        float m[16];
        device.GetDrawFun()->GetFloat(VGL_MODELVIEWMATRIX, m);
        EXPECT_NEAR(m[1], std::sin(row.turn * std::acos(-1.0) / 180.0), 1e-6);
    }
}

TEST_F(GridTest, ListsGoHeavyFirstForLinesAndLightFirstForPoints) {
    RecordingDevice& device = Recorder();
    CGrid lines(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kLines);
    lines.SetCS(&m_cs);
    Draw(device, lines, 0);
    ASSERT_EQ(device.calls.size(), 2u);
    // Indices -10 ... 9 on both axes: -10, -5, 0 and 5 heavy; three setting items lead each list.
    EXPECT_EQ(device.calls[0].lineWidth, 2);
    EXPECT_EQ(device.calls[0].count, 3 + 2 * 4);
    EXPECT_EQ(device.calls[1].lineWidth, 1);
    EXPECT_EQ(device.calls[1].count, 3 + 2 * 16);

    device.calls.clear();
    CGrid points(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kPoints);
    points.SetCS(&m_cs);
    Draw(device, points, 1);
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0].pointSize, 1);
    // 21 points per row and 21 rows from index -10, two setting items each: -10, -5, 0, 5, 10 heavy.
    EXPECT_EQ(device.calls[0].count, 2 + 21 * 21 - 25);
    EXPECT_EQ(device.calls[1].pointSize, 2);
    EXPECT_EQ(device.calls[1].count, 2 + 25);
}

TEST_F(GridTest, PolarChordsCloseEachRing) {
    // The view holds the origin: rings 1 ... 15 (the farthest corner lies at 14.2), 5, 10 and 15 heavy;
    // the first ring also draws one light spoke per angle.
    struct Row {
        double step;
        int chords;
    } rows[] = {{10, 37}, {7, 52}, {360, 2}, {500, 1}};
    for (const Row& row : rows) {
        RecordingDevice& device = Recorder();
        device.calls.clear();
        CGrid grid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1.0, row.step, CGrid::kLines);
        grid.SetCS(&m_cs);
        Draw(device, grid, 0);
        ASSERT_EQ(device.calls.size(), 2u) << row.step;
        EXPECT_EQ(device.calls[0].count, 2 + 3 * row.chords) << row.step;
        EXPECT_EQ(device.calls[1].count, 2 + 12 * row.chords + row.chords) << row.step;
    }
}

TEST_F(GridTest, ProjectionIsWidenedForATiltedPlaneAndRestoredAfterwards) {
    // Tilted 60 degrees about x, the plane runs from eye depth -17.3 to 17.3 across the view, far outside
    // the depth range -1 ... 1 of the projection.
    vgl_Xfm* tilt = vgl_XfmBegin();
    vgl_XfmRotate(tilt, 60, 'x');
    const auto view = [&](IDraw3DDevice& d) { OrthoView(d, 0, 0, kHalf, -1, 1, tilt->m); };
    RecordingDevice& device = Recorder();
    CGrid grid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kLines);
    grid.SetCS(&m_cs);
    const Picture p = Draw(device, grid, 0, view);
    vgl_XfmEnd(tilt);
    Keep("grid-tilted.png", p);
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_NEAR(device.calls[0].limits[4], -20 * std::sin(std::acos(-1.0) / 3), 0.2);
    EXPECT_NEAR(device.calls[0].limits[5], 20 * std::sin(std::acos(-1.0) / 3), 0.2);
    float limits[6];
    device.GetDrawFun()->GetFloat(VGL_PROJLIMITS, limits);
    EXPECT_FLOAT_EQ(limits[4], -1);
    EXPECT_FLOAT_EQ(limits[5], 1);
    // Lines reach y = -19 and 19 (rows 4 and 194), far outside the rows 94 ... 106 that the depth range
    // alone would keep.
    for (int y : {6, 52, 147, 192})
        EXPECT_EQ(InkInRow(p, y, 0, kSize - 1, kLineInk), 24) << y; // 20 lines, 4 of them heavy
    EXPECT_EQ(InkInRow(p, 4, 0, kSize - 1, kLineInk), kSize);       // the line y = -19 itself
}

TEST_F(GridTest, CopiesOwnTheirCoordinateSystems) {
    const CTransf3D shifted = WorldCS(0.5, 0.5);
    CGrid target(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 2.0, 10.0, CGrid::kLines);
    target.SetCS(&m_cs);
    {
        auto source =
            std::make_unique<CGrid>(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kLines);
        source->SetCS(&shifted);
        CGrid copy(*source);
        target = copy;
        source.reset();
        copy.SetCS(&m_cs);
    }
    // The target keeps the shifted system: its lines run through x = k + 0.5.
    const Picture p = Draw(RendBuf(), target, 0);
    EXPECT_EQ(At(p, 105, 103), kLineInk);
    EXPECT_EQ(At(p, 100, 103), kBlack);
    EXPECT_EQ(target.GetGridSpace(), 1.0);

    CGrid self(target);
    const CGrid& alias = self;
    self = alias;
    EXPECT_EQ(self.GetGridSpace(), 1.0);
}

TEST_F(GridTest, UnusableSettingsDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        std::function<CGrid()> make;
        bool withCS = true;
        const char* report = nullptr;
    } rows[] = {
        {"no coordinate system",
         [] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kLines); }, false,
         "m_pTrans"},
        {"no screen length",
         [] {
             return CGrid(0, kSize, 0, kSize, CGrid::kRectangular, IDraw3DDevice::kNormZ, 0, 10,
                          CGrid::kLines);
         },
         true, "m_nNumPixels > 0"},
        {"negative screen length",
         [] {
             return CGrid(0, kSize, 0, kSize, CGrid::kPolar, IDraw3DDevice::kNormZ, -5, 10, CGrid::kPoints);
         },
         true, "m_nNumPixels > 0"},
        {"zero spacing",
         [] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 0, 1, 1, CGrid::kLines); }},
        {"negative spacing",
         [] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, -1, 1, CGrid::kPoints); }},
        {"spacing not a number",
         [=] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, nan, 1, 1, CGrid::kLines); }},
        {"infinite ring spacing",
         [=] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, inf, 10.0, CGrid::kLines); }},
        {"zero angle step",
         [] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1.0, 0.0, CGrid::kLines); }},
        {"angle step below one chord in a million",
         [] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1.0, 0.0001, CGrid::kPoints); }},
        {"sixty million points",
         [] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 0.0025, 0.0025, 1, CGrid::kPoints); }},
        {"more lines than the limit",
         [] { return CGrid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 0.001, 1, 1, CGrid::kLines); }},
        {"unknown grid type",
         [] {
             return CGrid(0, kSize, 0, kSize, CGrid::GridType(7), IDraw3DDevice::kNormZ, 50, 10,
                          CGrid::kLines);
         }},
    };
    for (const Row& row : rows) {
        RecordingDevice& device = Recorder();
        device.calls.clear();
        CGrid grid = row.make();
        if (row.withCS) grid.SetCS(&m_cs);
        CAssertCapture capture;
        const Picture p = Draw(device, grid, 0);
        EXPECT_TRUE(device.calls.empty()) << row.name;
        EXPECT_EQ(InkInBox(p, 100, 100, 99, kBlack), 199 * 199) << row.name;
        if (row.report) {
            EXPECT_TRUE(capture.Has(row.report)) << row.name;
        }
    }

    // A plane seen edge-on: no corner ray meets it.
    RecordingDevice& device = Recorder();
    device.calls.clear();
    const double axes[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    const CTransf3D edgeOn(axes, {0, 0, 0});
    CGrid grid(0, kSize, 0, kSize, IDraw3DDevice::kNormZ, 1, 1, 1, CGrid::kLines);
    grid.SetCS(&edgeOn);
    Draw(device, grid, 0);
    EXPECT_TRUE(device.calls.empty());

    CAssertCapture capture;
    grid.RefreshTo(nullptr);
    EXPECT_TRUE(capture.Has("pDev != NULL"));
}

} // namespace
