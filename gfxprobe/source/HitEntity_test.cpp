// The 2D entities' boxes and tests on window points (y down), and what their hits report.
#include "gfxprobe/source/HitEntity.h"

#include "platform/zorvik/Ids.h"

#include <gtest/gtest.h>

namespace {
// The protected tests, open to the test.
struct Exposed : HitEntity {
    // A stub that reports no hit; the tests on an Exposed call the opened functions directly.
    bool Probing(int&, int&, int&, ProbeInfo&) override { return false; }
    using HitEntity::EdgeTest;
    using HitEntity::PolygonTest;
    using HitEntity::SetMinMax;
    using HitEntity::SetVtxMinMax;
    using HitEntity::TriangleTest;
};

// Compares the box in the order min x, min y, max x, max y. The match is exact, since the box
// holds whole pixels.
void ExpectBox(HitEntity& e, double minX, double minY, double maxX, double maxY) {
    double b[4];
    e.GetMinMax(b[0], b[1], b[2], b[3]);
    EXPECT_EQ(b[0], minX);
    EXPECT_EQ(b[1], minY);
    EXPECT_EQ(b[2], maxX);
    EXPECT_EQ(b[3], maxY);
}

// The box starts inverted, with the largest int as minimum and the smallest as maximum, so the
// first point replaces both. Later calls only widen it.
TEST(HitEntity, BoxesTruncateToWholePixels) {
    Exposed e;
    ExpectBox(e, 2147483647.0, 2147483647.0, -2147483648.0, -2147483648.0);
    // The 6 counts values, not points: they are read as two x, y, z triples, and z is left out of
    // the box. Truncation goes toward zero, so -3.5 becomes -3, not -4.
    double values[6] = {10.7, 20.2, 0.5, -3.5, 4.9, 0.1};
    e.SetMinMax(6, values);
    ExpectBox(e, -3, 4, 10, 20);
    // The float version adds (12.9, 1.5) and (0, 30.2). The left side stays at -3, because 0 lies
    // inside the box already.
    float points[2][3] = {{12.9f, 1.5f, 0}, {0, 30.2f, 0}};
    e.SetMinMax(6, points); // widens
    ExpectBox(e, -3, 1, 12, 30);

    Exposed v;
    int snap = 2;
    double p[3] = {10, 20, 0.5};
    v.SetVtxMinMax(snap, p);
    ExpectBox(v, 8, 18, 12, 22);
    struct Case {
        int x, y;
        bool in;
    };
    // Both bounds belong to the rectangle: 8 and 12 are in, while 7 in x or 23 in y is out.
    for (Case c : {Case{8, 18, true}, Case{12, 22, true}, Case{7, 18, false}, Case{10, 23, false}})
        EXPECT_EQ(v.RectangleTest(c.x, c.y), c.in) << c.x << "," << c.y;
}

// The result is the depth, or -1.0 for a miss. At (40, 10) and (0, 10) the first edge's cross
// product is zero and the other two have opposite signs, so a zero must not settle the result by
// itself. The sloped triangle has depth (x + y) / 40, which is 0.5 at (10, 10).
TEST(HitEntity, TriangleTestNeedsEveryCrossProductOnOneSide) {
    Exposed e;
    double w[9] = {10, 10, 0.5, 30, 10, 0.5, 10, 30, 0.5};
    double back[9] = {10, 10, 0.25, 10, 30, 0.25, 30, 10, 0.25};
    double sloped[9] = {0, 0, 0, 40, 0, 1, 0, 40, 1};
    struct Case {
        const char* what;
        double* window;
        int x, y;
        double depth;
    };
    const Case cases[] = {
        {"inside", w, 15, 15, 0.5},
        {"on an edge", w, 10, 20, 0.5},
        {"on a corner", w, 30, 10, 0.5},
        {"outside", w, 25, 25, -1.0},
        {"on the first edge's line beyond the triangle", w, 40, 10, -1.0},
        {"on the first edge's line before the triangle", w, 0, 10, -1.0},
        {"other winding", back, 15, 15, 0.25},
        {"plane depth", sloped, 10, 10, 0.5},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        EXPECT_DOUBLE_EQ(e.TriangleTest(x, y, c.window), c.depth) << c.what;
    }
}

// A hit returns the depth at the foot and writes the foot; a miss returns -1.0. (20, 40) and (12,
// 12) lie exactly on their edges' lines, so only the box widened by the snap turns them away. With
// both ends on one point, the first end's depth 0.3 is used.
TEST(HitEntity, EdgeTestStaysWithinTheSegmentsWidenedBox) {
    Exposed e;
    double vertical[6] = {20, 10, 0, 20, 30, 1};
    double slanted[6] = {0, 0, 0.2, 10, 10, 0.2};
    double point[6] = {5, 5, 0.3, 5, 5, 0.9};
    struct Case {
        const char* what;
        double* window;
        int x, y, snap;
        double depth, fx, fy;
    };
    const Case cases[] = {
        {"beside a vertical edge", vertical, 22, 20, 2, 0.5, 20, 20},
        {"too far beside it", vertical, 23, 20, 2, -1.0, 0, 0},
        {"on its line beyond its end", vertical, 20, 40, 2, -1.0, 0, 0},
        {"near a slanted edge", slanted, 5, 6, 1, 0.2, 5.5, 5.5},
        {"on a slanted edge's line beyond it", slanted, 12, 12, 1, -1.0, 0, 0},
        {"both ends on one point", point, 6, 5, 1, 0.3, 5, 5},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y, snap = c.snap;
        double foot[2] = {-1, -1};
        const double depth = e.EdgeTest(x, y, snap, c.window, foot);
        EXPECT_DOUBLE_EQ(depth, c.depth) << c.what;
        // The foot is compared for hits only, so the rows for misses hold zeros there.
        if (depth < 0) continue;
        EXPECT_DOUBLE_EQ(foot[0], c.fx) << c.what;
        EXPECT_DOUBLE_EQ(foot[1], c.fy) << c.what;
    }
}

// The sign of a cross product must count however small it is. For pixel (2, 8) the thin side gives
// 0.01 * 8 = 0.08, which would be lost if it were cut to a whole number.
TEST(HitEntity, PolygonWithSmallCrossProductsStillHasAnInside) {
    Exposed e;
    double square[12] = {0, 0, 0.5, 10, 0, 0.5, 10, 10, 0.5, 0, 10, 0.5};
    // The first side is 0.01 long: its cross product with most pixels is below 1.
    double thin[12] = {0, 0, 0.4, 0.01, 0, 0.4, 10, 10, 0.4, 0, 10, 0.4};
    struct Case {
        const char* what;
        double* window;
        int x, y;
        double depth;
    };
    const Case cases[] = {
        {"inside a square", square, 5, 5, 0.5},
        {"on its side", square, 10, 5, 0.5},
        {"beside it", square, 11, 5, -1.0},
        {"inside the thin-sided one", thin, 2, 8, 0.4},
        {"beside the thin-sided one", thin, 20, 5, -1.0},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        EXPECT_DOUBLE_EQ(e.PolygonTest(x, y, 4, c.window), c.depth) << c.what;
    }
}

// Runs the concrete entities through Probing. Their ids list opens with invalidID in the part's
// place, followed by the entity's own id.
TEST(HitEntity, HitsReportKindIdPositionAndDepth) {
    double tri[9] = {10, 10, 0.5, 30, 10, 0.5, 10, 30, 0.5};
    float triF[3][3] = {{10, 10, 0.5f}, {30, 10, 0.5f}, {10, 30, 0.5f}};
    double edge[6] = {0, 40, 0.25, 40, 40, 0.75};
    double vtx[3] = {50, 50, 0.125};
    double poly[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    int snap = 2;
    HitTriangle t(11, tri), tf(12, triF);
    HitEdge e(13, edge);
    HitVertex v(14, vtx, snap);
    HitPolygon p(15, 3, poly);
    struct Case {
        HitEntity* entity;
        int x, y;
        bool hit;
        long id;
        int kind;
        double sx, sy, depth;
    };
    // The edge's depth runs from 0.25 to 0.75, so the foot halfway has 0.5, and the snap of 2
    // takes in y = 42 but not 43. Pixel (1, 1) lies inside the polygon, yet probing it reports no
    // hit, although PolygonTest finds insides.
    const Case cases[] = {
        {&t, 15, 15, true, 11, 0, 15, 15, 0.5},  {&t, 25, 25, false, 0, 0, 0, 0, 0},
        {&tf, 12, 12, true, 12, 0, 12, 12, 0.5}, {&e, 20, 42, true, 13, 1, 20, 40, 0.5},
        {&e, 20, 43, false, 0, 0, 0, 0, 0},      {&v, 52, 48, true, 14, 2, 50, 50, 0.125},
        {&v, 53, 50, false, 0, 0, 0, 0, 0},      {&p, 1, 1, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ProbeInfo info;
        // Probing takes the pixel by non-const reference, so the const case's values are copied
        // first.
        int x = c.x, y = c.y;
        ASSERT_EQ(c.entity->Probing(x, y, snap, info), c.hit) << c.id << " at " << c.x << "," << c.y;
        if (!c.hit) continue;
        EXPECT_EQ(info.ids, (std::list<long>{id::invalidID, c.id}));
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_DOUBLE_EQ(info.screenX, c.sx);
        EXPECT_DOUBLE_EQ(info.screenY, c.sy);
        EXPECT_DOUBLE_EQ(info.depth, c.depth);
    }
}
} // namespace
