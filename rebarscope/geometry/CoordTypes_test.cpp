// Records, edge kinds, array and box helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/geometry/Point2D.h"

using namespace rebarscope;

// Pins down the packed record layouts, the edge-kind rules and the builders, then the list, box
// and tolerance helpers. Several tests run a table of inputs and expected results through one
// loop. The long-list duplicate test instead compares against a plain every-pair search on
// generated points. Each test builds its own data, so none depends on another having run.
TEST(CoordTypes, HostLayoutsArePackedAsTheHostHandsThemOver) {
    EXPECT_EQ(sizeof(TWPoint), 16u);
    EXPECT_EQ(sizeof(TWRect), 32u);
    EXPECT_EQ(sizeof(TWXPoint), 25u);
    EXPECT_EQ(sizeof(TWXLine), 41u);
    // Kind follows three 8-byte doubles here and five in TWXLine, hence 24 and 40.
    EXPECT_EQ(offsetof(TWXPoint, Kind), 24u);
    EXPECT_EQ(offsetof(TWXLine, Kind), 40u);
    TWXPoly poly(2);
    // The distance between neighbours is what matters when walking a host array; padding to an
    // 8-byte boundary would make it 32.
    EXPECT_EQ(reinterpret_cast<const char*>(&poly[1]) - reinterpret_cast<const char*>(&poly[0]), 25);
}

TEST(CoordTypes, EdgeKindTable) {
    struct Case {
        uint8_t kind, reversed;
        bool arc, line, circle, clockwise;
    };
    // Kinds 1 and 2 swap, as do 3 and 4, so reversing twice restores the kind. A circle counts as
    // neither arc nor line.
    const Case cases[] = {
        {0, 0, false, true, false, false}, {1, 2, true, false, false, false},
        {2, 1, true, false, false, true},  {3, 4, true, false, false, false},
        {4, 3, true, false, false, true},  {5, 5, false, false, true, false},
        {9, 9, true, false, false, false}, // an unknown kind counts as a counter-clockwise arc
    };
    for (const Case& c : cases) {
        const TWXLine l = WXLine(0, 0, 1, 0, 1, c.kind);
        // The cast makes a failure print the kind as a number; a uint8_t would print as a
        // character.
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(ReverseKind(c.kind), c.reversed);
        EXPECT_EQ(IsArcKind(l), c.arc);
        EXPECT_EQ(IsLineKind(l), c.line);
        EXPECT_EQ(IsCircleKind(l), c.circle);
        EXPECT_EQ(IsClockwiseKind(l), c.clockwise);
    }
}

TEST(CoordTypes, Builders) {
    // Neither point is the lower-left corner, so the bounds must be picked from both points: X
    // from the second and Y from the first for the minimum.
    const TWRect r = RectFromPoints(WPoint(5, -1), WPoint(2, 7));
    EXPECT_EQ(r.MinX, 2);
    EXPECT_EQ(r.MinY, -1);
    EXPECT_EQ(r.MaxX, 5);
    EXPECT_EQ(r.MaxY, 7);
    const TWRect unordered = WRect(3, 3, 1, 1); // kept as given
    EXPECT_EQ(unordered.MinX, 3);
    EXPECT_EQ(unordered.MaxX, 1);
    const TWXLine l = WXLineFromPoints(WPoint(1, 2), WPoint(3, 4), 7.5, ekMajorArcCW);
    EXPECT_EQ(l.StartX, 1);
    EXPECT_EQ(l.EndY, 4);
    EXPECT_EQ(l.R, 7.5);
    EXPECT_EQ(l.Kind, ekMajorArcCW);
    const TWPoint p = WXPointToWPoint(WXPoint(8, 9, 10, 1));
    EXPECT_EQ(p.X, 8);
    EXPECT_EQ(p.Y, 9);
    EXPECT_STREQ(ESubPolylineError().what(), "创建子线段失败!");
}

TEST(CalcFunc, SetWPointAtGrowsByHalfWithBankersRounding) {
    struct Case {
        size_t length;
        int32_t index;
        size_t grown;
    };
    // The grown lengths match index * 1.5 rounded half to even, plus 1: index 3 gives 4.5, 4, then
    // 5, and index 5 gives 7.5, 8, then 9. Index 7 in a list of 2 shows that the index, not the
    // old length, sets the size. Index 2 already fits in 4 elements, so nothing grows.
    const Case cases[] = {{0, 0, 1}, {1, 1, 3}, {3, 3, 5}, {5, 5, 9}, {2, 7, 11}, {4, 2, 4}};
    for (const Case& c : cases) {
        TWPointArray a(c.length);
        SetWPointAt(a, WPoint(c.index, 1), c.index);
        EXPECT_EQ(a.size(), c.grown) << c.length << " at " << c.index;
        EXPECT_EQ(a[c.index].X, c.index);
    }
    TWPointArray a;
    EXPECT_THROW(SetWPointAt(a, WPoint(0, 0), -1), vcl::ERangeError);
}

TEST(CalcFunc, RemoveDuplicatePointsIsStrictAndKeepsFirstOccurrence) {
    // The near repeat is not adjacent to its match, so comparing neighbours alone would miss it.
    TWPointArray a = {WPoint(0, 0), WPoint(5, 5), WPoint(0.0004, 0)};
    RemoveDuplicatePoints(a, 0.001);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].X, 0);
    EXPECT_EQ(a[1].X, 5);

    TWPointArray b = {WPoint(0, 0), WPoint(5, 5), WPoint(0.0004, 0)};
    // The distance now equals the tolerance, which does not count as a repeat.
    RemoveDuplicatePoints(b, 0.0004);
    EXPECT_EQ(b.size(), 3u);

    TWPointArray c = {WPoint(1, 1), WPoint(2, 2), WPoint(1, 1), WPoint(2, 2), WPoint(1, 1)};
    RemoveDuplicatePoints(c, 0.001);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].X, 1);
    EXPECT_EQ(c[1].X, 2);
}

// Long lists take the cell search: the same points must go as when every earlier point is tried, also
// along chains of points each within the tolerance of the next but not of the one after, on cell borders,
// with a tolerance of 0 and with coordinates the cells cannot hold.
TEST(CalcFunc, RemoveDuplicatePointsOfLongListsAsByEveryPair) {
    // Compares with every earlier input point, including those already dropped, not with the
    // output. With tolerance 1 and points at 0, 0.8 and 1.6 on a line, 0.8 goes because of 0, and
    // 1.6 goes because of 0.8 although it is farther than 1 from the kept point.
    const auto reference = [](const TWPointArray& In, double Tol) {
        TWPointArray out;
        for (size_t i = 0; i < In.size(); ++i) {
            bool repeat = false;
            for (size_t j = 0; j < i && !repeat; ++j)
                repeat = TCPoint2D::SamePoint(In[j], In[i], Tol);
            if (!repeat) out.push_back(In[i]);
        }
        return out;
    };
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> lattice(-6, 6);
    std::uniform_real_distribution<double> jitter(-1.2, 1.2);
    for (const double tol : {0.001, 0.5, 0.0}) {
        for (int round = 0; round < 40; ++round) {
            TWPointArray pts;
            // Rounds run from 9 to 204 lattice points, before the extra ones are added.
            const int n = 9 + round * 5;
            for (int k = 0; k < n; ++k) {
                // Points on a coarse lattice moved by about a tolerance: many near pairs and chains.
                const double step = tol > 0 ? tol : 0.001;
                // Lattice points lie 3 steps apart and jitter moves each by up to 1.2, so
                // neighbours can come within 0.6 of a step along an axis. With tolerance 0 the
                // step falls back to 0.001, or the whole lattice would collapse onto the origin.
                pts.push_back(WPoint(lattice(rng) * 3 * step + jitter(rng) * step,
                                     lattice(rng) * 3 * step + jitter(rng) * step));
                if (k % 7 == 0) pts.push_back(pts.back());               // exact repeats
                if (k % 11 == 0) pts.push_back(WPoint(step * 2, -step)); // on cell borders
            }
            if (round == 39) pts.push_back(WPoint(1e300, 0));
            if (round == 38) pts.push_back(WPoint(std::nan(""), 1));
            // The helper changes its list in place, so the reference needs the untouched input.
            TWPointArray got = pts;
            RemoveDuplicatePoints(got, tol);
            const TWPointArray want = reference(pts, tol);
            // Stops here on a mismatch, because the loop below indexes got by the size of want.
            ASSERT_EQ(got.size(), want.size()) << tol << " " << round;
            for (size_t i = 0; i < want.size(); ++i) {
                // NaN never equals itself, so an equality check would fail even on a correct
                // result.
                if (std::isnan(want[i].X)) {
                    EXPECT_TRUE(std::isnan(got[i].X));
                    continue;
                }
                EXPECT_EQ(got[i].X, want[i].X) << tol << " " << round << " " << i;
                EXPECT_EQ(got[i].Y, want[i].Y) << tol << " " << round << " " << i;
            }
        }
    }
}

TEST(CalcFunc, IndexOfWPointIsInclusive) {
    const TWPointArray a = {WPoint(3, 3), WPoint(0.001, 0)};
    // A distance equal to the tolerance is a match here, unlike in RemoveDuplicatePoints.
    EXPECT_EQ(IndexOfWPoint(a, WPoint(0, 0), 0.001), 1);
    EXPECT_EQ(IndexOfWPoint(a, WPoint(0, 0), 0.0009), -1);
    EXPECT_EQ(IndexOfWPoint({}, WPoint(0, 0), 1), -1);
}

TEST(CalcFunc, DeleteHelpersMoveLaterElementsDownAndRefuseBadIndexes) {
    TWPointArray pts = {WPoint(0, 0), WPoint(1, 1), WPoint(2, 2)};
    DeleteWPoint(pts, 1);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].X, 2);
    // After the first deletion 2 equals the size, so it is one past the last element.
    EXPECT_THROW(DeleteWPoint(pts, 2), vcl::ERangeError);
    EXPECT_THROW(DeleteWPoint(pts, -1), vcl::ERangeError);

    TWPointArray empty;
    // An empty list is the exception to the range check: index 0 is ignored rather than refused.
    EXPECT_NO_THROW(DeleteWPoint(empty, 0));

    TWXPoly poly = {WXPoint(0, 0, 0, 0), WXPoint(1, 0, 0, 0)};
    DeleteWXPoint(poly, 0);
    ASSERT_EQ(poly.size(), 1u);
    EXPECT_EQ(poly[0].X, 1);

    TWXPolyArray polys;
    AppendWXPoly(polys, poly);
    poly[0].X = 42; // the array holds its own copy
    EXPECT_EQ(polys[0][0].X, 1);
    DeleteWXPoly(polys, 0);
    EXPECT_TRUE(polys.empty());

    TIntegerArrayArray lists;
    TIntegerArray values = {1, 2};
    AppendIntegerArray(lists, values);
    values[0] = 9;
    EXPECT_EQ(lists[0][0], 1);
}

TEST(CalcFunc, ExtendRect) {
    TWRect r = WRect(0, 0, 1, 1);
    ExtendRect(r, WPoint(-2, 3));
    EXPECT_EQ(r.MinX, -2);
    EXPECT_EQ(r.MaxY, 3);
    // Only the first end point widens the box; (0.5, 0.5) already lies inside.
    ExtendRectBySeg(r, WLineSeg(WPoint(5, -4), WPoint(0.5, 0.5)));
    EXPECT_EQ(r.MaxX, 5);
    EXPECT_EQ(r.MinY, -4);
}

TEST(CalcFunc, RectRelationCodes) {
    const double tol = 0.001;
    struct Case {
        TWRect a, b;
        int32_t code;
    };
    // Some pairs satisfy more than one relation, and the table fixes which wins: identical boxes
    // give 5 rather than containment, and a box inside another gives 1 even when they share sides,
    // not the touching code 4.
    const Case cases[] = {
        {WRect(0, 0, 10, 10), WRect(0, 0, 10, 10), 5},              // identical
        {WRect(0, 0, 10, 10), WRect(10, 0, 20, 10), 4},             // share an edge
        {WRect(0, 0, 10, 10), WRect(10 + 2 * tol, 0, 20, 10), 0},   // 2 Tol apart
        {WRect(0, 0, 10, 10), WRect(10 + 0.5 * tol, 0, 20, 10), 4}, // within Tol: touching
        {WRect(2, 2, 4, 4), WRect(0, 0, 10, 10), 1},                // A inside B
        {WRect(0, 0, 10, 10), WRect(2, 2, 4, 4), 2},                // B inside A
        {WRect(0, 0, 10, 10), WRect(5, 5, 15, 15), 3},              // overlapping
        {WRect(0, 0, 10, 0), WRect(5, 0, 15, 0), 4},                // collinear horizontal edges
        {WRect(0, 0, 10, 10), WRect(0.0005, 0, 10, 10), 5},         // equal within Tol
        {WRect(0, 0, 10, 10), WRect(0, 0, 10, 20), 1},              // A inside B sharing three sides
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectRelation(c.a, c.b, tol), c.code)
            << c.b.MinX << "," << c.b.MinY << "," << c.b.MaxX << "," << c.b.MaxY;
}

TEST(CalcFunc, SameValueConventions) {
    EXPECT_TRUE(SameValue(1, 1.001, 0.001));
    EXPECT_FALSE(SameValue(1, 1.0011, 0.001));
    // With tolerance 0 the allowed difference scales with the values: 1e-7 at 1e6 is 1e-13
    // relative and passes, while 1e-9 at 1 does not.
    EXPECT_TRUE(SameValue(1e6, 1e6 + 1e-7, 0)); // relative resolution
    EXPECT_FALSE(SameValue(1, 1 + 1e-9, 0));
    // The limit is inclusive: 1e-12 itself still counts as zero.
    EXPECT_TRUE(IsZero(1e-12));
    EXPECT_FALSE(IsZero(1.1e-12));
}
