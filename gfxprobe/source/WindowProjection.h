// Window projection as OpenGL does it (model-view, then projection, then the viewport), and the small
// plane and distance helpers that the hit tests of both probe kinds share.
#pragma once

namespace gfxprobe {

// Projects the world point p to window x, y (y up) and depth (0 near, 1 far). False, with win untouched,
// when the point lies on or behind the eye's plane (clip w <= 0): such a point has no place on the screen.
bool ProjectToWindow(const double* p, const double* modelView, const double* projection, const int* viewport,
                     double* win);

// The clip w of p: positive in front of the eye.
double ClipW(const double* p, const double* modelView, const double* projection);

// c = a * b for column-major 4x4 matrices.
void MultMatrix(const double* a, const double* b, double* c);

// The depth at (x, y) on the plane through three window points (x, y, depth each), or the first point's
// depth when the plane is seen edge-on.
double PlaneDepthAt(const double* w0, const double* w1, const double* w2, double x, double y);

// Whether P lies in the convex window polygon of count corners (x, y first in each), edges included,
// either winding. Sides of length 0 and sides whose line passes through P decide nothing; a polygon seen
// edge-on holds only the points of its extent on its line.
bool InWindowPolygon(double x, double y, int count, const double* const* corners);

// The depth at P on a window polygon of count points (x, y, depth each), or -1.0 when P lies outside it.
// The polygon is convex; P on an edge is inside; either winding.
double WindowPolygonDepth(double x, double y, int count, const double* window);

// Squared distance from (px, py) to the 2D segment a-b.
double PointSegmentDistance2(double px, double py, double ax, double ay, double bx, double by);

// The point of segment a-b nearest to p (3D), as the parameter along a-b, 0 to 1.
double NearestOnSegment3D(const double* p, const double* a, const double* b);

} // namespace gfxprobe
