// Polygon difference, cutting by lines, clean-up and self-intersection: the worked cases, and properties
// over random pairs of simple polygons with straight and arc edges, checked against a scan-line area of
// finely flattened copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/PlanarCal.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/geometry/testing/PolygonFixtures.h"

using namespace rebarscope;
using namespace rebarscope::fixtures;

namespace {

double Total(const TWXPolyArray& Pieces) {
    double s = 0;
    for (const TWXPoly& p : Pieces)
        s += TCSeg2DSet::Area(p);
    return s;
}

// ------------------------------------------------------------------ flattened reference geometry

// Sorted X where the horizontal line at y crosses the ring.
std::vector<double> Crossings(const std::vector<TWPoint>& R, double y) {
    std::vector<double> xs;
    for (size_t i = 0, j = R.size() - 1; i < R.size(); j = i++)
        if ((R[i].Y > y) != (R[j].Y > y))
            xs.push_back(R[i].X + (y - R[i].Y) * (R[j].X - R[i].X) / (R[j].Y - R[i].Y));
    std::sort(xs.begin(), xs.end());
    return xs;
}

// Area of the common part of two rings by the midpoint rule over scan lines.
double IntersectionArea(const std::vector<TWPoint>& A, const std::vector<TWPoint>& B) {
    double lo = 1e300, hi = -1e300;
    for (const TWPoint& p : A) {
        lo = std::min(lo, p.Y);
        hi = std::max(hi, p.Y);
    }
    const int lines = 4000;
    const double dy = (hi - lo) / lines;
    double area = 0;
    for (int k = 0; k < lines; ++k) {
        const double y = lo + (k + 0.5) * dy;
        const std::vector<double> a = Crossings(A, y), b = Crossings(B, y);
        for (size_t i = 0; i + 1 < a.size(); i += 2)
            for (size_t j = 0; j + 1 < b.size(); j += 2)
                area += std::max(0.0, std::min(a[i + 1], b[j + 1]) - std::max(a[i], b[j])) * dy;
    }
    return area;
}

bool IsSimpleRing(const std::vector<TWPoint>& R) {
    const size_t n = R.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (SegmentsCross(R[i], R[(i + 1) % n], R[j], R[(j + 1) % n])) return false;
        }
    return true;
}

// A star-shaped polygon round (cx, cy) of about the given size, in either orientation, some edges arcs
// bulging either way; regenerated until its flattened outline is simple.
TWXPoly RandomPolygon(std::mt19937& rng, double cx, double cy, double size) {
    std::uniform_real_distribution<double> u(0, 1);
    for (;;) {
        const int n = 3 + static_cast<int>(u(rng) * 8);
        TWXPoly p;
        for (int i = 0; i < n; ++i) {
            const double a = TwoPi * (i + 0.7 * (u(rng) - 0.5)) / n;
            const double r = size * (0.5 + 0.5 * u(rng));
            p.push_back(WXPoint(cx + r * std::cos(a), cy + r * std::sin(a), 0, ekLine));
        }
        for (int i = 0; i < n; ++i) {
            if (u(rng) < 0.6) continue;
            const TWXPoint &v = p[i], &w = p[(i + 1) % n];
            const double chord = std::hypot(w.X - v.X, w.Y - v.Y);
            p[i].R = chord * (0.6 + 2.5 * u(rng));
            p[i].Kind = u(rng) < 0.5 ? ekMinorArcCCW : ekMinorArcCW;
        }
        if (u(rng) < 0.5) TCSeg2DSet::Reverse(p);
        if (IsSimpleRing(Flatten(p, 64))) return p;
    }
}

void ExpectSoundPieces(const TWXPolyArray& Pieces) {
    for (const TWXPoly& p : Pieces) {
        EXPECT_EQ(TCSeg2DSet::SelfIntersection(p), 0);
        EXPECT_TRUE(IsSimpleRing(Flatten(p, 64)));
        EXPECT_GT(TCSeg2DSet::Area(p), 1);
    }
}

} // namespace

// ------------------------------------------------------------------ difference

TEST(PolygonDifference, DispatchOnTheRelation) {
    const TWXPoly A = Rect(0, 0, 10, 10);
    TWXPolyArray pieces;
    struct Case {
        TWXPoly B;
        TDifferenceStatus Status;
        size_t Count;
        double Area;
    };
    const Case cases[] = {
        {Rect(20, 0, 30, 10), dsUnchanged, 1, 100}, // apart
        {Rect(10, 0, 20, 10), dsUnchanged, 1, 100}, // sharing a side
        {Rect(-5, -5, 15, 15), dsCovered, 0, 0},    // A inside B
        {Rect(0, 0, 10, 10), dsCovered, 0, 0},      // the same outline
        {Rect(5, 5, 15, 15), dsCut, 1, 75},         // overlapping at a corner: an L
        {Rect(3, 3, 7, 7), dsCut, 2, 84},           // enclosed: cut open in two
        {Rect(0, 3, 4, 7), dsCut, 2, 84},           // enclosed, touching A's left side
        {{}, dsUnchanged, 1, 100},                  // no vertices: nothing to take away
        {{WXPoint(5, 5, 0, 0)}, dsUnchanged, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "B with " << c.B.size() << " vertices, expected area " << c.Area);
        EXPECT_EQ(TCSeg2DSet::Difference(A, c.B, 0.001, pieces), c.Status);
        EXPECT_EQ(pieces.size(), c.Count);
        EXPECT_NEAR(Total(pieces), c.Area, 1e-6);
        ExpectSoundPieces(pieces);
    }
}

TEST(PolygonDifference, EnclosedSquareIsCutAlongTheDiagonalLine) {
    // The cut line runs through B's vertex 0 (3,3) and vertex 2 (7,7) and meets A at its corners.
    TWXPolyArray pieces;
    ASSERT_EQ(TCSeg2DSet::Difference(Rect(0, 0, 10, 10), Rect(3, 3, 7, 7), 0.001, pieces), dsCut);
    ASSERT_EQ(pieces.size(), 2u);
    for (const TWXPoly& p : pieces) {
        EXPECT_NEAR(TCSeg2DSet::Area(p), 42, 1e-9);
        const TWPointArray corners = {{0, 0}, {3, 3}, {7, 7}, {10, 10}};
        for (const TWPoint& c : corners) {
            bool found = false;
            for (const TWXPoint& v : p)
                found = found || TCPoint2D::SamePoint(TCPoint2D::FromWXPoint(v), c, 1e-6);
            EXPECT_TRUE(found) << c.X << "," << c.Y;
        }
    }
    // A disc inside: two arc-sided halves.
    ASSERT_EQ(TCSeg2DSet::Difference(Rect(0, 0, 10, 10), Disc(5, 5, 2), 0.001, pieces), dsCut);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(Total(pieces), 100 - Pi * 4, 1e-6);
    ExpectSoundPieces(pieces);
}

// Random pairs: A minus B and the common part add up to A; every piece is simple and above 1 in area.
TEST(PolygonDifference, RandomPairsConserveArea) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> u(0, 1);
    int failed = 0, cut = 0;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        const TWXPoly A = RandomPolygon(rng, 0, 0, 1000);
        const TWXPoly B =
            RandomPolygon(rng, 1500 * (u(rng) - 0.5), 1500 * (u(rng) - 0.5), 300 + 900 * u(rng));
        TWXPolyArray pieces;
        const TDifferenceStatus status = TCSeg2DSet::Difference(A, B, 0.001, pieces);
        if (status == dsFailed) {
            ++failed;
            EXPECT_TRUE(pieces.empty());
            continue;
        }
        cut += status == dsCut;
        const double areaA = TCSeg2DSet::Area(A);
        const double common = IntersectionArea(Flatten(A, 256), Flatten(B, 256));
        SCOPED_TRACE(testing::Message() << "round " << round << " status " << int(status));
        // The scan-line reference itself is good to about 1e-5 of A over its 4000 lines.
        EXPECT_NEAR(Total(pieces) + common, areaA, 3e-5 * areaA);
        ExpectSoundPieces(pieces);
    }
    EXPECT_GT(cut, rounds / 3);
    EXPECT_EQ(failed, 0);
}

// ------------------------------------------------------------------ planar subtraction

TEST(PlanarCal, SubtractingKeepsUntouchedPiecesAndCutsTheRest) {
    const TWXPoly square = Rect(0, 0, 10, 10);
    TWXPoly input = square;
    TPlanarCal cal(input);
    input[0].X = -50; // the pieces are copies
    EXPECT_EQ(double(cal.Pieces.GetPoly(0)[0].X), 0);

    cal.Subtract(Rect(10, 2, 20, 8)); // its box only touches
    ASSERT_EQ(cal.Pieces.Count(), 1);
    EXPECT_EQ(cal.Pieces.GetPoly(0).size(), 4u);
    cal.Subtract({}); // nothing to take away
    EXPECT_EQ(cal.Pieces.Count(), 1);

    cal.Subtract(Rect(-1, -1, 2, 2));
    cal.Subtract(Rect(8, 8, 11, 11));
    ASSERT_EQ(cal.Pieces.Count(), 1);
    EXPECT_NEAR(TCSeg2DSet::Area(cal.Pieces.GetPoly(0)), 100 - 4 - 4, 1e-6);
    EXPECT_EQ(cal.FailedCount, 0);

    cal.Subtract(Rect(-5, -5, 15, 15));
    EXPECT_EQ(cal.Pieces.Count(), 0);
    EXPECT_THROW(cal.Pieces.GetPoly(0), vcl::ERangeError);
}

TEST(PlanarCal, RandomSubtractionsMatchTheScanArea) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 30; ++round) {
        const TWXPoly A = RandomPolygon(rng, 0, 0, 1000);
        TWXPoly B = RandomPolygon(rng, 1200 * (u(rng) - 0.5), 1200 * (u(rng) - 0.5), 200 + 300 * u(rng));
        TPlanarCal cal(A);
        cal.Subtract(B);
        EXPECT_EQ(cal.FailedCount, 0) << "round " << round;
        double total = 0;
        for (int32_t k = 0; k < cal.Pieces.Count(); ++k) {
            EXPECT_EQ(TCSeg2DSet::SelfIntersection(cal.Pieces.GetPoly(k)), 0);
            total += TCSeg2DSet::Area(cal.Pieces.GetPoly(k));
        }
        const double areaA = TCSeg2DSet::Area(A);
        EXPECT_NEAR(total + IntersectionArea(Flatten(A, 256), Flatten(B, 256)), areaA, 3e-5 * areaA)
            << "round " << round;
    }
}

// ------------------------------------------------------------------ cutting by lines

TEST(CutByLines, StraightAcrossOutsideAndACircleInside) {
    const TWXPoly R = Rect(0, 0, 20, 10);
    TWXPolyArray pieces;
    EXPECT_TRUE(TCSeg2DSet::CutByLines(R, {WXLine(8, -5, 8, 15, 0, ekLine)}, false, pieces, 0.001));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(std::min(TCSeg2DSet::Area(pieces[0]), TCSeg2DSet::Area(pieces[1])), 80, 1e-6);
    EXPECT_NEAR(Total(pieces), 200, 1e-6);

    EXPECT_FALSE(TCSeg2DSet::CutByLines(R, {WXLine(30, -5, 30, 15, 0, ekLine)}, false, pieces, 0.001));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(TCSeg2DSet::Area(pieces[0]), 200, 1e-6);

    // A short line inside, extended to its carrier, still cuts across.
    EXPECT_TRUE(TCSeg2DSet::CutByLines(R, {WXLine(5, 4, 5, 6, 0, ekLine)}, true, pieces, 0.001));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(Total(pieces), 200, 1e-6);

    // A half circle inside, taken as its whole circle: the disc is one piece.
    EXPECT_TRUE(TCSeg2DSet::CutByLines(R, {WXLine(13, 5, 7, 5, 3, ekMinorArcCCW)}, true, pieces, 0.001));
    bool disc = false;
    for (const TWXPoly& p : pieces)
        disc = disc || std::fabs(TCSeg2DSet::Area(p) - Pi * 9) < 1e-6;
    EXPECT_TRUE(disc);
    EXPECT_NEAR(Total(pieces), 200, 1e-6);
    ExpectSoundPieces(pieces);
}

TEST(CutByLines, RandomCutsAddUpToTheWhole) {
    std::mt19937 rng(555);
    std::uniform_real_distribution<double> u(0, 1);
    int cuts = 0;
    for (int round = 0; round < 60; ++round) {
        const TWXPoly A = RandomPolygon(rng, 0, 0, 1000);
        TWXLineArray lines;
        const int n = 1 + round % 3;
        for (int k = 0; k < n; ++k) {
            const double a = Pi * u(rng), x = 800 * (u(rng) - 0.5), y = 800 * (u(rng) - 0.5);
            lines.push_back(WXLine(x - 3000 * std::cos(a), y - 3000 * std::sin(a), x + 3000 * std::cos(a),
                                   y + 3000 * std::sin(a), 0, ekLine));
        }
        TWXPolyArray pieces;
        cuts += TCSeg2DSet::CutByLines(A, lines, false, pieces, 0.001);
        const double areaA = TCSeg2DSet::Area(A);
        EXPECT_NEAR(Total(pieces), areaA, 1e-6 * areaA + 2) << "round " << round;
        ExpectSoundPieces(pieces);
    }
    EXPECT_GT(cuts, 40);
}

// ------------------------------------------------------------------ clean-up and self-intersection

TEST(Cleanup, MergesDropsAndRejects) {
    TWXPoly p = Poly({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(TCSeg2DSet::Cleanup(p));
    EXPECT_EQ(p.size(), 4u);
    EXPECT_NEAR(TCSeg2DSet::Area(p), 100, 1e-9);

    // A spike out and back along the top edge's line.
    p = Poly({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 15}, {5, 10}, {0, 10}});
    EXPECT_TRUE(TCSeg2DSet::Cleanup(p));
    EXPECT_NEAR(TCSeg2DSet::Area(p), 100, 1e-9);
    EXPECT_EQ(TCSeg2DSet::SelfIntersection(p), 0);

    // A degenerate edge goes.
    p = Poly({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(TCSeg2DSet::Cleanup(p));
    EXPECT_EQ(p.size(), 4u);

    // Two arcs of one circle in a row become one, major when the joined sweep passes a half turn.
    // Bottom: a chord (0,0)-(10,0) closed by a 3/4 circle split in two arcs on the circle of radius
    // sqrt(50) round (5,5).
    const double r = std::sqrt(50.0);
    p = {WXPoint(10, 0, r, ekMinorArcCCW), WXPoint(10, 10, r, ekMinorArcCCW),
         WXPoint(0, 10, r, ekMinorArcCCW), WXPoint(0, 0, 0, ekLine)};
    const double before = TCSeg2DSet::Area(p);
    EXPECT_TRUE(TCSeg2DSet::Cleanup(p));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].Kind, ekMajorArcCCW);
    EXPECT_NEAR(TCSeg2DSet::Area(p), before, 1e-6);

    // A circle of two arcs stays a circle.
    p = Disc(0, 0, 5);
    EXPECT_TRUE(TCSeg2DSet::Cleanup(p));
    EXPECT_NEAR(TCSeg2DSet::Area(p), Pi * 25, 1e-6);

    // Area 1 or less, or nothing left.
    p = Rect(0, 0, 1, 1);
    EXPECT_FALSE(TCSeg2DSet::Cleanup(p));
    p = Poly({{0, 0}, {10, 0}});
    EXPECT_FALSE(TCSeg2DSet::Cleanup(p));
}

TEST(Cleanup, MergeArcKindsTable) {
    const auto arc = [](double from, double to, bool cw) {
        TWArc a;
        a.Radius = 10;
        a.StartAngle = from;
        a.EndAngle = to;
        a.Clockwise = cw;
        return a;
    };
    double R;
    uint8_t kind = ekMinorArcCCW;
    EXPECT_TRUE(MergeArcKinds(arc(0, 1, false), arc(1, 2, false), R, kind));
    EXPECT_EQ(kind, ekMinorArcCCW);
    EXPECT_NEAR(R, 10, 1e-12);
    EXPECT_TRUE(MergeArcKinds(arc(0, 2, false), arc(2, 4, false), R, kind));
    EXPECT_EQ(kind, ekMajorArcCCW);
    kind = ekMinorArcCW;
    EXPECT_FALSE(MergeArcKinds(arc(0, -3.2, true), arc(-3.2, -6.2828, true), R, kind)); // a whole turn
    kind = ekMinorArcCCW;
    EXPECT_FALSE(MergeArcKinds(arc(0, 1, false), arc(1, 0, true), R, kind)); // out and back
    kind = ekMinorArcCCW;
    EXPECT_TRUE(MergeArcKinds(arc(0, 1, false), arc(1, -1, true), R, kind)); // the second sweeps farther
    EXPECT_EQ(kind, ekMinorArcCW);
    kind = ekMajorArcCCW;
    EXPECT_TRUE(MergeArcKinds(arc(0, 4, false), arc(4, 3.5, true), R, kind));
    EXPECT_EQ(kind, ekMajorArcCCW);
    kind = ekMajorArcCCW;
    EXPECT_TRUE(MergeArcKinds(arc(0, 4, false), arc(4, 2, true), R, kind));
    EXPECT_EQ(kind, ekMinorArcCCW);
}

TEST(SelfIntersection, CodesAndSplitting) {
    EXPECT_EQ(TCSeg2DSet::SelfIntersection(Poly({{0, 0}})), 3);
    EXPECT_EQ(TCSeg2DSet::SelfIntersection(Rect(0, 0, 5, 5)), 0);
    EXPECT_EQ(TCSeg2DSet::SelfIntersection(Disc(0, 0, 5)), 0);
    const TWXPoly bowTie = Poly({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_EQ(TCSeg2DSet::SelfIntersection(bowTie), 2);
    EXPECT_EQ(TCSeg2DSet::SelfIntersection(Poly({{0, 0}, {10, 0}, {5, 0}, {5, 5}})), 1);

    TWXPolyArray pieces;
    TCSeg2DSet::SplitToSimple(bowTie, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    for (const TWXPoly& p : pieces) {
        EXPECT_EQ(TCSeg2DSet::SelfIntersection(p), 0);
        EXPECT_NEAR(TCSeg2DSet::Area(p), 25, 1e-9);
    }
    TCSeg2DSet::SplitToSimple(Rect(0, 0, 5, 5), pieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 4u);
}

namespace {

// The square of the distance from P to the segment AB.
double PointSegment2(double PX, double PY, const TWXLine& L) {
    const double dx = L.EndX - L.StartX, dy = L.EndY - L.StartY, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((PX - L.StartX) * dx + (PY - L.StartY) * dy) / l2, 0.0, 1.0) : 0;
    const double ex = PX - L.StartX - t * dx, ey = PY - L.StartY - t * dy;
    return ex * ex + ey * ey;
}

// Straight edges that touch or cross, or come within Margin of each other.
bool EdgesWithin(const TWXLine& L, const TWXLine& M, double Margin) {
    const auto side = [](const TWXLine& E, double X, double Y) {
        return (E.EndX - E.StartX) * (Y - E.StartY) - (E.EndY - E.StartY) * (X - E.StartX);
    };
    const double o1 = side(L, M.StartX, M.StartY), o2 = side(L, M.EndX, M.EndY);
    const double o3 = side(M, L.StartX, L.StartY), o4 = side(M, L.EndX, L.EndY);
    if (((o1 <= 0 && o2 >= 0) || (o1 >= 0 && o2 <= 0)) && ((o3 <= 0 && o4 >= 0) || (o3 >= 0 && o4 <= 0)))
        return true;
    const double d2 = std::min({PointSegment2(M.StartX, M.StartY, L), PointSegment2(M.EndX, M.EndY, L),
                                PointSegment2(L.StartX, L.StartY, M), PointSegment2(L.EndX, L.EndY, M)});
    return d2 <= Margin * Margin;
}

// The rule the check must keep: every pair of edges in order, looked at closely only when they come
// within ten tolerances of each other; the first pair that overlaps or crosses decides.
uint8_t SelfIntersectionByEveryPair(const TWXPoly& P) {
    const size_t n = P.size();
    const TWXLineArray e = TCSeg2DSet::GetEdges(P);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            if (!EdgesWithin(e[i], e[j], 10 * DefaultTol)) continue;
            if (TCSeg2D::IsOverlapped(e[i], e[j], DefaultTol)) return 1;
            TWPoint P1, P2;
            const TSegIntersection r = TCSeg2D::IntersectWith(e[i], e[j], DefaultTol, P1, P2);
            const bool neighbours = j - i == 1 || (i == 0 && j == n - 1);
            if (r == siOne && !neighbours) return 2;
            if (r == siTwo && n != 2) return 2;
        }
    return 0;
}

} // namespace

// Outlines of 16 to 360 edges (below and above the size from which the check sweeps): fans of long spikes
// (whose boxes all overlap), combs of upright and level edges, and both spoilt in the ways that make an
// outline overlap itself or come within a hair of doing so.
TEST(SelfIntersection, OutlinesAsByEveryPair) {
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto star = [&](size_t n) {
        TWXPoly p;
        const double inner = 0.3 + 0.5 * unit(rng);
        for (size_t i = 0; i < n; ++i) {
            const double a = TwoPi * static_cast<double>(i) / static_cast<double>(n);
            const double r = (i % 2 == 0 ? 10000 : 10000 * inner) * (0.97 + 0.03 * unit(rng));
            p.push_back(WXPoint(r * std::cos(a), r * std::sin(a), 0, ekLine));
        }
        return p;
    };
    const auto comb = [&](size_t n) {
        TWXPoly p;
        const size_t teeth = n / 4;
        for (size_t t = 0; t < teeth; ++t) {
            const double x = 100.0 * static_cast<double>(t), depth = 500 + std::floor(unit(rng) * 3) * 250;
            p.push_back(WXPoint(x, 0, 0, ekLine));
            p.push_back(WXPoint(x, depth, 0, ekLine));
            p.push_back(WXPoint(x + 50, depth, 0, ekLine));
            p.push_back(WXPoint(x + 50, 0, 0, ekLine));
        }
        p.push_back(WXPoint(100.0 * static_cast<double>(teeth), 0, 0, ekLine));
        p.push_back(WXPoint(100.0 * static_cast<double>(teeth), -300, 0, ekLine));
        p.push_back(WXPoint(0, -300, 0, ekLine));
        return p;
    };
    const auto pick = [&](size_t n) { return static_cast<size_t>(unit(rng) * static_cast<double>(n)) % n; };
    int found[3] = {0, 0, 0};
    for (int round = 0; round < 640; ++round) {
        // Every fourth block of twelve rounds (each spoiling once per kind) is of short outlines.
        const size_t n = round / 12 % 4 == 3 ? 16 + pick(184) : 200 + pick(160);
        TWXPoly p = round % 2 == 0 ? star(n) : comb(n);
        const size_t m = p.size(), k = pick(m), l = (k + 2 + pick(m - 4)) % m;
        const TWXLine far = TCSeg2DSet::GetEdge(p, static_cast<int32_t>(l));
        const double t = unit(rng), gaps[] = {0, 0.0004, 0.0015, 0.006, 0.03};
        const double gap = gaps[pick(5)];
        const double dx = far.EndX - far.StartX, dy = far.EndY - far.StartY, len = std::hypot(dx, dy);
        switch (round / 2 % 6) {
        case 0:
            break; // as built
        case 1:    // a vertex taken somewhere else, mostly across other edges
            p[k].X = p[pick(m)].X * 0.9 + 100 * unit(rng);
            p[k].Y = p[pick(m)].Y * 0.9 + 100 * unit(rng);
            break;
        case 2: // a vertex moved onto or next to an edge that is not its own
            if (round % 2 == 0) {
                p[k].X = far.StartX + t * dx - gap * dy / len;
                p[k].Y = far.StartY + t * dy + gap * dx / len;
            } else { // a tooth's corner pulled over to the next tooth's wall, crossing nothing on the way
                const size_t c = 4 * pick(m / 4 - 2) + 2;
                p[c].X = p[c + 3].X - gap;
                p[c].Y = 1 + t * 400;
            }
            break;
        case 3: // a vertex repeated, or a vertex put on another one
            if (gap == 0)
                p.insert(p.begin() + static_cast<std::ptrdiff_t>(k), p[k]);
            else
                p[k] = p[l];
            break;
        case 4: { // a spike that runs back along the edge before it
            const TWXPoint a = p[(k + m - 1) % m], b = p[k];
            p.insert(p.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                     WXPoint(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t + gap, 0, ekLine));
            break;
        }
        default: // a vertex pushed a hair past a neighbouring edge's line
            p[k].X += (unit(rng) - 0.5) * 60;
            p[k].Y += (unit(rng) - 0.5) * 60;
            break;
        }
        const uint8_t expected = SelfIntersectionByEveryPair(p);
        ASSERT_EQ(TCSeg2DSet::SelfIntersection(p), expected)
            << "round " << round << ", " << p.size() << " vertices";
        ++found[expected];
    }
    // Every verdict turns up often enough for the comparison to mean something.
    EXPECT_GT(found[0], 40);
    EXPECT_GT(found[1], 10);
    EXPECT_GT(found[2], 40);
}
