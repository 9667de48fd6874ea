// The 3D probe and the facade: loaders and what they refuse, the device's matrices and the caller's y,
// parts placed by a context, marking and deleting parts, and the facade's kinds and shared snap.
#include "gfxprobe/source/GfxProbe3D.h"

#include "fieldscope/render/testing/FakeGeometry.h"
#include "gfxprobe/source/testing/ProbeFixtures.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

namespace {
using namespace testing_geometry;
using P = CPos3D_T<double>;
constexpr int W = 128, H = 128;

std::vector<long> EntityIds(const std::list<ProbeInfo>& out) {
    std::vector<long> ids;
    for (const ProbeInfo& i : out)
        ids.push_back(i.ids.back());
    return ids;
}

int TotalEntities(const GfxProbe3D& probe) {
    int n = 0;
    for (const ProbeIdWrapper* s : probe.Sets())
        n += s->GetNumEntities();
    return n;
}

// A render-buffer device with the ortho camera: window x, y = world x, y, depth = (1 - z) / 2.
class GfxProbe3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        HitEntity3D::m_snapPixel = 2;
        device.GetDrawFun()->ProjOrtho(0, W, 0, H, -1, 1);
    }
    // A square of two triangles at height z: id below the diagonal from (x0, y0), id + 1 above it.
    static void Square(GfxProbe3D& probe, long part, long id, double x0, double y0, double x1, double y1,
                       double z) {
        std::vector<long> ids{id, id + 1};
        std::vector<double> c{x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
        probe.Triangles(part, ids, c);
    }
    probe_testing::SnapGuard snapGuard;
    probe_testing::RendBufDevice device{W, H};
};

TEST_F(GfxProbe3DTest, TriangleCoordinatesOfTheWrongShapeLoadNothing) {
    struct Case {
        size_t ids, coords;
        const char* report;
        size_t sets;
    };
    const Case cases[] = {
        {2, 17, "!\"Need 3 coord pts per vertex\"", 0},
        {2, 15, "!\"Need 3 vertices per triangle\"", 0},
        {0, 0, nullptr, 0},
        {2, 18, nullptr, 1},
    };
    for (const Case& c : cases) {
        CAssertCapture capture;
        GfxProbe3D probe;
        std::vector<long> ids(c.ids, 5);
        std::vector<double> coords(c.coords, 1.0);
        probe.Triangles(3, ids, coords);
        EXPECT_EQ(probe.Sets().size(), c.sets) << c.coords;
        if (c.report) {
            ASSERT_EQ(capture.Reports().size(), 1u) << c.coords;
            EXPECT_EQ(capture.Reports()[0].expression, c.report);
        } else {
            EXPECT_TRUE(capture.Reports().empty()) << c.coords;
        }
    }
    CAssertCapture capture;
    GfxProbe3D probe;
    std::vector<long> ids{1};
    std::vector<double> coords(9, 0.0);
    probe.Triangles(ids, coords);
    probe.Edges(ids, coords);
    probe.Vertices(ids, coords);
    EXPECT_EQ(capture.Reports().size(), 3u);
    EXPECT_TRUE(capture.Has("0"));
    EXPECT_TRUE(probe.Sets().empty());
}

TEST_F(GfxProbe3DTest, LoadersCountWhatTheyFill) {
    CAssertCapture capture;
    GfxProbe3D probe;

    // Meshes: a null one is skipped, a miscounted one gives what it really has, a bad corner is refused.
    FakeMesh good, overCounted, bad;
    const int a = good.AddVertex(0, 0, 0), b = good.AddVertex(1, 0, 0), c = good.AddVertex(0, 1, 0);
    good.AddFacet(a, b, c);
    good.AddFacet(c, b, a);
    overCounted.AddVertex(0, 0, 0), overCounted.AddVertex(2, 0, 0), overCounted.AddVertex(0, 2, 0);
    overCounted.AddFacet(0, 1, 2);
    overCounted.m_declared = 5;
    bad.AddVertex(0, 0, 0);
    bad.AddFacet(0, 1, 7);
    probe.Triangles(
        1, std::map<long, CGeometryMesh*>{{10, &good}, {11, nullptr}, {12, &overCounted}, {13, &bad}});
    ASSERT_EQ(probe.Sets().size(), 1u);
    EXPECT_EQ(TotalEntities(probe), 3);
    EXPECT_EQ(capture.Reports().size(), 1u);
    ProbeIdWrapper* set = probe.Sets().front();
    EXPECT_EQ(set->GetEntity(0)->GetEntityID(), 10);
    EXPECT_EQ(set->GetEntity(2)->GetEntityID(), 12);
    EXPECT_EQ(set->GetPartID(), 1);

    // Only null meshes: nothing.
    probe.Triangles(2, std::map<long, CGeometryMesh*>{{1, nullptr}});
    EXPECT_EQ(probe.Sets().size(), 1u);

    // A body that declares more triangles than it holds, and one with a missing vertex.
    FakeBody body;
    const IBodyVertex* v0 = body.AddVertex(0, 0, 0);
    const IBodyVertex* v1 = body.AddVertex(1, 0, 0);
    const IBodyVertex* v2 = body.AddVertex(0, 1, 0);
    body.AddTriangle(4, v0, v1, v2);
    body.AddTriangle(3, v2, v1, v0);
    body.AddTriangle(3, v0, nullptr, v2);
    body.m_declared = 10;
    probe.Triangles(2, &body);
    ASSERT_EQ(probe.Sets().size(), 2u);
    EXPECT_EQ(probe.Sets().back()->GetNumEntities(), 2);
    EXPECT_EQ(probe.Sets().back()->GetEntity(0)->GetEntityID(), 3); // key order
    probe.Triangles(2, static_cast<IBodyMesh*>(nullptr));

    // Polylines: one point and no points give no edge and no set.
    FakePolyline single{P(1, 1, 1)}, empty, three{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)};
    probe.Edges(3, std::map<long, CPolyline*>{{1, &single}, {2, &empty}, {3, nullptr}});
    EXPECT_EQ(probe.Sets().size(), 2u);
    probe.Edges(3, std::map<long, CPolyline*>{{1, &single}, {5, &three}});
    ASSERT_EQ(probe.Sets().size(), 3u);
    EXPECT_EQ(probe.Sets().back()->GetNumEntities(), 2);
    EXPECT_EQ(probe.Sets().back()->GetEntity(1)->GetType(), 1);

    probe.Vertices(4, {});
    EXPECT_EQ(probe.Sets().size(), 3u);
    probe.Vertices(4, {{9, P(3, 3, 3)}, {8, P(4, 4, 4)}});
    ASSERT_EQ(probe.Sets().size(), 4u);
    EXPECT_EQ(probe.Sets().back()->GetEntity(0)->GetEntityID(), 8);
}

TEST_F(GfxProbe3DTest, CallersYCountsDownFromTheTop) {
    GfxProbe3D probe;
    probe.Open(0, 0);
    probe.Vertices(1, {{5, P(20, 30, 0)}});
    std::list<ProbeInfo> out;
    EXPECT_TRUE(probe.Probing(&device, 20, H - 30, out, nullptr));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().screenY, 30);
    EXPECT_FALSE(probe.Probing(&device, 20, H - 31, out, nullptr));
    EXPECT_TRUE(out.empty());
    // The kit's viewport ends one past its last pixel: the last column is window x W - 1 exactly.
    probe.Vertices(1, {{6, P(W - 1, 100, 0)}});
    EXPECT_TRUE(probe.Probing(&device, W - 1, H - 100, out, nullptr));
    // The screen height flips, not the viewport.
    device.m_screenH = 100;
    EXPECT_TRUE(probe.Probing(&device, 20, 100 - 30, out, nullptr));
    // Segments are flipped at both ends: caller y 0 to 60 is window y 128 to 68, above the vertex;
    // caller y 90 to 120 is window y 38 to 8, across it.
    device.m_screenH = H;
    EXPECT_FALSE(probe.RayProbing(&device, 20, 0, 20, 60, out, nullptr));
    EXPECT_TRUE(probe.RayProbing(&device, 20, 90, 20, 120, out, nullptr));
}

TEST_F(GfxProbe3DTest, AScreenWithoutSizeIsReportedAndUsed) {
    CAssertCapture capture;
    GfxProbe3D probe;
    device.m_screenW = 0, device.m_screenH = 0;
    probe.SetIDraw3DDevice(&device);
    EXPECT_TRUE(capture.Has("width > 0"));
    EXPECT_TRUE(capture.Has("height > 0"));
}

TEST_F(GfxProbe3DTest, SearchesFindNothingInAnEmptyProbe) {
    GfxProbe3D probe;
    std::list<ProbeInfo> out(2);
    EXPECT_FALSE(probe.Probing(&device, 1, 1, out, nullptr));
    EXPECT_TRUE(out.empty());
    out.resize(1);
    EXPECT_FALSE(probe.Interrogate(0, P(0, 0, 0), 100, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(probe.RayInterrogate(0, P(0, 0, 0), P(1, 1, 1), 100, out));
}

TEST_F(GfxProbe3DTest, NearestFirstAndInterrogationByKind) {
    GfxProbe3D probe;
    Square(probe, 1, 10, 10, 10, 50, 50, 0.5);  // depth 0.25
    Square(probe, 2, 20, 10, 10, 50, 50, -0.5); // depth 0.75
    probe.Edges(3, std::map<long, CPolyline*>{});
    FakePolyline line{P(0, 30, 0), P(60, 30, 0)};
    probe.Edges(3, {{30, &line}});
    probe.Vertices(4, {{40, P(30, 30, 0.9)}});
    std::list<ProbeInfo> out;
    ASSERT_TRUE(probe.Probing(&device, 30, H - 30, out, nullptr));
    // Vertex (depth 0.05), upper square (0.25), edge (0.5), lower square (0.75): the squares' two
    // triangles share the diagonal through (30, 30), and each gives one record.
    std::vector<int> kinds;
    for (const ProbeInfo& i : out)
        kinds.push_back(i.kind);
    EXPECT_EQ(kinds, (std::vector<int>{2, 0, 0, 1, 0, 0}));
    EXPECT_EQ(out.front().ids, (std::list<long>{4, 40}));

    for (int kind : {0, 1, 2}) {
        ASSERT_TRUE(probe.Interrogate(kind, P(30, 30, 0.5), 1, out));
        for (const ProbeInfo& i : out)
            EXPECT_EQ(i.kind, kind);
    }
    EXPECT_EQ(EntityIds(out), (std::vector<long>{40}));
    ASSERT_TRUE(probe.RayInterrogate(1, P(20, 0, 0), P(20, 60, 0), 0.1, out));
    EXPECT_NEAR(out.front().pointX, 20, 1e-12);
    EXPECT_NEAR(out.front().pointY, 30, 1e-12);
}

TEST_F(GfxProbe3DTest, PartsLoadedTwiceAreMarkedAndDeletedTogether) {
    GfxProbe3D probe;
    Square(probe, 1, 10, 10, 10, 20, 20, 0);
    Square(probe, 1, 12, 30, 30, 40, 40, 0);
    Square(probe, 2, 20, 50, 50, 60, 60, 0);
    std::list<ProbeInfo> out;
    ASSERT_TRUE(probe.Probing(&device, 35, H - 32, out, nullptr)); // builds the tree
    EXPECT_EQ(probe.Sets().size(), 3u);
    probe.MarkDelete(1);
    EXPECT_TRUE(probe.IsThereAnyGeometryCorrespondingToPart(1));
    EXPECT_TRUE(probe.Probing(&device, 35, H - 32, out, nullptr)); // marked, still found
    probe.DeleteMarkedEntities(nullptr);
    EXPECT_FALSE(probe.IsThereAnyGeometryCorrespondingToPart(1));
    EXPECT_EQ(probe.Sets().size(), 1u);
    EXPECT_FALSE(probe.Probing(&device, 35, H - 32, out, nullptr));
    EXPECT_FALSE(probe.Probing(&device, 15, H - 12, out, nullptr));
    EXPECT_TRUE(probe.Probing(&device, 55, H - 52, out, nullptr));
    EXPECT_EQ(probe.Root().GetEntityCount(), 2);
    probe.CleanUp();
    EXPECT_FALSE(probe.IsThereAnyGeometryCorrespondingToPart(2));
    EXPECT_FALSE(probe.Probing(&device, 55, H - 52, out, nullptr));
}

TEST_F(GfxProbe3DTest, AContextPlacesEachPartAndSearchesItOnce) {
    GfxProbe3D probe;
    // Part 1 in two loads, both under (15, 15); part 2 at the same place, moved by the context.
    Square(probe, 1, 10, 10, 10, 20, 20, 0.5);
    Square(probe, 1, 12, 10, 10, 20, 20, -0.5);
    Square(probe, 2, 20, 10, 10, 20, 20, 0);
    FakeTransformationContext context;
    context.Translate(2, 50, 0, 0);
    std::list<ProbeInfo> out;
    ASSERT_TRUE(probe.Probing(&device, 15, H - 14, out, &context));
    EXPECT_EQ(EntityIds(out), (std::vector<long>{10, 12})); // each entity once, nearest first
    // Only part 2 is under (65, 14): the answer is true although part 1's search found nothing.
    ASSERT_TRUE(probe.Probing(&device, 65, H - 14, out, &context));
    EXPECT_EQ(EntityIds(out), (std::vector<long>{20}));
    EXPECT_EQ(out.front().ids.front(), 2);
    EXPECT_FALSE(probe.Probing(&device, 100, H - 14, out, &context));
    // Without the context part 2 stands where it was loaded.
    ASSERT_TRUE(probe.Probing(&device, 15, H - 14, out, nullptr));
    EXPECT_EQ(EntityIds(out), (std::vector<long>{10, 20, 12}));
}

TEST_F(GfxProbe3DTest, FacadeKindsAndTheSharedSnap) {
    CAssertCapture capture;
    GfxProbe none(5);
    std::list<ProbeInfo> out(1);
    EXPECT_FALSE(none.Open(1, 2));
    EXPECT_FALSE(none.Probing(&device, 1, 1, out, nullptr));
    EXPECT_FALSE(none.Interrogate(0, P(0, 0, 0), 1, out));
    EXPECT_EQ(out.size(), 1u); // untouched
    EXPECT_EQ(none.GetSnapPixel(), 0);
    none.Vertices(1, {{1, P(0, 0, 0)}});
    none.Close();
    none.CleanUp();
    EXPECT_FALSE(none.IsThereAnyGeometryCorrespondingToPart(1));
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].file, "GfxProbe");
    EXPECT_EQ(capture.Reports()[0].expression, "m_pProbe");

    HitEntity3D::m_snapPixel = 2;
    GfxProbe first, second;
    EXPECT_EQ(first.GetSnapPixel(), 2);
    EXPECT_TRUE(second.Open(0, 7));
    EXPECT_EQ(first.GetSnapPixel(), 7);
    second.Open(0, -3);
    EXPECT_EQ(first.GetSnapPixel(), 0);
    second.Open(0, 5000);
    EXPECT_EQ(first.GetSnapPixel(), 1000);

    // The facade hands the loads and searches through.
    first.Open(0, 2);
    first.Vertices(9, {{3, P(40, 40, 0)}});
    EXPECT_TRUE(first.IsThereAnyGeometryCorrespondingToPart(9));
    EXPECT_TRUE(first.Probing(&device, 41, H - 41, out, nullptr));
    EXPECT_TRUE(first.Interrogate(2, P(40, 40, 0.5), 1, out));
    first.MarkDelete(9);
    first.DeleteMarkedEntities(nullptr);
    EXPECT_FALSE(first.IsThereAnyGeometryCorrespondingToPart(9));
}
} // namespace
