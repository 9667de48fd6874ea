// Closed-loop search: the turning rule, the outline search with its leftovers, the face search, and
// termination on random segment soups.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/SearchPoly.h"
#include "rebarscope/geometry/Seg2DSet.h"

using namespace rebarscope;

namespace {

TWXLine Line(double x1, double y1, double x2, double y2) {
    return WXLine(x1, y1, x2, y2, 0, ekLine);
}

void AddSquare(TSearchPoly& S, double size, int32_t firstTag) {
    S.AddXLine(Line(0, 0, size, 0), firstTag);
    S.AddXLine(Line(size, 0, size, size), firstTag + 1);
    S.AddXLine(Line(size, size, 0, size), firstTag + 2);
    S.AddXLine(Line(0, size, 0, 0), firstTag + 3);
}

void ExpectVertices(const TWXPoly& P, std::initializer_list<std::pair<double, double>> Expected) {
    ASSERT_EQ(P.size(), Expected.size());
    size_t i = 0;
    for (const auto& [x, y] : Expected) {
        EXPECT_NEAR(double(P[i].X), x, 1e-9) << "vertex " << i;
        EXPECT_NEAR(double(P[i].Y), y, 1e-9) << "vertex " << i;
        ++i;
    }
}

} // namespace

TEST(SearchPoly, ArcKeysAndTurnRule) {
    EXPECT_EQ(ArcKey(Line(0, 0, 1, 0)), 0);
    EXPECT_EQ(ArcKey(WXLine(0, 0, 1, 0, 5, ekMinorArcCW)), FarDistance - 5);
    EXPECT_EQ(ArcKey(WXLine(0, 0, 1, 0, 5, ekMajorArcCW)), FarDistance - 5);
    EXPECT_EQ(ArcKey(WXLine(0, 0, 1, 0, 5, ekMinorArcCCW)), 5 - FarDistance);
    EXPECT_EQ(ArcKey(WXLine(0, 0, 1, 0, 5, ekMajorArcCCW)), 5 - FarDistance);

    // Arriving at the origin travelling +X: straight on is pi, a left turn less, a right turn more.
    const TWPoint O{0, 0};
    EXPECT_NEAR(TurnKey(Line(0, 0, 1, 0), O, Pi, 0), Pi, 1e-12);
    EXPECT_NEAR(TurnKey(Line(0, 0, 0, 1), O, Pi, 0), Pi / 2, 1e-12);
    EXPECT_NEAR(TurnKey(Line(0, 0, 0, -1), O, Pi, 0), 3 * Pi / 2, 1e-12);
    EXPECT_TRUE(TurnRule(Line(0, 1, 0, 0), Line(0, 0, 0, -1), O, Pi, 0)); // either end at P
    EXPECT_FALSE(TurnRule(Line(0, 0, 0, -1), Line(0, 0, 0, 1), O, Pi, 0));

    // A straight edge and a clockwise arc leave the origin in the same direction (+X): the straight
    // edge has the lower arc key and comes first.
    const TWXLine straight = Line(0, 0, 10, 0);
    const TWXLine cwArc = WXLine(0, 0, 10, -10, 10, ekMinorArcCW);
    EXPECT_NEAR(TurnKey(cwArc, O, Pi, 0), Pi, 1e-9);
    EXPECT_TRUE(TurnRule(straight, cwArc, O, Pi, 0));
    EXPECT_FALSE(TurnRule(cwArc, straight, O, Pi, 0));
    EXPECT_TRUE(TurnRule(straight, straight, O, Pi, 0)); // the same edge
}

TEST(SearchPoly, RayBoxAndHits) {
    EXPECT_TRUE(RayBoxTest(WRect(0, 0, 1, 1), {-5, 0.5}));
    EXPECT_FALSE(RayBoxTest(WRect(0, 0, 1, 1), {-5, 1.002}));
    EXPECT_FALSE(RayBoxTest(WRect(0, 0, 1, 1), {0.9995, 0.5})); // right of the box's max minus 0.001
    double X = 0;
    // A horizontal edge on the ray is hit at its smaller X, whatever its direction.
    EXPECT_TRUE(RayHit(TCSeg2D::CreateFromWXLine(Line(7, 2, 3, 2), 0), {-100, 2}, X));
    EXPECT_EQ(X, 3);
    EXPECT_TRUE(RayHit(TCSeg2D::CreateFromWXLine(Line(4, 0, 4, 5), 0), {-100, 2}, X));
    EXPECT_NEAR(X, 4, 1e-12);
    // A circle through two arcs: the ray meets the near side first.
    EXPECT_TRUE(RayHit(TCSeg2D::CreateFromWXLine(WXLine(10, 0, -10, 0, 10, ekMinorArcCCW), 0), {-100, 5}, X));
    EXPECT_NEAR(X, -std::sqrt(75.0), 1e-9);
    EXPECT_FALSE(RayHit(TCSeg2D::CreateFromWXLine(Line(4, 3, 4, 5), 0), {-100, 2}, X));
}

TEST(SearchPoly, UnitSquareOutlineWithTags) {
    TSearchPoly S;
    AddSquare(S, 1, 10);
    S.AddXLine(Line(5, 5, 5, 5 + 1e-10), 99); // too short to join
    ASSERT_EQ(S.Count(), 4);
    TIntegerArrayArray tags;
    TWXPolyArray outlines;
    TSegList leftovers;
    EXPECT_TRUE(S.SearchOutlines(tags, outlines, leftovers));
    ASSERT_EQ(outlines.size(), 1u);
    ExpectVertices(outlines[0], {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_TRUE(TCSeg2DSet::IsClockwise(outlines[0]));
    EXPECT_EQ(tags[0], (TIntegerArray{13, 12, 11, 10}));
    EXPECT_EQ(leftovers.Count(), 0);
    EXPECT_EQ(S.Count(), 4);

    // A second search on the same object finds the same outline again.
    EXPECT_TRUE(S.SearchOutlines(tags, outlines, leftovers));
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(tags[0], (TIntegerArray{13, 12, 11, 10}));
}

TEST(SearchPoly, SpursAndSliversGoToLeftovers) {
    TSearchPoly S;
    AddSquare(S, 10, 0);
    S.AddXLine(Line(10, 5, 15, 5), 20);   // spur with a free end
    S.AddXLine(Line(30, 30, 40, 31), 21); // lone segment
    // A sliver of area 0.5: a chord closed by a flat arc, apart from the square.
    const double h = 0.075; // the segment height that gives about 0.5 for a 10 long chord
    const double r = (25 + h * h) / (2 * h);
    S.AddXLine(Line(20, 0, 30, 0), 30);
    S.AddXLine(WXLine(30, 0, 20, 0, r, ekMinorArcCCW), 31);
    TIntegerArrayArray tags;
    TWXPolyArray outlines;
    TSegList leftovers;
    EXPECT_TRUE(S.SearchOutlines(tags, outlines, leftovers));
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(TCSeg2DSet::Area(outlines[0]), 100, 1e-9);
    // The spur and the lone segment at once; the sliver gives up its arc, then its chord dangles.
    ASSERT_EQ(leftovers.Count(), 4);
    EXPECT_EQ(leftovers.GetItem(0)->Tag, 20);
    EXPECT_EQ(leftovers.GetItem(1)->Tag, 21);
    EXPECT_EQ(leftovers.GetItem(2)->Tag, 31);
    EXPECT_TRUE(leftovers.GetItem(2)->IsArc);
    EXPECT_EQ(leftovers.GetItem(3)->Tag, 30);
    EXPECT_EQ(S.Count(), 4); // the leftovers belong to the leftover list now

    // Running again is safe: nothing is left over twice.
    EXPECT_TRUE(S.SearchOutlines(tags, outlines, leftovers));
    EXPECT_EQ(outlines.size(), 1u);
    EXPECT_EQ(leftovers.Count(), 0);
}

TEST(SearchPoly, NestedAndSeparateOutlines) {
    // Two squares apart, and a small square inside the first: the inner one is swallowed by the outline
    // around it.
    TSearchPoly S;
    AddSquare(S, 10, 0);
    for (const TWXLine& L : TCSeg2DSet::GetEdges(
             {WXPoint(20, 0, 0, 0), WXPoint(25, 0, 0, 0), WXPoint(25, 5, 0, 0), WXPoint(20, 5, 0, 0)}))
        S.AddXLine(L, 1);
    for (const TWXLine& L : TCSeg2DSet::GetEdges(
             {WXPoint(2, 2, 0, 0), WXPoint(4, 2, 0, 0), WXPoint(4, 4, 0, 0), WXPoint(2, 4, 0, 0)}))
        S.AddXLine(L, 2);
    TWXPolyArray outlines;
    EXPECT_TRUE(S.SearchOutlinePolys(outlines));
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_NEAR(TCSeg2DSet::Area(outlines[0]), 100, 1e-9);
    EXPECT_NEAR(TCSeg2DSet::Area(outlines[1]), 25, 1e-9);
}

TEST(SearchPoly, FacesOfASquareWithADiagonal) {
    for (const double size : {10.0, 1.0}) {
        TExtSearchPoly S;
        AddSquare(S, size, 0);
        S.AddXLine(Line(0, 0, size, size), 9);
        S.SplitAtIntersections();
        S.RemoveOverlaps();
        TWXPolyArray faces;
        TIntegerArrayArray tags;
        S.SearchFaces(faces, tags);
        if (size == 1.0) {
            EXPECT_TRUE(faces.empty()); // each triangle has area 0.5
            continue;
        }
        ASSERT_EQ(faces.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(TCSeg2DSet::Area(faces[k]), 50, 1e-9);
            EXPECT_EQ(faces[k].size(), 3u);
            EXPECT_NE(std::find(tags[k].begin(), tags[k].end(), 9), tags[k].end());
        }
        EXPECT_FALSE(TCSeg2DSet::IsClockwise(faces[0])); // left of the bottom edge
    }
}

TEST(SearchPoly, SplitAndOverlapsKeepBoxesAndDropRepeats) {
    TExtSearchPoly S;
    S.AddXLine(Line(0, 0, 10, 0), 1);
    S.AddXLine(Line(5, -5, 5, 5), 2);
    S.AddXLine(Line(10, 0, 0, 0), 3); // the first one backwards
    S.SplitAtIntersections();
    ASSERT_EQ(S.Count(), 6);
    for (int32_t i = 0; i < S.Count(); ++i) {
        const TWRect b = S.BoxOf(i), g = S.ItemOf(i)->GetBoundRect();
        EXPECT_EQ(b.MinX, g.MinX);
        EXPECT_EQ(b.MaxY, g.MaxY);
    }
    S.RemoveOverlaps();
    EXPECT_EQ(S.Count(), 4);
    S.RemoveDangling();
    EXPECT_EQ(S.Count(), 0);
}

// Random soups of straight and arc edges between a few grid points: every search ends, and every outline
// is closed, of area at least 1 and made of the soup's edges.
TEST(SearchPoly, RandomSoupsTerminate) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> coord(0, 4), kind(0, 3);
    for (int round = 0; round < 300; ++round) {
        TExtSearchPoly S;
        const int n = 3 + round % 12;
        for (int k = 0; k < n; ++k) {
            const double x1 = 10 * coord(rng), y1 = 10 * coord(rng), x2 = 10 * coord(rng),
                         y2 = 10 * coord(rng);
            const int kd = kind(rng);
            const double chord = std::hypot(x2 - x1, y2 - y1);
            if (kd < 2)
                S.AddXLine(Line(x1, y1, x2, y2), k);
            else
                S.AddXLine(WXLine(x1, y1, x2, y2, chord * 0.8, kd == 2 ? ekMinorArcCCW : ekMinorArcCW), k);
        }
        TExtSearchPoly F(S.List);
        TIntegerArrayArray tags;
        TWXPolyArray outlines;
        S.SearchOutlinesTagged(tags, outlines);
        for (size_t o = 0; o < outlines.size(); ++o) {
            EXPECT_GE(TCSeg2DSet::Area(outlines[o]), 1);
            EXPECT_EQ(outlines[o].size(), tags[o].size());
        }
        F.SplitAtIntersections();
        F.RemoveOverlaps();
        TWXPolyArray faces;
        F.SearchFaces(faces, tags);
        for (const TWXPoly& f : faces)
            EXPECT_GT(TCSeg2DSet::Area(f), 1);
    }
}
