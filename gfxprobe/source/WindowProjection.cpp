// The shared projection and plane helpers of the probes.
#include "gfxprobe/source/WindowProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gfxprobe {

namespace {
// Matrices are column-major: row r, column c sits at m[4 * c + r], so m[12] to m[14] hold the
// translation. The input is reread for every row, so out must not overlap in.
void Transform(const double* m, const double* in, double* out) {
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}
double Cross2(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}
} // namespace

// Runs the same two transforms as ProjectToWindow, so its sign tells beforehand whether that call
// will succeed. An orthographic matrix with last row 0, 0, 0, 1 gives 1 for any point.
double ClipW(const double* p, const double* modelView, const double* projection) {
    const double in[4] = {p[0], p[1], p[2], 1.0};
    double eye[4], clip[4];
    Transform(modelView, in, eye);
    Transform(projection, eye, clip);
    return clip[3];
}

bool ProjectToWindow(const double* p, const double* modelView, const double* projection, const int* viewport,
                     double* win) {
    const double in[4] = {p[0], p[1], p[2], 1.0};
    double eye[4], clip[4];
    Transform(modelView, in, eye);
    Transform(projection, eye, clip);
    // Must come before the divisions. Written as a negation so that a NaN w is refused too.
    if (!(clip[3] > 0.0)) return false;
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
    // Maps -1..1 onto the viewport: nx = 0 with origin 0 and width 160 gives 80.
    win[0] = viewport[0] + (1.0 + nx) * viewport[2] / 2.0;
    win[1] = viewport[1] + (1.0 + ny) * viewport[3] / 2.0;
    win[2] = (1.0 + nz) / 2.0;
    return true;
}

void MultMatrix(const double* a, const double* b, double* c) {
    // The product is built in r first, so c may be the same array as a or b.
    double r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    std::copy(r, r + 16, c);
}

double PlaneDepthAt(const double* w0, const double* w1, const double* w2, double x, double y) {
    const double e0[3] = {w1[0] - w0[0], w1[1] - w0[1], w1[2] - w0[2]};
    const double e1[3] = {w2[0] - w1[0], w2[1] - w1[1], w2[2] - w1[2]};
    // The normal is e0 x e1. Reversing the winding flips all three components, which cancels in
    // the quotient below. For (0,0,0), (1,0,1), (0,1,0) it is (-1,0,1), giving depth 0.5 at (0.5,
    // 0).
    const double nx = e0[1] * e1[2] - e0[2] * e1[1];
    const double ny = e0[2] * e1[0] - e0[0] * e1[2];
    const double nz = e0[0] * e1[1] - e0[1] * e1[0];
    if (nz == 0.0) return w0[2];
    return w0[2] - (nx * (x - w0[0]) + ny * (y - w0[1])) / nz;
}

bool InWindowPolygon(double x, double y, int count, const double* const* corners) {
    double reference = 0.0;
    for (int i = 0; i < count; ++i) {
        const double* a = corners[i];
        const double* b = corners[(i + 1) % count];
        const double c = Cross2(b[0] - a[0], b[1] - a[1], x - a[0], y - a[1]);
        // The first nonzero cross product fixes the side P must stay on; a later zero passes
        // because its product is not negative.
        if (reference == 0.0) {
            reference = c;
        } else if (c * reference < 0.0) {
            return false;
        }
    }
    if (reference != 0.0) return true;
    // Every cross product was zero, so the sides give no verdict and the corners' bounding box
    // decides. This reads corners[0], so count must be at least 1.
    double minX = corners[0][0], maxX = minX, minY = corners[0][1], maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, corners[i][0]), maxX = std::max(maxX, corners[i][0]);
        minY = std::min(minY, corners[i][1]), maxY = std::max(maxY, corners[i][1]);
    }
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

double WindowPolygonDepth(double x, double y, int count, const double* window) {
    if (count < 3) return -1.0;
    std::vector<const double*> corners(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        corners[size_t(i)] = window + 3 * i;
    if (!InWindowPolygon(x, y, count, corners.data())) return -1.0;
    // Only the first three corners define the plane; further ones are taken to lie on it.
    return PlaneDepthAt(window, window + 3, window + 6, x, y);
}

double PointSegmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double ll = dx * dx + dy * dy;
    double t = 0.0;
    // A zero-length segment keeps t = 0 and measures to a. For a (0,0), b (4,0), P (7,4), t = 1.75
    // clamps to 1 and the result is 25.
    if (ll > 0.0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / ll, 0.0, 1.0);
    const double fx = ax + t * dx - px, fy = ay + t * dy - py;
    return fx * fx + fy * fy;
}

double NearestOnSegment3D(const double* p, const double* a, const double* b) {
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double ll = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Coincident ends answer a's parameter instead of dividing by zero.
    if (ll <= 0.0) return 0.0;
    const double t = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / ll;
    return std::clamp(t, 0.0, 1.0);
}

} // namespace gfxprobe
