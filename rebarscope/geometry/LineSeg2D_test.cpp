// Straight segments: point-on-segment, projection, overlap, intersection, offsets and pieces of edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"

using namespace rebarscope;

namespace {

// Far below the 0.001 passed as Tol in these tests, so a result that is off by a tolerance's worth
// still fails.
constexpr double kEps = 1e-9;

TWLineSeg Seg(double x1, double y1, double x2, double y2) {
    return WLineSeg(WPoint(x1, y1), WPoint(x2, y2));
}

// EXPECT rather than ASSERT, so a wrong X does not keep Y from being reported.
void ExpectPoint(const TWPoint& P, double x, double y, double tol = kEps) {
    EXPECT_NEAR(P.X, x, tol);
    EXPECT_NEAR(P.Y, y, tol);
}

} // namespace

TEST(LineSeg, PointOnLineSegBoxIsStrictAndCarrierDistanceStrict) {
    struct Case {
        double x, y;
        bool on;
    };
    const TWLineSeg S = Seg(0, 0, 10, 0);
    // The cases vary one direction at a time: along the segment the box decides, across it the
    // carrier distance also counts. A point exactly Tol away is off, since the comparisons are
    // strict.
    const Case cases[] = {
        {10.002, 0, false},                                       // 2 Tol beyond the end: outside the box
        {10.0005, 0, true},                                       // 0.5 Tol beyond it: inside
        {-0.0005, 0, true}, {5, 0.0009, true}, {5, 0.001, false}, // exactly Tol from the carrier
        {5, -0.002, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCLineSeg2D::PointOnLineSeg(S, WPoint(c.x, c.y), 0.001), c.on) << c.x << ", " << c.y;
    // The edge is marked as an arc with radius 99, yet (5,0) on its chord counts as on it: R and
    // Kind play no part.
    EXPECT_TRUE(TCLineSeg2D::PointOnSeg(WXLine(0, 0, 10, 0, 99, ekMinorArcCCW), WPoint(5, 0), 0.001));
}

TEST(LineSeg, IntersectCases) {
    struct Case {
        TWLineSeg s1, s2;
        bool hit;
        double px, py; // checked when hit, or when the carriers cross (P set either way)
        bool checkP;
    };
    const Case cases[] = {
        {Seg(0, 0, 10, 10), Seg(0, 10, 10, 0), true, 5, 5, true},
        {Seg(0, 0, 10, 0), Seg(10, 0, 20, 0), true, 10, 0, true},       // collinear, end to end
        {Seg(10, 0, 20, 0), Seg(0, 0, 10, 0), true, 10, 0, true},       // S1's start on S2's end
        {Seg(0, 0, 0, 10), Seg(0, 10, 0, 20), true, 0, 10, true},       // vertical: Y ranges compared
        {Seg(0, 0, 10, 0), Seg(5, 0, 20, 0), false, 0, 0, false},       // shared stretch: not a crossing
        {Seg(0, 0, 4, 4), Seg(0, 3, 1, 2), false, 1.5, 1.5, true},      // carriers cross beyond S2's end
        {Seg(0, 0, 10, 10), Seg(1, 0, 11, 10), false, 0, 0, false},     // parallel, not collinear
        {Seg(0, 0, 10, 0), Seg(10.0005, 0, 20, 0), false, 0, 0, false}, // gap below Tol: still apart
        {Seg(0, 0, 10, 0), Seg(20, 5, 30, 5), false, 0, 0, false},      // boxes apart
        {Seg(0, 0, 10, 0), Seg(5, -5, 5, 5), true, 5, 0, true},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so a hit reported without P being written would show up.
        TWPoint P{-77, -77};
        EXPECT_EQ(TCLineSeg2D::Intersect(c.s1, c.s2, 0.001, P), c.hit)
            << c.s1.StartPt.X << "," << c.s1.StartPt.Y << " " << c.s2.StartPt.X << "," << c.s2.StartPt.Y;
        // This also runs for the case that misses although its carriers cross, where P must hold
        // the crossing of the carriers at (1.5,1.5).
        if (c.checkP) ExpectPoint(P, c.px, c.py, 1e-9);
    }
}

TEST(LineSeg, IsOverlappedComparesTheRangeOfTheSteeperAxis) {
    struct Case {
        TWLineSeg s1, s2;
        double tol;
        bool overlapped;
    };
    // Directions one degree to either side of the 72 degree limit, so that the last two cases take
    // different axes.
    const double c73 = std::cos(73 * Pi / 180), s73 = std::sin(73 * Pi / 180);
    const double c71 = std::cos(71 * Pi / 180), s71 = std::sin(71 * Pi / 180);
    const Case cases[] = {
        {Seg(0, 0, 10, 0), Seg(5, 0, 20, 0), 0.001, true},
        {Seg(0, 0, 0, 10), Seg(0, 5, 0, 20), 0.001, true},
        {Seg(0, 0, 0, 10), Seg(0, 10, 0, 20), 0.001, false}, // touching only
        {Seg(0, 0, 10, 0), Seg(9.5, 0, 20, 0), 0.5, false},  // overlap exactly Tol: strict
        {Seg(0, 0, 10, 0), Seg(9.25, 0, 20, 0), 0.5, true},
        {Seg(0, 0, 10, 0), Seg(0, 1, 10, 1), 0.001, false}, // parallel, apart
        // An overlap of length 1 along the line: its Y extent (0.96) passes Tol 0.5 inside the band, its X
        // extent (0.33 at 71 degrees) does not outside it.
        {Seg(0, 0, 10 * c73, 10 * s73), Seg(9 * c73, 9 * s73, 20 * c73, 20 * s73), 0.5, true},
        {Seg(0, 0, 10 * c71, 10 * s71), Seg(9 * c71, 9 * s71, 20 * c71, 20 * s71), 0.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCLineSeg2D::IsOverlapped(c.s1, c.s2, c.tol), c.overlapped)
            << c.s1.EndPt.X << "," << c.s1.EndPt.Y << " / " << c.s2.StartPt.X << "," << c.s2.StartPt.Y;
    // The first edge is marked as an arc, but the chords (0,0)-(10,0) and (5,0)-(20,0) share a
    // length of 5 and that decides.
    EXPECT_TRUE(TCLineSeg2D::IsOverlappedChord(WXLine(0, 0, 10, 0, 5, ekMinorArcCW),
                                               WXLine(5, 0, 20, 0, 0, 0), 0.001));
}

TEST(LineSeg, ProjectionStationAndDistance) {
    const TWLineSeg S = Seg(0, 0, 10, 0);
    // The same P gives the end (10,0) with Clamp and the bare foot (15,0) without it.
    ExpectPoint(TCLineSeg2D::ProjectOnLineSeg(S, WPoint(15, 3), true), 10, 0);
    ExpectPoint(TCLineSeg2D::ProjectOnLineSeg(S, WPoint(15, 3), false), 15, 0);
    ExpectPoint(TCLineSeg2D::ProjectOnLineSeg(S, WPoint(-4, 3), true), 0, 0);
    ExpectPoint(TCLineSeg2D::ProjectOnLineSeg(S, WPoint(5, 3), true), 5, 0);

    const TWXLine L = WXLine(0, 0, 10, 0, 0, ekLine);
    ExpectPoint(TCLineSeg2D::ProjectOnChord(L, WPoint(10.0005, 1), 0.001, true), 10.0005, 0); // within Tol
    ExpectPoint(TCLineSeg2D::ProjectOnChord(L, WPoint(10.5, 1), 0.001, true), 10, 0);
    ExpectPoint(TCLineSeg2D::ProjectOnChord(L, WPoint(-0.5, 1), 0.001, true), 0, 0);
    // With Clamp the nearest point is the end (10,0), and the offsets 3 and 4 give a distance of
    // 5. Without it the foot is (13,0) and only the height 4 is left.
    EXPECT_NEAR(TCLineSeg2D::DistanceToChord(L, WPoint(13, 4), true), 5, kEps);
    EXPECT_NEAR(TCLineSeg2D::DistanceToChord(L, WPoint(13, 4), false), 4, kEps);

    struct Case {
        double x, y, station;
    };
    // Feet before the start, inside, past the end and on the start itself. The Y values differ to
    // show that the distance to the side does not enter the station.
    const Case cases[] = {{-3, 2, -3}, {4, -1, 4}, {12, 5, 12}, {0, 7, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(TCLineSeg2D::LineSegStation(S, WPoint(c.x, c.y)), c.station, kEps) << c.x;
        EXPECT_NEAR(TCLineSeg2D::Station(L, WPoint(c.x, c.y)), c.station, kEps) << c.x;
    }
}

TEST(LineSeg, MeasuresAndRecords) {
    // The chord goes 3 across and 4 up, so its length is 5. Kind and R are those of an arc, to
    // show that these measures use the chord alone.
    const TWXLine L = WXLine(1, 2, 4, 6, 7.5, ekMajorArcCW);
    EXPECT_NEAR(TCLineSeg2D::Length(L), 5, kEps);
    EXPECT_NEAR(TCLineSeg2D::Angle(L), std::atan2(4, 3), kEps);
    ExpectPoint(TCLineSeg2D::MidPoint(L), 2.5, 4);
    EXPECT_NEAR(TCLineSeg2D::Trapezoid(L), (2 + 6) * 3 / 2.0, kEps);
    // The ends are given from high to low, so the box comes out right only if the coordinates are
    // sorted for each axis.
    const TWRect box = TCLineSeg2D::BoundRect(WXLine(4, 6, 1, 2, 0, 0));
    EXPECT_EQ(box.MinX, 1);
    EXPECT_EQ(box.MaxY, 6);

    // It starts out as an arc with a radius that nothing else here uses, so a changed R or a Kind
    // left as it was would be noticed.
    TWXLine out = WXLine(0, 0, 0, 0, 3.25, ekMinorArcCW);
    TCLineSeg2D::ToWXLine(Seg(1, 1, 2, 2), out);
    EXPECT_EQ(out.Kind, ekLine);
    EXPECT_EQ(out.R, 3.25); // R is left alone
    EXPECT_EQ(out.EndX, 2);

    TWXLine rev = L;
    TCLineSeg2D::Reverse(rev);
    EXPECT_EQ(rev.StartX, 4);
    EXPECT_EQ(rev.EndY, 2);
    // The size of the arc stays major while its sense of turning flips.
    EXPECT_EQ(rev.Kind, ekMajorArcCCW);

    // The starts are 0.0009 apart, just under Tol. The next two lines use one reversed pair, which
    // matches only when direction is ignored.
    EXPECT_TRUE(TCLineSeg2D::SameLineSeg(Seg(0, 0, 1, 1), Seg(0.0009, 0, 1, 1), 0.001, false));
    EXPECT_FALSE(TCLineSeg2D::SameLineSeg(Seg(0, 0, 1, 1), Seg(1, 1, 0, 0), 0.001, false));
    EXPECT_TRUE(TCLineSeg2D::SameLineSeg(Seg(0, 0, 1, 1), Seg(1, 1, 0, 0), 0.001, true));
    // The directions are (1,1) and (-1,-1): opposite senses still count as parallel.
    EXPECT_TRUE(TCLineSeg2D::IsParallelSeg(Seg(0, 0, 1, 1), Seg(5, 0, 4, -1), 0.001));
    // The boxes are 0.0005 apart, which Tol bridges; the gap of 0.002 on the next line is too
    // wide.
    EXPECT_TRUE(TCLineSeg2D::BoxesMeet(Seg(0, 0, 10, 0), Seg(10.0005, 0, 20, 0), 0.001));
    EXPECT_FALSE(TCLineSeg2D::BoxesMeet(Seg(0, 0, 10, 0), Seg(10.002, 0, 20, 0), 0.001));
}

TEST(LineSeg, OffsetMovesTheChordOnlyForSides1And2) {
    struct Case {
        uint8_t side;
        double y;
    };
    // The edge runs towards +X, so its left is +Y. Sides 0 and 3 stand for values other than 1 and
    // 2: the edge must not move, and the call still returns true.
    const Case cases[] = {{0, 0}, {1, 2}, {2, -2}, {3, 0}};
    for (const Case& c : cases) {
        TWXLine L = WXLine(0, 0, 10, 0, 6, ekMinorArcCW);
        EXPECT_TRUE(TCLineSeg2D::Offset(L, c.side, 2));
        EXPECT_NEAR(L.StartY, c.y, kEps);
        EXPECT_NEAR(L.EndY, c.y, kEps);
        EXPECT_NEAR(L.StartX, 0, kEps);
        EXPECT_NEAR(L.EndX, 10, kEps);
        EXPECT_EQ(L.R, 6);
        EXPECT_EQ(L.Kind, ekMinorArcCW);
    }
}

TEST(LineSeg, PointAtDistanceClampsOrExtends) {
    struct Case {
        bool clamp;
        double dist, x, y;
    };
    // A vertical edge of length 10, so the distance from the start can be read directly as Y.
    const TWXLine L = WXLine(0, 0, 0, 10, 0, ekLine);
    const Case cases[] = {
        {false, -5, 0, -5}, {true, -5, 0, 0}, {false, 15, 0, 15}, {true, 15, 0, 10}, {true, 4, 0, 4}};
    for (const Case& c : cases) {
        // On a straight edge both forms must agree, as the edge form only passes the call on.
        ExpectPoint(TCLineSeg2D::PointAtDistance(L, c.clamp, c.dist), c.x, c.y);
        ExpectPoint(TCLineSeg2D::LineSegPointAtDistance(TCLineSeg2D::ToLineSeg(L), c.clamp, c.dist), c.x,
                    c.y);
    }
    // An arc edge is followed along the arc: a clockwise half circle from (0,0) over the top to (10,0).
    ExpectPoint(TCLineSeg2D::PointAtDistance(WXLine(0, 0, 10, 0, 5, ekMinorArcCW), true, 5 * Pi / 2), 5, 5);
}

TEST(LineSeg, SubSegmentOfStraightAndArcEdges) {
    TWXLine piece;
    // The distances are given in falling order, and the piece must run backwards from 7 to 2
    // instead of being sorted.
    TCLineSeg2D::SubSegment(WXLine(0, 0, 10, 0, 0, ekLine), true, 7, 2, piece);
    EXPECT_EQ(piece.Kind, ekLine);
    EXPECT_NEAR(piece.StartX, 7, kEps);
    EXPECT_NEAR(piece.EndX, 2, kEps);

    // Chord 10 with radius 10: the major arc sweeps 5pi/3; a piece of 9 along it sweeps 0.9 rad.
    const TWXLine major = WXLine(0, 0, 10, 0, 10, ekMajorArcCCW);
    TCLineSeg2D::SubSegment(major, true, 1, 10, piece);
    // The sweep of 0.9 rad is less than half a turn, so a piece of a major arc becomes a minor
    // one; the sense of turning stays.
    EXPECT_EQ(piece.Kind, ekMinorArcCCW);
    EXPECT_EQ(piece.R, 10);
    // The ends of the piece must be the points found at the same distances on the whole arc. The
    // length check below then confirms which way round it runs between them.
    const TWPoint a = TCLineSeg2D::PointAtDistance(major, true, 1),
                  b = TCLineSeg2D::PointAtDistance(major, true, 10);
    ExpectPoint({piece.StartX, piece.StartY}, a.X, a.Y, 1e-9);
    ExpectPoint({piece.EndX, piece.EndY}, b.X, b.Y, 1e-9);
    EXPECT_NEAR(TCCircArc2D::Length(piece), 9, 1e-9);
}

// Random segments: every reported crossing lies on both segments, and segments that plainly cross (the
// crossing well inside both) are found.
TEST(LineSegProperty, IntersectionsLieOnBothAndClearCrossingsAreFound) {
    // The fixed seed repeats the same segments on every run of a build, so the index printed with
    // a failure leads back to its pair.
    std::mt19937 rng(1031);
    std::uniform_real_distribution<double> coord(-50, 50);
    int found = 0;
    for (int i = 0; i < 4000; ++i) {
        const TWLineSeg s1 = Seg(coord(rng), coord(rng), coord(rng), coord(rng));
        const TWLineSeg s2 = Seg(coord(rng), coord(rng), coord(rng), coord(rng));
        TWPoint P;
        const bool hit = TCLineSeg2D::Intersect(s1, s2, 0.001, P);
        if (hit) {
            ++found;
            EXPECT_TRUE(TCLineSeg2D::PointOnLineSeg(s1, P, 0.001));
            EXPECT_TRUE(TCLineSeg2D::PointOnLineSeg(s2, P, 0.001));
        }
        // Parameters of the crossing along both segments from the cross products.
        const double d1x = s1.EndPt.X - s1.StartPt.X, d1y = s1.EndPt.Y - s1.StartPt.Y;
        const double d2x = s2.EndPt.X - s2.StartPt.X, d2y = s2.EndPt.Y - s2.StartPt.Y;
        const double den = d1x * d2y - d1y * d2x;
        // The cross product is the product of both lengths and the sine of the angle between them.
        // When it is small the division below is unreliable, so the pair is left out; its hit, if
        // there was one, has already been checked.
        if (std::fabs(den) < 1) continue;
        const double wx = s2.StartPt.X - s1.StartPt.X, wy = s2.StartPt.Y - s1.StartPt.Y;
        // Solves s1.StartPt + t * d1 = s2.StartPt + u * d2 without using the code under test. For
        // (0,0)-(10,10) and (0,10)-(10,0), den is -200 and both t and u are -100 / -200 = 0.5.
        const double t = (wx * d2y - wy * d2x) / den, u = (wx * d1y - wy * d1x) / den;
        // Distances of the crossing inside (positive) or outside (negative) each segment's nearer end.
        const double len1 = std::hypot(d1x, d1y), len2 = std::hypot(d2x, d2y);
        // The smaller of t and 1 - t is negative outside the segment, and the length turns it into
        // a distance. With a length of 40, t = 0.25 gives 10 inside and t = 1.1 gives 4 outside.
        const double in1 = std::min(t, 1 - t) * len1, in2 = std::min(u, 1 - u) * len2;
        // The margin is ten times the Tol of 0.001 passed above. Crossings closer to an end than
        // that may go either way, so neither branch judges them.
        if (in1 > 0.01 && in2 > 0.01) {
            EXPECT_TRUE(hit) << i;
            // Looser than kEps, because dividing by a small den enlarges the rounding errors of
            // nearly parallel pairs.
            ExpectPoint(P, s1.StartPt.X + t * d1x, s1.StartPt.Y + t * d1y, 1e-6);
        } else if (in1 < -0.01 || in2 < -0.01) {
            EXPECT_FALSE(hit) << i;
        }
    }
    // Guards against a run in which hardly any pair crosses and the checks on hits would pass
    // without testing anything.
    EXPECT_GT(found, 200);
}
