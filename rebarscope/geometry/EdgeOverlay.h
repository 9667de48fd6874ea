// One graph of the edges of two polygons, on which their difference is worked out when the outlines
// cross, touch or nearly coincide. End points and crossing points that lie within the tolerance of one
// another become one node, and every edge is cut at each node lying on it, so edges that run on each
// other within the tolerance become one edge of the graph. What stays of the boundary of A minus B is
// then walked into loops.
#pragma once

#include <utility>
#include <vector>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

// The loops of A minus B: the outer ones counter-clockwise, the holes clockwise. BWithinA tells that no
// part of B's outline lies outside A. False when the kept edges do not close into loops.
bool OverlayDifference(const TWXPoly& A, const TWXPoly& B, double Tol, TWXPolyArray& Outers,
                       TWXPolyArray& Holes, bool& BWithinA);

// Every pair i < j of the boxes that come within Tol of each other, sorted; found through cells of about
// a box's size, not by trying every pair.
void NearBoxPairs(const std::vector<TWRect>& Boxes, double Tol,
                  std::vector<std::pair<size_t, size_t>>& Pairs);

// P lies strictly inside the outline, arc bulges included, decided without any tolerance or snapping of
// directions (a point on the outline may come out either way).
bool InsideExact(const TWXPoly& Poly, const TWPoint& P);

// The shortest distance from P to the polygon's outline, worked out from the coordinates alone.
double BoundaryDistance(const TWXPoly& Poly, const TWPoint& P);

} // namespace rebarscope
