// The 2D probe: its grid over the viewport or a world box, the cell of a point, what it answers without a
// grid, the loaders and the order of its answers, the facade's kind 2, and agreement with the 3D probe and
// with GLU's projection on a rendered mesh.
#include "gfxprobe/source/GfxProbe2D.h"

#include "fieldscope/render/testing/FakeGeometry.h"
#include "gfxprobe/source/GfxProbe3D.h"
#include "gfxprobe/source/testing/ProbeFixtures.h"
#include "platform/win32/GLContext.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using P = CPos3D_T<double>;

// The grid's numbers, open to the test.
struct Grid : GfxProbe2D {
    using GfxProbe2D::m_cellSize;
    using GfxProbe2D::m_columnCount;
    using GfxProbe2D::m_extent;
    using GfxProbe2D::m_rowCount;
    using GfxProbe2D::m_rows;
    std::pair<int, int> Cell(double x, double y) const {
        int r = 0, c = 0;
        pvCalcRowCol(x, y, r, c);
        return {r, c};
    }
};

// A current context with a viewport of w x h and identity matrices.
class GfxProbe2DTest : public ::testing::Test {
protected:
    void Use(int w, int h) {
        context = std::make_unique<GLContext>(w, h);
        context->MakeCurrent();
        glViewport(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { GLContext::ReleaseCurrent(); }
    std::unique_ptr<GLContext> context;
};

TEST_F(GfxProbe2DTest, GridOverTheViewport) {
    Use(400, 100);
    Grid g;
    EXPECT_FALSE(g.Open(0, 2));
    EXPECT_FALSE(g.Open(51, 2));
    EXPECT_TRUE(g.m_rows.empty());
    ASSERT_TRUE(g.Open(4, 3));
    EXPECT_EQ(g.m_cellSize, 100);
    EXPECT_EQ(g.m_columnCount, 4);
    EXPECT_EQ(g.m_rowCount, 2); // trunc(100 / 100) + 1
    EXPECT_EQ(g.m_rows.size(), 3u);
    EXPECT_EQ(g.m_rows[0].size(), 5u);
    EXPECT_EQ(g.GetSnapPixel(), 3);
    struct Case {
        double x, y;
        int row, column;
    };
    const Case cases[] = {
        {0, 0, 0, 0},    {99.9, 99.9, 0, 0}, {100, 0, 0, 1},      {399, 99, 0, 3},   {-50, 50, 0, 0},
        {50, 150, 1, 0}, {50, 250, 2, 0},    {1e12, -1e12, 0, 4}, {450, 1e15, 2, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.Cell(c.x, c.y), std::make_pair(c.row, c.column)) << c.x << "," << c.y;

    // A taller viewport: the rows take the divisions.
    Use(100, 400);
    ASSERT_TRUE(g.Open(4, 2));
    EXPECT_EQ(g.m_rowCount, 4);
    EXPECT_EQ(g.m_columnCount, 2);
}

TEST_F(GfxProbe2DTest, GridOverAWorldBox) {
    Use(400, 100);
    Grid g;
    double box[8][3];
    for (int i = 0; i < 8; ++i)
        box[i][0] = i & 1 ? 0.5 : -0.5, box[i][1] = i & 2 ? 0.5 : -0.5, box[i][2] = i & 4 ? 0.5 : -0.5;
    g.SetWorldBox(box);
    ASSERT_TRUE(g.Open(4, 2));
    // x from 100 to 300; window y' from 25 to 75 counted down: 100 - y' - 1.
    EXPECT_EQ(g.m_extent[0], 100);
    EXPECT_EQ(g.m_extent[1], 24);
    EXPECT_EQ(g.m_extent[2], 300);
    EXPECT_EQ(g.m_extent[3], 74);
    EXPECT_EQ(g.m_cellSize, 50);
    EXPECT_EQ(g.m_rowCount, 2);
    // A flat box seen edge-on covers no area.
    for (auto& c : box)
        c[1] = 0;
    g.SetWorldBox(box);
    EXPECT_FALSE(g.Open(4, 2));
    EXPECT_TRUE(g.m_rows.empty());
}

TEST_F(GfxProbe2DTest, NoGridNoAnswerAndContextsAreReported) {
    GfxProbe2D probe;
    std::list<ProbeInfo> out(3);
    EXPECT_FALSE(probe.Probing(nullptr, 1, 1, out, nullptr));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(probe.GetSnapPixel(), 2);

    Use(64, 64);
    ASSERT_TRUE(probe.Open(5, 4));
    CAssertCapture capture;
    testing_geometry::FakeTransformationContext context;
    std::vector<long> ids{7};
    std::vector<double> coords{0, 0, 0};
    probe.Vertices(ids, coords); // the window centre, (32, 31)
    EXPECT_TRUE(probe.Probing(nullptr, 33, 30, out, &context));
    EXPECT_TRUE(capture.Has("iobjtrancontxt==NULL"));
    EXPECT_FALSE(probe.Interrogate(2, P(0, 0, 0), 10, out));
}

TEST_F(GfxProbe2DTest, LoadersCheckTheirCountsAndEqualDepthsKeepTheirOrder) {
    Use(128, 128);
    GfxProbe2D probe;
    ASSERT_TRUE(probe.Open(8, 2));
    CAssertCapture capture;
    std::vector<long> ids{1, 2};
    std::vector<double> bad(17, 0.0);
    probe.Triangles(ids, bad);
    probe.Edges(ids, bad);
    std::vector<long> none;
    std::vector<double> empty;
    probe.Vertices(none, empty);
    EXPECT_EQ(capture.Reports().size(), 3u);
    std::list<ProbeInfo> out;
    EXPECT_FALSE(probe.Probing(nullptr, 64, 63, out, nullptr));

    // Two equal triangles over the centre, then a nearer one: nearest first, then arrival order.
    std::vector<double> tri{-0.5, -0.5, 0, 0.5, -0.5, 0, 0, 0.5, 0};
    std::vector<double> two = tri;
    two.insert(two.end(), tri.begin(), tri.end());
    probe.Triangles(ids, two);
    std::vector<long> near{3};
    std::vector<double> nearer{-0.5, -0.5, -0.5, 0.5, -0.5, -0.5, 0, 0.5, -0.5};
    probe.Triangles(near, nearer);
    ASSERT_TRUE(probe.Probing(nullptr, 64, 63, out, nullptr));
    std::vector<long> order;
    for (const ProbeInfo& i : out)
        order.push_back(i.ids.back());
    EXPECT_EQ(order, (std::vector<long>{3, 1, 2}));
    EXPECT_NEAR(out.front().depth, 0.25, 1e-12);

    // An edge across the grid is found in the cells its box touches, far from where it was registered.
    std::vector<long> edgeId{9};
    std::vector<double> edge{-0.9, 0.8, 0, 0.9, 0.8, 0};
    probe.Edges(edgeId, edge);
    ASSERT_TRUE(probe.Probing(nullptr, 120, 12, out, nullptr));
    EXPECT_EQ(out.front().kind, 1);
    EXPECT_EQ(out.front().ids.back(), 9);

    // The next Open starts over.
    ASSERT_TRUE(probe.Open(8, 2));
    EXPECT_FALSE(probe.Probing(nullptr, 64, 63, out, nullptr));
}

TEST_F(GfxProbe2DTest, FacadeKindTwo) {
    CAssertCapture capture;
    GfxProbe facade(2);
    EXPECT_EQ(facade.GetSnapPixel(), 2);
    EXPECT_FALSE(facade.IsThereAnyGeometryCorrespondingToPart(1));
    EXPECT_TRUE(capture.Has("m_pProbe"));
    std::list<ProbeInfo> out;
    EXPECT_FALSE(facade.Interrogate(0, P(0, 0, 0), 1, out));
    Use(64, 64);
    ASSERT_TRUE(facade.Open(5, 6));
    EXPECT_EQ(facade.GetSnapPixel(), 6);
    std::vector<long> ids{4};
    std::vector<double> coords{0, 0, 0};
    facade.Vertices(ids, coords);
    EXPECT_TRUE(facade.Probing(nullptr, 37, 36, out, nullptr));
    // The part-wise loaders are the 3D probe's; here they load nothing.
    facade.Vertices(1, {{5, P(0.5, 0.5, 0)}});
    EXPECT_FALSE(facade.Probing(nullptr, 48, 15, out, nullptr));
}

// ---- against the 3D probe and GLU on a rendered mesh ----

TEST(GfxProbe2DPicture, SameFirstHitsAsThe3DProbeAndGluPositions) {
    probe_testing::SnapGuard guard;
    constexpr int W = 96, H = 72;
    probe_testing::RendBufDevice device(W, H);
    const double eye[3] = {5, -4, 6}, target[3] = {5, 4, 0};
    probe_testing::PerspectiveCamera cam(eye, target, 50, W, H, 1, 50);
    vgl_DrawFun* df = device.GetDrawFun();
    probe_testing::StartPicture(df, cam);

    // A wavy 10 x 10 grid of unit quads, one id per triangle, drawn in the id's colour.
    std::vector<long> ids;
    std::vector<double> coords;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            auto z = [](int a, int b) { return std::sin(a * 0.7) * std::cos(b * 0.5); };
            const double q[4][3] = {{double(i), double(j), z(i, j)},
                                    {i + 1.0, double(j), z(i + 1, j)},
                                    {i + 1.0, j + 1.0, z(i + 1, j + 1)},
                                    {double(i), j + 1.0, z(i, j + 1)}};
            for (const int* t : {(const int[]){0, 1, 2}, (const int[]){0, 2, 3}}) {
                ids.push_back(long(ids.size()) + 1);
                float pts[3][3];
                for (int k = 0; k < 3; ++k)
                    for (int a = 0; a < 3; ++a)
                        coords.push_back(q[t[k]][a]), pts[k][a] = float(q[t[k]][a]);
                df->Color(float(ids.back()) / 255.0f, 0, 1);
                df->Polygon(VGL_POLYGON, 3, pts);
            }
        }
    const Picture picture = vgl_FBufferPixels(vgl_RendBufGetFBuffer(device.Buffer()));

    GfxProbe3D probe3D;
    probe3D.Triangles(1, ids, coords);
    device.Buffer()->Context()->MakeCurrent();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(cam.proj);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(cam.modelView);
    glViewport(0, 0, W, H);
    GfxProbe2D probe2D;
    ASSERT_TRUE(probe2D.Open(6, 2));
    probe2D.Triangles(ids, coords);

    // At window point (x, y up): the 3D probe takes H - y, the 2D probe H - y - 1 (its y counts rows).
    auto colour = [&](int x, int y) { return picture.Pixel(x, H - 1 - y); };
    int compared = 0;
    for (int y = 1; y < H; y += 2)
        for (int x = 1; x < W; x += 2) {
            const uint32_t c = colour(x, y);
            if (c == 0 || c != colour(x - 1, y) || c != colour(x, y - 1) || c != colour(x - 1, y - 1))
                continue;
            std::list<ProbeInfo> a, b;
            ASSERT_TRUE(probe3D.Probing(&device, x, H - y, a, nullptr)) << x << "," << y;
            ASSERT_TRUE(probe2D.Probing(nullptr, x, H - y - 1, b, nullptr)) << x << "," << y;
            EXPECT_EQ(a.front().ids.back(), b.front().ids.back()) << x << "," << y;
            EXPECT_EQ(a.front().ids.back(), long(PixelRed(c))) << x << "," << y;
            EXPECT_EQ(b.front().kind, 0);
            EXPECT_NEAR(a.front().depth, b.front().depth, 1e-5);
            ++compared;
        }
    EXPECT_GT(compared, 300);
    WritePng(::testing::TempDir() + "probe2d_picture.png", picture);

    // Vertices report where GLU puts them with the context's matrices, y counted down.
    double modelView[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<long> vid{1, 2, 3};
    std::vector<double> vtx{2, 3, 0.5, 7, 4, -0.25, 5, 8, 0};
    probe2D.Vertices(vid, vtx);
    for (size_t i = 0; i < vid.size(); ++i) {
        double wx, wy, wz;
        gluProject(vtx[3 * i], vtx[3 * i + 1], vtx[3 * i + 2], modelView, projection, viewport, &wx, &wy,
                   &wz);
        std::list<ProbeInfo> out;
        ASSERT_TRUE(probe2D.Probing(nullptr, int(wx), int(H - wy - 1), out, nullptr));
        const auto v = std::find_if(out.begin(), out.end(), [](const ProbeInfo& i) { return i.kind == 2; });
        ASSERT_NE(v, out.end());
        EXPECT_EQ(v->screenX, wx);
        EXPECT_EQ(v->screenY, H - wy - 1);
        EXPECT_EQ(v->depth, wz);
    }
}
} // namespace
