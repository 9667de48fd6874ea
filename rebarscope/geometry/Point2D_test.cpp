// Angle arithmetic, points, vectors and infinite lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Point2D.h"

using namespace rebarscope;

namespace {
// Pins down the edges of the angle helpers and of the point, vector and line operations: which
// bounds are inclusive, where angles wrap, and what zero, huge or non-finite input gives. Tables
// of cases drive the angle tests with many boundaries, while the others check single calls against
// values that can be worked out by hand. The rotation test compares its results with two other
// ways of computing them over pseudo-random vectors.
constexpr double kEps = 1e-12;
}

TEST(Angles, ArcTan2SafeSnapsNearZeroAndVertical) {
    struct Case {
        double dy, dx, expected;
    };
    // Components up to 0.001 count as zero, so {0.001, 0.001} gives 0 and not Pi / 4. With {0.002,
    // 0.0009} only dx vanishes and the angle snaps to vertical, while a dx of 0.0011 is already
    // large enough for the plain arctangent.
    const Case cases[] = {
        {0.0005, 0.0009, 0}, {0.002, 0.0009, Pi / 2}, {-0.002, 0, -Pi / 2},
        {0, 0, 0},           {0.001, 0.001, 0},       {1, 1, Pi / 4},
        {0, -1, Pi},         {-1, -1, -3 * Pi / 4},   {5, 0.0011, std::atan2(5, 0.0011)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ArcTan2Safe(c.dy, c.dx), c.expected, kEps) << c.dy << ", " << c.dx;
}

TEST(Angles, NormalisationBoundaries) {
    struct Case {
        void (*fn)(double&, double);
        double in, tol, out;
    };
    // The tolerance shifts the whole range down a little: 2 * Pi - 0.0005 becomes -0.0005, next to
    // the angles just above zero, whereas -0.002 lies outside the tolerance and goes up to 2 * Pi
    // - 0.002. The signed form keeps Pi + 0.0005 for the same reason, and the half-turn form wraps
    // at Pi instead of 2 * Pi.
    const Case cases[] = {
        {NormalizeAngle, 2 * Pi - 0.0005, 0.001, -0.0005},
        {NormalizeAngle, -0.0005, 0.001, -0.0005},
        {NormalizeAngle, -0.002, 0.001, 2 * Pi - 0.002},
        {NormalizeAngle, 7 * Pi, 0.001, Pi},
        {NormalizeAngle, -7 * Pi, 0.001, Pi},
        {NormalizeAngle, 2 * Pi, 0, 2 * Pi}, // the final step is strict: exactly 2pi stays
        {NormalizeAngleSigned, Pi + 0.0005, 0.001, Pi + 0.0005},
        {NormalizeAngleSigned, Pi + 0.002, 0.001, -Pi + 0.002},
        {NormalizeAngleSigned, -3 * Pi / 2, 0.001, Pi / 2},
        {NormalizeHalfTurn, Pi - 0.0005, 0.001, -0.0005},
        {NormalizeHalfTurn, 3 * Pi / 2, 0.001, Pi / 2},
        {NormalizeHalfTurn, -Pi / 4, 0.001, 3 * Pi / 4},
    };
    for (const Case& c : cases) {
        double a = c.in;
        c.fn(a, c.tol);
        EXPECT_NEAR(a, c.out, 1e-9) << c.in;
    }
}

TEST(Angles, NormalisationEndsForHugeAndNonFiniteInput) {
    // At 1e300 a full turn is far smaller than the spacing between doubles, so a loop taking off 2
    // * Pi at a time would never end.
    const double inputs[] = {1e300,
                             -1e300,
                             1e20,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (double in : inputs) {
        double a = in, b = in, c = in;
        NormalizeAngle(a, 0.001);
        NormalizeAngleSigned(b, 0.001);
        NormalizeHalfTurn(c, 0.001);
        // For infinities and NaN the test asks only that the calls return; no range is expected of
        // the result.
        if (std::isfinite(in)) {
            EXPECT_GE(a, -0.001);
            EXPECT_LE(a, 2 * Pi - 0.001);
            EXPECT_GE(b, -Pi - 0.001);
            EXPECT_LE(b, Pi + 0.001);
            EXPECT_GE(c, -0.001);
            EXPECT_LE(c, Pi - 0.001);
        }
    }
}

TEST(Angles, SweepsAndMidAngles) {
    EXPECT_NEAR(ArcSweep(false, 0, 0), 0, kEps);
    EXPECT_NEAR(ArcSweep(true, 0, Pi / 2), 3 * Pi / 2, kEps);
    // Counter-clockwise from 3 the sweep passes Pi and ends at -3, which is 2 * Pi - 3, so it
    // covers 2 * Pi - 6, about 0.283.
    EXPECT_NEAR(ArcSweep(false, 3, -3), 2 * Pi - 6, kEps);
    // A sweep within the tolerance of a full turn comes back slightly negative, so callers must
    // not assume that a sweep is at least zero.
    EXPECT_NEAR(ArcSweep(false, 0, 2 * Pi - 0.0005), -0.0005, kEps);
    EXPECT_NEAR(MidAngle(false, 0, Pi / 2), Pi / 4, kEps);
    // The clockwise sweep is 3 * Pi / 2; half of it, taken off the start angle 0, gives -3 * Pi /
    // 4.
    EXPECT_NEAR(MidAngle(true, 0, Pi / 2), -3 * Pi / 4, kEps);
}

TEST(Angles, SameAngleAndParallelDirections) {
    EXPECT_TRUE(SameAngle(Pi, -Pi, 0.001));
    EXPECT_TRUE(SameAngle(0.0005, -0.0004, 0.001));
    EXPECT_FALSE(SameAngle(0, Pi, 0.001));
    // Opposite directions count as equal here, unlike in SameAngle, because a line has no sense of
    // travel.
    EXPECT_TRUE(SameDirectionHalfTurn(0, Pi, 0.001));
    EXPECT_TRUE(SameDirectionHalfTurn(Pi / 2, -Pi / 2, 0.001));
    EXPECT_FALSE(SameDirectionHalfTurn(0, Pi / 2, 0.001));
}

TEST(Angles, IsAngleInArc) {
    struct Case {
        bool cw;
        double s, e, a;
        bool in;
    };
    // The sense decides which side of the circle is meant: clockwise from 0 to Pi / 2 runs the
    // long way round, so Pi / 4 is outside. In the last case -Pi + 0.0005 is the same direction as
    // Pi + 0.0005, only 0.0005 past the end and therefore within the tolerance.
    const Case cases[] = {
        {false, 3, -3, Pi, true}, // range wraps through pi
        {true, 3, -3, 0, true},   // clockwise from 3 to -3 passes 0
        {false, 3, -3, 0, false},
        {false, 0, Pi / 2, Pi / 4, true},
        {false, 0, Pi / 2, -0.0005, true}, // widened by Tol
        {false, 0, Pi / 2, -0.002, false},
        {true, 0, Pi / 2, Pi / 4, false},
        {false, -Pi, 0, -Pi / 2, true},
        {false, Pi / 2, Pi, -Pi + 0.0005, true}, // just across the seam
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAngleInArc(c.cw, c.s, c.e, c.a, 0.001), c.in)
            << c.cw << " " << c.s << " " << c.e << " " << c.a;
}

TEST(Angles, RangesAndOverlap) {
    // The bounds may come in descending order, and a value equal to a bound is inside even with a
    // zero tolerance.
    EXPECT_TRUE(ValueBetween(5, 1, 1, 0));
    EXPECT_TRUE(ValueBetween(5, 1, 5.001, 0.001));
    EXPECT_FALSE(ValueBetween(5, 1, 5.0011, 0.001));
    EXPECT_DOUBLE_EQ(IntervalOverlap(0, 10, 5, 20), 5);
    EXPECT_DOUBLE_EQ(IntervalOverlap(0, 10, 10, 20), 0);
    // A negative overlap is the gap between the intervals: 10 - 12 = -2.
    EXPECT_DOUBLE_EQ(IntervalOverlap(0, 10, 12, 20), -2);
}

TEST(Points, IdentityIsStrictPerAxis) {
    EXPECT_FALSE(TCPoint2D::SamePoint(WPoint(0, 0), WPoint(0.001, 0), 0.001));
    // The points are about 0.00127 apart in a straight line, more than the tolerance, yet they
    // match because each axis is tested separately.
    EXPECT_TRUE(TCPoint2D::SamePoint(WPoint(0, 0), WPoint(0.0009, -0.0009), 0.001));
    EXPECT_FALSE(TCPoint2D::SamePoint(WPoint(0, 0), WPoint(0, 0.001), 0.001));
}

TEST(Points, BasicOperations) {
    // The direction has length 2 and is used as it is, so the point moves by 6 and X becomes 7.
    const TWPoint p = TCPoint2D::PointAlong(WPoint(1, 1), WPoint(2, 0), 3);
    EXPECT_EQ(p.X, 7);
    EXPECT_EQ(p.Y, 1);
    // Starts as an arc with a radius to show that the kind is reset while the radius survives.
    TWXPoint v = WXPoint(0, 0, 12.5, ekMajorArcCW);
    TCPoint2D::ToWXPoint(WPoint(3, 4), v);
    EXPECT_EQ(v.X, 3);
    EXPECT_EQ(v.Kind, ekLine);
    EXPECT_EQ(v.R, 12.5);
    EXPECT_DOUBLE_EQ(TCPoint2D::Distance(WPoint(0, 0), WPoint(3, 4)), 5);
    TWPoint s = WPoint(1, 2);
    TCPoint2D::SwapXY(s);
    EXPECT_EQ(s.X, 2);
    const TWPoint m = TCPoint2D::MidPoint(WPoint(0, 0), WPoint(4, -2));
    EXPECT_EQ(m.X, 2);
    EXPECT_EQ(m.Y, -1);
}

TEST(Points, RotationIsCounterClockwiseForPositiveAngles) {
    // The offset from the centre is (1, 0); a quarter turn makes it (0, 1), hence the point (1,
    // 2).
    double x = 2, y = 1;
    TCPoint2D::RotatePoint(x, y, WPoint(1, 1), Pi / 2);
    EXPECT_NEAR(x, 1, kEps);
    EXPECT_NEAR(y, 2, kEps);
    TWXPoly poly = {WXPoint(1, 0, 5, ekMinorArcCW), WXPoint(0, 1, 0, ekLine)};
    TCPoint2D::RotatePoly(poly, WPoint(0, 0), Pi);
    EXPECT_NEAR(poly[0].X, -1, kEps);
    EXPECT_NEAR(poly[1].Y, -1, kEps);
    EXPECT_EQ(poly[0].R, 5);
    EXPECT_EQ(poly[0].Kind, ekMinorArcCW);
}

TEST(Vectors, NormaliseZeroAndTolerances) {
    TWPoint z = WPoint(0, 0);
    TCVector2D::Normalize(z);
    EXPECT_EQ(z.X, 0);
    EXPECT_EQ(z.Y, 0);
    TWPoint v = WPoint(3, 4);
    TCVector2D::Normalize(v);
    EXPECT_NEAR(v.X, 0.6, kEps);
    EXPECT_TRUE(TCVector2D::IsZeroVector(WPoint(0.001, 0), 0.001)); // inclusive
    EXPECT_FALSE(TCVector2D::IsZeroVector(WPoint(0.0011, 0), 0.001));
    EXPECT_NEAR(TCVector2D::AngleBetween(WPoint(1, 0), WPoint(0, 1), false), Pi / 2, kEps);
    EXPECT_NEAR(TCVector2D::AngleBetween(WPoint(1, 0), WPoint(0, 1), true), 3 * Pi / 2, kEps);
    const TWPoint chord = TCVector2D::FromWXLine(WXLine(1, 1, 4, 5, 10, ekMinorArcCCW));
    EXPECT_EQ(chord.X, 3);
    EXPECT_EQ(chord.Y, 4);
}

TEST(Vectors, RotateKeepsLengthAndAgreesWithTheMatrix) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> angle(-10, 10), coord(-1e4, 1e4);
    for (int i = 0; i < 2000; ++i) {
        const TWPoint v = WPoint(coord(rng), coord(rng));
        const double a = angle(rng);
        const bool cw = (i % 2) == 1;
        const TWPoint r = TCVector2D::Rotate(v, a, cw);
        const double len = TCVector2D::Length(v);
        // The margin grows with the vector, since rounding error does too; the added 1 keeps it
        // from vanishing for very short vectors.
        EXPECT_NEAR(TCVector2D::Length(r), len, 1e-9 * (1 + len));
        double x = v.X, y = v.Y;
        TCPoint2D::RotatePoint(x, y, WPoint(0, 0), cw ? -a : a);
        EXPECT_NEAR(r.X, x, 1e-9 * (1 + len));
        EXPECT_NEAR(r.Y, y, 1e-9 * (1 + len));
        // Uses std::atan2 and not TCVector2D::Angle, whose snapping near vertical would spoil the
        // expected value.
        const double expected = std::atan2(v.Y, v.X) + (cw ? -a : a);
        EXPECT_NEAR(r.X, len * std::cos(expected), 1e-7 * (1 + len));
        EXPECT_NEAR(r.Y, len * std::sin(expected), 1e-7 * (1 + len));
    }
}

TEST(Vectors, RotateOfANearlyVerticalUnitVectorIsNotSnapped) {
    // The direction of this vector lies 0.0005 rad off vertical; a quarter turn must keep that offset.
    const TWPoint u = TCVector2D::FromAngle(Pi / 2 - 0.0005);
    // Turning clockwise by Pi / 2 leaves the direction -0.0005. Had the angle been snapped first,
    // the result would be (1, 0) and Y would miss by 0.0005.
    const TWPoint r = TCVector2D::Rotate(u, Pi / 2, true);
    EXPECT_NEAR(r.X, std::cos(-0.0005), 1e-12);
    EXPECT_NEAR(r.Y, std::sin(-0.0005), 1e-12);
}

TEST(Lines, ProjectDistanceAndSide) {
    const TWLine l = TCLine2D::FromPoints(WPoint(0, 0), WPoint(10, 0));
    const TWPoint f = TCLine2D::Project(l, WPoint(3, 4));
    EXPECT_NEAR(f.X, 3, kEps);
    EXPECT_NEAR(f.Y, 0, kEps);
    EXPECT_NEAR(TCLine2D::Distance(l, WPoint(3, 4)), 4, kEps);
    EXPECT_EQ(TCLine2D::Side(l, WPoint(3, 4), 0.001), 1);
    EXPECT_EQ(TCLine2D::Side(l, WPoint(3, -4), 0.001), 2);
    EXPECT_EQ(TCLine2D::Side(l, WPoint(-30, 0.0005), 0.001), 0);       // on the line beyond the base point
    EXPECT_FALSE(TCLine2D::ContainsPoint(l, WPoint(5, 0.001), 0.001)); // strict
    EXPECT_TRUE(TCLine2D::ContainsPoint(l, WPoint(5, 0.0009), 0.001));
    EXPECT_NEAR(TCLine2D::YAt(TCLine2D::FromPoints(WPoint(0, 1), WPoint(1, 3)), 2), 5, 1e-9);
}

TEST(Lines, Intersections) {
    TWPoint p;
    const TWLine vertical = TCLine2D::FromPoints(WPoint(3, -5), WPoint(3, 5));
    const TWLine diagonal = TCLine2D::FromPoints(WPoint(0, 0), WPoint(1, 1));
    ASSERT_TRUE(TCLine2D::Intersect(vertical, diagonal, p));
    // Exact comparison holds because the crossing takes its X straight from the base point of the
    // vertical line.
    EXPECT_EQ(p.X, 3);
    EXPECT_NEAR(p.Y, 3, 1e-9);
    ASSERT_TRUE(TCLine2D::Intersect(diagonal, vertical, p));
    EXPECT_EQ(p.X, 3);
    EXPECT_FALSE(TCLine2D::Intersect(vertical, TCLine2D::FromPoints(WPoint(7, 0), WPoint(7, 1)), p));
    const TWLine east = {WPoint(0, 0), 0}, west = {WPoint(0, 1), Pi};
    EXPECT_FALSE(TCLine2D::Intersect(east, west, p)); // angles differing by pi are parallel
    ASSERT_TRUE(TCLine2D::Intersect(TCLine2D::FromPoints(WPoint(0, 2), WPoint(4, 0)), east, p));
    EXPECT_NEAR(p.X, 4, 1e-9);
    EXPECT_NEAR(p.Y, 0, 1e-9);

    const TWLineSeg seg = WLineSeg(WPoint(0, -1), WPoint(0, 1));
    EXPECT_TRUE(TCLine2D::IntersectSeg(seg, east, p));
    // The line crosses the segment's extension at (0, 3), beyond its end at Y = 1.
    EXPECT_FALSE(TCLine2D::IntersectSeg(seg, TWLine{WPoint(0, 3), 0}, p));
}

TEST(Lines, CollinearUsesAFixedAngularTolerance) {
    const TWLine a = {WPoint(0, 0), 0};
    EXPECT_TRUE(TCLine2D::IsCollinear(a, {WPoint(50, 0.5), Pi}, 1));
    // The angle of 0.002 exceeds the fixed limit, so even a distance tolerance of 100 does not
    // help.
    EXPECT_FALSE(TCLine2D::IsCollinear(a, {WPoint(50, 0.5), 0.002}, 100)); // not parallel within 0.001
    EXPECT_FALSE(TCLine2D::IsCollinear(a, {WPoint(50, 2), 0}, 1));
    EXPECT_TRUE(TCLine2D::IsParallel(a, {WPoint(0, 5), 0.0005}, 0.001));
}
