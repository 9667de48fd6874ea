// Offsets of straight and arc outlines: the moved edges, the map back to the input edges, the largest
// piece, and the refusals that hand the input back unchanged.
#include "rebarscope/model/OffsetPoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "platform/win32/Responder.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope {
namespace {

TWXPoly Rect(double x0, double y0, double x1, double y1) {
    return {WXPoint(x0, y0, 0, 0), WXPoint(x1, y0, 0, 0), WXPoint(x1, y1, 0, 0), WXPoint(x0, y1, 0, 0)};
}
TWXPoly Reversed(TWXPoly p) {
    TCSeg2DSet::Reverse(p);
    return p;
}
TWRect Box(const TWXPoly& p) {
    TWRect r;
    TCSeg2DSet::GetBoundRect(p, r);
    return r;
}
TIntegerArray Identity(size_t n) {
    TIntegerArray m(n);
    std::iota(m.begin(), m.end(), 0);
    return m;
}
// Distance from the middle of an outline edge to the carrier of a straight input edge.
double DistanceToCarrier(const TWXLine& Moved, const TWXLine& Orig) {
    const double mx = (Moved.StartX + Moved.EndX) / 2, my = (Moved.StartY + Moved.EndY) / 2;
    const double dx = Orig.EndX - Orig.StartX, dy = Orig.EndY - Orig.StartY;
    return std::fabs((mx - Orig.StartX) * dy - (my - Orig.StartY) * dx) / std::hypot(dx, dy);
}

struct OffsetCase {
    const char* Name;
    TWXPoly Poly;
    double Dist;
    TWRect Expected;
};

TEST(OffsetPoly, RectanglesMoveEveryEdgeByTheDistanceAndMapEachEdgeBack) {
    const TWXPoly ccw = Rect(0, 0, 1500, 1200);
    const OffsetCase cases[] = {
        {"inward ccw", ccw, -100, {100, 100, 1400, 1100}},
        {"inward cw", Reversed(ccw), -100, {100, 100, 1400, 1100}},
        {"outward ccw", ccw, 100, {-100, -100, 1600, 1300}},
        {"outward cw", Reversed(ccw), 250, {-250, -250, 1750, 1450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIntegerArray map;
        TWXPoly out;
        ASSERT_TRUE(TOffsetPoly::OffsetUniform(c.Poly, c.Dist, true, map, out));
        ASSERT_EQ(out.size(), 4u);
        const TWRect r = Box(out);
        EXPECT_NEAR(r.MinX, c.Expected.MinX, 1e-6);
        EXPECT_NEAR(r.MinY, c.Expected.MinY, 1e-6);
        EXPECT_NEAR(r.MaxX, c.Expected.MaxX, 1e-6);
        EXPECT_NEAR(r.MaxY, c.Expected.MaxY, 1e-6);
        EXPECT_NEAR(TCSeg2DSet::Area(out), (r.MaxX - r.MinX) * (r.MaxY - r.MinY), 1e-3);
        // Every outline edge lies at the distance from the input edge it is mapped to, so each of the four
        // input edges appears exactly once.
        ASSERT_EQ(map.size(), out.size());
        TIntegerArray sorted = map;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, Identity(4));
        for (size_t k = 0; k < out.size(); ++k)
            EXPECT_NEAR(
                DistanceToCarrier(TCSeg2DSet::GetEdge(out, int32_t(k)), TCSeg2DSet::GetEdge(c.Poly, map[k])),
                std::fabs(c.Dist), 1e-6);
    }
}

TEST(OffsetPoly, PerEdgeDistancesMoveOnlyTheirOwnEdges) {
    TIntegerArray map;
    TWXPoly out;
    // Edge 0 runs along y = 0, edge 1 along x = 1500; the others stay.
    ASSERT_TRUE(TOffsetPoly::Offset(Rect(0, 0, 1500, 1200), {-200, 300, 0, 0}, true, map, out));
    const TWRect r = Box(out);
    EXPECT_NEAR(r.MinY, 200, 1e-6);
    EXPECT_NEAR(r.MaxX, 1800, 1e-6);
    EXPECT_NEAR(r.MinX, 0, 1e-6);
    EXPECT_NEAR(r.MaxY, 1200, 1e-6);
}

// A half disc of radius 1000 above the X axis: the straight edge and the arc both move.
TEST(OffsetPoly, ArcEdgesChangeTheirRadiusWithTheOffset) {
    const TWXPoly half = {WXPoint(-1000, 0, 0, ekLine), WXPoint(1000, 0, 1000, ekMinorArcCCW)};
    // Two vertices are refused as degenerate; the same disc with a vertex at the apex is not.
    const TWXPoly disc = {WXPoint(-1000, 0, 0, ekLine), WXPoint(1000, 0, 1000, ekMinorArcCCW),
                          WXPoint(0, 1000, 1000, ekMinorArcCCW)};
    struct {
        double Dist, Radius, Chord;
    } const cases[] = {{-100, 900, 100}, {100, 1100, -100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dist);
        TIntegerArray map;
        TWXPoly out;
        EXPECT_FALSE(TOffsetPoly::OffsetUniform(half, c.Dist, true, map, out));
        ASSERT_TRUE(TOffsetPoly::OffsetUniform(disc, c.Dist, true, map, out));
        const TWRect r = Box(out);
        EXPECT_NEAR(r.MinY, c.Chord, 1e-6);
        EXPECT_NEAR(r.MaxY, c.Radius, 1e-6);
        // The circular segment of radius R above the chord at height h.
        const double R = c.Radius, h = c.Chord;
        const double segment = R * R * std::acos(h / R) - h * std::sqrt(R * R - h * h);
        EXPECT_NEAR(TCSeg2DSet::Area(out), segment, 1e-3 * segment);
        bool sawArc = false;
        for (const TWXPoint& v : out)
            if (v.Kind != ekLine) {
                sawArc = true;
                EXPECT_NEAR(double(v.R), c.Radius, 1e-6);
            }
        EXPECT_TRUE(sawArc);
    }
}

// A big square and a small one joined by a neck 100 wide: an inset of 100 pinches the neck off.
TEST(OffsetPoly, APolygonSplitInTwoKeepsTheLargerPieceUnlessOnlyOneIsAsked) {
    const TWXPoly dumbbell = {WXPoint(0, 0, 0, 0),       WXPoint(2000, 0, 0, 0),    WXPoint(2000, 950, 0, 0),
                              WXPoint(3000, 950, 0, 0),  WXPoint(3000, 500, 0, 0),  WXPoint(4000, 500, 0, 0),
                              WXPoint(4000, 1500, 0, 0), WXPoint(3000, 1500, 0, 0), WXPoint(3000, 1050, 0, 0),
                              WXPoint(2000, 1050, 0, 0), WXPoint(2000, 2000, 0, 0), WXPoint(0, 2000, 0, 0)};
    TIntegerArray map;
    TWXPoly out;
    EXPECT_FALSE(TOffsetPoly::OffsetUniform(dumbbell, -100, true, map, out));
    EXPECT_EQ(out.size(), dumbbell.size());
    EXPECT_EQ(map, Identity(dumbbell.size()));

    ASSERT_TRUE(TOffsetPoly::OffsetUniform(dumbbell, -100, false, map, out));
    EXPECT_NEAR(TCSeg2DSet::Area(out), 1800.0 * 1800.0, 1e-3);
    const TWRect r = Box(out);
    EXPECT_NEAR(r.MinX, 100, 1e-6);
    EXPECT_NEAR(r.MaxX, 1900, 1e-6);
}

TEST(OffsetPoly, AnOffsetThatTurnsThePolygonInsideOutFailsAndHandsTheInputBack) {
    const TWXPoly narrow = Rect(0, 0, 1000, 150);
    TIntegerArray map;
    TWXPoly out;
    EXPECT_FALSE(TOffsetPoly::OffsetUniform(narrow, -100, false, map, out));
    ASSERT_EQ(out.size(), narrow.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(double(out[i].X), double(narrow[i].X));
        EXPECT_EQ(double(out[i].Y), double(narrow[i].Y));
    }
    EXPECT_EQ(map, Identity(4));

    TWXPoly kept = narrow;
    EXPECT_FALSE(TOffsetPoly::OffsetPolygon(kept, false, -100));
    EXPECT_EQ(kept.size(), 4u);
    TWXPoly moved = Rect(0, 0, 1500, 1200);
    EXPECT_TRUE(TOffsetPoly::OffsetPolygon(moved, true, -100));
    EXPECT_NEAR(TCSeg2DSet::Area(moved), 1300.0 * 1000.0, 1e-3);
}

TEST(OffsetPoly, DegenerateInputIsRefusedWithoutAReport) {
    win32::GetResponder().Clear();
    const TWXPoly two = {WXPoint(0, 0, 0, 0), WXPoint(1000, 0, 0, 0)};
    const TWXPoly flat = {WXPoint(0, 0, 0, 0), WXPoint(1000, 0, 0, 0), WXPoint(2000, 0, 0, 0)};
    const TWXPoly square = Rect(0, 0, 1000, 1000);
    struct {
        const char* Name;
        TWXPoly Poly;
        std::vector<double> Dists;
    } const cases[] = {
        {"empty", {}, {}},
        {"two vertices", two, {-10, -10}},
        {"no area", flat, {-10, -10, -10}},
        {"missing distance", square, {-10, -10, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIntegerArray map{7};
        TWXPoly out{WXPoint(5, 5, 0, 0)};
        EXPECT_FALSE(TOffsetPoly::Offset(c.Poly, c.Dists, false, map, out));
        EXPECT_EQ(out.size(), c.Poly.size());
        EXPECT_EQ(map, Identity(c.Poly.size()));
    }
    EXPECT_TRUE(win32::GetResponder().Log().empty());
    EXPECT_THROW(TOffsetPoly(two, {1, 1}), vcl::Exception);
}

} // namespace
} // namespace rebarscope
