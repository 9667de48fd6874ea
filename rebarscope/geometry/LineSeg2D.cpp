// Line segments.
#include "rebarscope/geometry/LineSeg2D.h"

#include <algorithm>
#include <cmath>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/Point2D.h"

namespace rebarscope {

namespace {

// Directions are held in radians, so the 72 and 108 degree limits in IsOverlapped and Intersect
// are converted with this.
constexpr double DegreesToRadians = Pi / 180;

TWPoint StartOf(const TWXLine& L) {
    return {L.StartX, L.StartY};
}
TWPoint EndOf(const TWXLine& L) {
    return {L.EndX, L.EndY};
}

} // namespace

// The order of the two points matters: swapped, they give the opposite direction, and Offset
// relies on it to tell left from right.
double TCLineSeg2D::LineSegAngle(const TWLineSeg& S) {
    return TCVector2D::DirectionAngle(S.StartPt, S.EndPt);
}
double TCLineSeg2D::Angle(const TWXLine& L) {
    return LineSegAngle(ToLineSeg(L));
}

double TCLineSeg2D::LineSegLength(const TWLineSeg& S) {
    return TCPoint2D::Distance(S.StartPt, S.EndPt);
}
double TCLineSeg2D::Length(const TWXLine& L) {
    return LineSegLength(ToLineSeg(L));
}

TWPoint TCLineSeg2D::LineSegMidPoint(const TWLineSeg& S) {
    return TCPoint2D::MidPoint(S.StartPt, S.EndPt);
}
TWPoint TCLineSeg2D::MidPoint(const TWXLine& L) {
    return LineSegMidPoint(ToLineSeg(L));
}

// A vertical segment adds nothing and a reversed one changes the sign. From (1,2) to (4,6) it
// gives (2 + 6) * 3 / 2 = 12. Summed over the straight edges of a closed outline this is the
// enclosed area, positive when the outline runs clockwise.
double TCLineSeg2D::LineSegTrapezoid(const TWLineSeg& S) {
    return (S.StartPt.Y + S.EndPt.Y) * (S.EndPt.X - S.StartPt.X) / 2;
}
double TCLineSeg2D::Trapezoid(const TWXLine& L) {
    return LineSegTrapezoid(ToLineSeg(L));
}

TWRect TCLineSeg2D::LineSegBoundRect(const TWLineSeg& S) {
    return RectFromPoints(S.StartPt, S.EndPt);
}
TWRect TCLineSeg2D::BoundRect(const TWXLine& L) {
    return LineSegBoundRect(ToLineSeg(L));
}

TWPoint TCLineSeg2D::ProjectOnLineSeg(const TWLineSeg& S, const TWPoint& P, bool Clamp) {
    const TWPoint F = TCLine2D::Project(TCLine2D::FromLineSeg(S), P);
    if (!Clamp) return F;
    const double fromStart = TCPoint2D::Distance(S.StartPt, F), fromEnd = TCPoint2D::Distance(S.EndPt, F);
    // The foot is on the carrier, so it lies between the ends exactly when neither end is farther
    // from it than the segment is long. For (0,0)-(10,0) and P (15,3) the foot is (15,0): 15
    // exceeds the length 10, and the end, only 5 away, is returned.
    if (LineSegLength(S) >= std::max(fromStart, fromEnd)) return F;
    return fromStart > fromEnd ? S.EndPt : S.StartPt;
}

TWPoint TCLineSeg2D::ProjectOnChord(const TWXLine& L, const TWPoint& P, double Tol, bool Clamp) {
    const TWPoint start = StartOf(L), end = EndOf(L);
    const TWPoint F = TCLine2D::Project(TCLine2D::FromWXLine(L), P);
    if (!Clamp) return F;
    // Both ranges are needed: on a horizontal chord only X can tell inside from outside, on a
    // vertical one only Y. A foot accepted here is returned as it is, so it can lie slightly past
    // an end instead of on it.
    if (ValueBetween(start.X, end.X, F.X, Tol) && ValueBetween(start.Y, end.Y, F.Y, Tol)) return F;
    return TCPoint2D::Distance(end, F) >= TCPoint2D::Distance(start, F) ? start : end;
}

double TCLineSeg2D::LineSegStation(const TWLineSeg& S, const TWPoint& P) {
    const TWPoint F = ProjectOnLineSeg(S, P, false);
    const double D = TCPoint2D::Distance(S.StartPt, F);
    // A distance has no sign, so the side is found by asking whether the start lies between the
    // foot and the end. For (0,0)-(10,0) a foot at (-3,0) has the start on the way to (10,0) and
    // gives -3; a foot at (12,0) does not and stays 12.
    if (!PointOnLineSeg(S, F, DefaultTol) && PointOnLineSeg(WLineSeg(F, S.EndPt), S.StartPt, DefaultTol))
        return -D;
    return D;
}
double TCLineSeg2D::Station(const TWXLine& L, const TWPoint& P) {
    return LineSegStation(ToLineSeg(L), P);
}

bool TCLineSeg2D::PointOnLineSeg(const TWLineSeg& S, const TWPoint& P, double Tol) {
    const double minX = std::min(S.StartPt.X, S.EndPt.X), maxX = std::max(S.StartPt.X, S.EndPt.X);
    const double minY = std::min(S.StartPt.Y, S.EndPt.Y), maxY = std::max(S.StartPt.Y, S.EndPt.Y);
    // The box limits P along the segment, which the endless carrier cannot do; the carrier test
    // then limits it across. Written as a negated condition, it also turns away a P with a NaN
    // coordinate.
    if (!(minX - Tol < P.X && P.X < maxX + Tol && minY - Tol < P.Y && P.Y < maxY + Tol)) return false;
    return TCLine2D::ContainsPoint(TCLine2D::FromLineSeg(S), P, Tol);
}
bool TCLineSeg2D::PointOnSeg(const TWXLine& L, const TWPoint& P, double Tol) {
    return PointOnLineSeg(ToLineSeg(L), P, Tol);
}

bool TCLineSeg2D::IsOverlapped(const TWLineSeg& S1, const TWLineSeg& S2, double Tol) {
    // Once both lie on one carrier, comparing their ranges on a single axis is enough to decide
    // the overlap.
    if (!TCLine2D::IsCollinear(TCLine2D::FromLineSeg(S1), TCLine2D::FromLineSeg(S2), Tol)) return false;
    double A = LineSegAngle(S1);
    NormalizeHalfTurn(A, DefaultTol);
    // Near the vertical the X ranges shrink to almost nothing and would hide a real overlap. At 90
    // degrees they are single values, while the mirrored direction is 0 degrees and shows the full
    // length.
    if (A >= 72 * DegreesToRadians && A <= 108 * DegreesToRadians) {
        // Mirrored in Y = X the direction leaves the band, so this recurses once.
        TWLineSeg M1 = S1, M2 = S2;
        // Both copies have to be mirrored, or they would no longer share a carrier. The caller's
        // segments stay as they were.
        TCPoint2D::SwapXY(M1.StartPt);
        TCPoint2D::SwapXY(M1.EndPt);
        TCPoint2D::SwapXY(M2.StartPt);
        TCPoint2D::SwapXY(M2.EndPt);
        return IsOverlapped(M1, M2, Tol);
    }
    // This is the shared length as seen on the X axis, not along the line. At 71 degrees a shared
    // length of 1 counts as about 0.33, so Tol weighs more the steeper the segments are.
    const double overlap =
        IntervalOverlap(std::min(S1.StartPt.X, S1.EndPt.X), std::max(S1.StartPt.X, S1.EndPt.X),
                        std::min(S2.StartPt.X, S2.EndPt.X), std::max(S2.StartPt.X, S2.EndPt.X));
    return overlap > Tol;
}
bool TCLineSeg2D::IsOverlappedChord(const TWXLine& L1, const TWXLine& L2, double Tol) {
    return IsOverlapped(ToLineSeg(L1), ToLineSeg(L2), Tol);
}

bool TCLineSeg2D::IsParallelSeg(const TWLineSeg& S1, const TWLineSeg& S2, double Tol) {
    return TCLine2D::IsParallel(TCLine2D::FromLineSeg(S1), TCLine2D::FromLineSeg(S2), Tol);
}
bool TCLineSeg2D::IsParallel(const TWXLine& L1, const TWXLine& L2, double Tol) {
    return IsParallelSeg(ToLineSeg(L1), ToLineSeg(L2), Tol);
}

bool TCLineSeg2D::SameLineSeg(const TWLineSeg& S1, const TWLineSeg& S2, double Tol, bool IgnoreDirection) {
    if (TCPoint2D::SamePoint(S1.StartPt, S2.StartPt, Tol) && TCPoint2D::SamePoint(S1.EndPt, S2.EndPt, Tol))
        return true;
    return IgnoreDirection && TCPoint2D::SamePoint(S1.StartPt, S2.EndPt, Tol) &&
           TCPoint2D::SamePoint(S1.EndPt, S2.StartPt, Tol);
}
// Only the ends are compared: two arcs that bulge to opposite sides over the same chord count as
// the same here.
bool TCLineSeg2D::SameChord(const TWXLine& L1, const TWXLine& L2, double Tol, bool IgnoreDirection) {
    return SameLineSeg(ToLineSeg(L1), ToLineSeg(L2), Tol, IgnoreDirection);
}

TWPoint TCLineSeg2D::LineSegPointAtDistance(const TWLineSeg& S, bool Clamp, double Dist) {
    // Limiting comes before the direction is applied, so Dist is still a plain length measured
    // from the start.
    if (Clamp) Dist = std::clamp(Dist, 0.0, LineSegLength(S));
    TWPoint dir = TCVector2D::FromLineSeg(S);
    TCVector2D::Normalize(dir);
    return TCPoint2D::PointAlong(S.StartPt, dir, Dist);
}

TWPoint TCLineSeg2D::PointAtDistance(const TWXLine& L, bool Clamp, double Dist) {
    // An arc's length differs from that of its chord, so a distance along it cannot be stepped off
    // on the straight line.
    if (L.Kind != ekLine) return TCCircArc2D::PointAtDistance(L, Clamp, Dist);
    return LineSegPointAtDistance(ToLineSeg(L), Clamp, Dist);
}

TWLineSeg TCLineSeg2D::ToLineSeg(const TWXLine& L) {
    return WLineSeg(StartOf(L), EndOf(L));
}

void TCLineSeg2D::ToWXLine(const TWLineSeg& S, TWXLine& L) {
    L.StartX = S.StartPt.X;
    L.StartY = S.StartPt.Y;
    L.EndX = S.EndPt.X;
    L.EndY = S.EndPt.Y;
    L.Kind = ekLine;
}

double TCLineSeg2D::DistanceToChord(const TWXLine& L, const TWPoint& P, bool Clamp) {
    return TCPoint2D::Distance(P, ProjectOnChord(L, P, DefaultTol, Clamp));
}

bool TCLineSeg2D::BoxesMeet(const TWLineSeg& S1, const TWLineSeg& S2, double Tol) {
    return RectRelation(LineSegBoundRect(S1), LineSegBoundRect(S2), Tol) != 0;
}

bool TCLineSeg2D::Intersect(const TWLineSeg& S1, const TWLineSeg& S2, double Tol, TWPoint& P) {
    // Segments whose boxes are apart cannot meet, so this settles them before any line is worked
    // out.
    if (!BoxesMeet(S1, S2, Tol)) return false;
    const TWLine L1 = TCLine2D::FromLineSeg(S1), L2 = TCLine2D::FromLineSeg(S2);
    // The carriers may cross where a segment does not reach, so P must lie on both. For
    // (0,0)-(4,4) and (0,3)-(1,2) the carriers cross at (1.5,1.5), which is beyond the end of the
    // second, and the result is false.
    if (TCLine2D::Intersect(L1, L2, P)) return PointOnLineSeg(S1, P, Tol) && PointOnLineSeg(S2, P, Tol);
    if (!TCLine2D::IsCollinear(L1, L2, DefaultTol)) return false;

    double A = L1.Angle;
    NormalizeHalfTurn(A, DefaultTol);
    // The ranges are compared on the axis along which the segments really extend: Y near the
    // vertical, X otherwise.
    const bool steep = A > 72 * DegreesToRadians && A < 108 * DegreesToRadians;
    const auto lo = [steep](const TWLineSeg& S) {
        return steep ? std::min(S.StartPt.Y, S.EndPt.Y) : std::min(S.StartPt.X, S.EndPt.X);
    };
    const auto hi = [steep](const TWLineSeg& S) {
        return steep ? std::max(S.StartPt.Y, S.EndPt.Y) : std::max(S.StartPt.X, S.EndPt.X);
    };
    const double O = IntervalOverlap(lo(S1), hi(S1), lo(S2), hi(S2));
    // Only an exact end-to-end contact is a crossing here; a shared stretch belongs to IsOverlapped.
    if (!SameValue(0, O)) return false;
    // The segments may run in either direction, so all four pairings of ends are tried. P is taken
    // from S1, whichever end of S2 meets it.
    if (TCPoint2D::SamePoint(S1.StartPt, S2.EndPt, DefaultTol) ||
        TCPoint2D::SamePoint(S1.StartPt, S2.StartPt, DefaultTol)) {
        P = S1.StartPt;
        return true;
    }
    if (TCPoint2D::SamePoint(S1.EndPt, S2.StartPt, DefaultTol) ||
        TCPoint2D::SamePoint(S1.EndPt, S2.EndPt, DefaultTol)) {
        P = S1.EndPt;
        return true;
    }
    return false;
}

void TCLineSeg2D::Reverse(TWXLine& L) {
    // Both ends are copied first, because L is overwritten in place.
    const TWPoint start = StartOf(L), end = EndOf(L);
    L.StartX = end.X;
    L.StartY = end.Y;
    L.EndX = start.X;
    L.EndY = start.Y;
    // Walked from its other end, the same arc turns the other way; with the old kind it would
    // bulge to the opposite side of the chord.
    L.Kind = ReverseKind(L.Kind);
}

bool TCLineSeg2D::Offset(TWXLine& L, uint8_t Side, double Dist) {
    if (Side != 1 && Side != 2) return true;
    // The left normal is the direction plus a quarter turn. For (0,0)-(10,0) it is (0,1), so a
    // Dist of 2 moves the chord to Y = 2 on Side 1 and to Y = -2 on Side 2.
    TWPoint n = TCVector2D::FromAngle(Angle(L) + Pi / 2);
    if (Side == 2) n = {-n.X, -n.Y};
    L.StartX = L.StartX + n.X * Dist;
    L.StartY = L.StartY + n.Y * Dist;
    L.EndX = L.EndX + n.X * Dist;
    L.EndY = L.EndY + n.Y * Dist;
    return true;
}

void TCLineSeg2D::SubSegment(const TWXLine& L, bool Clamp, double FromDist, double ToDist, TWXLine& Piece) {
    if (L.Kind != ekLine) {
        TCCircArc2D::SubArc(L, Clamp, FromDist, ToDist, Piece);
        return;
    }
    // Both points are worked out before Piece is written, so on a straight edge Piece may be L
    // itself. Piece.R is not set here and keeps its earlier value.
    const TWPoint from = PointAtDistance(L, Clamp, FromDist), to = PointAtDistance(L, Clamp, ToDist);
    Piece.StartX = from.X;
    Piece.StartY = from.Y;
    Piece.EndX = to.X;
    Piece.EndY = to.Y;
    Piece.Kind = ekLine;
}

} // namespace rebarscope
