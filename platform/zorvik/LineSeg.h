// Crossings of two 2D line segments. Segments are closed: a shared end point or an end that touches the
// other segment counts as a crossing, and a segment of length 0 is a point.
#pragma once

namespace core {

// Whether segment a1-a2 meets segment b1-b2 (each point given as x, y). When they meet, (x, y) is a point
// they share: the crossing, or, for two segments on one line that overlap, the first point of the overlap
// along a1-a2, and collinear is then true. Parallel segments that do not overlap do not meet.
bool LineSegIntersection(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y, double b2x,
                         double b2y, double& x, double& y, bool& collinear);

// The yes/no answer of LineSegIntersection.
bool LineSegIntersectTest(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y, double b2x,
                          double b2y);

} // namespace core
