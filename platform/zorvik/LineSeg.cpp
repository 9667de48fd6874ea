// Segment crossings by the parametric form p + t r = q + u s, with a tolerance relative to the segments'
// size so that touching ends computed in floating point still meet.
#include "platform/zorvik/LineSeg.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {
constexpr double kRelTol = 1e-12;

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Where the point q lies along p + t r when it lies on that segment (within tol of its line).
bool PointOnSegment(double px, double py, double rx, double ry, double qx, double qy, double tol, double& t) {
    const double rr = rx * rx + ry * ry;
    if (rr == 0.0) {
        t = 0.0;
        return std::fabs(qx - px) <= tol && std::fabs(qy - py) <= tol;
    }
    const double dist = std::fabs(Cross(rx, ry, qx - px, qy - py)) / std::sqrt(rr);
    if (dist > tol) return false;
    t = ((qx - px) * rx + (qy - py) * ry) / rr;
    const double tt = tol / std::sqrt(rr);
    return t >= -tt && t <= 1.0 + tt;
}
} // namespace

bool LineSegIntersection(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y, double b2x,
                         double b2y, double& x, double& y, bool& collinear) {
    collinear = false;
    const double rx = a2x - a1x, ry = a2y - a1y;
    const double sx = b2x - b1x, sy = b2y - b1y;
    const double scale = std::max({std::fabs(a1x), std::fabs(a1y), std::fabs(a2x), std::fabs(a2y),
                                   std::fabs(b1x), std::fabs(b1y), std::fabs(b2x), std::fabs(b2y), 1.0});
    const double tol = kRelTol * scale;
    const double rlen = std::hypot(rx, ry), slen = std::hypot(sx, sy);
    const double denom = Cross(rx, ry, sx, sy);
    double t = 0.0;

    if (rlen == 0.0 || slen == 0.0) {
        // A point against a segment (or a point).
        if (rlen == 0.0 && slen == 0.0) {
            if (std::fabs(a1x - b1x) > tol || std::fabs(a1y - b1y) > tol) return false;
            x = a1x, y = a1y;
            return true;
        }
        if (rlen == 0.0) {
            if (!PointOnSegment(b1x, b1y, sx, sy, a1x, a1y, tol, t)) return false;
            x = a1x, y = a1y;
            return true;
        }
        if (!PointOnSegment(a1x, a1y, rx, ry, b1x, b1y, tol, t)) return false;
        x = b1x, y = b1y;
        return true;
    }

    if (std::fabs(denom) <= kRelTol * rlen * slen) {
        // Parallel: they meet only on one line, where the overlap of their parameter ranges on a1-a2 decides.
        if (std::fabs(Cross(rx, ry, b1x - a1x, b1y - a1y)) / rlen > tol) return false;
        const double rr = rlen * rlen;
        double u0 = ((b1x - a1x) * rx + (b1y - a1y) * ry) / rr;
        double u1 = ((b2x - a1x) * rx + (b2y - a1y) * ry) / rr;
        if (u0 > u1) std::swap(u0, u1);
        const double lo = std::max(0.0, u0), hi = std::min(1.0, u1);
        const double tt = tol / rlen;
        if (lo > hi + tt) return false;
        collinear = true;
        x = a1x + lo * rx, y = a1y + lo * ry;
        return true;
    }

    t = Cross(b1x - a1x, b1y - a1y, sx, sy) / denom;
    const double u = Cross(b1x - a1x, b1y - a1y, rx, ry) / denom;
    const double tt = tol / rlen, tu = tol / slen;
    if (t < -tt || t > 1.0 + tt || u < -tu || u > 1.0 + tu) return false;
    t = std::clamp(t, 0.0, 1.0);
    x = a1x + t * rx, y = a1y + t * ry;
    return true;
}

bool LineSegIntersectTest(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y, double b2x,
                          double b2y) {
    double x = 0.0, y = 0.0;
    bool collinear = false;
    return LineSegIntersection(a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y, x, y, collinear);
}

} // namespace core
