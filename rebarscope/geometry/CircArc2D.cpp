// Circles and arcs.
#include "rebarscope/geometry/CircArc2D.h"

#include <algorithm>
#include <cmath>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"

namespace rebarscope {

namespace {

// Tolerances below this are relative to the radius on arcs.
constexpr double RelativeTolLimit = 0.05;
// A half chord at or above R * (1 - this) puts the centre on the chord.
constexpr double HalfCircleResolution = 1e-12;
// Least angular tolerance of the overlap test.
constexpr double LeastOverlapAngle = 1e-6;
// An offset arc keeps at least this radius.
constexpr double LeastOffsetRadius = 1;

TWPoint StartOf(const TWXLine& L) {
    return {L.StartX, L.StartY};
}
TWPoint EndOf(const TWXLine& L) {
    return {L.EndX, L.EndY};
}

// Keeps the raw intersection points that pass Accept, packed from P1 on.
template <typename Filter>
bool FilterPoints(bool raw, TWPoint& P1, TWPoint& P2, int32_t& Count, Filter Accept) {
    // Count comes in as the raw number of points and goes out as the number kept. When nothing
    // passes, P1 and P2 still hold rejected values, so callers must go by Count or the result.
    if (!raw) {
        Count = 0;
        return false;
    }
    // P2 is looked at only when the raw step found two points; with one it was never set.
    const bool K1 = Count > 0 && Accept(P1);
    const bool K2 = Count > 1 && Accept(P2);
    // A lone survivor moves down to P1, so Count = 1 means P1 is the point to read.
    if (K2 && !K1) P1 = P2;
    Count = static_cast<int32_t>(K1) + static_cast<int32_t>(K2);
    return K1 || K2;
}

// The counter-clockwise range an arc covers, from its first to its last angle.
void CcwRange(const TWArc& A, double& First, double& Last) {
    // A clockwise arc from pi/2 to 0 covers the same points as a counter-clockwise one from 0 to
    // pi/2, so swapping the ends gives First = 0, Last = pi/2.
    First = A.Clockwise ? A.EndAngle : A.StartAngle;
    Last = A.Clockwise ? A.StartAngle : A.EndAngle;
}

} // namespace

double ScaleTolByRadius(double Tol, double R) {
    // With Tol = 0.001 and R = 200 the result is 0.2; Tol = 0.05 or more is taken as a plain
    // distance whatever the radius.
    return Tol < RelativeTolLimit ? Tol * R : Tol;
}

double ScaleTolByRadii(double Tol, double R1, double R2) {
    // The smaller radius decides, so a large partner cannot loosen the test for a small arc.
    return Tol < RelativeTolLimit ? Tol * std::min(R1, R2) : Tol;
}

// ---------------------------------------------------------------------------------------------- circles

double TCCircle2D::PointAngle(const TWPoint& Centre, const TWPoint& P) {
    // At the centre no direction exists; 0 stands in for it, matching the (1, 0) that NearestPoint
    // falls back on.
    if (TCPoint2D::SamePoint(Centre, P, DefaultTol)) return 0;
    return TCVector2D::DirectionAngle(Centre, P);
}

TWPoint TCCircle2D::NearestPoint(const TWCircle& C, const TWPoint& P) {
    TWPoint dir = TCVector2D::FromPoints(C.Center, P);
    if (TCVector2D::IsZeroVector(dir, DefaultTol))
        dir = {1, 0};
    else
        TCVector2D::Normalize(dir);
    return TCPoint2D::PointAlong(C.Center, dir, C.Radius);
}

TWCircle TCCircle2D::CircleOfArc(const TWArc& A) {
    return {A.Center, A.Radius};
}

bool TCCircle2D::IntersectCircles(const TWCircle& C1, const TWCircle& C2, TWPoint& P1, TWPoint& P2,
                                  int32_t& Count) {
    Count = 0;
    const double R1 = C1.Radius, R2 = C2.Radius;
    const double d = TCPoint2D::Distance(C1.Center, C2.Center);
    // Circles with a common centre, equal ones included, give no point. This also keeps d away
    // from zero for the division by 2 * R1 * d below.
    if (SameValue(d, 0, ScaleTolByRadii(DefaultTol, R1, R2))) return false;
    if (R1 + R2 + DefaultTol < d) return false;
    // One circle inside the other without contact: the clamped cosine below would invent a point.
    if (d < std::fabs(R1 - R2) - DefaultTol) return false;

    // Tangency is settled before the general case: centres R1 + R2 apart touch from outside,
    // centres |R1 - R2| apart touch from inside, and either way there is a single point.
    const bool outer = SameValue(R1 + R2, d, DefaultTol);
    if (outer || SameValue(std::fabs(R1 - R2), d, DefaultTol)) {
        // The contact lies on the line of centres, towards C2, except in the case below. There,
        // with R1 = 1 at (2, 0) and R2 = 3 at the origin, the nearest point is (1, 0) and
        // mirroring it through C1's centre gives the true contact (3, 0).
        P1 = TCCircle2D::NearestPoint(C1, C2.Center);
        // A smaller C1 inside C2 touches it on the side away from C2's centre.
        if (!outer && R1 < R2) P1 = {2 * C1.Center.X - P1.X, 2 * C1.Center.Y - P1.Y};
        Count = 1;
        return true;
    }

    TWPoint U = TCVector2D::FromPoints(C1.Center, C2.Center);
    TCVector2D::Normalize(U);

    // Law of cosines for the angle at C1's centre between the line of centres and a crossing
    // point. With R1 = 3, R2 = 4, d = 5 it gives k = 18 / 30 = 0.6, so the crossings lie 1.8 along
    // U and 2.4 to either side. The clamp keeps rounding from handing acos a value outside its
    // domain, which would yield NaN.
    const double k = std::clamp((R1 * R1 + d * d - R2 * R2) / (2 * R1 * d), -1.0, 1.0);
    const double a = std::acos(k);
    P1 = TCPoint2D::PointAlong(C1.Center, TCVector2D::Rotate(U, a, false), R1);
    P2 = TCPoint2D::PointAlong(C1.Center, TCVector2D::Rotate(U, a, true), R1);
    Count = TCPoint2D::SamePoint(P1, P2, DefaultTol) ? 1 : 2;
    return true;
}

bool TCCircle2D::IntersectLine(const TWCircle& C, const TWLine& L, TWPoint& P1, TWPoint& P2, int32_t& Count) {
    Count = 0;
    // F is the foot of the perpendicular from the centre, and the crossings lie symmetrically
    // about it on the line.
    const TWPoint F = TCLine2D::Project(L, C.Center);
    const double d = TCPoint2D::Distance(F, C.Center);
    const double R = C.Radius;
    if (R + DefaultTol < d) return false;
    if (d <= R - DefaultTol) {
        // Half the chord cut by the line: R = 5 and d = 3 give h = 4. P1 is the crossing ahead of
        // F in the direction of L.Angle, P2 the one behind.
        const double h = std::sqrt(std::max(R * R - d * d, 0.0));
        const TWPoint U = TCVector2D::FromAngle(L.Angle);
        P1 = TCPoint2D::PointAlong(F, U, h);
        P2 = TCPoint2D::PointAlong(F, U, -h);
        Count = TCPoint2D::SamePoint(P1, P2, DefaultTol) ? 1 : 2;
    } else {
        // Within DefaultTol of the rim, inside or outside, the line counts as tangent and the foot
        // itself is reported, so P1 may be off the circle by up to that tolerance.
        P1 = F;
        Count = 1;
    }
    return true;
}

bool TCCircle2D::IntersectArc(const TWCircle& C, const TWArc& A, TWPoint& P1, TWPoint& P2, int32_t& Count) {
    // The arc is first treated as its full circle; the filter then drops the crossings that fall
    // outside its span.
    const bool raw = IntersectCircles(C, CircleOfArc(A), P1, P2, Count);
    return FilterPoints(raw, P1, P2, Count,
                        [&A](const TWPoint& P) { return TCCircArc2D::PointOnArcRec(A, P, DefaultTol); });
}

bool TCCircle2D::IntersectLineSeg(const TWCircle& C, const TWLineSeg& S, TWPoint& P1, TWPoint& P2,
                                  int32_t& Count) {
    // Same scheme as IntersectArc: the segment is extended to an infinite line, and crossings
    // beyond its ends are filtered out afterwards.
    const bool raw = IntersectLine(C, TCLine2D::FromLineSeg(S), P1, P2, Count);
    return FilterPoints(raw, P1, P2, Count,
                        [&S](const TWPoint& P) { return TCLineSeg2D::PointOnLineSeg(S, P, DefaultTol); });
}

bool TCCircle2D::SameCircleEdge(const TWXLine& L1, const TWXLine& L2, double Tol) {
    // Only the start point and the radius are compared. Kind and end point play no part, so the
    // caller has to know already that both edges are circles.
    return TCPoint2D::SamePoint(StartOf(L1), StartOf(L2), Tol) && SameValue(L1.R, L2.R, Tol);
}

// ---------------------------------------------------------------------------------------------- arcs

double TCCircArc2D::PointAngle(const TWArc& A, const TWPoint& P) {
    return TCCircle2D::PointAngle(A.Center, P);
}

TWPoint TCCircArc2D::PointAtAngle(const TWArc& A, double Angle) {
    // The angle needs no normalising, since sine and cosine repeat every turn; MidAngle and
    // PointAtDistanceOnArc rely on this when they step past pi.
    return {A.Center.X + std::cos(Angle) * A.Radius, A.Center.Y + std::sin(Angle) * A.Radius};
}

TWPoint TCCircArc2D::StartPoint(const TWArc& A) {
    return PointAtAngle(A, A.StartAngle);
}
TWPoint TCCircArc2D::EndPoint(const TWArc& A) {
    return PointAtAngle(A, A.EndAngle);
}

double TCCircArc2D::MidAngle(const TWArc& A) {
    // The namespace qualifier is required: inside the class the member of the same name hides the
    // free function.
    return rebarscope::MidAngle(A.Clockwise, A.StartAngle, A.EndAngle);
}
TWPoint TCCircArc2D::MidPoint(const TWArc& A) {
    return PointAtAngle(A, MidAngle(A));
}

double TCCircArc2D::ArcLength(const TWArc& A) {
    // Equal start and end angles have sweep 0 and so length 0, although IsAngleInArc and BoundRect
    // treat such an arc as the whole circle.
    return ArcSweep(A.Clockwise, A.StartAngle, A.EndAngle) * A.Radius;
}

TWPoint TCCircArc2D::NearestPoint(const TWArc& A, const TWPoint& P, bool Clamp) {
    const double a = PointAngle(A, P);
    // Without Clamp the arc counts as its full circle. With it, a direction outside the arc falls
    // through to the nearer end, and a tie goes to the end point.
    if (!Clamp || IsAngleInArc(A.Clockwise, A.StartAngle, A.EndAngle, a, 0)) return PointAtAngle(A, a);
    const TWPoint start = StartPoint(A), end = EndPoint(A);
    return TCPoint2D::Distance(P, end) > TCPoint2D::Distance(P, start) ? start : end;
}

double TCCircArc2D::DistanceToPoint(const TWArc& A, const TWPoint& P, bool Clamp) {
    return TCPoint2D::Distance(P, NearestPoint(A, P, Clamp));
}

bool TCCircArc2D::PointOnArcRec(const TWArc& A, const TWPoint& P, double Tol) {
    // Measuring to the clamped nearest point makes Tol a plain distance all round the arc, its
    // ends included. PointOnArcRadial instead widens its radial band with the radius.
    return TCPoint2D::SamePoint(NearestPoint(A, P, true), P, Tol);
}

bool TCCircArc2D::PointOnArcRadial(const TWArc& A, const TWPoint& P, double Tol) {
    const double R = A.Radius;
    // An arc no larger than the tolerance is treated as a point, which also keeps Tol / R below
    // from dividing by zero.
    if (std::fabs(R) <= Tol) return TCPoint2D::SamePoint(P, A.Center, Tol);
    // Written as a negated comparison so that a NaN distance or radius is rejected too.
    if (!(std::fabs(TCPoint2D::Distance(A.Center, P) - R) < ScaleTolByRadius(Tol, R))) return false;
    const double a = TCVector2D::DirectionAngle(A.Center, P);
    // Tol / R turns the unscaled distance into an angle. With Tol = 0.001 and R = 200 the radial
    // band is 0.2 wide on each side, but the arc is lengthened by only 0.001 at each end.
    return IsAngleInArc(A.Clockwise, A.StartAngle, A.EndAngle, a, Tol / R);
}

double TCCircArc2D::ArcLengthToPoint(const TWArc& A, const TWPoint& P) {
    // Works on the full circle in the arc's own direction, so a point just before the start comes
    // out near a whole circumference: with R = 100, 0.1 rad before the start gives about 618.3.
    const TWPoint Q = NearestPoint(A, P, false);
    return ArcSweep(A.Clockwise, A.StartAngle, PointAngle(A, Q)) * A.Radius;
}

double TCCircArc2D::SignedLengthToPoint(const TWArc& A, const TWPoint& P) {
    const double D = ArcLengthToPoint(A, P);
    // The limit is the middle of the uncovered gap: length L plus half of (2 pi R - L) equals L /
    // 2 + pi R. Points past it are nearer the start and become negative. For a quarter arc with R
    // = 100 the limit is about 392.7, so 618.3 turns into -10.
    return D > ArcLength(A) / 2 + Pi * A.Radius ? D - TwoPi * A.Radius : D;
}

TWPoint TCCircArc2D::PointAtDistanceOnArc(const TWArc& A, bool Clamp, double Dist) {
    if (Clamp) Dist = std::clamp(Dist, 0.0, ArcLength(A));
    // Distance along the arc becomes an angle, so the radius must not be zero. Unclamped, a
    // negative Dist gives a point before the start.
    const double a = Dist / A.Radius;
    return PointAtAngle(A, A.Clockwise ? A.StartAngle - a : A.StartAngle + a);
}

TWArc TCCircArc2D::SubArcOf(const TWArc& A, bool Clamp, double FromDist, double ToDist) {
    // Centre, radius and direction are kept and only the angles change. Because the direction
    // stays, a FromDist beyond ToDist yields the piece that runs the long way round the circle,
    // not a reversed one.
    TWArc piece = A;
    piece.StartAngle = PointAngle(A, PointAtDistanceOnArc(A, Clamp, FromDist));
    piece.EndAngle = PointAngle(A, PointAtDistanceOnArc(A, Clamp, ToDist));
    return piece;
}

TWRect TCCircArc2D::BoundRect(const TWArc& A) {
    // The box of an arc is set by its ends and by whichever of the four axis extremes it passes
    // through. It starts from the two ends because ExtendRect needs a real box.
    TWRect box = RectFromPoints(EndPoint(A), StartPoint(A));
    double a = A.StartAngle, b = A.EndAngle;
    // From here a is the first and b the last angle counter-clockwise, both near [-pi, pi].
    if (A.Clockwise) std::swap(a, b);
    NormalizeAngleSigned(a, DefaultTol);
    NormalizeAngleSigned(b, DefaultTol);
    const auto take = [&](double angle) { ExtendRect(box, PointAtAngle(A, angle)); };
    // Equal angles land here too and give the box of the whole circle. In a wrapped range an angle
    // x is covered when it lies after a or before b, hence the "or" in these tests: for a = 3pi/4
    // and b = -3pi/4 only pi is taken.
    if (a >= b) {
        // The arc passes through the angle pi.
        if (a < -Pi / 2 || b > -Pi / 2) take(-Pi / 2);
        if (a < 0 || b > 0) take(0);
        if (a < Pi / 2 || b > Pi / 2) take(Pi / 2);
        take(Pi);
    } else {
        // A range that does not wrap can reach pi only at its own ends, which are in the box
        // already, so three extremes are enough.
        if (a < -Pi / 2 && -Pi / 2 < b) take(-Pi / 2);
        if (a < 0 && 0 < b) take(0);
        if (a < Pi / 2 && Pi / 2 < b) take(Pi / 2);
    }
    return box;
}

double TCCircArc2D::AreaContribution(const TWArc& A) {
    const double R = A.Radius;
    // T is the trapezoid between the chord and the X axis: mean Y of the two ends times their
    // difference in X. Summed over a closed loop such terms give its signed area, positive for a
    // clockwise loop.
    const double T = (R * A.Center.Y + (R * R / 2) * (std::sin(A.StartAngle) + std::sin(A.EndAngle))) *
                     (std::cos(A.EndAngle) - std::cos(A.StartAngle));
    const double s = ArcSweep(A.Clockwise, A.StartAngle, A.EndAngle);
    // G is the segment between chord and arc. Past a half turn sin(s) is negative, so the formula
    // yields the larger segment without a separate case.
    const double G = (R * R / 2) * (s - std::sin(s));
    // A clockwise arc bulges to the left of its chord, which adds area; a counter-clockwise one
    // takes it away. The upper unit half circle from 0 to pi has T = 0 and G = pi/2, so it
    // contributes -pi/2.
    return A.Clockwise ? T + G : T - G;
}

bool TCCircArc2D::OffsetArc(TWArc& A, uint8_t Side, double Dist) {
    // Side 1 is the left of the direction of travel. A clockwise arc has its centre on the right,
    // so moving left enlarges it; a counter-clockwise arc of radius 100 moved left by 30 shrinks
    // to 70. The angles stay, so the ends move radially.
    const double R = ((Side == 1) == A.Clockwise) ? A.Radius + Dist : A.Radius - Dist;
    // Refuses radii under the minimum, and NaN through the negated test, before A is touched.
    if (!(R >= LeastOffsetRadius)) return false;
    A.Radius = R;
    return true;
}

bool TCCircArc2D::IntersectLineArc(const TWArc& A, const TWLine& L, double Tol, TWPoint& P1, TWPoint& P2,
                                   int32_t& Count) {
    // The line is infinite here; only the arc limits the result. IntersectLine below limits it by
    // a segment as well.
    const bool raw = TCCircle2D::IntersectLine(TCCircle2D::CircleOfArc(A), L, P1, P2, Count);
    return FilterPoints(raw, P1, P2, Count, [&](const TWPoint& P) { return PointOnArcRec(A, P, Tol); });
}

bool TCCircArc2D::IntersectArcs(const TWArc& A1, const TWArc& A2, double Tol, TWPoint& P1, TWPoint& P2,
                                int32_t& Count) {
    Count = 0;
    // Cheap rejection by bounding boxes; Count has to be cleared beforehand because this path
    // returns at once.
    if (RectRelation(BoundRect(A1), BoundRect(A2), Tol) == 0) return false;
    if (TCCircle2D::IntersectCircles(TCCircle2D::CircleOfArc(A1), TCCircle2D::CircleOfArc(A2), P1, P2,
                                     Count)) {
        return FilterPoints(true, P1, P2, Count, [&](const TWPoint& P) {
            return PointOnArcRec(A1, P, Tol) && PointOnArcRec(A2, P, Tol);
        });
    }
    // Concentric or apart: a common stretch is no intersection point, but arcs may touch end to end.
    if (ArcsOverlap(A1, A2, DefaultTol)) return false;
    // Two pieces of one circle that merely meet at an end have no circle intersection, so their
    // ends are compared directly. Two halves that close a circle meet at both ends and give Count
    // = 2.
    const TWPoint s1 = StartPoint(A1), e1 = EndPoint(A1), s2 = StartPoint(A2), e2 = EndPoint(A2);
    const bool K1 = TCPoint2D::SamePoint(s1, s2, DefaultTol) || TCPoint2D::SamePoint(s1, e2, DefaultTol);
    const bool K2 = TCPoint2D::SamePoint(e1, s2, DefaultTol) || TCPoint2D::SamePoint(e1, e2, DefaultTol);
    if (K1) P1 = s1;
    if (K2) P2 = e1;
    // Keeps the packing rule of FilterPoints: a single contact is always in P1.
    if (K2 && !K1) P1 = P2;
    Count = static_cast<int32_t>(K1) + static_cast<int32_t>(K2);
    return Count > 0;
}

bool TCCircArc2D::IntersectLine(const TWArc& A, const TWLineSeg& S, double Tol, TWPoint& P1, TWPoint& P2,
                                int32_t& Count) {
    Count = 0;
    if (RectRelation(BoundRect(A), TCLineSeg2D::LineSegBoundRect(S), Tol) == 0) return false;
    const bool raw =
        TCCircle2D::IntersectLine(TCCircle2D::CircleOfArc(A), TCLine2D::FromLineSeg(S), P1, P2, Count);
    // A crossing of the full circle and the infinite line counts only if it lies on both the
    // segment and the arc.
    return FilterPoints(raw, P1, P2, Count, [&](const TWPoint& P) {
        return TCLineSeg2D::PointOnLineSeg(S, P, Tol) && PointOnArcRec(A, P, Tol);
    });
}

bool TCCircArc2D::SameArcRec(const TWArc& A1, const TWArc& A2, double Tol, bool IgnoreDirection) {
    // The scaled tolerance is a distance for centre and radius, while the angles take Tol itself
    // in radians. With Tol = 0.001 and R = 200 both amount to about 0.2 along the arc.
    const double t = ScaleTolByRadii(Tol, A1.Radius, A2.Radius);
    if (!TCPoint2D::SamePoint(A1.Center, A2.Center, t) || !SameValue(A1.Radius, A2.Radius, t)) return false;
    if (A1.Clockwise == A2.Clockwise)
        return SameAngle(A2.StartAngle, A1.StartAngle, Tol) && SameAngle(A2.EndAngle, A1.EndAngle, Tol);
    if (!IgnoreDirection) return false;
    // Arcs that run opposite ways cover the same points when the start of one is the end of the
    // other.
    return SameAngle(A1.StartAngle, A2.EndAngle, Tol) && SameAngle(A1.EndAngle, A2.StartAngle, Tol);
}

bool TCCircArc2D::IsConcentricRec(const TWArc& A1, const TWArc& A2, double Tol) {
    return TCPoint2D::SamePoint(A1.Center, A2.Center, ScaleTolByRadii(Tol, A1.Radius, A2.Radius));
}

bool TCCircArc2D::ArcsOverlap(const TWArc& A1, const TWArc& A2, double Tol) {
    const double t = ScaleTolByRadii(Tol, A1.Radius, A2.Radius);
    if (!SameValue(A1.Radius, A2.Radius, t) || !TCPoint2D::SamePoint(A1.Center, A2.Center, t)) return false;
    double f1, l1, f2, l2;
    // Direction is irrelevant to overlap, so both arcs are reduced to counter-clockwise ranges
    // first.
    CcwRange(A1, f1, l1);
    CcwRange(A2, f2, l2);
    // The distance tolerance as an angle, with a floor: Tol = 0.001 gives 5e-6 at radius 200, but
    // at radius 2000 the computed 5e-7 is raised to 1e-6.
    const double e = std::max(LeastOverlapAngle, Tol / std::max(A1.Radius, A2.Radius));
    // A negative tolerance asks for an angle well inside the range, clear of both its ends.
    const auto inside = [e](double First, double Last, double Angle) {
        return IsAngleInArc(false, First, Last, Angle, -e);
    };
    // An end of one arc well inside the other proves a common stretch; a shared end point alone
    // does not. Both directions are tested because the shorter arc may lie wholly within the
    // longer one.
    if (inside(f2, l2, f1) || inside(f2, l2, l1)) return true;
    if (inside(f1, l1, f2) || inside(f1, l1, l2)) return true;
    // Arcs with the same ends pass none of the tests above. The middle of A1 then tells identical
    // arcs, where it lies on A2, from complementary ones, where it does not.
    return IsAngleInArc(false, f2, l2, MidAngle(A1), e);
}

// ---------------------------------------------------------------------------------------------- edges

bool TCCircArc2D::ArcCentre(const TWXLine& L, TWPoint& Centre) {
    if (!IsArcKind(L)) return false;
    const TWPoint start = StartOf(L), end = EndOf(L);
    // Centre is overwritten even when a later check fails, so it means something only if the
    // result is true.
    Centre = TCPoint2D::MidPoint(start, end);
    const double c = TCPoint2D::Distance(start, end);
    // Coinciding ends leave the chord without a direction, and c is a divisor below.
    if (c < DefaultTol) return false;
    const double R = L.R, h = c / 2;
    if (R + DefaultTol < h) return false;
    // For a half circle, or a chord up to DefaultTol too long on each side, the centre is the
    // chord's midpoint. Leaving here also keeps the square root below from getting a negative
    // argument.
    if (h >= R - R * HalfCircleResolution) return true;
    // Distance from chord to centre: R = 5 and c = 8 give d = 3.
    const double d = std::sqrt(R * R - c * c / 4);
    const double dx = end.X - start.X, dy = end.Y - start.Y;
    // These two kinds have the centre to the right of the chord, the other two to the left. From
    // (0, 0) to (8, 0) with R = 5 the centre is (4, -3) here and (4, 3) otherwise.
    if (L.Kind == ekMinorArcCW || L.Kind == ekMajorArcCCW)
        Centre = {Centre.X + dy * d / c, Centre.Y - dx * d / c};
    else
        Centre = {Centre.X - dy * d / c, Centre.Y + dx * d / c};
    return true;
}

bool TCCircArc2D::FromWXLine(const TWXLine& L, TWArc& A) {
    TWPoint centre;
    // Lines, circles and arcs with impossible geometry fail here, leaving A unset; the edge
    // methods below branch on this result.
    if (!ArcCentre(L, centre)) return false;
    A.Center = centre;
    A.StartAngle = TCCircle2D::PointAngle(centre, StartOf(L));
    A.EndAngle = TCCircle2D::PointAngle(centre, EndOf(L));
    // The stored radius is kept, so where the chord is slightly too long for it, the ends
    // recomputed from the record can differ from the edge's by up to DefaultTol.
    A.Radius = L.R;
    A.Clockwise = L.Kind != ekMinorArcCCW && L.Kind != ekMajorArcCCW;
    return true;
}

bool TCCircArc2D::ToWXLine(const TWArc& A, TWXLine& L) {
    const TWPoint start = StartPoint(A), end = EndPoint(A);
    L.StartX = start.X;
    L.StartY = start.Y;
    L.EndX = end.X;
    L.EndY = end.Y;
    L.R = A.Radius;
    const double s = ArcSweep(A.Clockwise, A.StartAngle, A.EndAngle);
    // A half circle counts as minor. Equal angles give sweep 0 and thus a minor edge with
    // coinciding ends, which ArcCentre rejects, so a full turn does not survive the trip through
    // an edge.
    if (s < MajorArcSweep)
        L.Kind = A.Clockwise ? ekMinorArcCW : ekMinorArcCCW;
    else
        L.Kind = A.Clockwise ? ekMajorArcCW : ekMajorArcCCW;
    return true;
}

double TCCircArc2D::Length(const TWXLine& L) {
    TWArc A;
    return FromWXLine(L, A) ? ArcLength(A) : TCLineSeg2D::Length(L);
}

TWPoint TCCircArc2D::EdgeMidPoint(const TWXLine& L) {
    TWArc A;
    return FromWXLine(L, A) ? MidPoint(A) : TCLineSeg2D::MidPoint(L);
}

TWRect TCCircArc2D::EdgeBoundRect(const TWXLine& L) {
    TWArc A;
    return FromWXLine(L, A) ? BoundRect(A) : TCLineSeg2D::BoundRect(L);
}

double TCCircArc2D::EdgeAreaContribution(const TWXLine& L) {
    TWArc A;
    return FromWXLine(L, A) ? AreaContribution(A) : TCLineSeg2D::LineSegTrapezoid(TCLineSeg2D::ToLineSeg(L));
}

double TCCircArc2D::RadialAngle(const TWXLine& L, const TWPoint& P) {
    TWArc A;
    if (FromWXLine(L, A)) return PointAngle(A, P);
    // Without an arc the normal to the chord is used, on the side to which an arc of that
    // direction would bulge: right for counter-clockwise, left otherwise. The sum is not
    // normalised and can pass pi.
    const bool ccw = L.Kind == ekMinorArcCCW || L.Kind == ekMajorArcCCW;
    return TCLineSeg2D::Angle(L) + (ccw ? -Pi / 2 : Pi / 2);
}

// An edge that gives no arc has no defined arc record; rather than measure on a made-up circle these
// follow the chord, as the other edge forms do.
double TCCircArc2D::LengthToPoint(const TWXLine& L, const TWPoint& P) {
    TWArc A;
    return FromWXLine(L, A) ? ArcLengthToPoint(A, P) : TCLineSeg2D::Station(L, P);
}

double TCCircArc2D::SignedLengthToPointEdge(const TWXLine& L, const TWPoint& P) {
    TWArc A;
    return FromWXLine(L, A) ? SignedLengthToPoint(A, P) : TCLineSeg2D::Station(L, P);
}

TWPoint TCCircArc2D::PointAtDistance(const TWXLine& L, bool Clamp, double Dist) {
    TWArc A;
    if (FromWXLine(L, A)) return PointAtDistanceOnArc(A, Clamp, Dist);
    return TCLineSeg2D::LineSegPointAtDistance(TCLineSeg2D::ToLineSeg(L), Clamp, Dist);
}

TWPoint TCCircArc2D::NearestPointEdge(const TWXLine& L, const TWPoint& P, bool Clamp) {
    TWArc A;
    return FromWXLine(L, A) ? NearestPoint(A, P, Clamp)
                            : TCLineSeg2D::ProjectOnChord(L, P, DefaultTol, Clamp);
}

double TCCircArc2D::DistanceToPointEdge(const TWXLine& L, const TWPoint& P, bool Clamp) {
    return TCPoint2D::Distance(P, NearestPointEdge(L, P, Clamp));
}

void TCCircArc2D::Reverse(TWXLine& L) {
    const TWPoint start = StartOf(L), end = EndOf(L);
    L.StartX = end.X;
    L.StartY = end.Y;
    L.EndX = start.X;
    L.EndY = start.Y;
    // The kind has to change together with the ends: swapped ends with the old kind would put the
    // centre on the other side of the chord.
    L.Kind = ReverseKind(L.Kind);
}

bool TCCircArc2D::PointOnArc(const TWXLine& L, const TWPoint& P, double Tol) {
    TWArc A;
    return FromWXLine(L, A) ? PointOnArcRec(A, P, Tol) : TCLineSeg2D::PointOnSeg(L, P, Tol);
}

bool TCCircArc2D::IsSameArc(const TWXLine& L1, const TWXLine& L2, double Tol, bool IgnoreDirection) {
    TWArc A1, A2;
    // An edge that yields no arc matches nothing, so two identical straight edges give false.
    return FromWXLine(L1, A1) && FromWXLine(L2, A2) && SameArcRec(A1, A2, Tol, IgnoreDirection);
}

bool TCCircArc2D::IsConcentric(const TWXLine& L1, const TWXLine& L2, double Tol) {
    TWArc A1, A2;
    return FromWXLine(L1, A1) && FromWXLine(L2, A2) && IsConcentricRec(A1, A2, Tol);
}

bool TCCircArc2D::IsOverlapped(const TWXLine& L1, const TWXLine& L2, double Tol) {
    TWArc A1, A2;
    return FromWXLine(L1, A1) && FromWXLine(L2, A2) && ArcsOverlap(A1, A2, Tol);
}

bool TCCircArc2D::IntersectLineEdge(const TWXLine& L, const TWLine& Line, TWPoint& P1, TWPoint& P2,
                                    int32_t& Count) {
    TWArc A;
    if (!FromWXLine(L, A)) {
        // Unlike the measuring methods there is no fallback to the chord here; Count must be
        // cleared because IntersectLineArc is not reached.
        Count = 0;
        return false;
    }
    return IntersectLineArc(A, Line, DefaultTol, P1, P2, Count);
}

bool TCCircArc2D::Offset(TWXLine& L, uint8_t Side, double Dist) {
    TWArc A;
    // All work is done on the record, so a refused offset leaves L as it was.
    if (!FromWXLine(L, A) || !OffsetArc(A, Side, Dist)) return false;
    return ToWXLine(A, L);
}

void TCCircArc2D::SubArc(const TWXLine& L, bool Clamp, double FromDist, double ToDist, TWXLine& Piece) {
    TWArc A;
    if (FromWXLine(L, A)) {
        // ToWXLine picks the kind anew from the sweep, so a short piece of a major arc becomes a
        // minor one.
        ToWXLine(SubArcOf(A, Clamp, FromDist, ToDist), Piece);
        return;
    }
    // Both points are computed before Piece is written, so Piece may be the same object as L. The
    // result is a straight edge, and its R is left as it was.
    const TWPoint from = PointAtDistance(L, Clamp, FromDist), to = PointAtDistance(L, Clamp, ToDist);
    Piece.StartX = from.X;
    Piece.StartY = from.Y;
    Piece.EndX = to.X;
    Piece.EndY = to.Y;
    Piece.Kind = ekLine;
}

} // namespace rebarscope
