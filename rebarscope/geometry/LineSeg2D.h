// Straight line segments: stateless class-level operations on TWLineSeg and on the chords of TWXLine edges.
// The TWXLine forms read the chord and ignore R and Kind, except PointAtDistance and SubSegment, which hand
// arc edges to the arc operations.
#pragma once

#include <cstdint>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

class TCLineSeg2D {
public:
    TCLineSeg2D() = delete;

    // Direction from start to end (ArcTan2Safe: near-vertical snaps, a zero chord has direction 0).
    static double LineSegAngle(const TWLineSeg& S);
    static double Angle(const TWXLine& L);
    static double LineSegLength(const TWLineSeg& S);
    static double Length(const TWXLine& L);
    static TWPoint LineSegMidPoint(const TWLineSeg& S);
    static TWPoint MidPoint(const TWXLine& L);
    // Signed area between the segment and the X axis: (StartY + EndY) * (EndX - StartX) / 2.
    static double LineSegTrapezoid(const TWLineSeg& S);
    static double Trapezoid(const TWXLine& L);
    static TWRect LineSegBoundRect(const TWLineSeg& S);
    static TWRect BoundRect(const TWXLine& L);

    // Foot of P on the carrier line; with Clamp a point of the segment (the nearer end when the foot is
    // outside, the start on a tie).
    static TWPoint ProjectOnLineSeg(const TWLineSeg& S, const TWPoint& P, bool Clamp);
    // As above, but the foot counts as inside when its X and Y lie within the chord's ranges widened by
    // Tol; outside, the start wins unless the end is strictly nearer.
    static TWPoint ProjectOnChord(const TWXLine& L, const TWPoint& P, double Tol, bool Clamp);
    // Signed distance along the carrier from the start to the foot of P: negative before the start.
    static double LineSegStation(const TWLineSeg& S, const TWPoint& P);
    static double Station(const TWXLine& L, const TWPoint& P);

    // Strict box test widened by Tol, then the carrier line strictly within Tol.
    static bool PointOnLineSeg(const TWLineSeg& S, const TWPoint& P, double Tol);
    static bool PointOnSeg(const TWXLine& L, const TWPoint& P, double Tol);
    // Collinear and sharing strictly more than Tol of length. Directions from 72 to 108 degrees compare
    // the Y ranges, others the X ranges.
    static bool IsOverlapped(const TWLineSeg& S1, const TWLineSeg& S2, double Tol);
    static bool IsOverlappedChord(const TWXLine& L1, const TWXLine& L2, double Tol);
    static bool IsParallelSeg(const TWLineSeg& S1, const TWLineSeg& S2, double Tol);
    static bool IsParallel(const TWXLine& L1, const TWXLine& L2, double Tol);
    // Ends equal (strict SamePoint with Tol); with IgnoreDirection the reversed pairing counts too.
    static bool SameLineSeg(const TWLineSeg& S1, const TWLineSeg& S2, double Tol, bool IgnoreDirection);
    static bool SameChord(const TWXLine& L1, const TWXLine& L2, double Tol, bool IgnoreDirection);
    // The point Dist from the start; with Clamp Dist is limited to the segment, without it the line goes on
    // beyond both ends.
    static TWPoint LineSegPointAtDistance(const TWLineSeg& S, bool Clamp, double Dist);
    // The same along the edge itself: an edge of any kind other than straight is followed as an arc.
    static TWPoint PointAtDistance(const TWXLine& L, bool Clamp, double Dist);

    static TWLineSeg ToLineSeg(const TWXLine& L);
    // L's ends := S's and L.Kind := straight; L.R is left as it was.
    static void ToWXLine(const TWLineSeg& S, TWXLine& L);
    static double DistanceToChord(const TWXLine& L, const TWPoint& P, bool Clamp);
    // The boxes of the two segments are not apart (RectRelation is not 0).
    static bool BoxesMeet(const TWLineSeg& S1, const TWLineSeg& S2, double Tol);
    // Crossing point of two segments. P receives the crossing of the carriers even when it lies off a
    // segment. Collinear segments intersect only when they meet end to end; a shared stretch is no
    // intersection (IsOverlapped finds it).
    static bool Intersect(const TWLineSeg& S1, const TWLineSeg& S2, double Tol, TWPoint& P);
    // Exchanges the ends and turns the kind around.
    static void Reverse(TWXLine& L);
    // Moves the chord parallel to itself by Dist: Side 1 to the left of start->end, Side 2 to the right;
    // any other Side leaves it alone. R and Kind stay. Always true.
    static bool Offset(TWXLine& L, uint8_t Side, double Dist);
    // The piece of the edge between two distances from its start. A straight piece runs from FromDist to
    // ToDist (backwards when FromDist is greater); an arc piece's kind follows from its own sweep.
    static void SubSegment(const TWXLine& L, bool Clamp, double FromDist, double ToDist, TWXLine& Piece);
};

} // namespace rebarscope
