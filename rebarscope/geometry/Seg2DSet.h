// Routines on closed polygons with straight and arc edges and no holes (TWXPoly): edges, signed area and
// orientation, boxes, translation, point containment (PRR), the relation code of two polygons, the points
// where an edge, a line or a circle meets a polygon's outline, and the polygons made from others:
// differences, cuts by lines, clean-up and the split of self-crossing outlines.
#pragma once

#include <cstdint>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

class TCSeg2D;

// Relation of polygon A to polygon B.
enum TPolyRelation : uint8_t {
    prApart = 0,            // boxes apart, or both have vertices outside the other and nothing touches
    prInside = 1,           // A lies inside B, nothing touches
    prInsideTouching = 2,   // A lies inside B and touches B's boundary
    prEncloses = 3,         // B lies inside A, nothing touches
    prEnclosesTouching = 4, // B lies inside A and touches A's boundary
    prCrossing = 5,         // the outlines cross
    prTouching = 6,         // apart, but touching
    prSame = 7,             // no vertex of either lies strictly inside or outside the other, nothing crosses
    prNoVertex = 8,         // neither polygon has a vertex
};

// What a difference of two polygons came to. Covered and failed both leave no piece; only failed means
// that the pieces do not describe A minus B.
enum TDifferenceStatus : uint8_t {
    dsUnchanged = 0, // B takes nothing from A: the only piece is A itself
    dsCut = 1,       // the pieces are what is left of A
    dsCovered = 2,   // B covers A: nothing is left
    dsFailed = 3,    // the difference could not be worked out: no piece, A stands as it was
};

class TCSeg2DSet {
public:
    TCSeg2DSet() = delete;

    // Edge Index runs from vertex Index to the next one (vertex 0 after the last) with Index's R and Kind.
    // An Index outside the polygon raises vcl::ERangeError.
    static TWXLine GetEdge(const TWXPoly& Poly, int32_t Index);
    static TWXLineArray GetEdges(const TWXPoly& Poly);
    // Positive for clockwise outlines, negative for counter-clockwise ones (Y up).
    static double SignedArea(const TWXPoly& Poly);
    static double Area(const TWXPoly& Poly);
    static bool IsClockwise(const TWXPoly& Poly);
    // The vertex order turned round in place; every edge keeps its shape and runs the other way.
    static void Reverse(TWXPoly& Poly);
    // Union of the edges' boxes, arc bulges included. An empty polygon leaves R as it was.
    static void GetBoundRect(const TWXPoly& Poly, TWRect& R);
    // Four straight edges along the axes, in either vertex order.
    static bool IsAxisRect(const TWXPoly& Poly, TWRect& R);
    static void Translate(TWXPoly& Poly, double DX, double DY);
    static void MovePoly(TWXPoly& Poly, const TWPoint& From, const TWPoint& To);
    static bool PointOnBoundary(const TWXPoly& Poly, const TWPoint& P, double Tol);
    static bool PointOnBoundaryRadial(const TWXPoly& Poly, const TWPoint& P, double Tol);
    // On the boundary first; otherwise by the winding angle that the outline sweeps round P.
    static PRR PointRelation(const TWXPoly& Poly, const TWPoint& P, double Tol);
    static bool IsPointInside(const TWXPoly& Poly, const TWPoint& P, double Tol, bool IncludeBoundary);
    static TPolyRelation PolygonRelation(const TWXPoly& A, const TWXPoly& B, double Tol);
    static TPolyRelation PolygonRelationEx(const TWXPoly& A, const TWXPoly& B, double Tol, const TWRect& BoxA,
                                           const TWRect& BoxB);

    // The points where one edge meets the polygon's edges; WithEnds adds the edge's own ends that lie
    // inside or on the polygon. No point repeats another within 0.001.
    static void LineIntersectionPoints(const TWXPoly& Poly, const TWXLine& Line, double Tol, bool WithEnds,
                                       TWPointArray& Points);
    // The points where the edge's carrier (its infinite line, or for an arc its full circle) meets the
    // polygon's outline.
    static void CarrierPolygonPoints(const TWXPoly& Poly, const TWXLine& Line, double Tol,
                                     TWPointArray& Points);
    static void InfiniteLinePoints(const TWXPoly& Poly, const TWLine& Line, double Tol, TWPointArray& Points);

    // --- new polygons from old ones; every piece is hole-free and of area above 1 ---

    // A minus B. A polygon with a hole is returned as two pieces cut open along a line through B.
    static TDifferenceStatus Difference(const TWXPoly& A, const TWXPoly& B, double Tol, TWXPolyArray& Pieces);
    static TDifferenceStatus DifferenceCrossing(const TWXPoly& A, const TWXPoly& B, TWXPolyArray& Pieces,
                                                double Tol);
    static TDifferenceStatus DifferenceEnclosed(const TWXPoly& A, const TWXPoly& B, TWXPolyArray& Pieces,
                                                double Tol);
    // The polygon with its edges cut at every point that lies inside them.
    static void SplitPolyAtPoints(const TWXPoly& Poly, const TWPointArray& Points, TWXPoly& Result);
    // Cuts the polygon by the lines (ExtendLines: by their carriers); true when more than one piece
    // results. Tol is not read. When the pieces cannot be worked out the polygon comes back whole.
    static bool CutByLines(const TWXPoly& Poly, const TWXLineArray& Lines, bool ExtendLines,
                           TWXPolyArray& Pieces, double Tol);
    // Where the edges of A and B meet; WithVertices adds the vertices of each lying inside or on the other.
    static void PolygonIntersectionPoints(const TWXPoly& A, const TWXPoly& B, double Tol, bool WithVertices,
                                          TWPointArray& Points);
    // Merges consecutive edges of one line or circle and drops empty edges and spikes; true when a polygon
    // of area above 1 remains. Poly is left as it was when fewer than one arc or two edges remain.
    static bool Cleanup(TWXPoly& Poly);
    // 0 simple, 1 two edges overlap, 2 two edges cross or touch, 3 fewer than 2 vertices.
    static uint8_t SelfIntersection(const TWXPoly& Poly);
    // The polygon cut at its self-crossings into simple pieces.
    static void SplitToSimple(const TWXPoly& Poly, TWXPolyArray& Pieces);
};

// A negative Index counts back from the end once; vertex counts then wrap. An empty polygon or an Index
// below -Length raises vcl::ERangeError.
TWXLine GetPolyEdge(const TWXPoly& Poly, int32_t Index);
TWPoint GetPolyVertex(const TWXPoly& Poly, int32_t Index);
TWPoint RectCenter(const TWRect& R);

// Whether two consecutive arcs can become one, with its radius and Kind (Kind comes in as the first arc's).
bool MergeArcKinds(const TWArc& ArcA, const TWArc& ArcB, double& Radius, uint8_t& Kind);
// Prev becomes the single edge from StartPt to EndPt: the merged arc when two arcs merge, otherwise the
// straight segment. It takes Seg's Tag.
void MergeSegments(TCSeg2D& Prev, const TCSeg2D& Seg, const TWPoint& StartPt, const TWPoint& EndPt);

} // namespace rebarscope
