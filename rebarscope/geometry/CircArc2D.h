// Circles and circular arcs: turning an arc edge (chord, radius, kind) into centre and angles and back,
// points, lengths, boxes and areas of arcs, point-on-arc tests, intersections, sameness, overlap, radial
// offsets and sub-arcs. Stateless class-level operations on TWCircle, TWArc and arc edges (TWXLine).
#pragma once

#include <cstdint>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

// A tolerance below 0.05 is relative on arcs: it scales with the radius (the smaller of two radii).
double ScaleTolByRadius(double Tol, double R);
double ScaleTolByRadii(double Tol, double R1, double R2);

class TCCircle2D {
public:
    TCCircle2D() = delete;

    // Direction from Centre to P; 0 when P is the centre within 0.001.
    static double PointAngle(const TWPoint& Centre, const TWPoint& P);
    // The point of the circle nearest to P; the point at angle 0 when P is the centre.
    static TWPoint NearestPoint(const TWCircle& C, const TWPoint& P);
    static TWCircle CircleOfArc(const TWArc& A);
    // Concentric circles, circles apart and circles nested without contact do not meet. Tangent circles
    // give one point: the point of C1 on the line of centres that lies on C2.
    static bool IntersectCircles(const TWCircle& C1, const TWCircle& C2, TWPoint& P1, TWPoint& P2,
                                 int32_t& Count);
    // P1 lies ahead of the foot of the centre along L's direction, P2 behind it.
    static bool IntersectLine(const TWCircle& C, const TWLine& L, TWPoint& P1, TWPoint& P2, int32_t& Count);
    // The filtered forms keep the points on the arc or segment; a single survivor is always P1.
    static bool IntersectArc(const TWCircle& C, const TWArc& A, TWPoint& P1, TWPoint& P2, int32_t& Count);
    static bool IntersectLineSeg(const TWCircle& C, const TWLineSeg& S, TWPoint& P1, TWPoint& P2,
                                 int32_t& Count);
    // Two full-circle edges: same centre (their start points) and same radius.
    static bool SameCircleEdge(const TWXLine& L1, const TWXLine& L2, double Tol);
};

class TCCircArc2D {
public:
    TCCircArc2D() = delete;

    // --- on TWArc ---
    static double PointAngle(const TWArc& A, const TWPoint& P);
    static TWPoint PointAtAngle(const TWArc& A, double Angle);
    static TWPoint StartPoint(const TWArc& A);
    static TWPoint EndPoint(const TWArc& A);
    static double MidAngle(const TWArc& A);
    static TWPoint MidPoint(const TWArc& A);
    static double ArcLength(const TWArc& A);
    // The radial projection of P; with Clamp, when that falls off the arc, the nearer end (the end point on
    // a tie).
    static TWPoint NearestPoint(const TWArc& A, const TWPoint& P, bool Clamp);
    static double DistanceToPoint(const TWArc& A, const TWPoint& P, bool Clamp);
    // The clamped nearest point is P within Tol (strict, per axis).
    static bool PointOnArcRec(const TWArc& A, const TWPoint& P, double Tol);
    // Distance from the centre within the radius-scaled Tol and angle within Tol / R of the arc.
    static bool PointOnArcRadial(const TWArc& A, const TWPoint& P, double Tol);
    // Length along the arc from its start to P's radial projection, going on round the circle past the end.
    static double ArcLengthToPoint(const TWArc& A, const TWPoint& P);
    // The same, but points nearer to the arc before its start count negative from the start.
    static double SignedLengthToPoint(const TWArc& A, const TWPoint& P);
    // With Clamp Dist is limited to the arc; without it the circle is followed beyond both ends.
    static TWPoint PointAtDistanceOnArc(const TWArc& A, bool Clamp, double Dist);
    static TWArc SubArcOf(const TWArc& A, bool Clamp, double FromDist, double ToDist);
    static TWRect BoundRect(const TWArc& A);
    // The arc's share of a polygon's signed area (positive for clockwise polygons): the chord's trapezoid
    // plus the circular segment for a clockwise arc, minus it for a counter-clockwise one.
    static double AreaContribution(const TWArc& A);
    // Side 1 grows the radius on the left of travel, any other Side on the right. A radius below 1 is
    // refused and leaves A unchanged.
    static bool OffsetArc(TWArc& A, uint8_t Side, double Dist);
    static bool IntersectLineArc(const TWArc& A, const TWLine& L, double Tol, TWPoint& P1, TWPoint& P2,
                                 int32_t& Count);
    // Arcs that overlap along a stretch have no intersection point; arcs of one circle may touch end to end.
    static bool IntersectArcs(const TWArc& A1, const TWArc& A2, double Tol, TWPoint& P1, TWPoint& P2,
                              int32_t& Count);
    static bool IntersectLine(const TWArc& A, const TWLineSeg& S, double Tol, TWPoint& P1, TWPoint& P2,
                              int32_t& Count);
    static bool SameArcRec(const TWArc& A1, const TWArc& A2, double Tol, bool IgnoreDirection);
    static bool IsConcentricRec(const TWArc& A1, const TWArc& A2, double Tol);
    // Same circle and a common stretch; arcs that only share an end do not overlap.
    static bool ArcsOverlap(const TWArc& A1, const TWArc& A2, double Tol);

    // --- on TWXLine arc edges ---
    // False for a straight or full-circle edge, a chord below 0.001, or a radius too short for the chord.
    static bool ArcCentre(const TWXLine& L, TWPoint& Centre);
    static bool FromWXLine(const TWXLine& L, TWArc& A);
    // The kind follows from the sweep: minor below pi + 0.001, major from there. Always true.
    static bool ToWXLine(const TWArc& A, TWXLine& L);
    // These fall back to the chord when no arc can be built.
    static double Length(const TWXLine& L);
    static TWPoint EdgeMidPoint(const TWXLine& L);
    static TWRect EdgeBoundRect(const TWXLine& L);
    static double EdgeAreaContribution(const TWXLine& L);
    // Direction from the centre to P; for an edge without an arc, the chord direction turned a quarter
    // turn against the edge's direction of travel.
    static double RadialAngle(const TWXLine& L, const TWPoint& P);
    // These are meant for arc edges; an edge that gives no arc is followed along its chord.
    static double LengthToPoint(const TWXLine& L, const TWPoint& P);
    static double SignedLengthToPointEdge(const TWXLine& L, const TWPoint& P);
    static TWPoint PointAtDistance(const TWXLine& L, bool Clamp, double Dist);
    static TWPoint NearestPointEdge(const TWXLine& L, const TWPoint& P, bool Clamp);
    static double DistanceToPointEdge(const TWXLine& L, const TWPoint& P, bool Clamp);
    static void Reverse(TWXLine& L);
    static bool PointOnArc(const TWXLine& L, const TWPoint& P, double Tol);
    static bool IsSameArc(const TWXLine& L1, const TWXLine& L2, double Tol, bool IgnoreDirection);
    static bool IsConcentric(const TWXLine& L1, const TWXLine& L2, double Tol);
    static bool IsOverlapped(const TWXLine& L1, const TWXLine& L2, double Tol);
    static bool IntersectLineEdge(const TWXLine& L, const TWLine& Line, TWPoint& P1, TWPoint& P2,
                                  int32_t& Count);
    // False, and L unchanged, when the edge gives no arc or the offset radius would fall below 1.
    static bool Offset(TWXLine& L, uint8_t Side, double Dist);
    static void SubArc(const TWXLine& L, bool Clamp, double FromDist, double ToDist, TWXLine& Piece);
};

} // namespace rebarscope
