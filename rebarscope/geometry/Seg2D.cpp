// Segment objects: line-or-arc edges and their record forms.
#include "rebarscope/geometry/Seg2D.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope {

namespace {

// A strip's inner radius this close to zero closes the strip into a pie slice.
constexpr double PieRadiusTol = 0.001;

TWPoint StartOf(const TWXLine& L) {
    return {L.StartX, L.StartY};
}
TWPoint EndOf(const TWXLine& L) {
    return {L.EndX, L.EndY};
}

// An arc record's R and Kind are not touched here, so writing a new start alone changes the arc's
// shape. Arc edits therefore go through a decoded TWArc, and this setter is used where the edge is
// straight.
void SetStart(TWXLine& L, const TWPoint& P) {
    L.StartX = P.X;
    L.StartY = P.Y;
}
void SetEnd(TWXLine& L, const TWPoint& P) {
    L.EndX = P.X;
    L.EndY = P.Y;
}

// The arc of an arc-kind record, when one can be built.
bool ArcOf(const TWXLine& L, TWArc& A) {
    // The kind test runs first, so A stays untouched for straight and full-circle records. A is
    // meaningful only after true; on false the callers fall back to the chord from start to end.
    return IsArcKind(L) && TCCircArc2D::FromWXLine(L, A);
}

// Any count of two or more becomes siTwo, because P1 and P2 can hold no more than two points; zero
// or less becomes siNone. siOverlap cannot come from a count, so callers test for it separately.
TSegIntersection ByCount(int32_t Count) {
    if (Count >= 2) return siTwo;
    return Count == 1 ? siOne : siNone;
}

} // namespace

// ---------------------------------------------------------------------------------------------- creation

TCSeg2D TCSeg2D::CreateFromLineSeg(const TWLineSeg& S, int32_t Tag) {
    TCSeg2D seg;
    seg.Line = S;
    seg.Tag = Tag;
    return seg;
}

TCSeg2D TCSeg2D::CreateFromArc(const TWArc& A, int32_t Tag) {
    TCSeg2D seg;
    // Line keeps its default value; while IsArc is set the methods read Arc alone.
    seg.IsArc = true;
    seg.Arc = A;
    seg.Tag = Tag;
    return seg;
}

TCSeg2D TCSeg2D::CreateFromWXLine(const TWXLine& L, int32_t Tag) {
    TCSeg2D seg;
    seg.Tag = Tag;
    // Assign picks arc or chord and leaves Tag alone, so the tag set above survives.
    seg.Assign(L);
    return seg;
}

TCSeg2D TCSeg2D::CreateLine(const TWPoint& StartPt, const TWPoint& EndPt, int32_t Tag) {
    return CreateFromLineSeg(WLineSeg(StartPt, EndPt), Tag);
}

TCSeg2D TCSeg2D::CreateCopy(const TCSeg2D& Other) {
    TCSeg2D seg;
    // Both records are copied along with IsArc, so the copy also keeps the one that is not in use.
    // The result is a plain TCSeg2D even when Other belongs to a derived class.
    seg.IsArc = Other.IsArc;
    seg.Arc = Other.Arc;
    seg.Line = Other.Line;
    seg.Tag = Other.Tag;
    return seg;
}

// ---------------------------------------------------------------------------------------------- objects

bool TCSeg2D::SplitAt(const TWPoint& P, std::unique_ptr<TCSeg2D>& NewSeg) {
    // Clearing first means a refused split cannot leave an earlier segment in NewSeg.
    NewSeg.reset();
    if (!IsInnerPoint(P, DefaultTol)) return false;
    // The second part is a plain segment whatever this one's class is.
    NewSeg = std::make_unique<TCSeg2D>(CreateCopy(*this));
    // NewSeg was copied before this edge is trimmed, so it still holds the old end; trimming first
    // would lose it. An arc is cut at P's angle, and as both parts take the same angle they meet
    // exactly on the circle even when P is slightly off it.
    if (IsArc) {
        const double a = TCCircArc2D::PointAngle(Arc, P);
        Arc.EndAngle = a;
        NewSeg->Arc.StartAngle = a;
    } else {
        // On a line P itself becomes the joint. It may be off the line by up to the tolerance, so
        // the two parts can differ very slightly in direction.
        Line.EndPt = P;
        NewSeg->Line.StartPt = P;
    }
    return true;
}

TWPoint TCSeg2D::GetStartPoint() const {
    return IsArc ? TCCircArc2D::StartPoint(Arc) : Line.StartPt;
}

TWPoint TCSeg2D::GetEndPoint() const {
    return IsArc ? TCCircArc2D::EndPoint(Arc) : Line.EndPt;
}

TWPoint TCSeg2D::MidPoint() const {
    return IsArc ? TCCircArc2D::MidPoint(Arc) : TCLineSeg2D::LineSegMidPoint(Line);
}

double TCSeg2D::Length() const {
    return IsArc ? TCCircArc2D::ArcLength(Arc) : TCLineSeg2D::LineSegLength(Line);
}

TWRect TCSeg2D::GetBoundRect() const {
    return IsArc ? TCCircArc2D::BoundRect(Arc) : TCLineSeg2D::LineSegBoundRect(Line);
}

double TCSeg2D::TangentAngle(const TWPoint& P) const {
    if (!IsArc) return TCLineSeg2D::LineSegAngle(Line);
    // The tangent is the radius direction at P turned by a quarter, with the sign set by the
    // travel direction. At angle 0 a counterclockwise arc gives Pi/2 and a clockwise one -Pi/2.
    // The sum is not brought back into a fixed range.
    const double a = TCCircArc2D::PointAngle(Arc, P);
    return Arc.Clockwise ? a - Pi / 2 : a + Pi / 2;
}

bool TCSeg2D::PointOnSeg(const TWPoint& P, double Tol) const {
    return IsArc ? TCCircArc2D::PointOnArcRec(Arc, P, Tol) : TCLineSeg2D::PointOnLineSeg(Line, P, Tol);
}

bool TCSeg2D::PointOnSegRadial(const TWPoint& P, double Tol) const {
    // A straight segment has no radial test of its own, so it gives the same answer as PointOnSeg.
    return IsArc ? TCCircArc2D::PointOnArcRadial(Arc, P, Tol) : TCLineSeg2D::PointOnLineSeg(Line, P, Tol);
}

bool TCSeg2D::IsEndPoint(const TWPoint& P, double Tol) const {
    return TCPoint2D::SamePoint(P, GetStartPoint(), Tol) || TCPoint2D::SamePoint(P, GetEndPoint(), Tol);
}

bool TCSeg2D::IsInnerPoint(const TWPoint& P, double Tol) const {
    // Tol works both ways: a larger value accepts points further off the edge but also widens the
    // zone around each end that is excluded.
    return PointOnSeg(P, Tol) && !IsEndPoint(P, Tol);
}

bool TCSeg2D::IsSameSeg(const TCSeg2D& Other, double Tol, bool IgnoreDirection) const {
    // The unused record may be stale, so edges of different types are refused before any geometry
    // is compared. A very flat arc is therefore not the same as its chord.
    if (IsArc != Other.IsArc) return false;
    if (IsArc) return TCCircArc2D::SameArcRec(Arc, Other.Arc, Tol, IgnoreDirection);
    return TCLineSeg2D::SameLineSeg(Line, Other.Line, Tol, IgnoreDirection);
}

bool TCSeg2D::IsAligned(const TCSeg2D& Other, double Tol) const {
    // Aligned means concentric for two arcs and parallel for two lines; an arc and a line are not
    // aligned, even where they touch as tangents.
    if (IsArc != Other.IsArc) return false;
    if (IsArc) return TCCircArc2D::IsConcentricRec(Arc, Other.Arc, Tol);
    return TCLineSeg2D::IsParallelSeg(Line, Other.Line, Tol);
}

double TCSeg2D::DistanceAlong(const TWPoint& P) const {
    return IsArc ? TCCircArc2D::ArcLengthToPoint(Arc, P) : TCLineSeg2D::LineSegStation(Line, P);
}

double TCSeg2D::SignedDistanceAlong(const TWPoint& P) const {
    // Only arcs differ from DistanceAlong here. A line's station is already signed, so both
    // methods share it.
    return IsArc ? TCCircArc2D::SignedLengthToPoint(Arc, P) : TCLineSeg2D::LineSegStation(Line, P);
}

TWPoint TCSeg2D::PointAtDistance(bool Clamp, double Dist) const {
    return IsArc ? TCCircArc2D::PointAtDistanceOnArc(Arc, Clamp, Dist)
                 : TCLineSeg2D::LineSegPointAtDistance(Line, Clamp, Dist);
}

void TCSeg2D::ToWXLine(TWXLine& L) const {
    if (IsArc) {
        TCCircArc2D::ToWXLine(Arc, L);
        return;
    }
    SetStart(L, Line.StartPt);
    SetEnd(L, Line.EndPt);
    L.Kind = ekLine;
}

void TCSeg2D::Assign(const TWXLine& L) {
    // The record that is not used is reset to its default, so an object reused through Assign
    // keeps nothing of its former shape.
    TWArc A;
    if (ArcOf(L, A)) {
        IsArc = true;
        Arc = A;
        Line = TWLineSeg{};
    } else {
        IsArc = false;
        Line = WLineSeg(StartOf(L), EndOf(L));
        Arc = TWArc{};
    }
}

// P need not lie on an arc's circle. Only its angle is stored, so GetStartPoint afterwards gives
// the point of the circle at that angle, which may differ from P.
void TCSeg2D::SetStartPoint(const TWPoint& P) {
    if (IsArc)
        Arc.StartAngle = TCCircArc2D::PointAngle(Arc, P);
    else
        Line.StartPt = P;
}

void TCSeg2D::SetEndPoint(const TWPoint& P) {
    if (IsArc)
        Arc.EndAngle = TCCircArc2D::PointAngle(Arc, P);
    else
        Line.EndPt = P;
}

TSegIntersection TCSeg2D::IntersectWith(const TCSeg2D& Other, TWPoint& P1, TWPoint& P2, double Tol) const {
    int32_t count = 0;
    if (IsArc && Other.IsArc) {
        // Overlap is tested before intersection, because arcs that share a stretch have no one or
        // two points that could stand for the result.
        if (TCCircArc2D::ArcsOverlap(Arc, Other.Arc, DefaultTol)) return siOverlap;
        if (!TCCircArc2D::IntersectArcs(Arc, Other.Arc, DefaultTol, P1, P2, count)) return siNone;
        return ByCount(count);
    }
    if (IsArc || Other.IsArc) {
        // Exactly one of the two edges is an arc here, so these lines pick the arc and the segment
        // whichever object holds them. An arc and a line cannot share a stretch, so siOverlap does
        // not arise in this branch.
        const TWArc& A = IsArc ? Arc : Other.Arc;
        const TWLineSeg& S = IsArc ? Other.Line : Line;
        if (!TCCircArc2D::IntersectLine(A, S, DefaultTol, P1, P2, count)) return siNone;
        return ByCount(count);
    }
    // The caller's Tol reaches only the intersection below; the overlap test keeps DefaultTol.
    if (TCLineSeg2D::IsOverlapped(Line, Other.Line, DefaultTol)) return siOverlap;
    return TCLineSeg2D::Intersect(Line, Other.Line, Tol, P1) ? siOne : siNone;
}

TSegIntersection TCSeg2D::IntersectCarriers(const TCSeg2D& Other, TWPoint& P1, TWPoint& P2) const {
    int32_t count = 0;
    bool found = false;
    if (IsArc && Other.IsArc) {
        found = TCCircle2D::IntersectCircles(TCCircle2D::CircleOfArc(Arc), TCCircle2D::CircleOfArc(Other.Arc),
                                             P1, P2, count);
    } else if (IsArc || Other.IsArc) {
        const TWArc& A = IsArc ? Arc : Other.Arc;
        const TWLineSeg& S = IsArc ? Other.Line : Line;
        found =
            TCCircle2D::IntersectLine(TCCircle2D::CircleOfArc(A), TCLine2D::FromLineSeg(S), P1, P2, count);
    } else {
        found = TCLine2D::Intersect(TCLine2D::FromLineSeg(Line), TCLine2D::FromLineSeg(Other.Line), P1);
        count = found ? 1 : 0;
    }
    // Parallel lines or circles that do not meet end up at the fallback, which tests the edges
    // themselves. This is also how overlapping edges can still be reported as siOverlap instead of
    // siNone.
    if (found && count > 0) return ByCount(count);
    return IntersectWith(Other, P1, P2, DefaultTol);
}

// The roles are not symmetric: this edge is extended to its carrier while Other keeps its ends, so
// swapping the two edges can change the result.
TSegIntersection TCSeg2D::IntersectCarrierWith(const TCSeg2D& Other, TWPoint& P1, TWPoint& P2) const {
    int32_t count = 0;
    bool found = false;
    if (IsArc) {
        const TWCircle C = TCCircle2D::CircleOfArc(Arc);
        found = Other.IsArc ? TCCircle2D::IntersectArc(C, Other.Arc, P1, P2, count)
                            : TCCircle2D::IntersectLineSeg(C, Other.Line, P1, P2, count);
    } else {
        const TWLine L = TCLine2D::FromLineSeg(Line);
        if (Other.IsArc) {
            // The arc comes first in this call, but the extended edge is still this one: L is the
            // infinite line and Other.Arc keeps its ends.
            found = TCCircArc2D::IntersectLineArc(Other.Arc, L, DefaultTol, P1, P2, count);
        } else {
            found = TCLine2D::IntersectSeg(Other.Line, L, P1);
            count = found ? 1 : 0;
        }
    }
    if (found && count > 0) return ByCount(count);
    return IntersectWith(Other, P1, P2, DefaultTol);
}

namespace {

bool SameSideOfMiddle(const TCSeg2D& S, const TWPoint& P, const TWPoint& EndPt) {
    const TWPoint M = S.MidPoint();
    if (S.IsArc) {
        // The line through the arc's middle and its centre cuts the whole circle into a start half
        // and an end half, so a point on the carrier beyond the arc's ends can still be placed.
        const TWLine L = TCLine2D::FromPoints(M, S.Arc.Center);
        return TCLine2D::Side(L, P, DefaultTol) == TCLine2D::Side(L, EndPt, DefaultTol);
    }
    TWPoint toP = TCVector2D::FromPoints(M, P), toEnd = TCVector2D::FromPoints(M, EndPt);
    // The middle point itself is on neither side.
    if (TCVector2D::IsZeroVector(toP, 0)) return false;
    // With the lengths removed only the direction from the middle counts. For a segment from (0,0)
    // to (10,0) the middle is (5,0): P (12,0) gives (1,0) and matches the end, P (3,0) gives
    // (-1,0) and does not. P (5,4) gives (0,1) and matches neither end, so points well off the
    // line fail on both sides.
    TCVector2D::Normalize(toP);
    TCVector2D::Normalize(toEnd);
    return TCVector2D::SameVector(toP, toEnd, DefaultTol);
}

} // namespace

bool TCSeg2D::IsOnEndSide(const TWPoint& P) const {
    return SameSideOfMiddle(*this, P, GetEndPoint());
}

bool TCSeg2D::IsOnStartSide(const TWPoint& P) const {
    return SameSideOfMiddle(*this, P, GetStartPoint());
}

// P is written only on success, so a caller's earlier value survives every false return, including
// an unknown Mode.
bool TCSeg2D::GetJoinPointEx(const TCSeg2D& Next, const TWPoint& Ref, TWPoint& P, uint8_t Mode) const {
    TWPoint P1, P2;
    TSegIntersection r;
    switch (Mode) {
    case jmEdges:
        r = IntersectWith(Next, P1, P2, DefaultTol);
        break;
    case jmThisCarrier:
        r = IntersectCarrierWith(Next, P1, P2);
        break;
    case jmCarriers:
        r = IntersectCarriers(Next, P1, P2);
        break;
    default:
        return false;
    }
    // An overlap is refused together with no intersection, since a shared stretch gives no single
    // corner.
    if (r != siOne && r != siTwo) return false;
    TWPoint chosen = P1;
    if (r == siTwo) {
        const double d1 = TCPoint2D::Distance(Ref, P1), d2 = TCPoint2D::Distance(Ref, P2);
        // P2 must be nearer by more than DefaultTol to replace P1. With distances 5 and 4.9 P2
        // wins; with 5 and 4.9995 it counts as a tie, and P1 stays unless P2 lies on an arc edge.
        if (d1 - DefaultTol > d2) {
            chosen = P2;
        } else if (SameValue(d1, d2, DefaultTol)) {
            // A tie goes to the point that lies on one of the arcs themselves, not only on a carrier.
            if ((IsArc && PointOnSeg(P2, DefaultTol)) || (Next.IsArc && Next.PointOnSeg(P2, DefaultTol)))
                chosen = P2;
        }
    }
    // The corner may not trim away more than half of either edge. Only the chosen candidate is
    // checked; when it fails, the farther one is not tried.
    if (!IsOnEndSide(chosen) || !Next.IsOnStartSide(chosen)) return false;
    P = chosen;
    return true;
}

bool TCSeg2D::GetJoinPoint(const TCSeg2D& Next, const TWPoint& Ref, TWPoint& P) const {
    return GetJoinPointEx(Next, Ref, P, jmCarriers);
}

void TCSeg2D::SortPointsAlong(TWPointArray& Points) const {
    if (Points.empty()) return;
    // Each key is computed once and indices are sorted instead of points, so the comparison does
    // no geometry. On a line from (0,0) along X, points at X 7, -2 and 3 get those values as keys,
    // the index order becomes 1, 2, 0, and the points come out as -2, 3, 7.
    std::vector<double> keys(Points.size());
    for (size_t i = 0; i < Points.size(); ++i)
        keys[i] = SignedDistanceAlong(Points[i]);
    std::vector<size_t> order(Points.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    TWPointArray sorted;
    sorted.reserve(Points.size());
    for (size_t i : order)
        sorted.push_back(Points[i]);
    Points = std::move(sorted);
}

bool TCSeg2D::CarrierIntersections(const TWXPoly& Poly, TWPointArray& Points, double Tol) const {
    // Points from an earlier call are dropped, so the return value speaks for this polygon only.
    // The edge is packed into a record because the polygon routine takes one.
    Points.clear();
    TWXLine L;
    ToWXLine(L);
    TCSeg2DSet::CarrierPolygonPoints(Poly, L, Tol, Points);
    return !Points.empty();
}

bool TCSeg2D::IsDegenerate(double Tol) const {
    // For an arc only the radius decides; a very short sweep on a normal radius is not degenerate.
    if (IsArc) return SameValue(Arc.Radius, 0, Tol);
    return TCPoint2D::SamePoint(Line.StartPt, Line.EndPt, Tol);
}

// ---------------------------------------------------------------------------------------------- records

bool TCSeg2D::SplitAt(TWXLine& Line, TWXLine& Second, const TWPoint& P) {
    if (!IsInnerPoint(Line, P, DefaultTol)) return false;
    if (IsArcKind(Line)) {
        TWArc first;
        if (!TCCircArc2D::FromWXLine(Line, first)) return false;
        TWArc second = first;
        const double a = TCCircArc2D::PointAngle(first, P);
        first.EndAngle = a;
        second.StartAngle = a;
        // Both halves are built in copies and stored only when both conversions succeed, so a
        // refused split leaves Line and Second unchanged. Starting from Line also keeps the fields
        // that the conversion does not write.
        TWXLine L1 = Line, L2 = Line;
        if (!TCCircArc2D::ToWXLine(first, L1) || !TCCircArc2D::ToWXLine(second, L2)) return false;
        Line = L1;
        Second = L2;
        return true;
    }
    // The copy has to come before Line's end moves, since Second needs the old end.
    Second = Line;
    SetEnd(Line, P);
    SetStart(Second, P);
    return true;
}

TWPoint TCSeg2D::NearestPoint(const TWXLine& L, const TWPoint& P, double Tol, bool Clamp) {
    if (IsArcKind(L)) return TCCircArc2D::NearestPointEdge(L, P, Clamp);
    // Tol matters for the chord only; the arc routine does not receive it.
    return TCLineSeg2D::ProjectOnChord(L, P, Tol, Clamp);
}

double TCSeg2D::DistanceTo(const TWXLine& L, const TWPoint& P, bool Clamp) {
    if (IsArcKind(L)) return TCCircArc2D::DistanceToPointEdge(L, P, Clamp);
    return TCLineSeg2D::DistanceToChord(L, P, Clamp);
}

TWPoint TCSeg2D::StartDirection(const TWXLine& L) {
    TWArc A;
    // This vector points out of the edge, against the travel. A counterclockwise arc starting at
    // angle 0 travels towards Pi/2, so the result has angle -Pi/2. The chord form keeps its
    // length, so callers that need a unit vector must normalise it.
    if (!ArcOf(L, A)) return {L.StartX - L.EndX, L.StartY - L.EndY};
    return TCVector2D::FromAngle(A.Clockwise ? A.StartAngle + Pi / 2 : A.StartAngle - Pi / 2);
}

TWPoint TCSeg2D::EndDirection(const TWXLine& L) {
    TWArc A;
    if (!ArcOf(L, A)) return {L.EndX - L.StartX, L.EndY - L.StartY};
    // Here the vector follows the travel: a counterclockwise arc ending at angle Pi/2 leaves
    // towards Pi.
    return TCVector2D::FromAngle(A.Clockwise ? A.EndAngle - Pi / 2 : A.EndAngle + Pi / 2);
}

double TCSeg2D::SignedAreaTerm(const TWXLine& L) {
    if (IsArcKind(L)) return TCCircArc2D::EdgeAreaContribution(L);
    return TCLineSeg2D::Trapezoid(L);
}

TWRect TCSeg2D::GetBoundRect(const TWXLine& L) {
    if (IsArcKind(L)) return TCCircArc2D::EdgeBoundRect(L);
    return TCLineSeg2D::BoundRect(L);
}

TSegIntersection TCSeg2D::IntersectWith(const TWXLine& L1, const TWXLine& L2, double Tol, TWPoint& P1,
                                        TWPoint& P2) {
    const TCSeg2D S1 = CreateFromWXLine(L1, 0), S2 = CreateFromWXLine(L2, 0);
    return S1.IntersectWith(S2, P1, P2, Tol);
}

void TCSeg2D::Reverse(TWXLine& L) {
    TCLineSeg2D::Reverse(L);
}

void TCSeg2D::MoveLineStart(TWXLine& L, const TWPoint& P) {
    // The record is decoded, moved and packed again, so an arc gets a Kind that fits its new sweep
    // instead of keeping the old one. Writing StartX and StartY directly would leave Kind and R
    // describing a different arc.
    TCSeg2D S = CreateFromWXLine(L, 0);
    S.SetStartPoint(P);
    S.ToWXLine(L);
}

void TCSeg2D::MoveLineEnd(TWXLine& L, const TWPoint& P) {
    TCSeg2D S = CreateFromWXLine(L, 0);
    S.SetEndPoint(P);
    S.ToWXLine(L);
}

bool TCSeg2D::IsSameLine(const TWXLine& L1, const TWXLine& L2, double Tol, bool IgnoreDirection) {
    // Records of different kind groups are not the same edge. Once arcs and lines are handled, L1
    // can only be a full circle.
    if (IsArcKind(L1)) return IsArcKind(L2) && TCCircArc2D::IsSameArc(L1, L2, Tol, IgnoreDirection);
    if (IsLineKind(L1)) return IsLineKind(L2) && TCLineSeg2D::SameChord(L1, L2, Tol, IgnoreDirection);
    return IsCircleKind(L2) && TCCircle2D::SameCircleEdge(L1, L2, Tol);
}

bool TCSeg2D::PointOnSeg(const TWXLine& L, const TWPoint& P, double Tol) {
    if (IsArcKind(L)) return TCCircArc2D::PointOnArc(L, P, Tol);
    return TCLineSeg2D::PointOnSeg(L, P, Tol);
}

bool TCSeg2D::PointOnSegRadial(const TWXLine& L, const TWPoint& P, double Tol) {
    return CreateFromWXLine(L, 0).PointOnSegRadial(P, Tol);
}

bool TCSeg2D::IsEndPoint(const TWXLine& L, const TWPoint& P, double Tol) {
    // The stored coordinates are compared without decoding, so for a full-circle record its centre
    // counts as an end point.
    return TCPoint2D::SamePoint(P, StartOf(L), Tol) || TCPoint2D::SamePoint(P, EndOf(L), Tol);
}

bool TCSeg2D::IsInnerPoint(const TWXLine& L, const TWPoint& P, double Tol) {
    return PointOnSeg(L, P, Tol) && !IsEndPoint(L, P, Tol);
}

bool TCSeg2D::IsOverlapped(const TWXLine& L1, const TWXLine& L2, double Tol) {
    // An arc and a line do not overlap, in either order, while a full circle as L2 is passed on to
    // the rule of L1's kind.
    if (IsArcKind(L1)) return !IsLineKind(L2) && TCCircArc2D::IsOverlapped(L1, L2, Tol);
    if (IsLineKind(L1)) return !IsArcKind(L2) && TCLineSeg2D::IsOverlappedChord(L1, L2, Tol);
    // A full circle: against an arc the arc rule, against anything else the chord rule.
    if (IsArcKind(L2)) return TCCircArc2D::IsOverlapped(L1, L2, Tol);
    return IsLineKind(L2) && TCLineSeg2D::IsOverlappedChord(L1, L2, Tol);
}

double TCSeg2D::Length(const TWXLine& L) {
    if (IsArcKind(L)) return TCCircArc2D::Length(L);
    return TCLineSeg2D::Length(L);
}

TWPoint TCSeg2D::MidPoint(const TWXLine& L) {
    if (IsArcKind(L)) return TCCircArc2D::EdgeMidPoint(L);
    if (IsCircleKind(L)) return StartOf(L);
    return TCLineSeg2D::MidPoint(L);
}

double TCSeg2D::TangentAngle(const TWXLine& L, const TWPoint& P) {
    if (!IsArcKind(L)) return TCLineSeg2D::Angle(L);
    const double a = TCCircArc2D::RadialAngle(L, P);
    // The travel direction is read from Kind, so no TWArc has to be built; the quarter turn is the
    // same as in the object form.
    return (L.Kind == ekMinorArcCW || L.Kind == ekMajorArcCW) ? a - Pi / 2 : a + Pi / 2;
}

TWXLine TCSeg2D::LineFromVertices(const TWXPoint& V1, const TWXPoint& V2) {
    // A vertex describes the edge that leaves it, so R and Kind come from V1. Those of V2 belong
    // to the following edge.
    return WXLine(V1.X, V1.Y, V2.X, V2.Y, V1.R, V1.Kind);
}

void TCSeg2D::MakeLine(TWXLine& L, double X1, double Y1, double X2, double Y2) {
    L.StartX = X1;
    L.StartY = Y1;
    L.EndX = X2;
    L.EndY = Y2;
    L.Kind = ekLine;
}

bool TCSeg2D::OffsetBySide(TWXLine& L, uint8_t Side, double Dist) {
    // A zero distance counts as success before any routine is asked, so callers need not treat it
    // as a special case.
    if (IsZero(Dist)) return true;
    if (IsArcKind(L)) return TCCircArc2D::Offset(L, Side, Dist);
    return TCLineSeg2D::Offset(L, Side, Dist);
}

bool TCSeg2D::OffsetLine(TWXLine& L, double Dist) {
    // The sign becomes a side and the distance is passed as positive: -5 means 5 to the left. Zero
    // selects the left side, where OffsetBySide returns true without moving anything.
    return OffsetBySide(L, Dist > 0 ? ssRight : ssLeft, std::fabs(Dist));
}

double TCSeg2D::DistanceAlong(const TWXLine& L, const TWPoint& P) {
    if (IsArcKind(L)) return TCCircArc2D::LengthToPoint(L, P);
    return TCLineSeg2D::Station(L, P);
}

double TCSeg2D::SignedDistanceAlong(const TWXLine& L, const TWPoint& P) {
    if (IsArcKind(L)) return TCCircArc2D::SignedLengthToPointEdge(L, P);
    return TCLineSeg2D::Station(L, P);
}

TWPoint TCSeg2D::PointAtDistance(const TWXLine& L, bool Clamp, double Dist) {
    if (IsArcKind(L)) return TCCircArc2D::PointAtDistance(L, Clamp, Dist);
    return TCLineSeg2D::LineSegPointAtDistance(TCLineSeg2D::ToLineSeg(L), Clamp, Dist);
}

bool TCSeg2D::SubSegment(const TWXLine& L, bool Clamp, TWXLine& Sub, double FromDist, double ToDist) {
    // Copying L first keeps the fields that are not rewritten below.
    Sub = L;
    if (IsArcKind(L)) {
        TCCircArc2D::SubArc(L, Clamp, FromDist, ToDist, Sub);
        return true;
    }
    const TWLineSeg S = TCLineSeg2D::ToLineSeg(L);
    // The distances are used in the order given. On a line from (0,0) to (10,0), 2 and 6 give the
    // piece from (2,0) to (6,0), while 6 and 2 give the same piece running backwards.
    SetStart(Sub, TCLineSeg2D::LineSegPointAtDistance(S, Clamp, FromDist));
    SetEnd(Sub, TCLineSeg2D::LineSegPointAtDistance(S, Clamp, ToDist));
    Sub.Kind = ekLine;
    return true;
}

bool TCSeg2D::SubSegmentBetween(const TWXLine& L, const TWPoint& P1, const TWPoint& P2, bool Clamp,
                                TWXLine& Sub) {
    // The unsigned distance is used, so on an arc a point just behind the start counts as almost a
    // full turn ahead, not as a small negative length.
    return SubSegment(L, Clamp, Sub, DistanceAlong(L, P1), DistanceAlong(L, P2));
}

void TCSeg2D::SortPointsAlong(const TWXLine& L, TWPointArray& Points) {
    CreateFromWXLine(L, 0).SortPointsAlong(Points);
}

bool TCSeg2D::MakeStrip(const TWXLine& L, TWXPoly& Poly, double Width, double Offset) {
    try {
        // The shift is applied to a copy, so L stays as it was and all geometry below refers to
        // the shifted centre line.
        TWXLine line = L;
        // A shift that cannot be made (an arc that would shrink below the least radius) is no strip.
        if (Offset != 0 && !OffsetLine(line, Offset)) return false;
        double h = Width / 2;
        // The start direction points backwards and the end direction forwards, so opposite quarter
        // turns put NS and NE on the same side, left of travel. A straight edge uses NS at both
        // ends.
        TWPoint NS = TCVector2D::Rotate(StartDirection(line), Pi / 2, true);
        TCVector2D::Normalize(NS);
        TWArc A;
        const bool arc = ArcOf(line, A);
        TWPoint NE = NS;
        if (arc) {
            NE = TCVector2D::Rotate(EndDirection(line), Pi / 2, false);
            TCVector2D::Normalize(NE);
            // The half width is limited to the radius, so the inner side cannot pass through the
            // centre. With radius 3 and Width 10, h drops from 5 to 3, on the outer side as well.
            h = std::min(h, A.Radius);
        }
        const TWPoint S = StartOf(line), E = EndOf(line);
        // The corners run left of start, right of start, right of end, left of end. For an edge
        // from (0,0) to (10,0) and Width 4 they are (0,2), (0,-2), (10,-2) and (10,2).
        const TWXPoint P1 = WXPoint(S.X + h * NS.X, S.Y + h * NS.Y, 0, ekLine);
        TWXPoint P2 = WXPoint(S.X - h * NS.X, S.Y - h * NS.Y, 0, ekLine);
        const TWXPoint P3 = WXPoint(E.X - h * NE.X, E.Y - h * NE.Y, 0, ekLine);
        TWXPoint P4 = WXPoint(E.X + h * NE.X, E.Y + h * NE.Y, 0, ekLine);
        if (!arc) {
            Poly = {P1, P2, P3, P4};
            return true;
        }
        const double R = line.R;
        const bool clockwise = line.Kind == ekMinorArcCW || line.Kind == ekMajorArcCW;
        // The edge leaving P2 follows the original travel and keeps its kind. The edge leaving P4
        // runs back to P1, so it needs the reversed kind. P1 and P3 start the straight end caps.
        P2.Kind = line.Kind;
        P4.Kind = ReverseKind(line.Kind);
        // A clockwise arc has its centre on the right, so the right side from P2 is the inner one;
        // counterclockwise it is the outer one. With R 100 and h 10, a clockwise strip gets 90 at
        // P2 and 110 at P4.
        P2.R = clockwise ? R - h : R + h;
        P4.R = clockwise ? R + h : R - h;
        // At inner radius zero both inner corners fall on the centre, and one of them must go
        // together with its arc of no radius. Clockwise the inner pair is P2 and P3, so P2 is
        // dropped; counterclockwise it is P4 and P1, so P4 is dropped. The corner that stays
        // starts a straight edge.
        const bool pie = SameValue(R - h, 0, PieRadiusTol);
        if (pie && clockwise)
            Poly = {P1, P3, P4};
        else if (pie)
            Poly = {P1, P2, P3};
        else
            Poly = {P1, P2, P3, P4};
        return true;
    } catch (...) {
        // Poly is assigned only as the last step, so an exception in the geometry before it leaves
        // the caller's polygon as it was.
        return false;
    }
}

bool TCSeg2D::CarrierIntersections(const TWXLine& L, const TWXPoly& Poly, TWPointArray& Points) {
    return CreateFromWXLine(L, 0).CarrierIntersections(Poly, Points, DefaultTol);
}

bool TCSeg2D::IsDegenerateLine(const TWXLine& L, double Tol) {
    // Only the two stored points are compared, whatever the kind. An arc whose ends coincide is
    // degenerate here, while the object form looks at its radius.
    return TCPoint2D::SamePoint(StartOf(L), EndOf(L), Tol);
}

} // namespace rebarscope
