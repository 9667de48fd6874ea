// Open polylines (wall and beam centre lines): their lengths, points at a distance along them, distances
// of points, the segment under a point, and the stretch between two distances cut out as a polyline of
// its own.
#pragma once

#include <cstdint>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

// Segment Index of the polyline: vertex Index to vertex Index + 1 with vertex Index's R and Kind. A
// negative Index counts from the end once (-1 is the last segment); an Index past the last segment means
// the last one. Fewer than 2 vertices, or an Index below -(Length - 1), raise vcl::ERangeError.
void GetPolylineSegment(const TWXPolyline& Polyline, int32_t Index, TWXLine& Line);

class TCPolyLine2D {
public:
    TCPolyLine2D() = delete;

    // 0 for fewer than 2 vertices.
    static double Length(const TWXPolyline& Polyline);
    // 0 for an Index that names no segment.
    static double SegmentLength(const TWXPolyline& Polyline, int32_t Index);
    // The first segment that has the point on it; -1 when none.
    static int32_t SegmentIndexOf(const TWXPolyline& Polyline, const TWPoint& P, double Tol);
    // The point of the polyline nearest to P; Nearest is left alone for fewer than 2 vertices.
    static void NearestPoint(const TWXPolyline& Polyline, const TWPoint& P, TWPoint& Nearest);
    // The length up to the segment under P's nearest point plus P's own projection onto that segment, so
    // a point beyond an end of a straight end segment measures beyond that end. -1.0 when no segment is
    // found.
    static double DistanceOfPoint(const TWXPolyline& Polyline, const TWPoint& P);
    // The point Dist along the polyline. Before the start and beyond the end the first or last segment is
    // followed (extended, or its circle for an arc) unless Clamp holds it at its end. A distance that
    // equals a vertex's gives the start of the following segment. Fewer than 2 vertices raise
    // vcl::ERangeError.
    static void PointAtDistance(const TWXPolyline& Polyline, bool Clamp, TWPoint& Point, double Dist);
    // The stretch between two distances (in either order). Straight end segments are extended for
    // distances outside the polyline; arc ends are not. Raises ESubPolylineError when no stretch can be
    // made.
    static void SubPolyline(const TWXPolyline& Polyline, double FromDist, double ToDist, TWXPolyline& Result);
};

// A bounded vertex buffer in which polylines are cut apart; its capacity is fixed at creation.
class TAprPolyline {
public:
    // Vertices.size() is the capacity; the first Count vertices are in use.
    TWXPolyline Vertices;
    int32_t Count = 0;

    // A copy of the polyline, all of it in use.
    explicit TAprPolyline(const TWXPolyline& Polyline);
    static TAprPolyline CreateEmpty(int32_t Capacity);

    // False when the buffer is full, or when V repeats the last stored point (0.001): the stored vertex,
    // with its R and Kind, is kept then.
    bool AddVertex(const TWXPoint& V);
    // Index must be below Count (vcl::ERangeError otherwise).
    TWXPoint GetVertex(int32_t Index) const;
    TWXLine GetSegment(int32_t Index) const;
    void Reset() { Count = 0; }
    void ToPolyline(TWXPolyline& Result) const;
    // Appends the part up to P to Head and the part from P on to Tail; an arc cut in two gives each part
    // the kind of its own sweep. The result is that of the last vertex appended; false, with nothing
    // appended, when P lies on no segment.
    bool CutAt(const TWPoint& P, TAprPolyline& Head, TAprPolyline& Tail) const;
    // The part of the polyline between two distances, as TCPolyLine2D::SubPolyline; false when there is
    // none.
    static bool SubPolyline(const TWXPolyline& Polyline, TWXPolyline& Result, double FromDist, double ToDist);

private:
    explicit TAprPolyline(int32_t Capacity);
    // Polyline of the vertices in use.
    TWXPolyline InUse() const;
    // CutAt once P is known to lie on segment N.
    bool CutAtSegment(int32_t N, const TWPoint& P, TAprPolyline& Head, TAprPolyline& Tail) const;
};

} // namespace rebarscope
