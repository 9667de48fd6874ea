// Segment objects and their record forms: splitting, intersection codes, carriers, join points, ordering,
// offsets and strips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"

using namespace rebarscope;

namespace {

constexpr double kEps = 1e-9;

void ExpectPoint(const TWPoint& P, double x, double y, double tol = 1e-6) {
    EXPECT_NEAR(P.X, x, tol);
    EXPECT_NEAR(P.Y, y, tol);
}

TCSeg2D Line(double x1, double y1, double x2, double y2, int32_t tag = 0) {
    return TCSeg2D::CreateLine(WPoint(x1, y1), WPoint(x2, y2), tag);
}

TCSeg2D ArcSeg(double cx, double cy, double r, double start, double end, bool cw, int32_t tag = 0) {
    TWArc A;
    A.Center = WPoint(cx, cy);
    A.Radius = r;
    A.StartAngle = start;
    A.EndAngle = end;
    A.Clockwise = cw;
    return TCSeg2D::CreateFromArc(A, tag);
}

// A segment class of a caller that adds state of its own.
class TTaggedSeg : public TCSeg2D {
public:
    explicit TTaggedSeg(const TCSeg2D& S) : TCSeg2D(S) {}
    double Scale = 2;
};

} // namespace

TEST(Seg2D, CreateFromRecords) {
    // A straight record, a valid arc, an arc whose radius is too short for its chord, a full circle.
    const TCSeg2D line = TCSeg2D::CreateFromWXLine(WXLine(0, 0, 10, 0, 3, ekLine), 7);
    EXPECT_FALSE(line.IsArc);
    EXPECT_EQ(line.Tag, 7);
    const TCSeg2D arc = TCSeg2D::CreateFromWXLine(WXLine(0, 0, 10, 0, 5, ekMinorArcCCW), 0);
    ASSERT_TRUE(arc.IsArc);
    ExpectPoint(arc.Arc.Center, 5, 0);
    EXPECT_FALSE(arc.Arc.Clockwise);
    ExpectPoint(arc.MidPoint(), 5, -5); // counter-clockwise from left to right passes below
    const TCSeg2D chord = TCSeg2D::CreateFromWXLine(WXLine(0, 0, 10, 0, 2, ekMinorArcCW), 0);
    EXPECT_FALSE(chord.IsArc);
    ExpectPoint(chord.GetEndPoint(), 10, 0);
    const TCSeg2D circle = TCSeg2D::CreateFromWXLine(WXLine(3, 4, 8, 4, 5, ekCircle), 0);
    EXPECT_FALSE(circle.IsArc);
    ExpectPoint(circle.GetStartPoint(), 3, 4);
    ExpectPoint(circle.GetEndPoint(), 8, 4);

    const TCSeg2D copy = TCSeg2D::CreateCopy(ArcSeg(1, 2, 3, 0, 1, true, 9));
    EXPECT_TRUE(copy.IsArc);
    EXPECT_EQ(copy.Tag, 9);
    EXPECT_DOUBLE_EQ(copy.Arc.Radius, 3);
}

TEST(Seg2D, SplitObjects) {
    struct Case {
        const char* name;
        TCSeg2D seg;
        TWPoint at;
        bool splits;
    };
    const std::vector<Case> cases = {
        {"line inner", Line(0, 0, 10, 0, 4), WPoint(3, 0), true},
        {"line start", Line(0, 0, 10, 0), WPoint(0, 0), false},
        {"line end within 0.001", Line(0, 0, 10, 0), WPoint(10 - 0.0005, 0), false},
        {"line off", Line(0, 0, 10, 0), WPoint(3, 0.01), false},
        {"arc inner", ArcSeg(0, 0, 10, 0, Pi, false, 5), WPoint(0, 10), true},
        {"arc end", ArcSeg(0, 0, 10, 0, Pi, false), WPoint(-10, 0), false},
        {"arc other half", ArcSeg(0, 0, 10, 0, Pi, false), WPoint(0, -10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCSeg2D seg = c.seg;
        const double length = seg.Length();
        std::unique_ptr<TCSeg2D> second = std::make_unique<TCSeg2D>();
        EXPECT_EQ(seg.SplitAt(c.at, second), c.splits);
        if (!c.splits) {
            EXPECT_EQ(second, nullptr);
            EXPECT_NEAR(seg.Length(), length, kEps);
            continue;
        }
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->Tag, c.seg.Tag);
        EXPECT_NEAR(seg.Length() + second->Length(), length, 1e-9);
        ExpectPoint(seg.GetStartPoint(), c.seg.GetStartPoint().X, c.seg.GetStartPoint().Y);
        ExpectPoint(seg.GetEndPoint(), c.at.X, c.at.Y);
        ExpectPoint(second->GetStartPoint(), c.at.X, c.at.Y);
        ExpectPoint(second->GetEndPoint(), c.seg.GetEndPoint().X, c.seg.GetEndPoint().Y);
    }
}

TEST(Seg2D, SplitOfADerivedSegmentGivesAPlainSecondPart) {
    TTaggedSeg seg(Line(0, 0, 10, 0, 12));
    std::unique_ptr<TCSeg2D> second;
    ASSERT_TRUE(seg.SplitAt(WPoint(4, 0), second));
    EXPECT_EQ(typeid(*second), typeid(TCSeg2D));
    EXPECT_EQ(second->Tag, 12);
}

TEST(Seg2D, SplitRecordsRecomputeEachHalfsKind) {
    // Three quarters of the circle of radius 10 round the origin, from (10, 0) counter-clockwise to (0, -10).
    TWXLine major = WXLine(10, 0, 0, -10, 10, ekMajorArcCCW);
    ASSERT_TRUE(IsArcKind(major));
    TWXLine second;
    ASSERT_TRUE(TCSeg2D::SplitAt(major, second, WPoint(-10, 0)));
    EXPECT_EQ(major.Kind, ekMinorArcCCW); // half a turn is still minor
    EXPECT_NEAR(major.EndX, -10, 1e-9);
    EXPECT_EQ(second.Kind, ekMinorArcCCW);
    EXPECT_NEAR(second.StartX, -10, 1e-9);
    EXPECT_NEAR(second.EndY, -10, 1e-9);
    EXPECT_NEAR(TCSeg2D::Length(major) + TCSeg2D::Length(second), 1.5 * Pi * 10, 1e-9);

    TWXLine line = WXLine(0, 0, 10, 10, 0, ekLine);
    ASSERT_TRUE(TCSeg2D::SplitAt(line, second, WPoint(5, 5)));
    EXPECT_DOUBLE_EQ(double(line.EndX), 5);
    EXPECT_DOUBLE_EQ(double(second.StartX), 5);
    EXPECT_DOUBLE_EQ(double(second.EndY), 10);

    // An arc record that gives no arc is not split, even where its chord would be.
    TWXLine broken = WXLine(0, 0, 10, 0, 2, ekMinorArcCCW);
    const TWXLine before = broken;
    EXPECT_FALSE(TCSeg2D::SplitAt(broken, second, WPoint(5, 0)));
    EXPECT_EQ(double(broken.EndX), double(before.EndX));
    EXPECT_FALSE(TCSeg2D::SplitAt(line, second, WPoint(0, 0)));
}

TEST(Seg2D, IntersectionCodes) {
    struct Case {
        const char* name;
        TCSeg2D a, b;
        double tol;
        TSegIntersection result;
        TWPoint p1;
    };
    const std::vector<Case> cases = {
        {"lines end to end", Line(0, 0, 10, 0), Line(10, 0, 20, 5), 0.001, siOne, WPoint(10, 0)},
        {"lines crossing", Line(0, 0, 10, 10), Line(0, 10, 10, 0), 0.001, siOne, WPoint(5, 5)},
        {"collinear overlap", Line(0, 0, 10, 0), Line(5, 0, 15, 0), 0.001, siOverlap, {}},
        {"lines apart", Line(0, 0, 10, 0), Line(0, 1, 10, 1), 0.001, siNone, {}},
        {"gap within a large tol", Line(0, 0, 10, 0), Line(5, 0.5, 5, 10), 1, siOne, WPoint(5, 0)},
        {"gap beyond the default tol", Line(0, 0, 10, 0), Line(5, 0.5, 5, 10), 0.001, siNone, {}},
        {"line crosses arc twice", ArcSeg(0, 0, 10, 0, Pi, false), Line(-20, 5, 20, 5), 0.001, siTwo, {}},
        {"line meets circle off the arc",
         ArcSeg(0, 0, 10, 0, Pi, false),
         Line(-20, -5, 20, -5),
         0.001,
         siNone,
         {}},
        {"arc gap ignores a large tol",
         ArcSeg(0, 0, 10, 0, Pi, false),
         Line(-20, 10.5, 20, 10.5),
         1,
         siNone,
         {}},
        {"line then arc", Line(-20, 5, 0, 5), ArcSeg(0, 0, 10, 0, Pi, false), 0.001, siOne,
         WPoint(-std::sqrt(75.0), 5)},
        {"co-circular arcs",
         ArcSeg(0, 0, 10, 0, Pi, false),
         ArcSeg(0, 0, 10, Pi / 2, -Pi / 2, false),
         0.001,
         siOverlap,
         {}},
        {"arcs crossing", ArcSeg(0, 0, 10, 0, Pi, false), ArcSeg(10, 0, 10, Pi / 2, Pi, false), 0.001, siOne,
         WPoint(5, std::sqrt(75.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPoint P1{-99, -99}, P2{-99, -99};
        EXPECT_EQ(c.a.IntersectWith(c.b, P1, P2, c.tol), c.result);
        if (c.result == siOne) ExpectPoint(P1, c.p1.X, c.p1.Y);
        if (c.result == siTwo) {
            EXPECT_NEAR(std::fabs(P1.X), std::sqrt(75.0), 1e-6);
            EXPECT_NEAR(P1.X, -P2.X, 1e-6);
        }
    }
    // The record form goes through the same objects.
    TWPoint P1, P2;
    EXPECT_EQ(TCSeg2D::IntersectWith(WXLine(0, 0, 10, 10, 0, 0), WXLine(0, 10, 10, 0, 0, 0), 0.001, P1, P2),
              siOne);
    ExpectPoint(P1, 5, 5);
}

TEST(Seg2D, CarrierIntersections) {
    TWPoint P1, P2;
    // Carriers of two short perpendicular segments meet far from both.
    EXPECT_EQ(Line(0, 0, 1, 0).IntersectCarriers(Line(5, 3, 5, 4), P1, P2), siOne);
    ExpectPoint(P1, 5, 0);
    // Parallel carriers fall back to the edges: collinear overlap gives 3, apart gives 0.
    EXPECT_EQ(Line(0, 0, 10, 0).IntersectCarriers(Line(5, 0, 15, 0), P1, P2), siOverlap);
    EXPECT_EQ(Line(0, 0, 10, 0).IntersectCarriers(Line(0, 1, 10, 1), P1, P2), siNone);
    // An arc's full circle against a line's carrier.
    EXPECT_EQ(ArcSeg(0, 0, 10, 0, 0.1, false).IntersectCarriers(Line(-1, -5, 1, -5), P1, P2), siTwo);

    // This carrier against the other edge: only the point on the other edge counts.
    EXPECT_EQ(Line(0, 0, 1, 0).IntersectCarrierWith(Line(5, -1, 5, 1), P1, P2), siOne);
    ExpectPoint(P1, 5, 0);
    EXPECT_EQ(Line(0, 0, 1, 0).IntersectCarrierWith(Line(5, 1, 5, 2), P1, P2), siNone);
    // The circle of an upper half arc meets a segment right of the centre once; the one point is P1.
    EXPECT_EQ(ArcSeg(0, 0, 10, Pi / 2, Pi, false).IntersectCarrierWith(Line(0, -5, 20, -5), P1, P2), siOne);
    ExpectPoint(P1, std::sqrt(75.0), -5);
    // A line carrier through an arc.
    EXPECT_EQ(Line(-30, 5, -29, 5).IntersectCarrierWith(ArcSeg(0, 0, 10, 0, Pi, false), P1, P2), siTwo);
}

TEST(Seg2D, SidesOfTheMiddle) {
    const TCSeg2D line = Line(0, 0, 10, 0);
    EXPECT_FALSE(line.IsOnEndSide(WPoint(5, 0)));
    EXPECT_TRUE(line.IsOnEndSide(WPoint(7, 0)));
    EXPECT_TRUE(line.IsOnEndSide(WPoint(30, 0)));
    EXPECT_FALSE(line.IsOnEndSide(WPoint(3, 0)));
    EXPECT_TRUE(line.IsOnStartSide(WPoint(-3, 0)));
    EXPECT_FALSE(line.IsOnStartSide(WPoint(5, 0)));

    const TCSeg2D arc = ArcSeg(0, 0, 10, 0, Pi, false); // middle at (0, 10)
    EXPECT_TRUE(arc.IsOnEndSide(WPoint(-3, 8)));
    EXPECT_FALSE(arc.IsOnEndSide(WPoint(3, 8)));
    EXPECT_TRUE(arc.IsOnStartSide(WPoint(3, 8)));
}

TEST(Seg2D, JoinPoints) {
    // Offset edges of a square corner: the corner moves to (9, 1).
    const TCSeg2D a = Line(0, 1, 10, 1), b = Line(9, 0, 9, 10);
    TWPoint P;
    EXPECT_TRUE(a.GetJoinPoint(b, WPoint(10, 0), P));
    ExpectPoint(P, 9, 1);
    EXPECT_TRUE(a.GetJoinPointEx(b, WPoint(10, 0), P, jmEdges));
    // Edges that stop short meet only through their carriers.
    const TCSeg2D shortA = Line(0, 1, 8, 1), shortB = Line(9, 2, 9, 10);
    EXPECT_FALSE(shortA.GetJoinPointEx(shortB, WPoint(9, 1), P, jmEdges));
    EXPECT_FALSE(shortA.GetJoinPointEx(shortB, WPoint(9, 1), P, jmThisCarrier));
    EXPECT_TRUE(shortA.GetJoinPointEx(shortB, WPoint(9, 1), P, jmCarriers));
    ExpectPoint(P, 9, 1);
    EXPECT_FALSE(a.GetJoinPointEx(b, WPoint(10, 0), P, 3));
    // The corner must lie ahead of this edge's middle and behind the next one's.
    EXPECT_FALSE(Line(0, 1, 30, 1).GetJoinPoint(b, WPoint(10, 0), P));

    // Line then arc: two candidates on the circle; Ref picks one, and the sides must agree with it.
    const TCSeg2D lead = Line(-20, 5, 0, 5);
    const TCSeg2D arc = ArcSeg(0, 0, 10, Pi * 5 / 6, Pi * 3 / 2, false);
    EXPECT_TRUE(lead.GetJoinPoint(arc, WPoint(-9, 5), P));
    ExpectPoint(P, -std::sqrt(75.0), 5);
    EXPECT_FALSE(lead.GetJoinPoint(arc, WPoint(9, 5), P));
}

TEST(Seg2D, SortPointsAlong) {
    const TCSeg2D line = Line(0, 0, 10, 0);
    TWPointArray pts = {WPoint(7, 0), WPoint(-2, 0), WPoint(3, 1), WPoint(3, -1), WPoint(0, 0)};
    line.SortPointsAlong(pts);
    ASSERT_EQ(pts.size(), 5u);
    ExpectPoint(pts[0], -2, 0);
    EXPECT_LT(line.SignedDistanceAlong(pts[0]), 0);
    ExpectPoint(pts[1], 0, 0);
    ExpectPoint(pts[2], 3, 1); // equal keys keep their order
    ExpectPoint(pts[3], 3, -1);
    ExpectPoint(pts[4], 7, 0);

    // Along an arc, points just behind the start come first.
    const TCSeg2D arc = ArcSeg(0, 0, 10, 0, Pi, false);
    TWPointArray onArc = {WPoint(-10, 0), WPoint(0, 10), WPoint(10 * std::cos(-0.1), 10 * std::sin(-0.1))};
    arc.SortPointsAlong(onArc);
    EXPECT_NEAR(onArc[0].Y, 10 * std::sin(-0.1), 1e-9);
    ExpectPoint(onArc[1], 0, 10);
    TWPointArray none;
    arc.SortPointsAlong(none);
    EXPECT_TRUE(none.empty());
}

TEST(Seg2D, OffsetBySide) {
    TWXLine L = WXLine(0, 0, 10, 0, 0, ekLine);
    EXPECT_TRUE(TCSeg2D::OffsetBySide(L, ssLeft, 2));
    EXPECT_NEAR(L.StartY, 2, kEps);
    EXPECT_TRUE(TCSeg2D::OffsetLine(L, 3)); // positive goes right
    EXPECT_NEAR(L.StartY, -1, kEps);
    EXPECT_NEAR(L.EndY, -1, kEps);

    // A counter-clockwise arc grows on its right (outside) and shrinks on its left.
    TWXLine A = WXLine(10, 0, -10, 0, 10, ekMinorArcCCW);
    TWXLine grown = A;
    EXPECT_TRUE(TCSeg2D::OffsetBySide(grown, ssRight, 2));
    EXPECT_NEAR(grown.R, 12, kEps);
    EXPECT_NEAR(grown.StartX, 12, kEps);
    TWXLine refused = A;
    EXPECT_FALSE(TCSeg2D::OffsetBySide(refused, ssLeft, 9.5));
    EXPECT_EQ(double(refused.R), double(A.R));
    EXPECT_EQ(double(refused.StartX), double(A.StartX));

    // A zero distance changes nothing, even for an arc too small to be offset.
    TWXLine tiny = WXLine(0.5, 0, -0.5, 0, 0.5, ekMinorArcCCW);
    EXPECT_TRUE(TCSeg2D::OffsetBySide(tiny, ssLeft, 1e-13));
    EXPECT_EQ(double(tiny.R), 0.5);
}

TEST(Seg2D, StripsOfLinesAndArcs) {
    TWXPoly strip;
    ASSERT_TRUE(TCSeg2D::MakeStrip(WXLine(0, 0, 10, 0, 0, ekLine), strip, 4, 0));
    ASSERT_EQ(strip.size(), 4u);
    const double expected[4][2] = {{0, 2}, {0, -2}, {10, -2}, {10, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(strip[i].X, expected[i][0], kEps);
        EXPECT_NEAR(strip[i].Y, expected[i][1], kEps);
    }
    EXPECT_NEAR(TCSeg2DSet::SignedArea(strip), -40, 1e-9); // counter-clockwise
    // Shifted to the right by 1.
    ASSERT_TRUE(TCSeg2D::MakeStrip(WXLine(0, 0, 10, 0, 0, ekLine), strip, 4, 1));
    EXPECT_NEAR(strip[0].Y, 1, kEps);
    EXPECT_NEAR(strip[1].Y, -3, kEps);

    // A clockwise quarter arc of radius 10: inner radius 8 on the right, outer 12 on the left.
    const TWXLine cw = WXLine(0, 10, 10, 0, 10, ekMinorArcCW);
    ASSERT_TRUE(TCSeg2D::MakeStrip(cw, strip, 4, 0));
    ASSERT_EQ(strip.size(), 4u);
    EXPECT_EQ(strip[1].Kind, ekMinorArcCW);
    EXPECT_NEAR(strip[1].R, 8, kEps);
    EXPECT_EQ(strip[3].Kind, ekMinorArcCCW);
    EXPECT_NEAR(strip[3].R, 12, kEps);
    EXPECT_NEAR(TCSeg2DSet::Area(strip), 4 * Pi / 2 * 10, 1e-6);

    // Half the width equal to the radius closes a clockwise strip into a pie slice at the centre.
    ASSERT_TRUE(TCSeg2D::MakeStrip(cw, strip, 20, 0));
    ASSERT_EQ(strip.size(), 3u);
    EXPECT_NEAR(strip[1].X, 0, 1e-9);
    EXPECT_NEAR(strip[1].Y, 0, 1e-9);
    EXPECT_NEAR(TCSeg2DSet::Area(strip), Pi * 400 / 4, 1e-6);
    // A counter-clockwise arc drops its last vertex instead.
    const TWXLine ccw = WXLine(10, 0, 0, 10, 10, ekMinorArcCCW);
    ASSERT_TRUE(TCSeg2D::MakeStrip(ccw, strip, 30, 0)); // h is limited to the radius
    ASSERT_EQ(strip.size(), 3u);
    EXPECT_NEAR(strip[0].X, 0, 1e-9);
    EXPECT_NEAR(strip[0].Y, 0, 1e-9);
    EXPECT_EQ(strip[1].Kind, ekMinorArcCCW);
    EXPECT_NEAR(strip[1].R, 20, 1e-9);
    EXPECT_EQ(strip[2].Kind, ekLine);
    EXPECT_NEAR(TCSeg2DSet::Area(strip), Pi * 400 / 4, 1e-6);

    // A shift that would shrink the arc below the least radius is no strip.
    EXPECT_FALSE(TCSeg2D::MakeStrip(ccw, strip, 2, -9.5));
}

TEST(Seg2D, RecordOperations) {
    const TWXLine line = WXLine(0, 0, 10, 0, 0, ekLine);
    const TWXLine ccw = WXLine(10, 0, -10, 0, 10, ekMinorArcCCW); // upper half circle
    ExpectPoint(TCSeg2D::StartDirection(line), -10, 0);
    ExpectPoint(TCSeg2D::EndDirection(line), 10, 0);
    ExpectPoint(TCSeg2D::StartDirection(ccw), 0, -1); // leaving (10, 0) backwards
    ExpectPoint(TCSeg2D::EndDirection(ccw), 0, -1);   // travelling down at (-10, 0)
    EXPECT_NEAR(TCSeg2D::TangentAngle(ccw, WPoint(0, 10)), Pi, 1e-9);
    EXPECT_NEAR(TCSeg2D::TangentAngle(line, WPoint(3, 3)), 0, 1e-12);
    ExpectPoint(TCSeg2D::MidPoint(ccw), 0, 10);
    ExpectPoint(TCSeg2D::MidPoint(WXLine(3, 4, 8, 4, 5, ekCircle)), 3, 4);
    EXPECT_NEAR(TCSeg2D::Length(ccw), 10 * Pi, 1e-9);

    TWXLine reversed = ccw;
    TCSeg2D::Reverse(reversed);
    EXPECT_EQ(reversed.Kind, ekMinorArcCW);
    ExpectPoint(TCSeg2D::MidPoint(reversed), 0, 10);
    EXPECT_TRUE(TCSeg2D::IsSameLine(ccw, reversed, 0.001, true));
    EXPECT_FALSE(TCSeg2D::IsSameLine(ccw, reversed, 0.001, false));
    EXPECT_FALSE(TCSeg2D::IsSameLine(ccw, line, 0.001, true));
    EXPECT_TRUE(
        TCSeg2D::IsSameLine(WXLine(1, 1, 0, 0, 5, ekCircle), WXLine(1, 1, 9, 9, 5, ekCircle), 0.001, false));

    // Moving an arc's start past the half turn recomputes its kind; a line keeps its unused R.
    TWXLine moved = ccw;
    TCSeg2D::MoveLineStart(moved, WPoint(0, -10));
    EXPECT_EQ(moved.Kind, ekMajorArcCCW);
    EXPECT_NEAR(moved.StartY, -10, 1e-9);
    TWXLine withR = WXLine(0, 0, 10, 0, 42, ekLine);
    TCSeg2D::MoveLineEnd(withR, WPoint(20, 0));
    EXPECT_EQ(double(withR.EndX), 20);
    EXPECT_EQ(double(withR.R), 42);

    EXPECT_TRUE(TCSeg2D::IsOverlapped(line, WXLine(5, 0, 15, 0, 0, ekLine), 0.001));
    EXPECT_FALSE(TCSeg2D::IsOverlapped(line, ccw, 0.001));
    EXPECT_TRUE(TCSeg2D::IsOverlapped(ccw, WXLine(0, 10, -10, 0, 10, ekMinorArcCCW), 0.001));
    EXPECT_TRUE(TCSeg2D::IsInnerPoint(ccw, WPoint(0, 10), 0.001));
    EXPECT_FALSE(TCSeg2D::IsInnerPoint(ccw, WPoint(10, 0), 0.001));
    EXPECT_TRUE(TCSeg2D::IsDegenerateLine(WXLine(1, 1, 1.0005, 1, 0, 0), 0.001));

    TWXLine sub;
    ASSERT_TRUE(TCSeg2D::SubSegmentBetween(line, WPoint(2, 5), WPoint(7, -5), false, sub));
    EXPECT_NEAR(sub.StartX, 2, kEps);
    EXPECT_NEAR(sub.EndX, 7, kEps);
    ASSERT_TRUE(TCSeg2D::SubSegment(ccw, true, sub, 0, 5 * Pi));
    EXPECT_NEAR(sub.EndX, 0, 1e-9);
    EXPECT_NEAR(sub.EndY, 10, 1e-9);
    EXPECT_EQ(sub.Kind, ekMinorArcCCW);

    const TWXLine joined =
        TCSeg2D::LineFromVertices(WXPoint(1, 2, 7, ekMinorArcCW), WXPoint(3, 4, 9, ekLine));
    EXPECT_EQ(double(joined.R), 7);
    EXPECT_EQ(joined.Kind, ekMinorArcCW);
    EXPECT_EQ(double(joined.EndY), 4);
}

TEST(Seg2D, CarrierAgainstAPolygon) {
    const TWXPoly square = {WXPoint(0, 0, 0, 0), WXPoint(10, 0, 0, 0), WXPoint(10, 10, 0, 0),
                            WXPoint(0, 10, 0, 0)};
    TWPointArray pts;
    // A short piece of the line y = 5 far to the left still meets both vertical sides.
    EXPECT_TRUE(TCSeg2D::CarrierIntersections(WXLine(-50, 5, -40, 5, 0, ekLine), square, pts));
    ASSERT_EQ(pts.size(), 2u);
    TCSeg2D::SortPointsAlong(WXLine(-50, 5, -40, 5, 0, ekLine), pts);
    ExpectPoint(pts[0], 0, 5);
    ExpectPoint(pts[1], 10, 5);
    // A vertical carrier.
    EXPECT_TRUE(Line(3, 50, 3, 60).CarrierIntersections(square, pts, 0.001));
    EXPECT_EQ(pts.size(), 2u);
    // The full circle of a small arc round the square's corner (0, 0) with radius 5.
    EXPECT_TRUE(ArcSeg(0, 0, 5, Pi, Pi * 1.1, false).CarrierIntersections(square, pts, 0.001));
    ASSERT_EQ(pts.size(), 2u);
    for (const TWPoint& p : pts)
        EXPECT_NEAR(std::hypot(p.X, p.Y), 5, 1e-6);
    EXPECT_FALSE(Line(-50, 50, -40, 60).CarrierIntersections(square, pts, 0.001));
    EXPECT_TRUE(pts.empty());
}
