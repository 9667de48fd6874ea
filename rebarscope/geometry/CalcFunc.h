// Free routines the whole geometry library shares: the comparison conventions, edge-kind tests, the
// growable-array and box helpers, and angle arithmetic with tolerances.
#pragma once

#include <cstdint>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr double TwoPi = 2 * Pi;

// Default distance tolerance of points, edges and boxes, and the slack of sweep normalisation.
inline constexpr double DefaultTol = 0.001;
// A sweep at or above this is a major arc.
inline constexpr double MajorArcSweep = Pi + 0.001;
// Parallel and vertical tests of infinite lines, in radians.
inline constexpr double LineAngleTol = 1e-8;
// A distance beyond every model coordinate.
inline constexpr double FarDistance = 2147483647.0;

// |A - B| <= Tol. Tol = 0 means a relative resolution of 1e-12 (at least 1e-12 absolute).
bool SameValue(double A, double B, double Tol = 0);
// |A| <= 1e-12.
bool IsZero(double A);

bool IsArcKind(const TWXLine& L);
bool IsLineKind(const TWXLine& L);
bool IsCircleKind(const TWXLine& L);
bool IsClockwiseKind(const TWXLine& L);

// Stores P at Index; an Index at or past the end first grows the array to Round(Index * 1.5) + 1, so a
// list filled by a running count is cut to size once at the end. A negative Index throws.
void SetWPointAt(TWPointArray& Points, const TWPoint& P, int32_t Index);
void AppendWPoint(TWPointArray& Points, const TWPoint& P);
void AppendWXPoint(TWXPoly& Poly, const TWXPoint& V);
void AppendIntegerArray(TIntegerArrayArray& Lists, const TIntegerArray& Values);
void AppendWXPoly(TWXPolyArray& Polys, const TWXPoly& Poly);
// Remove element Index; an empty array is left alone, an Index outside a non-empty array throws.
void DeleteWPoint(TWPointArray& Points, int32_t Index);
void DeleteWXPoint(TWXPoly& Poly, int32_t Index);
void DeleteWXPoly(TWXPolyArray& Polys, int32_t Index);
// Keeps the first occurrence of every point (strict SamePoint with Tol), in its place.
void RemoveDuplicatePoints(TWPointArray& Points, double Tol);
// First element within Tol of P on both axes (inclusive), -1 if none.
int32_t IndexOfWPoint(const TWPointArray& Points, const TWPoint& P, double Tol);

// Grows R to take in P. Start from a real box: the maximum is only tested when the minimum did not move.
void ExtendRect(TWRect& R, const TWPoint& P);
void ExtendRectBySeg(TWRect& R, const TWLineSeg& S);
// 0 apart, 1 A inside B, 2 B inside A, 3 overlapping, 4 touching only, 5 equal.
int32_t RectRelation(const TWRect& A, const TWRect& B, double Tol);

void ExchangeFloat(double& A, double& B);
void SwapWPoints(TWPoint& P1, TWPoint& P2);
// Direction of (DX, DY) in (-pi, pi]; within 0.001 of vertical (absolute, on DX) it snaps to +-pi/2, and a
// vector within 0.001 of zero on both axes has direction 0.
double ArcTan2Safe(double DY, double DX);
// Into [-pi - Tol, pi + Tol] by whole turns.
void NormalizeAngleSigned(double& A, double Tol);
// Into [-Tol, 2pi - Tol] by whole turns: a value within Tol below 2pi comes out just below 0.
void NormalizeAngle(double& A, double Tol);
// Into [-Tol, pi - Tol] by half turns.
void NormalizeHalfTurn(double& A, double Tol);
bool SameAngle(double A, double B, double Tol);
// Parallel directions: the same modulo pi.
bool SameDirectionHalfTurn(double A, double B, double Tol);
// Sweep from StartAngle to EndAngle in the given direction, in [-0.001, 2pi - 0.001]; equal angles give 0.
double ArcSweep(bool Clockwise, double StartAngle, double EndAngle);
double MidAngle(bool Clockwise, double StartAngle, double EndAngle);
// Angle on the arc from StartAngle to EndAngle in the given direction, widened by Tol at both ends. A
// negative Tol narrows it instead: Angle must then lie at least |Tol| inside both ends.
bool IsAngleInArc(bool Clockwise, double StartAngle, double EndAngle, double Angle, double Tol);
// V between B1 and B2 in either order, widened by Tol at both ends (inclusive).
bool ValueBetween(double B1, double B2, double V, double Tol);
// Length of the common part of two ranges, negative when they are apart.
double IntervalOverlap(double Lo1, double Hi1, double Lo2, double Hi2);

} // namespace rebarscope
