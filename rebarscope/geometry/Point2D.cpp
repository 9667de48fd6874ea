// Points, vectors and infinite lines.
#include "rebarscope/geometry/Point2D.h"

#include <cmath>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/LineSeg2D.h"

namespace rebarscope {

// Does plane geometry on points, vectors and infinite lines, a line being a base point plus a
// direction angle. The vector functions turn coordinate differences into angles and back, and the
// line functions are built on them, so a line made from two points has had its direction passed
// through ArcTan2Safe. Side starts from the foot that Project finds. Intersect sorts out parallel
// and vertical lines before it uses a slope, and IntersectSeg narrows its answer to a segment.
TWPoint TCPoint2D::PointAlong(const TWPoint& P, const TWPoint& Dir, double Dist) {
    return {P.X + Dir.X * Dist, P.Y + Dir.Y * Dist};
}

TWPoint TCPoint2D::FromWXPoint(const TWXPoint& V) {
    return {V.X, V.Y};
}

TWPoint TCPoint2D::Assign(const TWPoint& P) {
    return P;
}

void TCPoint2D::ToWXPoint(const TWPoint& P, TWXPoint& V) {
    V.X = P.X;
    V.Y = P.Y;
    V.Kind = ekLine;
}

double TCPoint2D::Distance(const TWPoint& P1, const TWPoint& P2) {
    return std::sqrt((P2.X - P1.X) * (P2.X - P1.X) + (P2.Y - P1.Y) * (P2.Y - P1.Y));
}

void TCPoint2D::SwapXY(TWPoint& P) {
    std::swap(P.X, P.Y);
}

bool TCPoint2D::SamePoint(const TWPoint& P1, const TWPoint& P2, double Tol) {
    return std::fabs(P1.X - P2.X) < Tol && std::fabs(P1.Y - P2.Y) < Tol;
}

TWPoint TCPoint2D::MidPoint(const TWPoint& P1, const TWPoint& P2) {
    return {(P1.X + P2.X) / 2, (P1.Y + P2.Y) / 2};
}

void TCPoint2D::RotatePoint(double& X, double& Y, const TWPoint& Centre, double Angle) {
    const double c = std::cos(Angle), s = std::sin(Angle);
    // Both offsets are taken before X is written, since the new Y also depends on the old X.
    const double dx = X - Centre.X, dy = Y - Centre.Y;
    X = Centre.X + c * dx - s * dy;
    Y = Centre.Y + s * dx + c * dy;
}

void TCPoint2D::RotatePoly(TWXPoly& Poly, const TWPoint& Centre, double Angle) {
    // Fields of the packed vertex are not aligned: rotate copies, never references to them.
    for (TWXPoint& v : Poly) {
        double x = v.X, y = v.Y;
        RotatePoint(x, y, Centre, Angle);
        // Radius and kind stay as they are: a rotation changes neither the size of an arc nor the
        // way it turns.
        v.X = x;
        v.Y = y;
    }
}

TWPoint TCPoint2D::Average(const TWXPoly& Poly) {
    if (Poly.empty()) throw vcl::ERangeError("the mean of no vertices");
    double x = 0, y = 0;
    for (const TWXPoint& v : Poly) {
        x += v.X;
        y += v.Y;
    }
    const double n = static_cast<double>(Poly.size());
    return {x / n, y / n};
}

TWPoint TCVector2D::FromPoints(const TWPoint& P1, const TWPoint& P2) {
    return {P2.X - P1.X, P2.Y - P1.Y};
}

double TCVector2D::Angle(const TWPoint& V) {
    return ArcTan2Safe(V.Y, V.X);
}

double TCVector2D::DirectionAngle(const TWPoint& P1, const TWPoint& P2) {
    return ArcTan2Safe(P2.Y - P1.Y, P2.X - P1.X);
}

TWPoint TCVector2D::FromAngle(double A) {
    return {std::cos(A), std::sin(A)};
}

TWPoint TCVector2D::FromLineSeg(const TWLineSeg& S) {
    return FromPoints(S.StartPt, S.EndPt);
}

TWPoint TCVector2D::FromWXLine(const TWXLine& L) {
    return {L.EndX - L.StartX, L.EndY - L.StartY};
}

double TCVector2D::Length(const TWPoint& V) {
    return std::sqrt(V.X * V.X + V.Y * V.Y);
}

void TCVector2D::Normalize(TWPoint& V) {
    double len = Length(V);
    if (IsZero(len)) len = 1;
    V.X /= len;
    V.Y /= len;
}

// The rotation matrix, not the vector's angle re-derived through ArcTan2Safe: that angle snaps within
// 0.001 of vertical, which would move a unit vector by up to 0.001 rad.
TWPoint TCVector2D::Rotate(const TWPoint& V, double Angle, bool Clockwise) {
    const double a = Clockwise ? -Angle : Angle;
    const double c = std::cos(a), s = std::sin(a);
    return {c * V.X - s * V.Y, s * V.X + c * V.Y};
}

// The sweep from V1 to V2 in the given sense, so the order matters: from (1, 0) to (0, 1) it is Pi
// / 2 counter-clockwise and 3 * Pi / 2 clockwise.
double TCVector2D::AngleBetween(const TWPoint& V1, const TWPoint& V2, bool Clockwise) {
    return ArcSweep(Clockwise, Angle(V1), Angle(V2));
}

bool TCVector2D::SameVector(const TWPoint& V1, const TWPoint& V2, double Tol) {
    return TCPoint2D::SamePoint(V1, V2, Tol);
}

bool TCVector2D::IsZeroVector(const TWPoint& V, double Tol) {
    return SameValue(Length(V), 0, Tol);
}

// Two equal points still give a line: ArcTan2Safe answers 0 for a zero vector, so it runs
// horizontally through P1.
TWLine TCLine2D::FromPoints(const TWPoint& P1, const TWPoint& P2) {
    return {P1, TCVector2D::Angle(TCVector2D::FromPoints(P1, P2))};
}

TWLine TCLine2D::FromLineSeg(const TWLineSeg& S) {
    return FromPoints(S.StartPt, S.EndPt);
}

TWLine TCLine2D::FromWXLine(const TWXLine& L) {
    return FromPoints({L.StartX, L.StartY}, {L.EndX, L.EndY});
}

TWPoint TCLine2D::Project(const TWLine& L, const TWPoint& P) {
    // The angle at the base point between the line and P; its cosine times the distance is the
    // signed way along the line, negative behind the base. For a horizontal line through the
    // origin and P = (3, 4): 0.6 * 5 = 3, so the foot is (3, 0).
    const double a = TCVector2D::DirectionAngle(L.BasePt, P) - L.Angle;
    const double d = TCPoint2D::Distance(L.BasePt, P);
    return TCPoint2D::PointAlong(L.BasePt, TCVector2D::FromAngle(L.Angle), std::cos(a) * d);
}

double TCLine2D::Distance(const TWLine& L, const TWPoint& P) {
    return std::fabs(std::sin(TCVector2D::DirectionAngle(L.BasePt, P) - L.Angle)) *
           TCPoint2D::Distance(L.BasePt, P);
}

int32_t TCLine2D::Side(const TWLine& L, const TWPoint& P, double Tol) {
    const TWPoint F = Project(L, P);
    if (TCPoint2D::SamePoint(F, P, Tol)) return 0;
    const TWPoint N = TCVector2D::Rotate(TCVector2D::FromAngle(L.Angle), Pi / 2, false);
    // The direction from foot to point is ideally either the left normal N or its opposite, so a
    // match with N means left and anything else right.
    TWPoint D = TCVector2D::FromPoints(F, P);
    TCVector2D::Normalize(D);
    return TCVector2D::SameVector(D, N, 0.001) ? 1 : 2;
}

// Needs a line that is not vertical, because the tangent has no usable value there; Intersect
// calls it only for a line it has found not to be vertical.
double TCLine2D::YAt(const TWLine& L, double X) {
    return std::tan(L.Angle) * (X - L.BasePt.X) + L.BasePt.Y;
}

bool TCLine2D::Intersect(const TWLine& L1, const TWLine& L2, TWPoint& P) {
    if (IsParallel(L1, L2, LineAngleTol)) return false;
    TWPoint R;
    const bool vertical1 = SameDirectionHalfTurn(L1.Angle, Pi / 2, LineAngleTol);
    const bool vertical2 = SameDirectionHalfTurn(L2.Angle, Pi / 2, LineAngleTol);
    if (vertical1) {
        // Two lines can each lie within the tolerance of vertical, one on either side, and still
        // differ by more than it, so they get past the parallel test above.
        if (vertical2) return false;
        R.X = L1.BasePt.X;
        R.Y = YAt(L2, R.X);
    } else if (vertical2) {
        R.X = L2.BasePt.X;
        R.Y = YAt(L1, R.X);
    } else {
        const double t1 = std::tan(L1.Angle), t2 = std::tan(L2.Angle);
        // Both line equations set equal and solved for X. With slope -0.5 through (0, 2) and slope
        // 0 through (0, 0): (0 - 0 - 2 + 0) / -0.5 = 4.
        R.X = (t1 * L1.BasePt.X - t2 * L2.BasePt.X - L1.BasePt.Y + L2.BasePt.Y) / (t1 - t2);
        R.Y = YAt(L1, R.X);
    }
    // A floating-point fault gives no crossing.
    if (!std::isfinite(R.X) || !std::isfinite(R.Y)) return false;
    // P is written only on success, so without a crossing the caller's point keeps its value.
    P = R;
    return true;
}

bool TCLine2D::IntersectSeg(const TWLineSeg& S, const TWLine& L, TWPoint& P) {
    // P already holds the crossing with the segment's infinite line when the next test finds it
    // off the segment, so P may have changed even though the answer is false.
    if (!Intersect(FromLineSeg(S), L, P)) return false;
    return TCLineSeg2D::PointOnLineSeg(S, P, DefaultTol);
}

bool TCLine2D::ContainsPoint(const TWLine& L, const TWPoint& P, double Tol) {
    return Distance(L, P) < Tol;
}

bool TCLine2D::IsCollinear(const TWLine& L1, const TWLine& L2, double Tol) {
    if (!IsParallel(L1, L2, 0.001)) return false;
    // The directions may still differ slightly, so the two distances need not agree; one of them
    // within Tol is enough.
    return Distance(L1, L2.BasePt) <= Tol || Distance(L2, L1.BasePt) <= Tol;
}

bool TCLine2D::IsParallel(const TWLine& L1, const TWLine& L2, double Tol) {
    return SameDirectionHalfTurn(L1.Angle, L2.Angle, Tol);
}

} // namespace rebarscope
