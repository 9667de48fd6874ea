// Circles and arcs: centres from edges, kinds, boxes, areas, offsets, intersections, sameness and overlap,
// with property checks over random arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"

using namespace rebarscope;

namespace {

constexpr double kEps = 1e-9;
const double kRoot75 = std::sqrt(75.0); // 8.660...

TWArc Arc(double cx, double cy, double r, double start, double end, bool cw) {
    TWArc A;
    A.Center = WPoint(cx, cy);
    A.Radius = r;
    A.StartAngle = start;
    A.EndAngle = end;
    A.Clockwise = cw;
    return A;
}

void ExpectPoint(const TWPoint& P, double x, double y, double tol = kEps) {
    EXPECT_NEAR(P.X, x, tol);
    EXPECT_NEAR(P.Y, y, tol);
}

// Angle into (-pi, pi], as the arc records keep them.
double Wrap(double a) {
    return std::atan2(std::sin(a), std::cos(a));
}

} // namespace

TEST(CircArc, ArcCentreTable) {
    struct Case {
        double r;
        uint8_t kind;
        bool ok;
        double cx, cy;
    };
    const Case cases[] = {
        {5, 1, true, 5, 0},
        {5, 2, true, 5, 0},
        {5, 3, true, 5, 0},
        {5, 4, true, 5, 0},
        {4.9995, 1, true, 5, 0}, // R + 0.001 reaches the half chord: still a half
                                 // circle
        {4.998, 1, false, 0, 0}, // too short for the chord
        {10, 1, true, 5, kRoot75},
        {10, 2, true, 5, -kRoot75},
        {10, 3, true, 5, -kRoot75},
        {10, 4, true, 5, kRoot75},
        {10, 0, false, 0, 0},
        {10, 5, false, 0, 0},
        {10, 7, true, 5, kRoot75}, // unknown arc kinds count as centre-left
    };
    for (const Case& c : cases) {
        TWPoint centre;
        const bool ok = TCCircArc2D::ArcCentre(WXLine(0, 0, 10, 0, c.r, c.kind), centre);
        EXPECT_EQ(ok, c.ok) << c.r << " kind " << int(c.kind);
        if (c.ok) ExpectPoint(centre, c.cx, c.cy, 1e-9);
    }
    TWPoint centre;
    EXPECT_FALSE(TCCircArc2D::ArcCentre(WXLine(0, 0, 0.0009, 0, 10, 1), centre)); // chord below 0.001
}

TEST(CircArc, KindFromSweepAndRoundTrips) {
    struct Case {
        double sweep;
        bool cw;
        uint8_t kind;
    };
    const Case cases[] = {
        {Pi, false, ekMinorArcCCW},          {Pi, true, ekMinorArcCW},
        {Pi + 0.002, false, ekMajorArcCCW},  {Pi + 0.002, true, ekMajorArcCW},
        {Pi + 0.0005, false, ekMinorArcCCW}, // below pi + 0.001 is minor
        {1, false, ekMinorArcCCW},           {5, true, ekMajorArcCW},
    };
    for (const Case& c : cases) {
        const double start = 0.3, end = Wrap(c.cw ? start - c.sweep : start + c.sweep);
        TWXLine L;
        EXPECT_TRUE(TCCircArc2D::ToWXLine(Arc(2, 3, 10, start, end, c.cw), L));
        EXPECT_EQ(L.Kind, c.kind) << c.sweep << " " << c.cw;
        EXPECT_EQ(L.R, 10);
        ExpectPoint({L.StartX, L.StartY}, 2 + 10 * std::cos(start), 3 + 10 * std::sin(start));
    }

    // Edge -> arc -> edge gives the kind back, except sweeps from pi up to pi + 0.001.
    struct Trip {
        double sweep;
        uint8_t kind, back;
    };
    const Trip trips[] = {
        {2, ekMinorArcCCW, ekMinorArcCCW},           {2, ekMinorArcCW, ekMinorArcCW},
        {4, ekMajorArcCCW, ekMajorArcCCW},           {4, ekMajorArcCW, ekMajorArcCW},
        {Pi + 0.0005, ekMajorArcCCW, ekMinorArcCCW}, {Pi + 0.0005, ekMajorArcCW, ekMinorArcCW},
        {Pi + 0.002, ekMajorArcCCW, ekMajorArcCCW},
    };
    for (const Trip& t : trips) {
        const bool cw = t.kind == ekMinorArcCW || t.kind == ekMajorArcCW;
        const double a0 = -1.0, a1 = cw ? a0 - t.sweep : a0 + t.sweep;
        const TWXLine L =
            WXLine(10 * std::cos(a0), 10 * std::sin(a0), 10 * std::cos(a1), 10 * std::sin(a1), 10, t.kind);
        TWArc A;
        ASSERT_TRUE(TCCircArc2D::FromWXLine(L, A));
        EXPECT_EQ(A.Clockwise, cw);
        TWXLine back;
        TCCircArc2D::ToWXLine(A, back);
        EXPECT_EQ(back.Kind, t.back) << t.sweep << " kind " << int(t.kind);
    }
    // A half circle comes back minor whatever major kind it was given.
    TWArc A;
    ASSERT_TRUE(TCCircArc2D::FromWXLine(WXLine(0, 0, 10, 0, 5, ekMajorArcCCW), A));
    TWXLine back;
    TCCircArc2D::ToWXLine(A, back);
    EXPECT_EQ(back.Kind, ekMinorArcCCW);
}

TEST(CircArc, OffsetArcLimits) {
    struct Case {
        bool cw;
        uint8_t side;
        double dist;
        bool ok;
        double r;
    };
    const Case cases[] = {
        {false, 1, 4.5, false, 5},                              // radius 0.5 refused, arc unchanged
        {false, 2, 4.5, true, 9.5}, {false, 0, 4.5, true, 9.5}, // Side 0 acts like Side 2
        {false, 1, 4, true, 1},                                 // radius exactly 1 is kept
        {true, 1, 4.5, true, 9.5},  {true, 2, 4.5, false, 5},
    };
    for (const Case& c : cases) {
        TWArc A = Arc(0, 0, 5, 0, 1, c.cw);
        EXPECT_EQ(TCCircArc2D::OffsetArc(A, c.side, c.dist), c.ok) << c.cw << " side " << int(c.side);
        EXPECT_EQ(A.Radius, c.r);
    }
    // The edge form works the kind out again and refuses edges that give no arc.
    TWXLine L = WXLine(0, 0, 10, 0, 5, ekMinorArcCW);
    EXPECT_TRUE(TCCircArc2D::Offset(L, 2, 1)); // clockwise, right: towards the centre
    EXPECT_EQ(L.R, 4);
    TWXLine straight = WXLine(0, 0, 10, 0, 5, ekLine);
    EXPECT_FALSE(TCCircArc2D::Offset(straight, 1, 1));
    EXPECT_EQ(straight.R, 5);
}

TEST(Circle, IntersectCirclesTangentConcentricAndNested) {
    struct Case {
        double x1, y1, r1, x2, y2, r2;
        bool ok;
        int count;
        double px, py, qx, qy;
    };
    const Case cases[] = {
        {0, 0, 5, 0, 0, 5, false, 0, 0, 0, 0, 0},     // same circle
        {0, 0, 5, 0, 0, 3, false, 0, 0, 0, 0, 0},     // concentric
        {0, 0, 5, 8, 0, 3, true, 1, 5, 0, 0, 0},      // outer contact
        {0, 0, 5, 2, 0, 3, true, 1, 5, 0, 0, 0},      // C2 inside C1, touching
        {0, 0, 3, 2, 0, 5, true, 1, -3, 0, 0, 0},     // C1 inside C2: the point away from C2's centre
        {0, 0, 5, 1, 0, 1, false, 0, 0, 0, 0, 0},     // nested without contact
        {0, 0, 5, 8.002, 0, 3, false, 0, 0, 0, 0, 0}, // apart
        {0, 0, 5, 6, 0, 5, true, 2, 3, 4, 3, -4},     {0, 0, 5, 0, 6, 5, true, 2, -4, 3, 4, 3},
    };
    for (const Case& c : cases) {
        TWPoint P1, P2;
        int32_t count = -1;
        const bool ok = TCCircle2D::IntersectCircles({WPoint(c.x1, c.y1), c.r1}, {WPoint(c.x2, c.y2), c.r2},
                                                     P1, P2, count);
        EXPECT_EQ(ok, c.ok) << c.r1 << " " << c.x2 << "," << c.y2 << " " << c.r2;
        EXPECT_EQ(count, c.count);
        if (c.count >= 1) {
            ExpectPoint(P1, c.px, c.py, 1e-9);
            // Every reported point lies on both circles.
            EXPECT_NEAR(TCPoint2D::Distance(P1, WPoint(c.x2, c.y2)), c.r2, 1e-9);
        }
        if (c.count == 2) ExpectPoint(P2, c.qx, c.qy, 1e-9);
    }
}

TEST(Circle, IntersectLineAndTheFilterRule) {
    const TWCircle C{WPoint(0, 0), 5};
    TWPoint P1, P2;
    int32_t n = -1;
    ASSERT_TRUE(TCCircle2D::IntersectLine(C, TCLine2D::FromPoints(WPoint(-10, 3), WPoint(10, 3)), P1, P2, n));
    EXPECT_EQ(n, 2);
    ExpectPoint(P1, 4, 3); // ahead along the line's direction
    ExpectPoint(P2, -4, 3);
    ASSERT_TRUE(TCCircle2D::IntersectLine(C, TCLine2D::FromPoints(WPoint(-10, 5.0005), WPoint(10, 5.0005)),
                                          P1, P2, n));
    EXPECT_EQ(n, 1); // tangent within 0.001
    ExpectPoint(P1, 0, 5.0005);
    EXPECT_FALSE(
        TCCircle2D::IntersectLine(C, TCLine2D::FromPoints(WPoint(-10, 5.002), WPoint(10, 5.002)), P1, P2, n));
    EXPECT_EQ(n, 0);

    // Only the second raw point lies on the segment: it moves into P1.
    P1 = P2 = WPoint(99, 99);
    ASSERT_TRUE(TCCircle2D::IntersectLineSeg(C, WLineSeg(WPoint(-10, 0), WPoint(0, 0)), P1, P2, n));
    EXPECT_EQ(n, 1);
    ExpectPoint(P1, -5, 0);
    ASSERT_TRUE(TCCircle2D::IntersectLineSeg(C, WLineSeg(WPoint(0, 0), WPoint(10, 0)), P1, P2, n));
    EXPECT_EQ(n, 1);
    ExpectPoint(P1, 5, 0);
    EXPECT_FALSE(TCCircle2D::IntersectLineSeg(C, WLineSeg(WPoint(-1, 0), WPoint(1, 0)), P1, P2, n));
    EXPECT_EQ(n, 0);

    // Circle against an arc: the upper half of a circle of radius 5 about (6, 0) meets C only at (3, 4).
    ASSERT_TRUE(TCCircle2D::IntersectArc(C, Arc(6, 0, 5, 0, Pi, false), P1, P2, n));
    EXPECT_EQ(n, 1);
    ExpectPoint(P1, 3, 4);

    EXPECT_TRUE(
        TCCircle2D::SameCircleEdge(WXLine(1, 1, 0, 0, 5, 5), WXLine(1.0005, 1, 7, 7, 5.0008, 5), 0.001));
    EXPECT_FALSE(TCCircle2D::SameCircleEdge(WXLine(1, 1, 0, 0, 5, 5), WXLine(1, 1, 0, 0, 5.002, 5), 0.001));
}

TEST(Circle, PointAngleAndNearestPointAtTheCentre) {
    EXPECT_EQ(TCCircle2D::PointAngle(WPoint(1, 1), WPoint(1.0005, 1.0005)), 0);
    EXPECT_NEAR(TCCircle2D::PointAngle(WPoint(1, 1), WPoint(1, 3)), Pi / 2, kEps);
    ExpectPoint(TCCircle2D::NearestPoint({WPoint(1, 1), 2}, WPoint(1, 1)), 3, 1);
    ExpectPoint(TCCircle2D::NearestPoint({WPoint(1, 1), 2}, WPoint(1, 11)), 1, 3);
}

TEST(CircArc, NearestPointLengthsAndPointTests) {
    const TWArc A = Arc(0, 0, 10, 0, Pi / 2, false); // quarter circle, counter-clockwise
    ExpectPoint(TCCircArc2D::NearestPoint(A, WPoint(20, -1), true), 10, 0);   // beyond the start
    ExpectPoint(TCCircArc2D::NearestPoint(A, WPoint(-1, 20), true), 0, 10);   // beyond the end
    ExpectPoint(TCCircArc2D::NearestPoint(A, WPoint(0, -20), false), 0, -10); // radial, off the arc
    ExpectPoint(TCCircArc2D::NearestPoint(A, WPoint(-20, -20), true), 0, 10); // equally far: the end
    EXPECT_NEAR(TCCircArc2D::DistanceToPoint(A, WPoint(0, -20), true), std::hypot(10, 20), kEps);

    EXPECT_TRUE(
        TCCircArc2D::PointOnArcRec(A, WPoint(10 * std::cos(0.3), 10 * std::sin(0.3) + 0.0009), 0.001));
    EXPECT_FALSE(TCCircArc2D::PointOnArcRec(A, WPoint(0, -10), 0.001));
    // The radial test scales a small Tol by the radius: 0.001 on radius 10 accepts 0.009 off the circle.
    EXPECT_TRUE(TCCircArc2D::PointOnArcRadial(A, WPoint(0, 10.009), 0.001));
    EXPECT_FALSE(TCCircArc2D::PointOnArcRadial(A, WPoint(0, 10.011), 0.001));
    EXPECT_FALSE(TCCircArc2D::PointOnArcRadial(A, WPoint(-10, 0), 0.001));
    EXPECT_TRUE(TCCircArc2D::PointOnArcRadial(Arc(3, 3, 0, 0, 1, false), WPoint(3.0005, 3), 0.001));

    EXPECT_NEAR(TCCircArc2D::ArcLength(A), 5 * Pi, kEps);
    EXPECT_NEAR(TCCircArc2D::ArcLengthToPoint(A, WPoint(0, 3)), 5 * Pi, kEps);
    EXPECT_NEAR(TCCircArc2D::ArcLengthToPoint(A, WPoint(0, -3)), 15 * Pi, kEps);
    // Before the start on the far side: counted back from the start.
    EXPECT_NEAR(TCCircArc2D::SignedLengthToPoint(A, WPoint(3, -3)), -2.5 * Pi, kEps);
    EXPECT_NEAR(TCCircArc2D::SignedLengthToPoint(A, WPoint(-3, 0)), 10 * Pi, kEps);

    ExpectPoint(TCCircArc2D::PointAtDistanceOnArc(A, true, 100), 0, 10);
    ExpectPoint(TCCircArc2D::PointAtDistanceOnArc(A, false, 10 * Pi), -10, 0);
    ExpectPoint(TCCircArc2D::PointAtDistanceOnArc(Arc(0, 0, 10, 0, -1, true), false, 5 * Pi), 0, -10);
    ExpectPoint(TCCircArc2D::MidPoint(A), 10 * std::cos(Pi / 4), 10 * std::sin(Pi / 4));

    const TWArc sub = TCCircArc2D::SubArcOf(A, true, 5 * Pi / 2, 100);
    EXPECT_NEAR(sub.StartAngle, Pi / 4, kEps);
    EXPECT_NEAR(sub.EndAngle, Pi / 2, kEps);
}

TEST(CircArc, BoundRectBulgeRules) {
    struct Case {
        double start, end;
        bool cw;
        double minX, minY, maxX, maxY;
    };
    const double c1 = std::cos(1.0), s1 = std::sin(1.0), c05 = std::cos(0.5), s05 = std::sin(0.5);
    const Case cases[] = {
        {0.1, 1.0, false, c1, std::sin(0.1), std::cos(0.1), s1},              // no axis crossed
        {-0.5, 0.5, false, c05, -s05, 1, s05},                                // crosses 0
        {0.5, -0.5, true, c05, -s05, 1, s05},                                 // the same arc clockwise
        {1.0, 2.0, false, std::cos(2.0), s1, c1, 1},                          // crosses pi/2
        {3.0, -3.0, false, -1, std::sin(-3.0), std::cos(3.0), std::sin(3.0)}, // through pi only
        {-0.5, 0.5, true, -1, -1, c05, 1},    // clockwise the long way: -pi/2, pi and pi/2
        {0.5, Pi / 2, false, 0, s05, c05, 1}, // ends on pi/2: the end point already reaches it
        {-2.0, -1.0, false, std::cos(-2.0), -1, std::cos(-1.0), std::sin(-1.0)}, // crosses -pi/2
        {2.0, 1.0, false, -1, -1, 1, std::sin(2.0)}, // through pi, -pi/2 and 0, but not pi/2
    };
    for (const Case& c : cases) {
        const TWRect box = TCCircArc2D::BoundRect(Arc(10, 20, 2, c.start, c.end, c.cw));
        EXPECT_NEAR(box.MinX, 10 + 2 * c.minX, kEps) << c.start << " " << c.end << " " << c.cw;
        EXPECT_NEAR(box.MinY, 20 + 2 * c.minY, kEps) << c.start << " " << c.end << " " << c.cw;
        EXPECT_NEAR(box.MaxX, 10 + 2 * c.maxX, kEps) << c.start << " " << c.end << " " << c.cw;
        EXPECT_NEAR(box.MaxY, 20 + 2 * c.maxY, kEps) << c.start << " " << c.end << " " << c.cw;
    }
    // An edge that gives no arc has its chord's box.
    const TWRect chord = TCCircArc2D::EdgeBoundRect(WXLine(0, 0, 10, 0, 1, ekMinorArcCCW));
    EXPECT_EQ(chord.MinY, 0);
    EXPECT_EQ(chord.MaxY, 0);
}

TEST(CircArc, AreaContributionOfHalfCircles) {
    // Upper half, clockwise from pi to 0: with the straight way back it is a clockwise half disc.
    EXPECT_NEAR(TCCircArc2D::AreaContribution(Arc(0, 0, 1, Pi, 0, true)), Pi / 2, kEps);
    // Lower half, counter-clockwise from pi to 0: the same half disc below, turning counter-clockwise.
    EXPECT_NEAR(TCCircArc2D::AreaContribution(Arc(0, 0, 1, Pi, 0, false)), -Pi / 2, kEps);
    // Raised by 3: the chord's trapezoid (3 + 3) * 2 / 2 joins in.
    EXPECT_NEAR(TCCircArc2D::AreaContribution(Arc(0, 3, 1, Pi, 0, true)), 6 + Pi / 2, kEps);
    // Edge form: the same half circle from (-1,0) to (1,0), and the chord's trapezoid without an arc.
    EXPECT_NEAR(TCCircArc2D::EdgeAreaContribution(WXLine(-1, 0, 1, 0, 1, ekMinorArcCW)), Pi / 2, kEps);
    EXPECT_NEAR(TCCircArc2D::EdgeAreaContribution(WXLine(-1, 2, 1, 2, 0.5, ekMinorArcCW)), 4, kEps);
}

TEST(CircArc, NarrowedAngleTestAtTheSeam) {
    struct Case {
        bool cw;
        double s, e, a, tol;
        bool in;
    };
    const Case cases[] = {
        // A range from 2 through pi to -2, narrowed by 0.1: the seam at +-pi is inside, not an end.
        {false, 2.0, -2.0, Pi - 0.01, -0.1, true},
        {false, 2.0, -2.0, -Pi + 0.01, -0.1, true},
        {false, 2.0, -2.0, Pi, -0.1, true},
        {false, 2.0, -2.0, 2.05, -0.1, false}, // within 0.1 of the start
        {false, 2.0, -2.0, 2.15, -0.1, true},
        {false, 2.0, -2.0, -2.05, -0.1, false},
        {false, 2.0, -2.0, 0.0, -0.1, false},
        {true, -2.0, 2.0, Pi, -0.1, true}, // the same range travelled clockwise
        {false, -1.0, 1.0, 0.95, -0.1, false},
        {false, -1.0, 1.0, 0.85, -0.1, true},
        {false, Pi - 0.05, -Pi + 0.3, -Pi + 0.1, -0.1, true}, // the start itself sits next to the seam
        {false, 1.0, 1.0, -2.0, -0.1, true},                  // equal ends: the whole circle
        {false, 1.0, 1.0, 1.05, -0.1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAngleInArc(c.cw, c.s, c.e, c.a, c.tol), c.in) << c.s << " " << c.e << " " << c.a;
}

TEST(CircArc, ArcsOverlapCases) {
    struct Case {
        TWArc a1, a2;
        bool overlap;
    };
    const Case cases[] = {
        {Arc(0, 0, 5, 0, 1, false), Arc(0, 0, 5, 0, 1, false), true},          // identical
        {Arc(0, 0, 5, 0, Pi, false), Arc(0, 0, 5, Pi, 0, false), false},       // two halves
        {Arc(0, 0, 5, 0, 1, false), Arc(0, 0, 5, 0.5, 2, false), true},        // partial
        {Arc(0, 0, 5, 0, 1, false), Arc(0, 0, 5, 1, 2, false), false},         // end to end
        {Arc(0, 0, 5, 0.2, 0.4, false), Arc(0, 0, 5, 0, 1, false), true},      // inside
        {Arc(0, 0, 5, 1, 0, true), Arc(0, 0, 5, 0.5, 2, false), true},         // opposite directions
        {Arc(0, 0, 5, 0, 1, false), Arc(0, 0, 5.01, 0, 1, false), false},      // other radius
        {Arc(0, 0, 5, 0, 1, false), Arc(0.01, 0, 5, 0, 1, false), false},      // other centre
        {Arc(0, 0, 5, 2.5, -2.5, false), Arc(0, 0, 5, Pi, -2.0, false), true}, // across the seam
        {Arc(0, 0, 5, 2.5, Pi, false), Arc(0, 0, 5, -Pi, -2.5, false), false}, // meet at the seam
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCCircArc2D::ArcsOverlap(c.a1, c.a2, 0.001), c.overlap)
            << c.a1.StartAngle << ".." << c.a1.EndAngle << " / " << c.a2.StartAngle << ".." << c.a2.EndAngle;
        EXPECT_EQ(TCCircArc2D::ArcsOverlap(c.a2, c.a1, 0.001), c.overlap);
    }
    // The edge form: the two halves of one circle from edges.
    EXPECT_FALSE(TCCircArc2D::IsOverlapped(WXLine(0, 0, 10, 0, 5, 1), WXLine(10, 0, 0, 0, 5, 1), 0.001));
    EXPECT_TRUE(TCCircArc2D::IsOverlapped(WXLine(0, 0, 10, 0, 5, 1), WXLine(10, 0, 0, 0, 5, 2), 0.001));
}

TEST(CircArc, SameAndConcentric) {
    const TWArc A = Arc(0, 0, 10, 0, 1, false);
    EXPECT_TRUE(TCCircArc2D::SameArcRec(A, Arc(0.009, 0, 10.009, 0.0005, 1, false), 0.001, false));
    EXPECT_FALSE(TCCircArc2D::SameArcRec(A, Arc(0.011, 0, 10, 0, 1, false), 0.001, false));
    EXPECT_FALSE(TCCircArc2D::SameArcRec(A, Arc(0, 0, 10, 0, 1.002, false), 0.001, false)); // angles unscaled
    EXPECT_FALSE(TCCircArc2D::SameArcRec(A, Arc(0, 0, 10, 1, 0, true), 0.001, false));
    EXPECT_TRUE(TCCircArc2D::SameArcRec(A, Arc(0, 0, 10, 1, 0, true), 0.001, true));
    EXPECT_TRUE(TCCircArc2D::IsConcentricRec(A, Arc(0.009, 0.009, 20, 3, 1, true), 0.001));
    EXPECT_FALSE(TCCircArc2D::IsConcentricRec(A, Arc(0.011, 0, 20, 3, 1, true), 0.001));
    EXPECT_TRUE(TCCircArc2D::IsSameArc(WXLine(0, 0, 10, 0, 10, 1), WXLine(10, 0, 0, 0, 10, 2), 0.001, true));
    EXPECT_FALSE(
        TCCircArc2D::IsSameArc(WXLine(0, 0, 10, 0, 10, 1), WXLine(10, 0, 0, 0, 10, 2), 0.001, false));
    EXPECT_TRUE(TCCircArc2D::IsConcentric(WXLine(0, 0, 10, 0, 5, 1), WXLine(1, 0, 9, 0, 4, 2), 0.001));
}

TEST(CircArc, ArcIntersections) {
    TWPoint P1, P2;
    int32_t n = -1;
    // Arcs of one circle that meet end to end give the shared end.
    ASSERT_TRUE(
        TCCircArc2D::IntersectArcs(Arc(0, 0, 5, 0, 1, false), Arc(0, 0, 5, 1, 2, false), 0.001, P1, P2, n));
    EXPECT_EQ(n, 1);
    ExpectPoint(P1, 5 * std::cos(1.0), 5 * std::sin(1.0));
    // Overlapping arcs of one circle have no intersection point.
    EXPECT_FALSE(
        TCCircArc2D::IntersectArcs(Arc(0, 0, 5, 0, 1, false), Arc(0, 0, 5, 0.5, 2, false), 0.001, P1, P2, n));
    EXPECT_EQ(n, 0);
    // Two crossing circles, of which the arcs keep one crossing each way.
    ASSERT_TRUE(TCCircArc2D::IntersectArcs(Arc(0, 0, 5, -1, 1.5, false), Arc(6, 0, 5, 1.5, 3, false), 0.001,
                                           P1, P2, n));
    EXPECT_EQ(n, 1);
    ExpectPoint(P1, 3, 4);
    // Boxes apart.
    EXPECT_FALSE(
        TCCircArc2D::IntersectArcs(Arc(0, 0, 1, 0, 1, false), Arc(50, 0, 1, 0, 1, false), 0.001, P1, P2, n));

    // Arc against a segment: the quarter arc meets the vertical at x = 3 once.
    ASSERT_TRUE(TCCircArc2D::IntersectLine(Arc(0, 0, 5, 0, Pi / 2, false),
                                           WLineSeg(WPoint(3, -10), WPoint(3, 10)), 0.001, P1, P2, n));
    EXPECT_EQ(n, 1);
    ExpectPoint(P1, 3, 4);
    EXPECT_FALSE(TCCircArc2D::IntersectLine(Arc(0, 0, 5, 0, Pi / 2, false),
                                            WLineSeg(WPoint(3, 5), WPoint(3, 10)), 0.001, P1, P2, n));
    EXPECT_EQ(n, 0);
    // Against an infinite line, edge form.
    ASSERT_TRUE(TCCircArc2D::IntersectLineEdge(WXLine(0, 0, 10, 0, 5, ekMinorArcCW),
                                               TCLine2D::FromPoints(WPoint(0, 3), WPoint(1, 3)), P1, P2, n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(TCCircArc2D::IntersectLineEdge(WXLine(0, 0, 10, 0, 1, ekMinorArcCW),
                                                TCLine2D::FromPoints(WPoint(0, 0), WPoint(1, 0)), P1, P2, n));
    EXPECT_EQ(n, 0);
}

TEST(CircArc, EdgeFormsFallBackToTheChord) {
    const TWXLine noArc = WXLine(0, 0, 10, 0, 1, ekMinorArcCCW); // radius too short
    EXPECT_NEAR(TCCircArc2D::Length(noArc), 10, kEps);
    ExpectPoint(TCCircArc2D::EdgeMidPoint(noArc), 5, 0);
    EXPECT_NEAR(TCCircArc2D::RadialAngle(noArc, WPoint(3, 3)), -Pi / 2, kEps);
    EXPECT_NEAR(TCCircArc2D::RadialAngle(WXLine(0, 0, 10, 0, 1, ekMinorArcCW), WPoint(3, 3)), Pi / 2, kEps);
    EXPECT_TRUE(TCCircArc2D::PointOnArc(noArc, WPoint(5, 0.0005), 0.001));
    ExpectPoint(TCCircArc2D::PointAtDistance(noArc, true, 4), 4, 0);
    EXPECT_NEAR(TCCircArc2D::LengthToPoint(noArc, WPoint(4, 2)), 4, kEps);
    EXPECT_NEAR(TCCircArc2D::DistanceToPointEdge(noArc, WPoint(12, 0), true), 2, kEps);

    const TWXLine half = WXLine(0, 0, 10, 0, 5, ekMinorArcCW); // over the top
    EXPECT_NEAR(TCCircArc2D::Length(half), 5 * Pi, kEps);
    ExpectPoint(TCCircArc2D::EdgeMidPoint(half), 5, 5);
    EXPECT_NEAR(TCCircArc2D::RadialAngle(half, WPoint(5, 9)), Pi / 2, kEps);
    EXPECT_NEAR(TCCircArc2D::LengthToPoint(half, WPoint(5, 9)), 2.5 * Pi, kEps);
    EXPECT_NEAR(TCCircArc2D::SignedLengthToPointEdge(half, WPoint(4, -1)), -5 * Pi / 4, kEps);
    ExpectPoint(TCCircArc2D::NearestPointEdge(half, WPoint(5, 1), true), 5, 5);
    EXPECT_TRUE(TCCircArc2D::PointOnArc(half, WPoint(5, 5.0005), 0.001));
    TWXLine rev = half;
    TCCircArc2D::Reverse(rev);
    EXPECT_EQ(rev.Kind, ekMinorArcCCW);
    EXPECT_EQ(rev.StartX, 10);
}

// ------------------------------------------------------------------------------------------- properties

namespace {

struct RandomArcs {
    std::mt19937 rng{20240611};
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    bool Coin() { return std::uniform_int_distribution<int>(0, 1)(rng) == 1; }
    TWArc Next() {
        const double start = Uniform(-Pi, Pi), sweep = Uniform(0.01, TwoPi - 0.01);
        const bool cw = Coin();
        return Arc(Uniform(-100, 100), Uniform(-100, 100), Uniform(1, 200), start,
                   Wrap(cw ? start - sweep : start + sweep), cw);
    }
};

// Near-vertical directions snap to +-pi/2 within 0.001 on X, so an end point there comes back up to 0.001
// off; elsewhere the round trip is exact to rounding.
double EndTolerance(const TWPoint& centre, const TWPoint& P) {
    return std::fabs(P.X - centre.X) <= 0.0011 ? 0.0011 : 1e-9;
}

} // namespace

TEST(CircArcProperty, ArcFromAnEdgeReproducesItsEnds) {
    RandomArcs r;
    for (int i = 0; i < 3000; ++i) {
        const TWPoint s = WPoint(r.Uniform(-100, 100), r.Uniform(-100, 100));
        const TWPoint e = WPoint(r.Uniform(-100, 100), r.Uniform(-100, 100));
        const double h = TCPoint2D::Distance(s, e) / 2;
        if (h < 0.1) continue;
        // At least 1 % longer than the half chord keeps the sweep clear of the pi band.
        const double R = h * r.Uniform(1.01, 5);
        const uint8_t kind = static_cast<uint8_t>(1 + i % 4);
        const TWXLine L = WXLineFromPoints(s, e, R, kind);
        TWArc A;
        ASSERT_TRUE(TCCircArc2D::FromWXLine(L, A));
        EXPECT_NEAR(TCPoint2D::Distance(A.Center, s), R, 1e-8 * R);
        EXPECT_NEAR(TCPoint2D::Distance(A.Center, e), R, 1e-8 * R);
        const double ts = EndTolerance(A.Center, s), te = EndTolerance(A.Center, e);
        ExpectPoint(TCCircArc2D::StartPoint(A), s.X, s.Y, ts);
        ExpectPoint(TCCircArc2D::EndPoint(A), e.X, e.Y, te);
        TWXLine back;
        TCCircArc2D::ToWXLine(A, back);
        EXPECT_EQ(back.Kind, kind) << i;
        // The centre lies on the side of the chord that the kind names.
        const double cross = (e.X - s.X) * (A.Center.Y - s.Y) - (e.Y - s.Y) * (A.Center.X - s.X);
        EXPECT_EQ(cross > 0, !(kind == ekMinorArcCW || kind == ekMajorArcCCW)) << i;
        // The mid point lies on the arc, half its length from the start.
        const TWPoint mid = TCCircArc2D::EdgeMidPoint(L);
        const double tm = EndTolerance(A.Center, mid);
        EXPECT_TRUE(TCCircArc2D::PointOnArcRec(A, mid, std::max(tm, 1e-6)));
        EXPECT_NEAR(TCCircArc2D::LengthToPoint(L, mid), TCCircArc2D::Length(L) / 2, std::max(tm, 1e-6 * R));
    }
}

TEST(CircArcProperty, BoundRectHoldsAndTouchesTheSampledArc) {
    RandomArcs r;
    constexpr int N = 2000;
    for (int i = 0; i < 1000; ++i) {
        const TWArc A = r.Next();
        const TWRect box = TCCircArc2D::BoundRect(A);
        const double sweep = ArcSweep(A.Clockwise, A.StartAngle, A.EndAngle);
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (int k = 0; k <= N; ++k) {
            const double a = A.StartAngle + (A.Clockwise ? -1 : 1) * sweep * k / N;
            const TWPoint P = TCCircArc2D::PointAtAngle(A, a);
            minX = std::min(minX, P.X);
            minY = std::min(minY, P.Y);
            maxX = std::max(maxX, P.X);
            maxY = std::max(maxY, P.Y);
        }
        // Samples miss an extreme by at most the sagitta of one step.
        const double step = sweep / N, slack = A.Radius * (1 - std::cos(step / 2)) + 1e-9;
        EXPECT_LE(box.MinX, minX + 1e-9) << i;
        EXPECT_LE(box.MinY, minY + 1e-9) << i;
        EXPECT_GE(box.MaxX, maxX - 1e-9) << i;
        EXPECT_GE(box.MaxY, maxY - 1e-9) << i;
        EXPECT_GE(box.MinX, minX - slack) << i;
        EXPECT_GE(box.MinY, minY - slack) << i;
        EXPECT_LE(box.MaxX, maxX + slack) << i;
        EXPECT_LE(box.MaxY, maxY + slack) << i;
    }
}

TEST(CircArcProperty, IntersectionPointsLieOnBothCurves) {
    RandomArcs r;
    int arcArc = 0, arcSeg = 0, circles = 0;
    for (int i = 0; i < 3000; ++i) {
        TWArc A1 = r.Next(), A2 = r.Next();
        // Keep the two near each other so that they meet often.
        A2.Center = WPoint(A1.Center.X + r.Uniform(-1.5, 1.5) * A1.Radius,
                           A1.Center.Y + r.Uniform(-1.5, 1.5) * A1.Radius);
        TWPoint P1, P2;
        int32_t n = 0;
        if (TCCircArc2D::IntersectArcs(A1, A2, 0.001, P1, P2, n)) {
            ASSERT_GE(n, 1);
            for (int k = 0; k < n; ++k) {
                const TWPoint P = k == 0 ? P1 : P2;
                EXPECT_TRUE(TCCircArc2D::PointOnArcRec(A1, P, 0.001)) << i;
                EXPECT_TRUE(TCCircArc2D::PointOnArcRec(A2, P, 0.001)) << i;
            }
            ++arcArc;
        } else {
            EXPECT_EQ(n, 0);
        }

        const TWCircle C1 = TCCircle2D::CircleOfArc(A1), C2 = TCCircle2D::CircleOfArc(A2);
        const double d = TCPoint2D::Distance(C1.Center, C2.Center);
        const bool cross = d < C1.Radius + C2.Radius - 0.01 && d > std::fabs(C1.Radius - C2.Radius) + 0.01;
        const bool apart = d > C1.Radius + C2.Radius + 0.01 || d < std::fabs(C1.Radius - C2.Radius) - 0.01;
        const bool met = TCCircle2D::IntersectCircles(C1, C2, P1, P2, n);
        if (cross) {
            EXPECT_TRUE(met && n >= 1) << i;
        }
        if (apart) {
            EXPECT_FALSE(met) << i;
        }
        if (met) {
            ++circles;
            for (int k = 0; k < n; ++k) {
                const TWPoint P = k == 0 ? P1 : P2;
                EXPECT_NEAR(TCPoint2D::Distance(P, C1.Center), C1.Radius, 1e-6 * C1.Radius) << i;
                EXPECT_NEAR(TCPoint2D::Distance(P, C2.Center), C2.Radius, 0.002) << i;
            }
        }

        const TWLineSeg S = WLineSeg(
            WPoint(A1.Center.X + r.Uniform(-2, 2) * A1.Radius, A1.Center.Y + r.Uniform(-2, 2) * A1.Radius),
            WPoint(A1.Center.X + r.Uniform(-2, 2) * A1.Radius, A1.Center.Y + r.Uniform(-2, 2) * A1.Radius));
        if (TCCircArc2D::IntersectLine(A1, S, 0.001, P1, P2, n)) {
            for (int k = 0; k < n; ++k) {
                const TWPoint P = k == 0 ? P1 : P2;
                EXPECT_TRUE(TCCircArc2D::PointOnArcRec(A1, P, 0.001)) << i;
                EXPECT_TRUE(TCLineSeg2D::PointOnLineSeg(S, P, 0.001)) << i;
                EXPECT_NEAR(TCPoint2D::Distance(P, A1.Center), A1.Radius, 0.002) << i;
            }
            ++arcSeg;
        }
    }
    EXPECT_GT(arcArc, 300);
    EXPECT_GT(arcSeg, 300);
    EXPECT_GT(circles, 1000);
}

// The signed area of a polygon with arc edges is the sum of its edges' shares; a copy whose arcs are
// flattened into many short chords must give the same area.
TEST(CircArcProperty, AreaContributionsSumToTheFlattenedArea) {
    RandomArcs r;
    constexpr int N = 4000; // chords per arc
    int polygons = 0;
    while (polygons < 200) {
        const int n = 3 + polygons % 5;
        std::vector<TWPoint> v;
        for (int k = 0; k < n; ++k)
            v.push_back(WPoint(r.Uniform(-100, 100), r.Uniform(-100, 100)));
        double summed = 0, flat = 0, bound = 1e-6;
        bool usable = true;
        for (int k = 0; k < n && usable; ++k) {
            const TWPoint s = v[k], e = v[(k + 1) % n];
            const double h = TCPoint2D::Distance(s, e) / 2;
            const bool straight = k % 3 == 2 || h < 0.5;
            const TWXLine L =
                WXLineFromPoints(s, e, straight ? 0 : h * r.Uniform(1.01, 4),
                                 straight ? uint8_t{ekLine} : static_cast<uint8_t>(1 + (k + polygons) % 4));
            summed += straight ? TCLineSeg2D::Trapezoid(L) : TCCircArc2D::EdgeAreaContribution(L);
            if (straight) {
                flat += TCLineSeg2D::Trapezoid(L);
                continue;
            }
            TWArc A;
            if (!TCCircArc2D::FromWXLine(L, A)) usable = false;
            // An end straight above or below the centre snaps to the vertical: such draws prove nothing.
            if (std::fabs(s.X - A.Center.X) <= 0.01 || std::fabs(e.X - A.Center.X) <= 0.01) usable = false;
            const double sweep = ArcSweep(A.Clockwise, A.StartAngle, A.EndAngle);
            TWPoint prev = s;
            for (int j = 1; j <= N; ++j) {
                const TWPoint P =
                    j == N
                        ? e
                        : TCCircArc2D::PointAtAngle(A, A.StartAngle + (A.Clockwise ? -1 : 1) * sweep * j / N);
                flat += TCLineSeg2D::LineSegTrapezoid(WLineSeg(prev, P));
                prev = P;
            }
            // Each chord cuts off a segment of area R^2/2 (d - sin d), about R^2 d^3 / 12.
            const double d = sweep / N;
            bound += 2 * N * A.Radius * A.Radius * d * d * d / 12;
        }
        if (!usable) continue;
        EXPECT_NEAR(summed, flat, bound) << polygons;
        ++polygons;
    }
}
