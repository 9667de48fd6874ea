// Shared helpers of the geometry library.
#include "rebarscope/geometry/CalcFunc.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "rebarscope/geometry/Point2D.h"

namespace rebarscope {

namespace {

template <typename Array> void DeleteAt(Array& a, int32_t Index, const char* what) {
    if (a.empty()) return;
    if (Index < 0 || static_cast<size_t>(Index) >= a.size())
        throw vcl::ERangeError(std::string(what) + ": index " + std::to_string(Index) + " outside the array");
    a.erase(a.begin() + Index);
}

// Whole-turn loops would never end for huge inputs; reduce those first. Below this bound the loops run a
// handful of times and give exactly the stepwise result.
constexpr double BulkReductionBound = 64 * Pi;

// The turn-by-turn normalisation into [-Tol, Period + Tol], then a value within Tol below Period moves
// down once more.
void NormalizeByPeriod(double& A, double Tol, double Period) {
    if (!std::isfinite(A)) return;
    if (std::fabs(A) > BulkReductionBound) A = std::fmod(A, Period);
    while (A < -Tol)
        A += Period;
    while (A > Period + Tol)
        A -= Period;
    if (A > Period - Tol) A -= Period;
}

// A narrowed arc test. The widening test splits a range that wraps through pi at the seam, and narrowing
// those split pieces would also cut Margin away around the seam, where the arc does not end; measuring
// from the start instead narrows the arc at its two real ends only. Equal ends mean the whole circle, as
// in the widening test.
bool AngleWellInside(double S, double E, double A, double Margin) {
    if (!std::isfinite(S) || !std::isfinite(E) || !std::isfinite(A)) return false;
    const auto fromStart = [S](double X) {
        double d = std::fmod(X - S, TwoPi);
        if (d < 0) d += TwoPi;
        return d >= TwoPi ? 0.0 : d;
    };
    double sweep = fromStart(E);
    if (sweep == 0) sweep = TwoPi;
    const double a = fromStart(A);
    return a >= Margin && a <= sweep - Margin;
}

} // namespace

bool SameValue(double A, double B, double Tol) {
    if (Tol == 0) Tol = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
    return std::fabs(A - B) <= Tol;
}

bool IsZero(double A) {
    return std::fabs(A) <= 1e-12;
}

bool IsArcKind(const TWXLine& L) {
    return L.Kind != ekLine && L.Kind != ekCircle;
}
bool IsLineKind(const TWXLine& L) {
    return L.Kind == ekLine;
}
bool IsCircleKind(const TWXLine& L) {
    return L.Kind == ekCircle;
}
bool IsClockwiseKind(const TWXLine& L) {
    return L.Kind == ekMinorArcCW || L.Kind == ekMajorArcCW;
}

void SetWPointAt(TWPointArray& Points, const TWPoint& P, int32_t Index) {
    if (Index < 0) throw vcl::ERangeError("SetWPointAt: negative index " + std::to_string(Index));
    if (static_cast<size_t>(Index) >= Points.size())
        Points.resize(static_cast<size_t>(std::nearbyint(Index * 1.5)) + 1);
    Points[Index] = P;
}

void AppendWPoint(TWPointArray& Points, const TWPoint& P) {
    Points.push_back(P);
}
void AppendWXPoint(TWXPoly& Poly, const TWXPoint& V) {
    Poly.push_back(V);
}
void AppendIntegerArray(TIntegerArrayArray& Lists, const TIntegerArray& Values) {
    Lists.push_back(Values);
}
void AppendWXPoly(TWXPolyArray& Polys, const TWXPoly& Poly) {
    Polys.push_back(Poly);
}

void DeleteWPoint(TWPointArray& Points, int32_t Index) {
    DeleteAt(Points, Index, "DeleteWPoint");
}
void DeleteWXPoint(TWXPoly& Poly, int32_t Index) {
    DeleteAt(Poly, Index, "DeleteWXPoint");
}
void DeleteWXPoly(TWXPolyArray& Polys, int32_t Index) {
    DeleteAt(Polys, Index, "DeleteWXPoly");
}

void RemoveDuplicatePoints(TWPointArray& Points, double Tol) {
    // A point goes when an earlier one lies within the tolerance. With a positive tolerance and finite
    // coordinates of sane size the earlier ones are found through cells the tolerance wide (a point's
    // partners lie in its own cell or the eight round it); otherwise every earlier point is tried.
    const auto gridded = [Tol](const TWPoint& P) {
        return std::fabs(P.X) < 1e15 * Tol && std::fabs(P.Y) < 1e15 * Tol; // false for NaN too
    };
    if (Tol > 0 && Points.size() > 8 && std::all_of(Points.begin(), Points.end(), gridded)) {
        const auto cell = [Tol](double V) { return static_cast<int64_t>(std::floor(V / Tol)); };
        const auto key = [](int64_t X, int64_t Y) {
            return (static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(Y);
        };
        std::unordered_map<uint64_t, std::vector<size_t>> cells;
        TWPointArray kept;
        kept.reserve(Points.size());
        for (size_t i = 0; i < Points.size(); ++i) {
            const TWPoint& p = Points[i];
            const int64_t cx = cell(p.X), cy = cell(p.Y);
            bool repeat = false;
            for (int64_t dx = -1; dx <= 1 && !repeat; ++dx)
                for (int64_t dy = -1; dy <= 1 && !repeat; ++dy) {
                    const auto it = cells.find(key(cx + dx, cy + dy));
                    if (it == cells.end()) continue;
                    for (size_t j : it->second)
                        if (TCPoint2D::SamePoint(Points[j], p, Tol)) {
                            repeat = true;
                            break;
                        }
                }
            cells[key(cx, cy)].push_back(i);
            if (!repeat) kept.push_back(p);
        }
        Points = std::move(kept);
        return;
    }
    for (int32_t i = static_cast<int32_t>(Points.size()) - 1; i >= 0; --i) {
        for (int32_t j = 0; j < i; ++j) {
            if (TCPoint2D::SamePoint(Points[j], Points[i], Tol)) {
                DeleteWPoint(Points, i);
                break;
            }
        }
    }
}

int32_t IndexOfWPoint(const TWPointArray& Points, const TWPoint& P, double Tol) {
    for (size_t i = 0; i < Points.size(); ++i)
        if (std::fabs(Points[i].X - P.X) <= Tol && std::fabs(Points[i].Y - P.Y) <= Tol)
            return static_cast<int32_t>(i);
    return -1;
}

void ExtendRect(TWRect& R, const TWPoint& P) {
    if (P.X < R.MinX)
        R.MinX = P.X;
    else if (P.X > R.MaxX)
        R.MaxX = P.X;
    if (P.Y < R.MinY)
        R.MinY = P.Y;
    else if (P.Y > R.MaxY)
        R.MaxY = P.Y;
}

void ExtendRectBySeg(TWRect& R, const TWLineSeg& S) {
    ExtendRect(R, S.StartPt);
    ExtendRect(R, S.EndPt);
}

int32_t RectRelation(const TWRect& A, const TWRect& B, double Tol) {
    if (B.MaxX + Tol < A.MinX || B.MinX - Tol > A.MaxX || B.MaxY + Tol < A.MinY || B.MinY - Tol > A.MaxY)
        return 0;
    if (B.MaxX - Tol < A.MinX || B.MinX + Tol > A.MaxX || B.MaxY - Tol < A.MinY || B.MinY + Tol > A.MaxY)
        return 4;
    const bool AinB =
        B.MinX - Tol < A.MinX && B.MaxX + Tol > A.MaxX && B.MinY - Tol < A.MinY && B.MaxY + Tol > A.MaxY;
    const bool BinA =
        A.MinX - Tol < B.MinX && A.MaxX + Tol > B.MaxX && A.MinY - Tol < B.MinY && A.MaxY + Tol > B.MaxY;
    if (AinB && BinA) return 5;
    if (AinB) return 1;
    if (BinA) return 2;
    return 3;
}

void ExchangeFloat(double& A, double& B) {
    std::swap(A, B);
}
void SwapWPoints(TWPoint& P1, TWPoint& P2) {
    std::swap(P1, P2);
}

double ArcTan2Safe(double DY, double DX) {
    if (std::fabs(DX) <= 0.001) {
        if (std::fabs(DY) <= 0.001) return 0;
        return DY > 0 ? Pi / 2 : -Pi / 2;
    }
    return std::atan2(DY, DX);
}

void NormalizeAngleSigned(double& A, double Tol) {
    if (!std::isfinite(A)) return;
    if (std::fabs(A) > BulkReductionBound) A = std::fmod(A, TwoPi);
    while (A < -Pi - Tol)
        A += TwoPi;
    while (A > Pi + Tol)
        A -= TwoPi;
}

void NormalizeAngle(double& A, double Tol) {
    NormalizeByPeriod(A, Tol, TwoPi);
}
void NormalizeHalfTurn(double& A, double Tol) {
    NormalizeByPeriod(A, Tol, Pi);
}

bool SameAngle(double A, double B, double Tol) {
    double D = A - B;
    NormalizeAngle(D, Tol);
    return SameValue(D, 0, Tol) || SameValue(D, TwoPi, Tol);
}

bool SameDirectionHalfTurn(double A, double B, double Tol) {
    double D = A - B;
    NormalizeHalfTurn(D, Tol);
    return SameValue(D, 0, Tol) || SameValue(D, Pi, Tol);
}

double ArcSweep(bool Clockwise, double StartAngle, double EndAngle) {
    double D = Clockwise ? StartAngle - EndAngle : EndAngle - StartAngle;
    NormalizeAngle(D, 0.001);
    return D;
}

double MidAngle(bool Clockwise, double StartAngle, double EndAngle) {
    const double sweep = ArcSweep(Clockwise, StartAngle, EndAngle);
    return Clockwise ? StartAngle - sweep / 2 : StartAngle + sweep / 2;
}

bool IsAngleInArc(bool Clockwise, double StartAngle, double EndAngle, double Angle, double Tol) {
    double S = StartAngle, E = EndAngle, A = Angle;
    if (Clockwise) std::swap(S, E);
    if (Tol < 0) return AngleWellInside(S, E, A, -Tol);
    NormalizeAngleSigned(S, Tol);
    NormalizeAngleSigned(E, Tol);
    NormalizeAngleSigned(A, Tol);
    if (SameValue(std::fabs(A - S), TwoPi, Tol) || SameValue(std::fabs(A - E), TwoPi, Tol)) return true;
    if (S < E) return ValueBetween(S, E, A, Tol);
    return ValueBetween(-Pi, E, A, Tol) || ValueBetween(S, Pi, A, Tol);
}

bool ValueBetween(double B1, double B2, double V, double Tol) {
    const double lo = std::min(B1, B2), hi = std::max(B1, B2);
    return V >= lo - Tol && V <= hi + Tol;
}

double IntervalOverlap(double Lo1, double Hi1, double Lo2, double Hi2) {
    return std::min(Hi1, Hi2) - std::max(Lo1, Lo2);
}

} // namespace rebarscope
