// The library's one edge object that is either a straight segment or a circular arc, with every operation
// twice: on the decoded object and, as class operations, on the packed TWXLine record. Both forms dispatch
// to the line-segment and arc routines and add splitting, mixed intersections, join points of consecutive
// edges, ordering along an edge, offsets by side and the strip polygon around an edge.
#pragma once

#include <cstdint>
#include <memory>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

// Result of intersecting two edges.
enum TSegIntersection : uint8_t {
    siNone = 0,    // no common point
    siOne = 1,     // one point, in P1
    siTwo = 2,     // two points, in P1 and P2
    siOverlap = 3, // the edges share a stretch (collinear lines or co-circular arcs); no point is reported
};

// Which edges GetJoinPointEx intersects.
enum TSegJoinMode : uint8_t {
    jmEdges = 0,       // both edges as they are
    jmThisCarrier = 1, // this edge's infinite line or full circle against the other edge
    jmCarriers = 2,    // both carriers
};

// Side of the travel direction for offsets.
enum TSegSide : uint8_t {
    ssLeft = 1,
    ssRight = 2,
};

class TCSeg2D {
public:
    // IsArc selects the record that describes the edge; the other one is zero or stale.
    bool IsArc = false;
    TWArc Arc;
    TWLineSeg Line;
    // The caller's value, carried along by copies and splits.
    int32_t Tag = 0;

    TCSeg2D() = default;
    TCSeg2D(const TCSeg2D&) = default;
    TCSeg2D& operator=(const TCSeg2D&) = default;
    virtual ~TCSeg2D() = default;

    static TCSeg2D CreateFromLineSeg(const TWLineSeg& S, int32_t Tag);
    static TCSeg2D CreateFromArc(const TWArc& A, int32_t Tag);
    // An arc when the record is an arc kind and gives an arc; otherwise the straight segment from start to
    // end (a full-circle record thus becomes the segment from its centre to its end point).
    static TCSeg2D CreateFromWXLine(const TWXLine& L, int32_t Tag);
    static TCSeg2D CreateLine(const TWPoint& StartPt, const TWPoint& EndPt, int32_t Tag);
    static TCSeg2D CreateCopy(const TCSeg2D& Other);

    // --- object operations ---

    // Cuts the segment at an inner point (0.001): this keeps the part up to P, NewSeg receives the rest as a
    // plain TCSeg2D with the same Tag. False, and NewSeg empty, for an end point or a point off the edge.
    virtual bool SplitAt(const TWPoint& P, std::unique_ptr<TCSeg2D>& NewSeg);

    TWPoint GetStartPoint() const;
    TWPoint GetEndPoint() const;
    TWPoint MidPoint() const;
    double Length() const;
    TWRect GetBoundRect() const;
    // Direction of travel at P: a line's direction, or the tangent at P's angle about the arc's centre.
    double TangentAngle(const TWPoint& P) const;
    bool PointOnSeg(const TWPoint& P, double Tol) const;
    bool PointOnSegRadial(const TWPoint& P, double Tol) const;
    bool IsEndPoint(const TWPoint& P, double Tol) const;
    bool IsInnerPoint(const TWPoint& P, double Tol) const;
    bool IsSameSeg(const TCSeg2D& Other, double Tol, bool IgnoreDirection) const;
    bool IsAligned(const TCSeg2D& Other, double Tol) const;
    // From the start to P's projection: negative before a line's start; 0 to 2 pi R round an arc.
    double DistanceAlong(const TWPoint& P) const;
    // As DistanceAlong, but points just behind an arc's start come out negative.
    double SignedDistanceAlong(const TWPoint& P) const;
    TWPoint PointAtDistance(bool Clamp, double Dist) const;
    // A line writes start, end and Kind 0 and leaves R as it was; an arc gets its Kind from its sweep.
    void ToWXLine(TWXLine& L) const;
    // Becomes the edge of the record (its chord when the arc record gives no arc); Tag stays.
    void Assign(const TWXLine& L);
    // An arc end moves by its angle only: centre and radius stay.
    void SetStartPoint(const TWPoint& P);
    void SetEndPoint(const TWPoint& P);
    void SetArc(const TWArc& A) { Arc = A; }
    void SetLine(const TWLineSeg& S) { Line = S; }
    void SetTag(int32_t Value) { Tag = Value; }
    void SetIsArc(bool Value) { IsArc = Value; }

    // Tol is used only between two straight segments; arcs always use 0.001.
    TSegIntersection IntersectWith(const TCSeg2D& Other, TWPoint& P1, TWPoint& P2, double Tol) const;
    // Both carriers (full circles, infinite lines); when they do not meet, IntersectWith of the edges.
    TSegIntersection IntersectCarriers(const TCSeg2D& Other, TWPoint& P1, TWPoint& P2) const;
    // This edge's carrier against the other edge; when nothing is found, IntersectWith of the edges.
    TSegIntersection IntersectCarrierWith(const TCSeg2D& Other, TWPoint& P1, TWPoint& P2) const;
    // P lies on the same side of the middle point as the end (start).
    bool IsOnEndSide(const TWPoint& P) const;
    bool IsOnStartSide(const TWPoint& P) const;
    // The corner where this edge meets Next, the nearer of two candidates to Ref. False unless the corner
    // lies beyond this edge's middle towards its end and before Next's middle.
    bool GetJoinPointEx(const TCSeg2D& Next, const TWPoint& Ref, TWPoint& P, uint8_t Mode) const;
    bool GetJoinPoint(const TCSeg2D& Next, const TWPoint& Ref, TWPoint& P) const;
    // Stable order by SignedDistanceAlong: points behind the start come first.
    void SortPointsAlong(TWPointArray& Points) const;
    // Where the edge's carrier meets the polygon's outline; true when there is at least one point.
    bool CarrierIntersections(const TWXPoly& Poly, TWPointArray& Points, double Tol) const;
    bool IsDegenerate(double Tol) const;

    // --- class operations on TWXLine records (arcs are the kinds other than 0 and 5) ---

    // Line keeps the part up to P, Second receives the rest; each arc half gets the Kind of its own sweep.
    static bool SplitAt(TWXLine& Line, TWXLine& Second, const TWPoint& P);
    static TWPoint NearestPoint(const TWXLine& L, const TWPoint& P, double Tol, bool Clamp);
    static double DistanceTo(const TWXLine& L, const TWPoint& P, bool Clamp);
    // Line: start minus end (not normalised). Arc: the unit tangent leaving the start backwards.
    static TWPoint StartDirection(const TWXLine& L);
    // Line: end minus start (not normalised). Arc: the unit tangent of travel at the end.
    static TWPoint EndDirection(const TWXLine& L);
    // The edge's share of a polygon's signed area (positive for clockwise polygons).
    static double SignedAreaTerm(const TWXLine& L);
    static TWRect GetBoundRect(const TWXLine& L);
    static TSegIntersection IntersectWith(const TWXLine& L1, const TWXLine& L2, double Tol, TWPoint& P1,
                                          TWPoint& P2);
    static void Reverse(TWXLine& L);
    static void MoveLineStart(TWXLine& L, const TWPoint& P);
    static void MoveLineEnd(TWXLine& L, const TWPoint& P);
    static bool IsSameLine(const TWXLine& L1, const TWXLine& L2, double Tol, bool IgnoreDirection);
    static bool PointOnSeg(const TWXLine& L, const TWPoint& P, double Tol);
    static bool PointOnSegRadial(const TWXLine& L, const TWPoint& P, double Tol);
    static bool IsEndPoint(const TWXLine& L, const TWPoint& P, double Tol);
    static bool IsInnerPoint(const TWXLine& L, const TWPoint& P, double Tol);
    static bool IsOverlapped(const TWXLine& L1, const TWXLine& L2, double Tol);
    static double Length(const TWXLine& L);
    // A full-circle record gives its stored start point, its centre.
    static TWPoint MidPoint(const TWXLine& L);
    static double TangentAngle(const TWXLine& L, const TWPoint& P);
    static TWXLine LineFromVertices(const TWXPoint& V1, const TWXPoint& V2);
    // A straight record; R is left as it was.
    static void MakeLine(TWXLine& L, double X1, double Y1, double X2, double Y2);
    // Side 1 left, 2 right of travel. A distance of 0 is a no-op; an arc whose radius would fall below 1
    // is refused and left unchanged.
    static bool OffsetBySide(TWXLine& L, uint8_t Side, double Dist);
    // Dist above 0 offsets to the right, otherwise to the left, by |Dist|.
    static bool OffsetLine(TWXLine& L, double Dist);
    static double DistanceAlong(const TWXLine& L, const TWPoint& P);
    static double SignedDistanceAlong(const TWXLine& L, const TWPoint& P);
    static TWPoint PointAtDistance(const TWXLine& L, bool Clamp, double Dist);
    static bool SubSegment(const TWXLine& L, bool Clamp, TWXLine& Sub, double FromDist, double ToDist);
    static bool SubSegmentBetween(const TWXLine& L, const TWPoint& P1, const TWPoint& P2, bool Clamp,
                                  TWXLine& Sub);
    static void SortPointsAlong(const TWXLine& L, TWPointArray& Points);
    // The closed outline of the band of Width around the edge, shifted sideways by Offset (positive to the
    // right). False when the shift cannot be made or anything fails on the way.
    static bool MakeStrip(const TWXLine& L, TWXPoly& Poly, double Width, double Offset);
    static bool CarrierIntersections(const TWXLine& L, const TWXPoly& Poly, TWPointArray& Points);
    static bool IsDegenerateLine(const TWXLine& L, double Tol);
};

} // namespace rebarscope
