// Polylines: segments by index, lengths, points at distances and distances of points, the cutting buffer,
// and sub-polylines with their refusals; properties over random polylines of lines and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/PolyLine2D.h"
#include "rebarscope/geometry/Seg2D.h"

using namespace rebarscope;

namespace {

// Kind is a plain int so that a table row can mix bare numbers and the ek constants in one braced
// list; Poly narrows it to the vertex's uint8_t.
struct V {
    double X, Y, R;
    int Kind;
};

// R and Kind go in unchecked, so a row for an arc must itself give a radius that fits its chord:
// {10, 0, 7, 1} followed by (10, 10) has a chord of 10, which radius 7 can span.
TWXPolyline Poly(const std::vector<V>& Vs) {
    TWXPolyline P;
    for (const V& v : Vs)
        P.push_back(WXPoint(v.X, v.Y, v.R, static_cast<uint8_t>(v.Kind)));
    return P;
}

// The arc edge about Centre from angle A0 to A1, as the vertex that starts it and the point it ends at.
TWXPoint ArcVertex(TWPoint Centre, double R, double A0, double A1, bool Clockwise, TWPoint& End) {
    TWArc A;
    A.Center = Centre;
    A.Radius = R;
    A.StartAngle = A0;
    A.EndAngle = A1;
    A.Clockwise = Clockwise;
    TWXLine L;
    // The conversion picks R and Kind from the sweep, so callers give angles and need not work out
    // whether the arc is minor or major.
    TCCircArc2D::ToWXLine(A, L);
    // The next vertex must start exactly here, which is why the end is handed back and not left
    // for the caller to recompute.
    End = WPoint(L.EndX, L.EndY);
    return WXPoint(L.StartX, L.StartY, L.R, L.Kind);
}

// (0,0) -> (10,0), a quarter arc of radius 10 about (10,10) to (20,10), then up to (20,30).
TWXPolyline LineArcLine() {
    TWPoint end;
    // From -Pi/2 to 0 about (10, 10) the arc runs from (10, 0), the end of the first line, to (20,
    // 10).
    const TWXPoint arc = ArcVertex(WPoint(10, 10), 10, -Pi / 2, 0, false, end);
    // A vertex describes the edge that leaves it, so the last one's R and kind are only filler.
    return {WXPoint(0, 0, 0, ekLine), arc, WXPoint(end.X, end.Y, 0, ekLine), WXPoint(20, 30, 0, ekLine)};
}

const double kQuarter = 5 * Pi; // length of the quarter arc above

void ExpectPoint(const TWPoint& P, double x, double y, double tol = 1e-6) {
    EXPECT_NEAR(P.X, x, tol);
    EXPECT_NEAR(P.Y, y, tol);
}

// Clamp is off by default, so a distance outside the polyline gives a point beyond its end. The
// ERangeError for fewer than 2 vertices passes through to the caller.
TWPoint At(const TWXPolyline& P, double Dist, bool Clamp = false) {
    TWPoint Q;
    TCPolyLine2D::PointAtDistance(P, Clamp, Q, Dist);
    return Q;
}

} // namespace

TEST(PolyLine2D, SegmentsByIndex) {
    const TWXPolyline P = Poly({{0, 0, 0, 0}, {10, 0, 7, 1}, {10, 10, 0, 0}, {0, 10, 0, 0}});
    struct Case {
        int32_t Index;
        double X1, Y1, X2, Y2, R;
        int Kind;
    };
    // Four vertices make segments 0 to 2. Thus -1 becomes 2 and -3 becomes 0, while 3 and 99 both
    // fall back to 2. Only segment 1 leaves the vertex that has R 7 and kind 1, so a neighbour's
    // values in any row would show up.
    const Case cases[] = {
        {0, 0, 0, 10, 0, 0, 0},    {1, 10, 0, 10, 10, 7, 1}, {2, 10, 10, 0, 10, 0, 0},
        {-1, 10, 10, 0, 10, 0, 0}, {-3, 0, 0, 10, 0, 0, 0},  {3, 10, 10, 0, 10, 0, 0},
        {99, 10, 10, 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        TWXLine L;
        GetPolylineSegment(P, c.Index, L);
        // Exact comparison is right here: the expected numbers are the vertices' own values, with
        // no arithmetic in between.
        const double sx = L.StartX, sy = L.StartY, ex = L.EndX, ey = L.EndY, r = L.R;
        EXPECT_EQ(sx, c.X1);
        EXPECT_EQ(sy, c.Y1);
        EXPECT_EQ(ex, c.X2);
        EXPECT_EQ(ey, c.Y2);
        EXPECT_EQ(r, c.R);
        EXPECT_EQ(L.Kind, c.Kind);
    }
    TWXLine L;
    // The lowest index allowed is -(4 - 1) = -3, so -4 is the first one refused; it is not wrapped
    // round a second time.
    EXPECT_THROW(GetPolylineSegment(P, -4, L), vcl::ERangeError);
    EXPECT_THROW(GetPolylineSegment(Poly({{0, 0, 0, 0}}), 0, L), vcl::ERangeError);
    EXPECT_THROW(GetPolylineSegment({}, 0, L), vcl::ERangeError);
}

TEST(PolyLine2D, LengthsAndSegmentUnderPoint) {
    const TWXPolyline P = LineArcLine();
    EXPECT_NEAR(TCPolyLine2D::Length(P), 30 + kQuarter, 1e-9);
    EXPECT_EQ(TCPolyLine2D::Length(Poly({{3, 4, 0, 0}})), 0);
    EXPECT_EQ(TCPolyLine2D::Length({}), 0);
    EXPECT_NEAR(TCPolyLine2D::SegmentLength(P, 0), 10, 1e-12);
    EXPECT_NEAR(TCPolyLine2D::SegmentLength(P, 1), kQuarter, 1e-9);
    EXPECT_NEAR(TCPolyLine2D::SegmentLength(P, 2), 20, 1e-12);
    // Unlike GetPolylineSegment, this does not count from the end: -1 names no segment and gives
    // 0, and 3 is not pulled back to the last one.
    EXPECT_EQ(TCPolyLine2D::SegmentLength(P, -1), 0);
    EXPECT_EQ(TCPolyLine2D::SegmentLength(P, 3), 0);

    // h is about 2.929, which makes (20 - h, h) the middle of the arc: (17.071, 2.929) lies 10
    // from the centre (10, 10), at 45 degrees below it.
    const double h = 10 - 10 / std::sqrt(2.0);
    struct Case {
        TWPoint Pt;
        int32_t Index;
    };
    // (20, 10) ends the arc and starts the last line, and the arc wins as the earlier one. (5, 1)
    // is off by far more than the tolerance, and (20, 30.5) shows that this lookup does not extend
    // the end segments.
    const Case cases[] = {
        {{5, 0}, 0},      {{10, 0}, 0}, // a shared vertex belongs to the first segment
        {{20 - h, h}, 1}, {{20, 10}, 1}, {{20, 20}, 2}, {{5, 1}, -1}, {{20, 30.5}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCPolyLine2D::SegmentIndexOf(P, c.Pt, 0.001), c.Index) << c.Pt.X;
    // The point coincides with the only vertex, yet without a segment there is no index to give.
    EXPECT_EQ(TCPolyLine2D::SegmentIndexOf(Poly({{5, 0, 0, 0}}), WPoint(5, 0), 0.001), -1);
}

TEST(PolyLine2D, NearestPointAndDistanceOfPoint) {
    const TWXPolyline P = LineArcLine();
    const double total = 30 + kQuarter;
    const double c = 10 / std::sqrt(2.0);
    struct Case {
        TWPoint Pt;
        double NX, NY, Dist;
    };
    // The radial row lies 20 from the arc's centre, so its nearest point is halfway round, at 10 +
    // 7.854 = 17.854. For (-10, 3) the nearest point is the start, but the distance is the
    // projection onto the first line, -10, and the offset of 3 plays no part.
    const Case cases[] = {
        {{5, 0}, 5, 0, 5},
        {{5, -40}, 5, 0, 5}, // far to the side: the distance of its nearest point
        {{10 + 2 * c, 10 - 2 * c}, 10 + c, 10 - c, 10 + kQuarter / 2}, // outside the arc, radially
        {{10, 10}, 10, 0, 10},     // the arc's centre: the first nearest point wins
        {{20, 30}, 20, 30, total}, // the end vertex
        {{25, 20}, 20, 20, 10 + kQuarter + 10},
        // Beyond the ends a straight end segment keeps measuring along its own line.
        {{-10, 3}, 0, 0, -10},
        {{20, 45}, 20, 30, total + 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Pt.X << "," << k.Pt.Y);
        // No row expects (-1, -1), so a call that leaves N unset cannot pass.
        TWPoint N{-1, -1};
        TCPolyLine2D::NearestPoint(P, k.Pt, N);
        ExpectPoint(N, k.NX, k.NY, 1e-6);
        EXPECT_NEAR(TCPolyLine2D::DistanceOfPoint(P, k.Pt), k.Dist, 1e-6);
    }
    // With a tolerance of 0 below, the check holds only if these start values are still there.
    TWPoint N{7, 8};
    TCPolyLine2D::NearestPoint(Poly({{1, 1, 0, 0}}), WPoint(0, 0), N);
    ExpectPoint(N, 7, 8, 0);
    // Distances before the start are negative as well (-10 in the table above), so a negative
    // result does not by itself mean that no segment was found.
    EXPECT_EQ(TCPolyLine2D::DistanceOfPoint(Poly({{1, 1, 0, 0}}), WPoint(0, 0)), -1.0);
    EXPECT_EQ(TCPolyLine2D::DistanceOfPoint({}, WPoint(0, 0)), -1.0);
}

TEST(PolyLine2D, PointAtDistance) {
    const TWXPolyline P = LineArcLine();
    const double total = 30 + kQuarter;
    const double c = 10 / std::sqrt(2.0);
    struct Case {
        double Dist;
        bool Clamp;
        double X, Y;
    };
    // The end segments are followed past their ends only without Clamp: total + 5 gives (20, 35),
    // and with Clamp (20, 30). The distances 10 and 10 + kQuarter fall on vertices, where the
    // following segment supplies the point.
    const Case cases[] = {
        {-5, false, -5, 0},
        {-5, true, 0, 0},
        {0, false, 0, 0},
        {4, false, 4, 0},
        {10, false, 10, 0},
        {10 + kQuarter / 2, false, 10 + c, 10 - c},
        {10 + kQuarter, false, 20, 10},
        {total, false, 20, 30},
        {total + 5, false, 20, 35},
        {total + 5, true, 20, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Dist);
        ExpectPoint(At(P, k.Dist, k.Clamp), k.X, k.Y);
    }
    // Beyond an arc end the circle goes on; clamped it stops at the end.
    TWPoint end;
    const TWXPolyline arcOnly = {ArcVertex(WPoint(0, 0), 10, 0, Pi / 2, false, end),
                                 WXPoint(end.X, end.Y, 0, 0)};
    // A length of 10 * Pi on radius 10 is half a turn, from (10, 0) to (-10, 0), although the arc
    // itself stops after a quarter. Likewise -5 * Pi goes a quarter turn backwards to (0, -10).
    ExpectPoint(At(arcOnly, 10 * Pi), -10, 0);
    ExpectPoint(At(arcOnly, 10 * Pi, true), 0, 10);
    ExpectPoint(At(arcOnly, -5 * Pi), 0, -10);
    ExpectPoint(At(arcOnly, -5 * Pi, true), 10, 0);
    TWPoint Q;
    EXPECT_THROW(TCPolyLine2D::PointAtDistance(Poly({{0, 0, 0, 0}}), false, Q, 1), vcl::ERangeError);
}

TEST(PolyLine2D, BufferKeepsCapacityAndFirstOfRepeatedPoints) {
    TAprPolyline B = TAprPolyline::CreateEmpty(3);
    EXPECT_EQ(B.Count, 0);
    EXPECT_EQ(B.Vertices.size(), 3u);
    // This vertex has R 5 and kind 1 so that the next call, which brings a point within 0.001 but
    // kind 0, would reveal an overwrite.
    EXPECT_TRUE(B.AddVertex(WXPoint(0, 0, 5, 1)));
    EXPECT_FALSE(B.AddVertex(WXPoint(0.0005, -0.0005, 0, 0))); // the same point: the first stays
    EXPECT_EQ(B.GetVertex(0).Kind, 1);
    EXPECT_TRUE(B.AddVertex(WXPoint(10, 0, 0, 0)));
    EXPECT_TRUE(B.AddVertex(WXPoint(0.0005, 0, 0, 0))); // repeats an earlier point, not the last one
    EXPECT_FALSE(B.AddVertex(WXPoint(20, 0, 0, 0)));    // full
    EXPECT_EQ(B.Count, 3);
    // With three vertices in use there are two segments, so -1 is the one from vertex 1 to vertex
    // 2 and starts at X = 10.
    TWXLine L = B.GetSegment(-1);
    const double sx = L.StartX;
    EXPECT_EQ(sx, 10);
    EXPECT_THROW(B.GetVertex(3), vcl::ERangeError);
    // Reset only sets Count back. The slots remain, but GetVertex(0) raises below because the
    // index is checked against Count and not against the capacity.
    B.Reset();
    EXPECT_EQ(B.Count, 0);
    EXPECT_EQ(B.Vertices.size(), 3u);
    // Filled beforehand to show that ToPolyline replaces what the result held and does not append
    // to it.
    TWXPolyline out{WXPoint(1, 1, 0, 0)};
    B.ToPolyline(out);
    EXPECT_TRUE(out.empty());
    EXPECT_THROW(B.GetVertex(0), vcl::ERangeError);

    const TAprPolyline copy(Poly({{0, 0, 0, 0}, {1, 0, 0, 0}}));
    EXPECT_EQ(copy.Count, 2);
}

TEST(PolyLine2D, CutAtGivesEachPartOfAnArcItsOwnKind) {
    // 300 degrees counter-clockwise about the origin, cut 30 degrees after its start.
    TWPoint end;
    const TWXPoint v = ArcVertex(WPoint(0, 0), 10, 0, 5 * Pi / 3, false, end);
    ASSERT_EQ(v.Kind, ekMajorArcCCW);
    const TAprPolyline src({v, WXPoint(end.X, end.Y, 0, 0)});
    TAprPolyline head = TAprPolyline::CreateEmpty(4), tail = TAprPolyline::CreateEmpty(4);
    const TWPoint p = WPoint(10 * std::cos(Pi / 6), 10 * std::sin(Pi / 6));
    EXPECT_TRUE(src.CutAt(p, head, tail));
    ASSERT_EQ(head.Count, 2);
    ASSERT_EQ(tail.Count, 2);
    // The 30 degree head is under a half turn and so becomes minor, while the remaining 270
    // degrees stay major. Copying the source's kind to both parts would turn the head into the
    // long way round.
    EXPECT_EQ(head.GetVertex(0).Kind, ekMinorArcCCW);
    EXPECT_EQ(head.GetVertex(1).Kind, ekLine);
    EXPECT_EQ(tail.GetVertex(0).Kind, ekMajorArcCCW);
    EXPECT_EQ(tail.GetVertex(0).R, 10);
    TWXPolyline h, t;
    head.ToPolyline(h);
    tail.ToPolyline(t);
    // The two lengths, 10 * Pi / 6 and 10 * 3 * Pi / 2, add up to the 10 * 5 * Pi / 3 of the uncut
    // arc. A wrong kind would give the length of the complementary arc.
    EXPECT_NEAR(TCPolyLine2D::Length(h), 10 * Pi / 6, 1e-6);
    EXPECT_NEAR(TCPolyLine2D::Length(t), 10 * 3 * Pi / 2, 1e-6);

    // Cut late, the tail is the short part and becomes minor while the head stays major.
    head.Reset();
    // CutAt appends, so without both resets the vertices of the second cut would land behind those
    // of the first, and vertex 0 would still be the old one.
    tail.Reset();
    EXPECT_TRUE(src.CutAt(WPoint(10 * std::cos(1.5 * Pi), 10 * std::sin(1.5 * Pi)), head, tail));
    EXPECT_EQ(head.GetVertex(0).Kind, ekMajorArcCCW);
    EXPECT_EQ(tail.GetVertex(0).Kind, ekMinorArcCCW);

    // At a vertex the vertex goes to both parts; off the polyline nothing is cut.
    const TAprPolyline straight(Poly({{0, 0, 0, 0}, {10, 0, 3, 0}, {10, 10, 0, 0}}));
    TAprPolyline h2 = TAprPolyline::CreateEmpty(3), t2 = TAprPolyline::CreateEmpty(3);
    EXPECT_TRUE(straight.CutAt(WPoint(10, 0), h2, t2));
    EXPECT_EQ(h2.Count, 2);
    EXPECT_EQ(t2.Count, 2);
    // The R belongs to the segment leaving (10, 0), so it has to travel with the tail.
    EXPECT_EQ(t2.GetVertex(0).R, 3);
    h2.Reset();
    t2.Reset();
    EXPECT_FALSE(straight.CutAt(WPoint(5, 5), h2, t2));
    EXPECT_EQ(h2.Count + t2.Count, 0);
}

TEST(PolyLine2D, SubPolylines) {
    const TWXPolyline straight = Poly({{0, 0, 0, 0}, {50, 0, 0, 0}});
    const TWXPolyline ell = Poly({{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}});
    const TWXPolyline lal = LineArcLine();
    const double total = 30 + kQuarter;
    TWPoint end;
    const TWXPoint arcV = ArcVertex(WPoint(0, 0), 10, 0, Pi / 2, false, end);
    const TWXPolyline arcOnly = {arcV, WXPoint(end.X, end.Y, 0, 0)};
    const double c = 10 / std::sqrt(2.0);
    struct Case {
        const char* Name;
        const TWXPolyline* P;
        double From, To;
        std::vector<V> Expected;
    };
    // For "from inside the arc" the start is 17.854, halfway round; the end at 35 is 35 - 10 -
    // 15.708 = 9.292 up the last line, so Y = 19.292, written as 35 - kQuarter. The expected
    // vertices run in the polyline's own direction even when From is greater than To. In the
    // arc-only row both distances lie outside, and the whole arc comes back.
    const Case cases[] = {
        {"inside a line", &straight, 10, 20, {{10, 0, 0, 0}, {20, 0, 0, 0}}},
        {"reversed", &straight, 20, 10, {{10, 0, 0, 0}, {20, 0, 0, 0}}},
        {"extended both ways", &straight, -100, 100, {{-100, 0, 0, 0}, {100, 0, 0, 0}}},
        {"extended, reversed", &straight, 100, -100, {{-100, 0, 0, 0}, {100, 0, 0, 0}}},
        {"whole", &straight, 0, 50, {{0, 0, 0, 0}, {50, 0, 0, 0}}},
        {"over a corner", &ell, 5, 15, {{5, 0, 0, 0}, {10, 0, 0, 0}, {10, 5, 0, 0}}},
        {"from an inner vertex", &ell, 10, 20, {{10, 0, 0, 0}, {10, 10, 0, 0}}},
        {"from the arc's vertex keeps its R and kind",
         &lal,
         10,
         10 + kQuarter,
         {{10, 0, 10, ekMinorArcCCW}, {20, 10, 0, 0}}},
        {"from inside the arc",
         &lal,
         10 + kQuarter / 2,
         35,
         {{10 + c, 10 - c, 10, ekMinorArcCCW}, {20, 10, 0, 0}, {20, 35 - kQuarter, 0, 0}}},
        {"into the arc",
         &lal,
         5,
         10 + kQuarter / 2,
         {{5, 0, 0, 0}, {10, 0, 10, ekMinorArcCCW}, {10 + c, 10 - c, 0, 0}}},
        {"straight ends extended",
         &lal,
         -5,
         total + 7,
         {{-5, 0, 0, 0}, {10, 0, 10, ekMinorArcCCW}, {20, 10, 0, 0}, {20, 37, 0, 0}}},
        {"arc ends are not extended", &arcOnly, -5, 100, {{10, 0, 10, ekMinorArcCCW}, {0, 10, 0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TWXPolyline R;
        ASSERT_NO_THROW(TCPolyLine2D::SubPolyline(*k.P, k.From, k.To, R));
        // The size must match before the loop indexes Expected; a failure here leaves the whole
        // test, so the later rows are not run.
        ASSERT_EQ(R.size(), k.Expected.size());
        for (size_t i = 0; i < R.size(); ++i) {
            SCOPED_TRACE(i);
            const TWXPoint got = R[i];
            EXPECT_NEAR(got.X, k.Expected[i].X, 1e-6);
            EXPECT_NEAR(got.Y, k.Expected[i].Y, 1e-6);
            // The last vertex's R and kind carry no edge.
            if (i + 1 < R.size()) {
                EXPECT_NEAR(got.R, k.Expected[i].R, 1e-9);
                EXPECT_EQ(got.Kind, k.Expected[i].Kind);
            }
        }
    }
}

TEST(PolyLine2D, SubPolylineRefusalsRaiseWithTheirMessage) {
    const TWXPolyline straight = Poly({{0, 0, 0, 0}, {50, 0, 0, 0}});
    struct Case {
        const char* Name;
        TWXPolyline P;
        double From, To;
    };
    // A stretch of exactly 0.001 is still refused. Extension needs some of the polyline to be in
    // the stretch: 60 to 70 misses it entirely, and 49.9995 to 80 has only 0.0005 of it. In the
    // last row the ends are 0.0015 apart, which passes the 0.001 limit, so it is the polyline's
    // own shortness that counts.
    const Case cases[] = {
        {"ends 0.0005 apart", straight, 10, 10.0005},
        {"ends 0.001 apart", straight, 10, 10.001},
        {"both beyond the end", straight, 60, 70},
        {"both before the start", straight, -10, -5},
        {"start within 0.001 of the end", straight, 49.9995, 80},
        {"one vertex", Poly({{0, 0, 0, 0}}), 0, 1},
        {"no vertex", {}, 0, 1},
        {"shorter than 0.002", Poly({{0, 0, 0, 0}, {0.0015, 0, 0, 0}}), 0, 0.0015},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        // Holds one vertex so that the size check after both calls can tell whether a refused cut
        // touched it.
        TWXPolyline R{WXPoint(1, 2, 0, 0)};
        // The same refusal is reported in two ways: the buffer's version returns false, and the
        // TCPolyLine2D one raises.
        EXPECT_FALSE(TAprPolyline::SubPolyline(k.P, R, k.From, k.To));
        try {
            TCPolyLine2D::SubPolyline(k.P, k.From, k.To, R);
            ADD_FAILURE() << "no exception";
        } catch (const EPolylineError& e) {
            // Catching by the base class and then testing for the derived one proves both that a
            // handler for EPolylineError is enough and that the exact type is still there to be
            // told apart.
            EXPECT_NE(dynamic_cast<const ESubPolylineError*>(&e), nullptr);
            // Together with the byte comparison below, this holds only when the literal is
            // compiled to GBK as well, so the build's character set matters here.
            EXPECT_EQ(e.Message, "创建子线段失败!");
            // The message is the GBK text, two bytes a character.
            EXPECT_EQ(e.Message, std::string("\xB4\xB4\xBD\xA8\xD7\xD3\xCF\xDF\xB6\xCE\xCA\xA7\xB0\xDC!"));
        }
        ASSERT_EQ(R.size(), 1u); // a failed cut leaves the caller's polyline alone
    }
}

namespace {

// Random walks of straight and arc segments, some turning back across themselves.
struct RandomPolylines {
    // The fixed seed makes a failing round repeatable. The tests draw from rng and unit too, so
    // one draw more or less anywhere changes every polyline after it.
    std::mt19937 rng{20240612};
    std::uniform_real_distribution<double> unit{0, 1};

    TWXPolyline Next() {
        TWXPolyline P;
        TWPoint at = WPoint(unit(rng) * 100 - 50, unit(rng) * 100 - 50);
        double heading = unit(rng) * TwoPi;
        // unit stays below 1, so n is 1 to 5 segments, which gives 2 to 6 vertices.
        const int n = 1 + static_cast<int>(unit(rng) * 5);
        for (int i = 0; i < n; ++i) {
            if (unit(rng) < 0.5) {
                const double len = 5 + unit(rng) * 45;
                P.push_back(WXPoint(at.X, at.Y, 0, ekLine));
                at = WPoint(at.X + len * std::cos(heading), at.Y + len * std::sin(heading));
            } else {
                const double r = 5 + unit(rng) * 25;
                double sweep = (20 + unit(rng) * 280) * Pi / 180;
                // The shift clears the whole band in one step: a sweep of 3.10 becomes 3.20, past
                // Pi + 0.05 = 3.19.
                if (std::fabs(sweep - Pi) < 0.05) sweep += 0.1; // a half turn is ambiguous in the record
                const bool cw = unit(rng) < 0.5;
                // The centre lies a quarter turn to the turning side of the heading.
                const double toCentre = heading + (cw ? -Pi / 2 : Pi / 2);
                const TWPoint centre = WPoint(at.X + r * std::cos(toCentre), at.Y + r * std::sin(toCentre));
                // The start angle points from the centre back to the current point. With heading 0
                // and a left turn, the centre is straight above, and a0 = 3 * Pi / 2 points down
                // from it.
                const double a0 = toCentre + Pi;
                const double a1 = cw ? a0 - sweep : a0 + sweep;
                // The call also moves at to the arc's end, so the centre and angles must be worked
                // out before it.
                P.push_back(ArcVertex(centre, r, a0, a1, cw, at));
                // Turning the heading by the sweep makes the next segment leave along the arc's
                // end tangent.
                heading += cw ? -sweep : sweep;
            }
        }
        P.push_back(WXPoint(at.X, at.Y, 0, ekLine));
        return P;
    }
};

} // namespace

TEST(PolyLine2D, DistanceOfAPointOnThePolylineLeadsBackToIt) {
    RandomPolylines gen;
    for (int round = 0; round < 200; ++round) {
        const TWXPolyline P = gen.Next();
        const double total = TCPolyLine2D::Length(P);
        for (int k = 0; k < 10; ++k) {
            const double d = gen.unit(gen.rng) * total;
            const TWPoint p = At(P, d);
            // The walk may cross itself, and then an earlier segment can claim the point and back
            // differs from d. For that reason the points are compared and not the distances.
            const double back = TCPolyLine2D::DistanceOfPoint(P, p);
            // Lets through a small rounding error before the start but catches the -1.0 of a
            // failed lookup.
            ASSERT_GE(back, -0.01) << round;
            const TWPoint q = At(P, back);
            ASSERT_NEAR(q.X, p.X, 0.01) << round << " d " << d;
            ASSERT_NEAR(q.Y, p.Y, 0.01) << round << " d " << d;
        }
    }
}

TEST(PolyLine2D, SubPolylineSpansItsDistances) {
    RandomPolylines gen;
    for (int round = 0; round < 300; ++round) {
        const TWXPolyline P = gen.Next();
        const double total = TCPolyLine2D::Length(P);
        double s = gen.unit(gen.rng) * total, e = gen.unit(gen.rng) * total;
        // Near-equal distances are skipped because SubPolyline refuses stretches of 0.001 or less;
        // 0.01 stays well clear of that limit.
        if (std::fabs(s - e) < 0.01) continue;
        TWXPolyline R;
        ASSERT_NO_THROW(TCPolyLine2D::SubPolyline(P, s, e, R)) << round;
        // Sorted only after the call, so that the cut itself also receives distances in falling
        // order; the checks below need s as the smaller one.
        if (s > e) std::swap(s, e);
        ASSERT_NEAR(TCPolyLine2D::Length(R), e - s, 0.003) << round << " " << s << " " << e;
        const TWPoint first = WXPointToWPoint(R.front()), last = WXPointToWPoint(R.back());
        // The expected ends come from PointAtDistance on the uncut polyline, so a stretch of the
        // right length in the wrong place still fails.
        const TWPoint ps = At(P, s), pe = At(P, e);
        ASSERT_NEAR(first.X, ps.X, 0.002) << round;
        ASSERT_NEAR(first.Y, ps.Y, 0.002) << round;
        ASSERT_NEAR(last.X, pe.X, 0.002) << round;
        ASSERT_NEAR(last.Y, pe.Y, 0.002) << round;
    }
}
