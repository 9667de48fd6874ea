// The 3D entities' hit tests on the ortho camera (window x, y = world x, y; depth = (1 - z) / 2), and what
// a hit writes into its record.
#include "gfxprobe/source/HitEntity3D.h"

#include "gfxprobe/source/testing/ProbeFixtures.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

namespace {
using probe_testing::OrthoCamera;
using P = CPos3D_T<double>;

// A row for RunPixels. The last three values are not compared when hit is false, so the rows for
// misses fill them with zeros.
struct PixelCase {
    const char* what;
    int x, y;
    bool hit;
    double sx, sy, depth; // expected screen position and depth of a hit
};

// Holds the camera and the snap distance that the window tests share. The snap is a static member
// of HitEntity3D, so a value set by one test would carry over into the next. SetUp puts it to 2
// pixels before each test, and the expected hits and misses near edges and vertices rest on that
// number.
class HitEntity3DTest : public ::testing::Test {
protected:
    void SetUp() override { HitEntity3D::m_snapPixel = 2; }
    // Takes the pixel by value because Probing wants int references: callers can pass literals,
    // and a write through the references stays in this call.
    bool Pixel(HitEntity3D& e, int x, int y, ProbeInfo& info) {
        return e.Probing(x, y, cam.modelView, cam.proj, cam.viewport, info);
    }
    // Each case starts from a fresh record, so values from an earlier hit can't pass for those of
    // a later one. A failed ASSERT_EQ returns from this helper only: the remaining cases are
    // skipped, but the calling test goes on.
    void RunPixels(HitEntity3D& e, std::initializer_list<PixelCase> cases) {
        for (const PixelCase& c : cases) {
            ProbeInfo info;
            ASSERT_EQ(Pixel(e, c.x, c.y, info), c.hit) << c.what;
            if (!c.hit) {
                // A miss must leave the kind at the -1 it starts with.
                EXPECT_EQ(info.kind, -1) << c.what;
                continue;
            }
            EXPECT_EQ(info.kind, e.GetType()) << c.what;
            EXPECT_NEAR(info.screenX, c.sx, 1e-9) << c.what;
            EXPECT_NEAR(info.screenY, c.sy, 1e-9) << c.what;
            EXPECT_NEAR(info.depth, c.depth, 1e-9) << c.what;
        }
    }
    probe_testing::SnapGuard snapGuard;
    OrthoCamera cam;
};

TEST_F(HitEntity3DTest, UnfilledRecordHasNoKindAndNoIds) {
    ProbeInfo info;
    EXPECT_EQ(info.kind, -1);
    EXPECT_TRUE(info.ids.empty());
    EXPECT_EQ(info.entity, nullptr);
}

// The short sides lie on x = 10 and y = 10, the long one on x + y = 40. So (20, 20) is on the
// border and counts as a hit, while (21, 20) sums to 41 and is out. (40, 10) is on the line y = 10
// but past the corner at x = 30.
TEST_F(HitEntity3DTest, TrianglePixels) {
    HitTriangle3D t;
    t.Initialize(7, 42, P(10, 10, 0), P(30, 10, 0), P(10, 30, 0));
    RunPixels(t, {
                     {"inside", 15, 15, true, 15, 15, 0.5},
                     {"on an edge", 10, 20, true, 10, 20, 0.5},
                     {"on the long edge", 20, 20, true, 20, 20, 0.5},
                     {"on a corner", 30, 10, true, 30, 10, 0.5},
                     {"outside the long edge", 21, 20, false, 0, 0, 0},
                     {"on an edge's line beyond the corner", 40, 10, false, 0, 0, 0},
                 });
    ProbeInfo info;
    // The ids list holds the part first and the entity second; 7 and 42 differ so that a swapped
    // order would show.
    ASSERT_TRUE(Pixel(t, 12, 12, info));
    EXPECT_EQ(info.ids, (std::list<long>{7, 42}));
    EXPECT_EQ(info.entity, &t);

    // The other winding hits the same pixels; a sloped triangle reports the depth of its plane there.
    HitTriangle3D back, sloped;
    back.Initialize(1, 1, P(10, 10, 0), P(10, 30, 0), P(30, 10, 0));
    RunPixels(back, {{"other winding", 15, 15, true, 15, 15, 0.5},
                     {"other winding outside", 5, 5, false, 0, 0, 0}});
    // The plane is z = 1 - (x + y) / 20. At (10, 10) z is 0, which gives depth 0.5; at (0, 0) z is
    // 1, which gives depth 0.0, so a depth of zero is still a valid hit.
    sloped.Initialize(1, 2, P(0, 0, 1), P(40, 0, -1), P(0, 40, -1));
    RunPixels(sloped, {{"plane depth", 10, 10, true, 10, 10, 0.5}, {"corner depth", 0, 0, true, 0, 0, 0.0}});
}

// All three corners fall on the window line y = x, so the triangle has no area and every cross
// product is zero for any pixel on that line. Only a check of the extent can turn away (40, 40)
// and (0, 0). The plane gives no single depth here either: the corners have depths 0.5, 0.25 and
// 0.75, and (15, 15) reports the first, not the 0.375 between the first two.
TEST_F(HitEntity3DTest, TriangleSeenEdgeOnOnlyWithinItsExtent) {
    HitTriangle3D t;
    t.Initialize(1, 1, P(10, 10, 0), P(20, 20, 0.5), P(30, 30, -0.5));
    RunPixels(t, {
                     {"on it: the first vertex's depth", 15, 15, true, 15, 15, 0.5},
                     {"beside it", 15, 16, false, 0, 0, 0},
                     {"on its line beyond it", 40, 40, false, 0, 0, 0},
                     {"on its line before it", 0, 0, false, 0, 0, 0},
                 });
}

// A pixel must be within the snap of the line and inside the edge's window rectangle widened by
// the snap. The foot isn't clamped to the ends: the vertical edge stops at y = 30, yet pixel (20,
// 32) reports y = 32.
TEST_F(HitEntity3DTest, EdgePixels) {
    HitEdge3D vertical, horizontal, slanted, point;
    vertical.Initialize(1, 1, P(20, 10, 0), P(20, 30, 0));
    RunPixels(vertical, {
                            {"snap to the right", 22, 20, true, 20, 20, 0.5},
                            {"beyond the snap", 23, 20, false, 0, 0, 0},
                            {"snap beyond the end", 20, 32, true, 20, 32, 0.5},
                            {"beyond the widened end", 20, 33, false, 0, 0, 0},
                        });
    // The depth runs from 0.5 at z = 0 to 0.0 at z = 1, so the foot halfway along has 0.25.
    horizontal.Initialize(1, 2, P(10, 10, 0), P(30, 10, 1));
    RunPixels(horizontal,
              {{"snap above", 20, 12, true, 20, 10, 0.25}, {"too far above", 20, 13, false, 0, 0, 0}});
    // The foot of (20, 21) on y = x is (20.5, 20.5), which is 10.5 / 20 of the way, so the depth
    // is 0.5 + 0.5 * 0.525 = 0.7625. The distance is measured at right angles: (20, 23) is 3 /
    // sqrt(2), about 2.12, from the line and just misses the snap of 2.
    slanted.Initialize(1, 3, P(10, 10, 0), P(30, 30, -1));
    RunPixels(slanted, {
                           {"perpendicular foot", 20, 21, true, 20.5, 20.5, 0.5 + 0.5 * 10.5 / 20},
                           {"three pixels off the line", 20, 23, false, 0, 0, 0},
                       });
    // Both ends on one pixel: the pixel's y, the point's x and the first end's depth.
    point.Initialize(1, 4, P(20, 20, 0), P(20, 20, -1));
    // The widened rectangle spans 18 to 22 on both axes, which takes in (21, 22) but not (23, 20).
    RunPixels(point, {{"ends on one point", 21, 22, true, 20, 22, 0.5}, {"outside", 23, 20, false, 0, 0, 0}});
}

// The snap applies to each axis by itself: (22, 22) is about 2.83 pixels away and still hits. The
// record gets the vertex's own position, not the pixel's.
TEST_F(HitEntity3DTest, VertexPixelsWithinTheSnapSquare) {
    HitVertex3D v;
    v.Initialize(3, 9, P(20, 20, 0.5));
    RunPixels(v, {
                     {"two right, two up", 22, 22, true, 20, 20, 0.25},
                     {"two left, two down", 18, 18, true, 20, 20, 0.25},
                     {"three right", 23, 20, false, 0, 0, 0},
                     {"three down", 20, 17, false, 0, 0, 0},
                 });
    // The vertex was initialized while the snap was 2, so the miss at (21, 20) shows that the snap
    // is read at the time of probing, not stored in the entity.
    HitEntity3D::m_snapPixel = 0;
    RunPixels(v,
              {{"snap 0: on it", 20, 20, true, 20, 20, 0.25}, {"snap 0: one off", 21, 20, false, 0, 0, 0}});
}

TEST_F(HitEntity3DTest, NothingBehindTheEyeIsHit) {
    // Looking down -z from the origin: (0.5, 0, -1) projects to (75, 50); (-0.5, 0, 1) lies behind the eye
    // and would project onto the same pixel, mirrored.
    const double eye[3] = {0, 0, 0}, target[3] = {0, 0, -1};
    // With a 90 degree view the half-width seen at distance 1 is 1, so x = 0.5 lands at 50 + 0.5 *
    // 50 = 75.
    probe_testing::PerspectiveCamera p(eye, target, 90, 100, 100, 0.5, 100);
    HitVertex3D front, behind;
    front.Initialize(1, 1, P(0.5, 0, -1));
    behind.Initialize(1, 2, P(-0.5, 0, 1));
    // Its corners project to (75, 25), (75, 75) and, mirrored, (75, 50), so the pixel lies within
    // the projected extent. One corner behind the eye is enough to refuse the whole triangle; it
    // isn't clipped to the part in front.
    HitTriangle3D crossing;
    crossing.Initialize(1, 3, P(0.5, -0.5, -1), P(0.5, 0.5, -1), P(-0.5, 0, 1));
    ProbeInfo info;
    int x = 75, y = 50;
    EXPECT_TRUE(front.Probing(x, y, p.modelView, p.proj, p.viewport, info));
    EXPECT_NEAR(info.screenX, 75, 1e-9);
    EXPECT_FALSE(behind.Probing(x, y, p.modelView, p.proj, p.viewport, info));
    EXPECT_FALSE(crossing.Probing(x, y, p.modelView, p.proj, p.viewport, info));
    // The segment runs through (75, 50), where the mirrored vertex would land, so only its place
    // behind the eye can cause the miss.
    EXPECT_FALSE(behind.RayProbing(0, 50, 100, 50, p.modelView, p.proj, p.viewport, info));
}

// Segments in window coordinates against each kind of entity. The capture is set up first, so that
// the last check can show that no case, degenerate slopes included, raised an assertion.
TEST_F(HitEntity3DTest, ScreenSegments) {
    CAssertCapture capture;
    HitTriangle3D t;
    t.Initialize(1, 1, P(0, 0, 0), P(50, 0, 0), P(0, 50, 0));
    HitEdge3D e;
    e.Initialize(1, 2, P(10, 10, 0), P(30, 10, -1));
    HitVertex3D v;
    v.Initialize(1, 3, P(20, 20, 0));
    struct Case {
        const char* what;
        HitEntity3D* entity;
        double x1, y1, x2, y2;
        bool hit;
        double sx, sy, depth;
    };
    // The edge's depth runs from 0.5 at x = 10 to 1.0 at x = 30, hence 0.75 at x = 20. A segment
    // along the edge has no single crossing, so the first end stands for it. For the vertex at
    // (20, 20), y = 21.5 is within the snap of 2 and y = 22.5 is not. The vertical segments are 1
    // pixel off its column, so the nearer end decides: 18.5 leaves about 1.8 pixels, 5 leaves
    // about 15.
    const Case cases[] = {
        {"a triangle is never crossed", &t, 0, 0, 40, 40, false, 0, 0, 0},
        {"crossing an edge", &e, 20, 0, 20, 20, true, 20, 10, 0.75},
        {"touching an edge's end", &e, 30, 10, 30, 40, true, 30, 10, 1.0},
        {"along an edge: its first end", &e, 0, 10, 15, 10, true, 10, 10, 0.5},
        {"passing an edge", &e, 31, 0, 31, 20, false, 0, 0, 0},
        {"slanted through a vertex", &v, 0, 0, 40, 40, true, 20, 20, 0.5},
        {"horizontal within snap of a vertex", &v, 0, 21.5, 40, 21.5, true, 20, 20, 0.5},
        {"horizontal beyond snap", &v, 0, 22.5, 40, 22.5, false, 0, 0, 0},
        {"vertical in the vertex's column but far below", &v, 21, 0, 21, 5, false, 0, 0, 0},
        {"vertical ending within snap", &v, 21, 0, 21, 18.5, true, 20, 20, 0.5},
    };
    for (const Case& c : cases) {
        ProbeInfo info;
        ASSERT_EQ(c.entity->RayProbing(c.x1, c.y1, c.x2, c.y2, cam.modelView, cam.proj, cam.viewport, info),
                  c.hit)
            << c.what;
        if (!c.hit) continue;
        EXPECT_EQ(info.kind, c.entity->GetType()) << c.what;
        EXPECT_NEAR(info.screenX, c.sx, 1e-9) << c.what;
        EXPECT_NEAR(info.screenY, c.sy, 1e-9) << c.what;
        EXPECT_NEAR(info.depth, c.depth, 1e-9) << c.what;
    }
    EXPECT_TRUE(capture.Reports().empty());
}

// World points against each kind of entity. A vertex or triangle hit reports the query point
// itself; an edge hit reports the nearest point on the edge, held between its ends.
TEST_F(HitEntity3DTest, WorldPoints) {
    HitTriangle3D t;
    t.Initialize(1, 1, P(0, 0, 0), P(10, 0, 0), P(0, 10, 0));
    HitEdge3D e, zero;
    e.Initialize(1, 2, P(0, 0, 0), P(10, 0, 0));
    zero.Initialize(1, 3, P(4, 4, 4), P(4, 4, 4));
    HitVertex3D v;
    v.Initialize(1, 4, P(1, 2, 3));
    struct Case {
        const char* what;
        HitEntity3D* entity;
        double q[3], tolerance;
        bool hit;
        double p[3];
    };
    // (10.9, 0.9, 0) is 0.9 from the edge's line but about 1.27 from its end, so tolerance 1
    // misses. An edge of length 0 isn't hit even by its own point. (5.5, 5.5, 0) is about 0.71
    // outside the long edge x + y = 10 and hits. (8, 8, 0) is inside the box widened by 2, but
    // about 4.24 from that edge, so the box test alone must not decide.
    const Case cases[] = {
        {"vertex: the query point is reported", &v, {1.5, 2, 3}, 1, true, {1.5, 2, 3}},
        {"vertex: too far", &v, {3, 2, 3}, 1, false, {}},
        {"edge: foot on it", &e, {5, 0.5, 0}, 1, true, {5, 0, 0}},
        {"edge: beyond its end, the end is the foot", &e, {10.5, 0, 0}, 1, true, {10, 0, 0}},
        {"edge: near its line's extension only", &e, {10.9, 0.9, 0}, 1, false, {}},
        {"edge of length 0", &zero, {4, 4, 4}, 1, false, {}},
        {"triangle: above the face", &t, {2, 2, 0.5}, 1, true, {2, 2, 0.5}},
        {"triangle: too high above", &t, {2, 2, 1.5}, 1, false, {}},
        {"triangle: near the long edge", &t, {5.5, 5.5, 0}, 1, true, {5.5, 5.5, 0}},
        {"triangle: in the box, off the face", &t, {8, 8, 0}, 2, false, {}},
        {"triangle: near a corner", &t, {10.5, 0, 0.5}, 1, true, {10.5, 0, 0.5}},
        {"triangle: small tolerance near an edge", &t, {5, -0.05, 0.05}, 0.1, true, {5, -0.05, 0.05}},
    };
    for (const Case& c : cases) {
        ProbeInfo info;
        // Interrogate takes non-const references, so the const case's values are copied into
        // locals first.
        double x = c.q[0], y = c.q[1], z = c.q[2], tol = c.tolerance;
        ASSERT_EQ(c.entity->Interrogate(x, y, z, tol, info), c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_EQ(info.kind, c.entity->GetType()) << c.what;
        EXPECT_NEAR(info.pointX, c.p[0], 1e-9) << c.what;
        EXPECT_NEAR(info.pointY, c.p[1], 1e-9) << c.what;
        EXPECT_NEAR(info.pointZ, c.p[2], 1e-9) << c.what;
        EXPECT_EQ(info.depth, 0.0) << c.what; // the screen fields stay as they were
        EXPECT_EQ(info.ids, (std::list<long>{1, c.entity->GetEntityID()})) << c.what;
    }
}

// World segments against each kind of entity. An edge hit reports the point on the edge, not the
// one on the segment, and a vertex hit reports the vertex.
TEST_F(HitEntity3DTest, WorldSegments) {
    HitTriangle3D t;
    t.Initialize(1, 1, P(0, 0, 0), P(10, 0, 0), P(0, 10, 0));
    HitEdge3D e;
    e.Initialize(1, 2, P(0, 0, 0), P(10, 0, 0));
    HitVertex3D v;
    v.Initialize(1, 3, P(5, 5, 5));
    struct Case {
        const char* what;
        HitEntity3D* entity;
        P from, to;
        double tolerance;
        bool hit;
        double p[3];
    };
    // The first segment pierces the triangle at (1, 1, 0) and still counts as a miss: triangles
    // aren't hit by segments. The next three share a crossing at (5, 0) in plan, and only the
    // height gap differs: 0 passes even with tolerance 0, 3 fails against 1 and passes against
    // 3.5. The segment starting at x = 12 is 2 beyond the edge's end, more than its tolerance of
    // 1.
    const Case cases[] = {
        {"triangle", &t, P(1, 1, -1), P(1, 1, 1), 1, false, {}},
        {"crossing an edge", &e, P(5, -5, 0), P(5, 5, 0), 0, true, {5, 0, 0}},
        {"crossing in plan, apart in height", &e, P(5, -5, 3), P(5, 5, 3), 1, false, {}},
        {"apart in height within the tolerance", &e, P(5, -5, 3), P(5, 5, 3), 3.5, true, {5, 0, 0}},
        {"along the edge's line beyond it", &e, P(12, 0, 0), P(20, 0, 0), 1, false, {}},
        {"through a vertex", &v, P(0, 0, 0), P(10, 10, 10), 0, true, {5, 5, 5}},
        {"vertical past a vertex", &v, P(5, 5.5, -10), P(5, 5.5, 10), 1, true, {5, 5, 5}},
        {"away from a vertex", &v, P(0, 0, 0), P(10, 0, 0), 1, false, {}},
    };
    for (const Case& c : cases) {
        ProbeInfo info;
        ASSERT_EQ(c.entity->RayInterrogate(c.from, c.to, c.tolerance, info), c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_EQ(info.kind, c.entity->GetType()) << c.what;
        EXPECT_NEAR(info.pointX, c.p[0], 1e-9) << c.what;
        EXPECT_NEAR(info.pointY, c.p[1], 1e-9) << c.what;
        EXPECT_NEAR(info.pointZ, c.p[2], 1e-9) << c.what;
    }
}

TEST_F(HitEntity3DTest, BoxesAndContainment) {
    HitTriangle3D t;
    t.Initialize(1, 1, P(1, 5, -2), P(4, 2, 0), P(3, 3, 6));
    double box[6];
    t.GetMinMax(box);
    const double expected[6] = {1, 2, -2, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expected[i]);
    // The given box and the triangle's each win on some sides: lower y goes from 3 to 2, while
    // lower x stays 0 and upper z stays 7, because the triangle reaches only 1 and 6 there.
    double lo[3] = {0, 3, 0}, hi[3] = {2, 4, 7};
    t.UpdateMinMax(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(lo[1], 2);
    EXPECT_EQ(lo[2], -2);
    EXPECT_EQ(hi[0], 4);
    EXPECT_EQ(hi[1], 5);
    EXPECT_EQ(hi[2], 7);
    EXPECT_TRUE(t.IsContainedWithin(1, 2, -2, 4, 5, 6)); // bounds included
    EXPECT_FALSE(t.IsContainedWithin(1, 2, -2, 4, 5, 5.9));
    double* vtx = nullptr;
    // The result counts vertices, not doubles, so index 6 is the x of the third vertex.
    EXPECT_EQ(t.GetVtx(&vtx), 3);
    EXPECT_EQ(vtx[6], 3);
    // Neither is initialized: the vertex count depends on the type alone, and the part id still
    // has its default.
    HitEdge3D e;
    HitVertex3D v;
    EXPECT_EQ(e.GetVtx(&vtx), 2);
    EXPECT_EQ(v.GetVtx(&vtx), 1);
    EXPECT_EQ(e.GetPartID(), id::invalidID); // never given a part
    EXPECT_FALSE(e.IsMarkedDelete());
    e.MarkDelete();
    EXPECT_TRUE(e.IsMarkedDelete());
}
} // namespace
