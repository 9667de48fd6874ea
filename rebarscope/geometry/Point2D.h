// Points, free vectors and infinite lines: stateless classes of class-level operations on the records of
// CoordTypes.
#pragma once

#include <cstdint>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

class TCPoint2D {
public:
    TCPoint2D() = delete;

    // P + Dir * Dist; Dir is not normalised first.
    static TWPoint PointAlong(const TWPoint& P, const TWPoint& Dir, double Dist);
    static TWPoint FromWXPoint(const TWXPoint& V);
    static TWPoint Assign(const TWPoint& P);
    // V.X, V.Y := P and V.Kind := line; V.R is left as it was.
    static void ToWXPoint(const TWPoint& P, TWXPoint& V);
    static double Distance(const TWPoint& P1, const TWPoint& P2);
    static void SwapXY(TWPoint& P);
    // Strict on each axis: |dX| < Tol and |dY| < Tol.
    static bool SamePoint(const TWPoint& P1, const TWPoint& P2, double Tol);
    static TWPoint MidPoint(const TWPoint& P1, const TWPoint& P2);
    // Counter-clockwise about Centre for positive angles.
    static void RotatePoint(double& X, double& Y, const TWPoint& Centre, double Angle);
    static void RotatePoly(TWXPoly& Poly, const TWPoint& Centre, double Angle);
    // Mean of the vertices (not the area centroid). A polygon without vertices raises vcl::ERangeError.
    static TWPoint Average(const TWXPoly& Poly);
};

class TCVector2D {
public:
    TCVector2D() = delete;

    static TWPoint FromPoints(const TWPoint& P1, const TWPoint& P2);
    static double Angle(const TWPoint& V);
    static double DirectionAngle(const TWPoint& P1, const TWPoint& P2);
    static TWPoint FromAngle(double A);
    static TWPoint FromLineSeg(const TWLineSeg& S);
    // The chord of the edge, arcs included.
    static TWPoint FromWXLine(const TWXLine& L);
    static double Length(const TWPoint& V);
    // A length of 1e-12 or less counts as 1, so a zero vector stays zero.
    static void Normalize(TWPoint& V);
    // V turned by Angle, clockwise or counter-clockwise, keeping its length.
    static TWPoint Rotate(const TWPoint& V, double Angle, bool Clockwise);
    static double AngleBetween(const TWPoint& V1, const TWPoint& V2, bool Clockwise);
    static bool SameVector(const TWPoint& V1, const TWPoint& V2, double Tol);
    // Length within Tol of zero (inclusive).
    static bool IsZeroVector(const TWPoint& V, double Tol);
};

class TCLine2D {
public:
    TCLine2D() = delete;

    static TWLine FromPoints(const TWPoint& P1, const TWPoint& P2);
    static TWLine FromLineSeg(const TWLineSeg& S);
    static TWLine FromWXLine(const TWXLine& L);
    // Foot of the perpendicular from P.
    static TWPoint Project(const TWLine& L, const TWPoint& P);
    static double Distance(const TWLine& L, const TWPoint& P);
    // 0 on the line (within Tol), 1 left of its direction, 2 right.
    static int32_t Side(const TWLine& L, const TWPoint& P, double Tol);
    static double YAt(const TWLine& L, double X);
    // False for parallel lines and for any non-finite result.
    static bool Intersect(const TWLine& L1, const TWLine& L2, TWPoint& P);
    static bool IntersectSeg(const TWLineSeg& S, const TWLine& L, TWPoint& P);
    // Distance strictly below Tol.
    static bool ContainsPoint(const TWLine& L, const TWPoint& P, double Tol);
    static bool IsCollinear(const TWLine& L1, const TWLine& L2, double Tol);
    static bool IsParallel(const TWLine& L1, const TWLine& L2, double Tol);
};

} // namespace rebarscope
