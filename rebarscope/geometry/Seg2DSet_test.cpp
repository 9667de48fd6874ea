// Polygon measures, containment and relations: tables of the codes, and properties over random simple
// polygons with straight and arc edges checked against finely flattened copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/geometry/testing/PolygonFixtures.h"

using namespace rebarscope;
using namespace rebarscope::fixtures;

namespace {

// The square (0,0)-(10,10) with a notch from the top down to y = 4 between x = 4 and x = 6.
const TWXPoly kNotched = Poly({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}});

// ------------------------------------------------------------------ flattened reference geometry

double ShoelaceCcw(const std::vector<TWPoint>& R) {
    // The products telescope round the closed ring, the modulo joining the last point to the
    // first. The unit square taken counter-clockwise gives 1, and an empty ring gives 0.
    double s = 0;
    for (size_t i = 0; i < R.size(); ++i) {
        const TWPoint &a = R[i], &b = R[(i + 1) % R.size()];
        s += a.X * b.Y - b.X * a.Y;
    }
    return s / 2;
}

// Projects P on the segment's line as the fraction t and clamps t to the ends. For P (5, 3) and
// the segment (0, 0)-(4, 0), t is 20 / 16 = 1.25, clamped to 1, so the distance is measured from
// (4, 0). A segment of no length takes t = 0 and measures from A, which avoids dividing by zero.
double PointSegDistance(const TWPoint& P, const TWPoint& A, const TWPoint& B) {
    const double dx = B.X - A.X, dy = B.Y - A.Y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}

// Takes the least distance to any edge, the closing one included. The starting value 1e300 is what
// an empty ring returns, so it reads as far from everything.
double RingDistance(const std::vector<TWPoint>& R, const TWPoint& P) {
    double d = 1e300;
    for (size_t i = 0; i < R.size(); ++i)
        d = std::min(d, PointSegDistance(P, R[i], R[(i + 1) % R.size()]));
    return d;
}

// Two segments that do not cross are nearest at an end of one of them, so four point distances are
// enough once a crossing has been ruled out.
double SegSegDistance(const TWPoint& a, const TWPoint& b, const TWPoint& c, const TWPoint& d) {
    if (SegmentsCross(a, b, c, d)) return 0;
    return std::min({PointSegDistance(a, c, d), PointSegDistance(b, c, d), PointSegDistance(c, a, b),
                     PointSegDistance(d, a, b)});
}

// No two edges of the ring that are not neighbours come within Margin of each other.
bool IsSimpleRing(const std::vector<TWPoint>& R, double Margin) {
    const size_t n = R.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            // The first and last edges share vertex 0. They are neighbours although their indexes
            // are far apart, and without this skip every closed ring would fail with distance 0.
            if (i == 0 && j == n - 1) continue;
            if (SegSegDistance(R[i], R[(i + 1) % n], R[j], R[(j + 1) % n]) < Margin) return false;
        }
    return true;
}

// Even-odd rule: each edge crossed by the ray from P towards larger X flips the answer. The strict
// test on one side only counts a vertex level with P once for the two edges passing through it,
// and it passes over horizontal edges, so the division never sees equal Y values. An empty ring
// never enters the loop and gives false.
bool InsideByCrossings(const std::vector<TWPoint>& R, const TWPoint& P) {
    bool in = false;
    for (size_t i = 0, j = R.size() - 1; i < R.size(); j = i++) {
        if ((R[i].Y > P.Y) != (R[j].Y > P.Y) &&
            P.X < (R[j].X - R[i].X) * (P.Y - R[i].Y) / (R[j].Y - R[i].Y) + R[i].X)
            in = !in;
    }
    return in;
}

// A star-shaped polygon round the origin, counter-clockwise, about half of its edges arcs bulging either
// way; regenerated until its flattened outline is simple.
TWXPoly RandomPolygon(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    for (;;) {
        // Gives 4 to 10 vertices.
        const int n = 4 + static_cast<int>(u(rng) * 7);
        TWXPoly p;
        for (int i = 0; i < n; ++i) {
            // The jitter is at most 0.4 of a step either way, so the angles stay in increasing
            // order. Neighbours are at most 1.8 steps apart, which is 162 degrees for four
            // vertices, so the origin stays inside the straight-edged outline.
            const double a = TwoPi * (i + 0.8 * (u(rng) - 0.5)) / n;
            const double r = 6 + 4 * u(rng);
            p.push_back(WXPoint(r * std::cos(a), r * std::sin(a), 0, ekLine));
        }
        for (int i = 0; i < n; ++i) {
            if (u(rng) < 0.5) continue;
            const TWXPoint &v = p[i], &w = p[(i + 1) % n];
            const double chord = std::hypot(w.X - v.X, w.Y - v.Y);
            // An arc needs a radius of at least half its chord, and the factor 0.55 keeps clear of
            // that limit. A chord of 10 gets a radius between 5.5 and 30.5. The shape is stored in
            // the vertex where the edge starts.
            p[i].R = chord * (0.55 + 2.5 * u(rng));
            p[i].Kind = u(rng) < 0.5 ? ekMinorArcCCW : ekMinorArcCW;
        }
        // An arc bulging inwards can run into other edges, so such a polygon is thrown away and
        // drawn again. The margin of 0.02 is twenty times the tolerance of 0.001 that the tests
        // pass, so near contacts do not blur the expected answers.
        if (IsSimpleRing(Flatten(p, 48), 0.02)) return p;
    }
}

} // namespace

// ------------------------------------------------------------------ measures

TEST(Seg2DSet, AreaOrientationAndReversal) {
    TWXPoly square = Rect(0, 0, 1, 1); // counter-clockwise
    EXPECT_NEAR(TCSeg2DSet::SignedArea(square), -1, 1e-12);
    EXPECT_FALSE(TCSeg2DSet::IsClockwise(square));
    TCSeg2DSet::Reverse(square);
    EXPECT_NEAR(TCSeg2DSet::SignedArea(square), 1, 1e-12);
    EXPECT_TRUE(TCSeg2DSet::IsClockwise(square));
    EXPECT_EQ(double(square[0].X), 0);
    EXPECT_EQ(double(square[0].Y), 1); // old last vertex first

    // A square whose bottom edge bulges down by a half disc: the bulge stays where it was.
    TWXPoly bulged = Rect(0, 0, 10, 10);
    // The bottom edge is 10 long, so a radius of 5 is exactly half the chord and the arc is a half
    // circle. Run counter-clockwise from left to right, it passes below the edge and adds 25 Pi /
    // 2, about 39.27, to the 100 of the square.
    bulged[0].R = 5;
    bulged[0].Kind = ekMinorArcCCW;
    const double area = -(100 + Pi * 25 / 2);
    EXPECT_NEAR(TCSeg2DSet::SignedArea(bulged), area, 1e-9);
    TWRect box;
    TCSeg2DSet::GetBoundRect(bulged, box);
    EXPECT_NEAR(box.MinY, -5, 1e-9);
    TCSeg2DSet::Reverse(bulged);
    EXPECT_NEAR(TCSeg2DSet::SignedArea(bulged), -area, 1e-9);
    // Reversing four vertices moves edge 0 to index 2, because edge i becomes edge n - 2 - i,
    // wrapped. The arc's turn flips with the direction of travel, and its middle must still be (5,
    // -5).
    EXPECT_EQ(bulged[2].Kind, ekMinorArcCW);
    const TWPoint mid = TCSeg2D::MidPoint(TCSeg2DSet::GetEdge(bulged, 2));
    EXPECT_NEAR(mid.X, 5, 1e-9);
    EXPECT_NEAR(mid.Y, -5, 1e-9);

    TWRect untouched = WRect(1, 2, 3, 4);
    TCSeg2DSet::GetBoundRect({}, untouched);
    EXPECT_EQ(untouched.MaxY, 4);
    TWXPoly none;
    TCSeg2DSet::Reverse(none);
    EXPECT_EQ(TCSeg2DSet::Area(none), 0);
}

TEST(Seg2DSet, AxisRectangles) {
    struct Case {
        const char* name;
        TWXPoly poly;
        bool result;
    };
    TWXPoly arc = Rect(0, 0, 4, 2);
    // A radius of 5 is ample for this side of length 2, so the edge is a valid arc and the
    // rectangle must be refused for its kind alone.
    arc[1].Kind = ekMinorArcCCW;
    arc[1].R = 5;
    // The refused cases each break one condition: the five-vertex outline covers the same
    // rectangle but has one edge too many, and the slanted one is out by only 0.01. The box is
    // compared only where the polygon is accepted.
    const std::vector<Case> cases = {
        {"x first", Poly({{4, 2}, {4, 0}, {0, 0}, {0, 2}}), true},
        {"y first", Rect(0, 0, 4, 2), true},
        {"clockwise", Poly({{0, 0}, {0, 2}, {4, 2}, {4, 0}}), true},
        {"fifth collinear vertex", Poly({{0, 0}, {2, 0}, {4, 0}, {4, 2}, {0, 2}}), false},
        {"an arc edge", arc, false},
        {"slanted", Poly({{0, 0}, {4, 0.01}, {4, 2}, {0, 2}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWRect R;
        EXPECT_EQ(TCSeg2DSet::IsAxisRect(c.poly, R), c.result);
        if (c.result) {
            EXPECT_EQ(R.MinX, 0);
            EXPECT_EQ(R.MinY, 0);
            EXPECT_EQ(R.MaxX, 4);
            EXPECT_EQ(R.MaxY, 2);
        }
    }
}

TEST(Seg2DSet, IndexesAndSmallRoutines) {
    const TWXPoly tri = Poly({{0, 0}, {6, 0}, {0, 3}});
    // Edge 2 is the closing edge, from (0, 3) back to (0, 0).
    EXPECT_EQ(double(TCSeg2DSet::GetEdge(tri, 2).EndX), 0);
    EXPECT_EQ(double(TCSeg2DSet::GetEdge(tri, 2).StartY), 3);
    EXPECT_THROW(TCSeg2DSet::GetEdge(tri, 3), vcl::ERangeError);
    EXPECT_THROW(TCSeg2DSet::GetEdge(tri, -1), vcl::ERangeError);
    // With three vertices, -1 becomes 2, -3 becomes 0 and 4 wraps to 1. An index of -4 is still -1
    // after one count back, so it raises.
    EXPECT_EQ(double(GetPolyEdge(tri, -1).StartY), 3);
    EXPECT_EQ(double(GetPolyEdge(tri, -3).StartX), 0);
    EXPECT_EQ(double(GetPolyEdge(tri, 4).StartX), 6);
    EXPECT_THROW(GetPolyEdge(tri, -4), vcl::ERangeError);
    EXPECT_EQ(double(GetPolyVertex(tri, -2).X), 6);
    EXPECT_THROW(GetPolyVertex({}, 0), vcl::ERangeError);

    // The mean of the vertices: (0 + 6 + 0) / 3 = 2 and (0 + 0 + 3) / 3 = 1.
    const TWPoint avg = TCPoint2D::Average(tri);
    EXPECT_DOUBLE_EQ(double(avg.X), 2);
    EXPECT_DOUBLE_EQ(double(avg.Y), 1);
    EXPECT_THROW(TCPoint2D::Average({}), vcl::ERangeError);
    const TWPoint c = RectCenter(WRect(0, 2, 4, 10));
    EXPECT_EQ(double(c.X), 2);
    EXPECT_EQ(double(c.Y), 6);

    TWXPoly moved = tri;
    // The shift is To minus From, here (2, -1), so vertex (6, 0) lands on (8, -1). From need not
    // be a vertex of the polygon.
    TCSeg2DSet::MovePoly(moved, WPoint(1, 1), WPoint(3, 0));
    EXPECT_EQ(double(moved[1].X), 8);
    EXPECT_EQ(double(moved[1].Y), -1);
}

// ------------------------------------------------------------------ containment

TEST(Seg2DSet, PointRelations) {
    // The upper half disc of radius 10 round the origin: an arc and its diameter.
    const TWXPoly half = {WXPoint(10, 0, 10, ekMinorArcCCW), WXPoint(-10, 0, 0, ekLine)};
    struct Case {
        const char* name;
        TWXPoly poly;
        TWPoint p;
        PRR expected;
    };
    // Many points sit close to a change of answer. At tolerance 0.001 a point 0.0005 off a side is
    // on it, while (-0.01, -0.01) is about 0.014 from the corner and is out. For the half disc,
    // (7, 7) is about 9.90 from the centre and (7.5, 7) about 10.26, on either side of the radius
    // 10, and (6, 8) is exactly 10 away.
    const std::vector<Case> cases = {
        {"square inside", Rect(0, 0, 10, 10), WPoint(5, 5), PrrIn},
        {"square outside", Rect(0, 0, 10, 10), WPoint(15, 5), PrrOut},
        {"square on a side", Rect(0, 0, 10, 10), WPoint(10, 5), PrrOn},
        {"square at a vertex", Rect(0, 0, 10, 10), WPoint(0, 0), PrrOn},
        {"square near a vertex, out", Rect(0, 0, 10, 10), WPoint(-0.01, -0.01), PrrOut},
        {"square near a vertex, in", Rect(0, 0, 10, 10), WPoint(0.01, 0.01), PrrIn},
        {"within tol of a side", Rect(0, 0, 10, 10), WPoint(10.0005, 5), PrrOn},
        {"in the notch", kNotched, WPoint(5, 8), PrrOut},
        {"below the notch", kNotched, WPoint(5, 2), PrrIn},
        {"at the notch's inner corner", kNotched, WPoint(6, 4), PrrOn},
        {"half disc near its diameter", half, WPoint(0, 0.01), PrrIn},
        {"half disc near the arc's end", half, WPoint(9.9, 0.05), PrrIn},
        {"half disc below its diameter", half, WPoint(0, -0.01), PrrOut},
        {"half disc inside the bulge", half, WPoint(7, 7), PrrIn},
        {"half disc outside the bulge", half, WPoint(7.5, 7), PrrOut},
        {"on the arc", half, WPoint(0, 10), PrrOn},
        {"on the arc off the axes", half, WPoint(6, 8), PrrOn},
        {"disc centre", Disc(0, 0, 5), WPoint(0, 0), PrrIn},
        {"disc just inside the lower arc", Disc(0, 0, 5), WPoint(0, -4.99), PrrIn},
        {"disc just outside", Disc(0, 0, 5), WPoint(0, -5.01), PrrOut},
        {"disc at a vertex", Disc(0, 0, 5), WPoint(-5, 0), PrrOn},
        {"empty polygon", {}, WPoint(0, 0), PrrOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCSeg2DSet::PointRelation(c.poly, c.p, 0.001), c.expected);
        // IsPointInside has to agree with the three-way code: with the boundary included
        // everything but PrrOut counts, without it only PrrIn does.
        EXPECT_EQ(TCSeg2DSet::IsPointInside(c.poly, c.p, 0.001, true), c.expected != PrrOut);
        EXPECT_EQ(TCSeg2DSet::IsPointInside(c.poly, c.p, 0.001, false), c.expected == PrrIn);
    }
}

// ------------------------------------------------------------------ relations

TEST(Seg2DSet, PolygonRelationCodes) {
    const TWXPoly big = Rect(0, 0, 10, 10);
    TWXPoly sameReversed = Poly({{10, 10}, {10, 0}, {0, 0}, {0, 10}});
    struct Case {
        const char* name;
        TWXPoly a, b;
        TPolyRelation expected;
    };
    // Several cases show that boxes or vertices alone do not settle the code. The L and the square
    // in its corner have overlapping boxes but lie apart. The square (2, 2)-(8, 8) has all its
    // vertices in the notched polygon, yet its top edge at y = 8 leaves through the notch between
    // x = 4 and x = 6. The disc of radius 6 holds no corner of the big square, those being about
    // 7.07 from its centre. Empty input is not symmetric: an empty A gives prNoVertex, an empty B
    // alone gives prApart.
    const std::vector<Case> cases = {
        {"boxes apart", big, Rect(20, 0, 30, 10), prApart},
        {"apart in an L's corner", Poly({{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}}),
         Rect(5, 5, 9, 9), prApart},
        {"inside", Rect(2, 2, 8, 8), big, prInside},
        {"encloses", big, Rect(2, 2, 8, 8), prEncloses},
        {"inside, common corner", Rect(0, 0, 5, 5), big, prInsideTouching},
        {"encloses, common corner", big, Rect(0, 0, 5, 5), prEnclosesTouching},
        {"corners poke into each other", big, Rect(5, 5, 15, 15), prCrossing},
        {"a cross", Rect(-5, 4, 15, 6), big, prCrossing},
        {"sharing a side", big, Rect(10, 0, 20, 10), prTouching},
        {"sharing a corner", big, Rect(10, 10, 20, 20), prTouching},
        {"same outline", big, big, prSame},
        {"same outline, other start and direction", big, sameReversed, prSame},
        {"all vertices inside, an edge through the notch", Rect(2, 2, 8, 8), kNotched, prCrossing},
        {"disc touching all four sides", Disc(5, 5, 5), big, prInsideTouching},
        {"square touching the disc from inside", big, Disc(5, 5, 5), prEnclosesTouching},
        {"disc inside", Disc(5, 5, 3), big, prInside},
        {"disc crossing", Disc(5, 5, 6), big, prCrossing},
        {"disc beside, touching", Disc(15, 5, 5), big, prTouching},
        {"disc beside, apart", Disc(16, 5, 5), big, prApart},
        {"neither has a vertex", {}, {}, prNoVertex},
        {"A has no vertex", {}, big, prNoVertex},
        {"B has no vertex", big, {}, prApart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCSeg2DSet::PolygonRelation(c.a, c.b, 0.001), c.expected);
    }
}

// ------------------------------------------------------------------ properties over random polygons

TEST(Seg2DSetProperty, AreaMatchesTheFlattenedPolygon) {
    // A fixed seed makes runs repeatable with one standard library. The engine's numbers are
    // prescribed by the C++ standard, but what uniform_real_distribution makes of them is not, so
    // another library may draw other polygons.
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const TWXPoly p = RandomPolygon(rng);
        // Chords miss a thin sliver beside each arc, so the copy has to be very fine to agree to
        // 1e-5 of the area, which is 0.002 for an area of 200.
        const double flat = ShoelaceCcw(Flatten(p, 4000));
        // Signed area is positive for clockwise outlines, the shoelace sum for counter-clockwise ones.
        EXPECT_NEAR(TCSeg2DSet::SignedArea(p), -flat, 1e-5 * std::fabs(flat));
        EXPECT_NEAR(TCSeg2DSet::Area(p), std::fabs(flat), 1e-5 * std::fabs(flat));
    }
}

TEST(Seg2DSetProperty, ContainmentAgreesWithCrossingsAwayFromTheBoundary) {
    std::mt19937 rng(77);
    // The vertices lie at most 10 from the origin, so the range of 13 either way yields points on
    // both sides of the outline.
    std::uniform_real_distribution<double> u(-13, 13);
    int inside = 0, outside = 0;
    for (int trial = 0; trial < 30; ++trial) {
        const TWXPoly p = RandomPolygon(rng);
        const std::vector<TWPoint> ring = Flatten(p, 400);
        for (int k = 0; k < 60; ++k) {
            const TWPoint q = WPoint(u(rng), u(rng));
            // Close to the outline the chords and the true arcs can disagree, and PointRelation
            // may answer PrrOn, which the crossing count cannot express.
            if (RingDistance(ring, q) < 0.05) continue;
            const bool expected = InsideByCrossings(ring, q);
            (expected ? inside : outside)++;
            ASSERT_EQ(TCSeg2DSet::PointRelation(p, q, 0.001), expected ? PrrIn : PrrOut)
                << "trial " << trial << " point " << q.X << ", " << q.Y;
        }
        // Points on the outline itself, arcs included.
        for (const TWXLine& L : TCSeg2DSet::GetEdges(p)) {
            const TWPoint m = TCSeg2D::PointAtDistance(L, true, TCSeg2D::Length(L) * 0.37);
            EXPECT_EQ(TCSeg2DSet::PointRelation(p, m, 0.001), PrrOn);
        }
    }
    // Guards against a hollow pass: of at most 1800 points, enough must have survived the distance
    // filter on each side.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
}

TEST(Seg2DSetProperty, ReversingFlipsTheAreaAndNothingElse) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-12, 12);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const TWXPoly p = RandomPolygon(rng);
        TWXPoly r = p;
        TCSeg2DSet::Reverse(r);
        EXPECT_NEAR(TCSeg2DSet::SignedArea(r), -TCSeg2DSet::SignedArea(p), 1e-9);
        TWRect b1, b2;
        TCSeg2DSet::GetBoundRect(p, b1);
        TCSeg2DSet::GetBoundRect(r, b2);
        EXPECT_NEAR(b1.MinX, b2.MinX, 1e-9);
        EXPECT_NEAR(b1.MinY, b2.MinY, 1e-9);
        EXPECT_NEAR(b1.MaxX, b2.MaxX, 1e-9);
        EXPECT_NEAR(b1.MaxY, b2.MaxY, 1e-9);
        // Every edge is the old one run backwards.
        const size_t n = p.size();
        for (size_t a = 0; a < n; ++a) {
            // Vertex a of the reversed polygon is old vertex n - 1 - a, so its edge a is old edge
            // n - 2 - a. Adding n first keeps the unsigned value from going below zero: for n = 4
            // and a = 3, (8 - 2 - 3) % 4 = 3. The final false in the comparison makes direction
            // count, hence the reversal of the old edge.
            TWXLine back = TCSeg2DSet::GetEdge(p, static_cast<int32_t>((2 * n - 2 - a) % n));
            TCSeg2D::Reverse(back);
            EXPECT_TRUE(
                TCSeg2D::IsSameLine(TCSeg2DSet::GetEdge(r, static_cast<int32_t>(a)), back, 1e-9, false));
        }
        for (int k = 0; k < 20; ++k) {
            const TWPoint q = WPoint(u(rng), u(rng));
            EXPECT_EQ(TCSeg2DSet::PointRelation(r, q, 0.001), TCSeg2DSet::PointRelation(p, q, 0.001));
        }
        EXPECT_EQ(TCSeg2DSet::PolygonRelation(p, r, 0.001), prSame);
        // Reversal only moves values and swaps kinds, so doing it twice must restore the numbers
        // exactly, without a tolerance.
        TWXPoly twice = r;
        TCSeg2DSet::Reverse(twice);
        for (size_t a = 0; a < n; ++a) {
            EXPECT_EQ(double(twice[a].X), double(p[a].X));
            EXPECT_EQ(double(twice[a].Y), double(p[a].Y));
            EXPECT_EQ(double(twice[a].R), double(p[a].R));
            EXPECT_EQ(twice[a].Kind, p[a].Kind);
        }
    }
}

TEST(Seg2DSetProperty, RelationsOfShiftedAndShrunkCopies) {
    std::mt19937 rng(99);
    int nested = 0;
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const TWXPoly p = RandomPolygon(rng);
        EXPECT_EQ(TCSeg2DSet::PolygonRelation(p, p, 0.001), prSame);
        TWXPoly far = p;
        // Vertices lie within 10 of the origin and a bulge adds less than 7, so the outline is
        // under 34 wide and a shift of 40 separates the boxes.
        TCSeg2DSet::Translate(far, 40, 0);
        EXPECT_EQ(TCSeg2DSet::PolygonRelation(p, far, 0.001), prApart);

        TWXPoly small = p;
        for (TWXPoint& v : small) {
            v.X = v.X * 0.4;
            v.Y = v.Y * 0.4;
            // The radius has to shrink with the coordinates. With the same factor every arc keeps
            // its angle, so the copy is a true scale model.
            v.R = v.R * 0.4;
        }
        const std::vector<TWPoint> ring = Flatten(p, 400);
        // Arcs bulging inwards can bring the outline across its own shrunken copy, so nesting is
        // not guaranteed. Only trials where every sampled point of the copy is inside by more than
        // 0.05 go on to the relation checks, and the count at the end makes sure that enough of
        // them did.
        bool clearlyInside = true;
        for (const TWPoint& q : Flatten(small, 100))
            clearlyInside = clearlyInside && InsideByCrossings(ring, q) && RingDistance(ring, q) > 0.05;
        if (!clearlyInside) continue;
        ++nested;
        EXPECT_EQ(TCSeg2DSet::PolygonRelation(small, p, 0.001), prInside);
        EXPECT_EQ(TCSeg2DSet::PolygonRelation(p, small, 0.001), prEncloses);
    }
    EXPECT_GT(nested, 10);
}

// Where a line meets an outline: the same points, in the same order, as trying the line against every edge,
// for lines through vertices, beside and along edges a hair to a few tenths off, near upright, and with
// tolerances up to 0.05.
TEST(Seg2DSetProperty, LineMeetingPointsAsByEveryEdge) {
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> unit(0, 1);
    // The distances straddle the tolerances in use: 0.0005 is within the usual 0.001, 0.003 and
    // 0.02 are within some of the larger ones, and 0.06 is just beyond the largest, 0.05.
    const double offsets[] = {0, 0.0005, 0.003, 0.02, 0.06, 0.3, 3};
    size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        TWXPoly p;
        if (round % 3 == 0) {
            // Scaled by 1000, the notched square offers parallel edges and two top edges on one
            // line, so a single line can overlap both.
            p = kNotched;
            for (TWXPoint& v : p)
                v.X *= 1000, v.Y *= 1000;
        } else {
            // A star of 6 to 44 vertices, alternating between radius 5000 and a random inner
            // radius from 1000 to 4000.
            const size_t n = 3 + static_cast<size_t>(unit(rng) * 20);
            for (size_t i = 0; i < 2 * n; ++i) {
                const double a = Pi * static_cast<double>(i) / static_cast<double>(n);
                const double r = i % 2 == 0 ? 5000 : 1000 + 3000 * unit(rng);
                p.push_back(WXPoint(r * std::cos(a), r * std::sin(a), 0, ekLine));
            }
        }
        // The modulo keeps the index valid even if rounding brings the product up to the size.
        const size_t k = static_cast<size_t>(unit(rng) * static_cast<double>(p.size())) % p.size();
        const TWXPoint &v = p[k], &w = p[(k + 1) % p.size()];
        const double off = offsets[static_cast<size_t>(unit(rng) * 7) % 7];
        TWPoint c{v.X, v.Y};
        double a = std::atan2(w.Y - v.Y, w.X - v.X);
        // The polygon goes by round modulo 3, the tolerance by 4 and the line by 5. These share no
        // factor, so all 60 combinations occur, 50 times each in 3000 rounds.
        switch (round % 5) {
        case 0: // anyhow
            c = {8000 * (unit(rng) - 0.5), 8000 * (unit(rng) - 0.5)};
            a = Pi * unit(rng);
            break;
        case 1: // along an edge, off it to one side
            // (-sin a, cos a) is the unit normal to the left of the edge, so the line runs
            // parallel to it at the distance off.
            c = {v.X - off * std::sin(a), v.Y + off * std::cos(a)};
            break;
        case 2: // through a vertex, or beside it
            c = {v.X + off, v.Y};
            a = Pi * unit(rng);
            break;
        case 3: // near upright, beside a vertex
            c = {v.X + off, v.Y};
            // The tilt is at most 5e-7 radians, which over 20000 units drifts by 0.01, the same
            // order as the offsets and tolerances.
            a = Pi / 2 + (unit(rng) - 0.5) * 1e-6;
            break;
        default: // across an edge, ending beside it
            // The angle has to be turned before c is worked out, since c lies off along the turned
            // direction. The line then passes the vertex and stops that far beyond it, or exactly
            // on it when off is 0.
            a += Pi / 2;
            c = {v.X + off * std::cos(a), v.Y + off * std::sin(a)};
            break;
        }
        // Apart from the case that ends at c, the line reaches 20000 both ways, past the outline
        // on either side: the farthest pair, (-4000, -4000) and (10000, 10000), is about 19799
        // apart.
        const double len = round % 5 == 4 ? 0 : 20000;
        const TWXLine line = WXLine(c.X - 20000 * std::cos(a), c.Y - 20000 * std::sin(a),
                                    c.X + len * std::cos(a), c.Y + len * std::sin(a), 0, ekLine);
        const double tol = round % 4 == 0 ? 0.05 * unit(rng) : 0.001;
        // The reference tries every edge in index order. Overlaps add no point, and a vertex on
        // the line is found by both its edges, so repeats are removed before comparing.
        TWPointArray expected;
        for (const TWXLine& e : TCSeg2DSet::GetEdges(p)) {
            TWPoint p1, p2;
            const TSegIntersection r = TCSeg2D::IntersectWith(line, e, tol, p1, p2);
            if (r == siOne || r == siTwo) expected.push_back(p1);
            if (r == siTwo) expected.push_back(p2);
        }
        RemoveDuplicatePoints(expected, DefaultTol);
        TWPointArray points;
        TCSeg2DSet::LineIntersectionPoints(p, line, tol, false, points);
        // The sizes must agree before the loop, which indexes both arrays by the length of one.
        ASSERT_EQ(points.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < points.size(); ++i) {
            // Compared without tolerance: any shortcut past edges has to leave the very same
            // doubles in the same order, so even a change in the order of arithmetic can show
            // here.
            EXPECT_EQ(points[i].X, expected[i].X) << "round " << round;
            EXPECT_EQ(points[i].Y, expected[i].Y) << "round " << round;
        }
        found += points.size();
    }
    // Requires more than one point a round on average, so the comparison cannot succeed on empty
    // lists alone.
    EXPECT_GT(found, 3000u);
}
