// The hit tests of the 3D entities. Window points are x, y (y up) and depth; the pixel tests run on the
// projected vertices, the world tests on the vertices themselves.
#include "gfxprobe/source/HitEntity3D.h"

#include "gfxprobe/source/WindowProjection.h"
#include "platform/zorvik/LineSeg.h"

#include <algorithm>
#include <cmath>

// Tests triangles, edges and vertices kept in world coordinates against a pixel, a window segment,
// a world point or a world segment. Initialize has to run first, since it fills the vertices, the
// box and the ids that the tests read. The pixel and window tests project the stored vertices with
// the caller's matrices on every call and compare in window space, whereas the world tests measure
// distances to the vertices directly and need no matrices. Hits are recorded through SetProbeInfo
// or SetInterrogationInfo. The snap distance is one static value, so changing it changes the reach
// of every 3D entity at once.
int HitEntity3D::m_snapPixel = 2;

namespace {
constexpr double kOnLine = 1e-6;

double Dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void Sub3(const double* a, const double* b, double* r) {
    r[0] = a[0] - b[0], r[1] = a[1] - b[1], r[2] = a[2] - b[2];
}
double Dist2(const double* a, const double* b) {
    double d[3];
    Sub3(a, b, d);
    return Dot3(d, d);
}

// The point of triangle a, b, c nearest to p, by the Voronoi regions of its corners, edges and face.
void NearestOnTriangle(const double* p, const double* a, const double* b, const double* c, double* q) {
    double ab[3], ac[3], ap[3], bp[3], cp[3];
    Sub3(b, a, ab), Sub3(c, a, ac), Sub3(p, a, ap);
    const double d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
    // Writes o + s * d + t * e to q. With s = 0 and no e this is just the corner o.
    auto set = [&](const double* o, double s, const double* d, double t, const double* e) {
        for (int i = 0; i < 3; ++i)
            q[i] = o[i] + s * d[i] + (e ? t * e[i] : 0.0);
    };
    // Both projections on the sides leaving a are negative or 0, so p lies behind a and no other
    // point of the triangle is nearer.
    if (d1 <= 0 && d2 <= 0) return set(a, 0, ab, 0, nullptr);
    Sub3(p, b, bp);
    const double d3 = Dot3(ab, bp), d4 = Dot3(ac, bp);
    if (d3 >= 0 && d4 <= d3) return set(b, 0, ab, 0, nullptr);
    // vc <= 0 puts p on the outer side of ab, and d1 - d3 is the squared length of ab. With a
    // (0,0,0), b (4,0,0), c (0,4,0) and p (1,-2,0), d1 = 4 and d3 = -12, so s = 4 / 16 and q is
    // (1,0,0).
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return set(a, d1 / (d1 - d3), ab, 0, nullptr);
    Sub3(p, c, cp);
    const double d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
    if (d6 >= 0 && d5 <= d6) return set(c, 0, ab, 0, nullptr);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return set(a, d2 / (d2 - d6), ac, 0, nullptr);
    const double va = d3 * d6 - d5 * d4;
    // The same idea for side bc. In that triangle p (3,3,0) gives va = -128 and 16 for both
    // differences, so q is halfway, at (2,2,0).
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        double bc[3];
        Sub3(c, b, bc);
        return set(b, (d4 - d3) / ((d4 - d3) + (d5 - d6)), bc, 0, nullptr);
    }
    const double sum = va + vb + vc;
    if (!(std::fabs(sum) > 0.0) || !std::isfinite(sum)) {
        // A triangle without area: the nearest point of its three sides.
        double best[3], cand[3], bestD = -1;
        const double* sides[3][2] = {{a, b}, {b, c}, {c, a}};
        for (auto& s : sides) {
            const double t = gfxprobe::NearestOnSegment3D(p, s[0], s[1]);
            for (int i = 0; i < 3; ++i)
                cand[i] = s[0][i] + t * (s[1][i] - s[0][i]);
            const double d = Dist2(p, cand);
            if (bestD < 0 || d < bestD) bestD = d, std::copy(cand, cand + 3, best);
        }
        return set(best, 0, ab, 0, nullptr);
    }
    // Here p projects into the face, and the shares of vb and vc are the weights along ab and ac.
    // For p (1,1,5) in that triangle va, vb, vc are 128, 64, 64, which gives 0.25 each way and q =
    // (1,1,0).
    return set(a, vb / sum, ab, vc / sum, ac);
}

// The parameters s on p1-q1 and t on p2-q2 of the nearest points of two 3D segments.
void NearestBetweenSegments(const double* p1, const double* q1, const double* p2, const double* q2, double& s,
                            double& t) {
    double d1[3], d2[3], r[3];
    Sub3(q1, p1, d1), Sub3(q2, p2, d2), Sub3(p1, p2, r);
    // The squared lengths a and e are divisors below, so segments that are single points are
    // settled first.
    const double a = Dot3(d1, d1), e = Dot3(d2, d2), f = Dot3(d2, r);
    if (a <= 0.0 && e <= 0.0) {
        s = t = 0.0;
        return;
    }
    if (a <= 0.0) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
        return;
    }
    const double c = Dot3(d1, r);
    if (e <= 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
        return;
    }
    const double b = Dot3(d1, d2), denom = a * e - b * b;
    // For parallel segments denom is 0 and there is no unique nearest pair, so s starts at 0 and t
    // follows from it.
    s = denom > 0.0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
    // t is computed from the clamped s. If it leaves 0 to 1 it is pinned to that end and s is
    // worked out again for it. With (0,0,0)-(10,0,0) and (4,3,0)-(4,1,0), s = 0.4 and t = 1.5; t
    // becomes 1 and s stays 40 / 100 = 0.4.
    t = (b * s + f) / e;
    if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
    }
}

bool InBox(const double* v, int n, double minX, double minY, double minZ, double maxX, double maxY,
           double maxZ) {
    // Bounds count as inside. Testing the vertices is enough, because a box that holds all corners
    // of a triangle or edge holds everything between them.
    for (int i = 0; i < n; ++i) {
        const double* p = v + 3 * i;
        if (p[0] < minX || p[0] > maxX || p[1] < minY || p[1] > maxY || p[2] < minZ || p[2] > maxZ)
            return false;
    }
    return true;
}
} // namespace

// ---- base ----

bool HitEntity3D::VtxTest(double x1, double y1, double x2, double y2, double* vertex, double& depth,
                          double snap) {
    // The reach around the segment is round, unlike the square one in the pixel overload: with
    // snap 2, a pixel 2 off in both x and y still hits there, though it is about 2.83 away.
    if (gfxprobe::PointSegmentDistance2(vertex[0], vertex[1], x1, y1, x2, y2) > snap * snap) return false;
    depth = vertex[2];
    return true;
}

bool HitEntity3D::VtxTest(int& x, int& y, double* vertex, double& depth) {
    const double snap = m_snapPixel;
    if (vertex[0] - snap > x || x > vertex[0] + snap || vertex[1] - snap > y || y > vertex[1] + snap)
        return false;
    depth = vertex[2];
    return true;
}

void HitEntity3D::UpdateMinMax(double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                               double& maxZ) {
    // Only grows the caller's box, so one box can be passed through many entities; the caller must
    // give it starting values.
    minX = std::min(minX, m_min[0]), minY = std::min(minY, m_min[1]), minZ = std::min(minZ, m_min[2]);
    maxX = std::max(maxX, m_max[0]), maxY = std::max(maxY, m_max[1]), maxZ = std::max(maxZ, m_max[2]);
}

void HitEntity3D::GetMinMax(double* box) {
    std::copy(m_min, m_min + 3, box);
    std::copy(m_max, m_max + 3, box + 3);
}

void HitEntity3D::SetMinMax(int count, double* values) {
    // The box is reset before it is filled, so initializing an entity again replaces its old
    // extent. It starts inverted so that the first vertex sets both bounds.
    for (int a = 0; a < 3; ++a)
        m_min[a] = 1.7976931348623157e308, m_max[a] = -1.7976931348623157e308;
    for (int i = 0; i + 2 < count; i += 3)
        for (int a = 0; a < 3; ++a)
            m_min[a] = std::min(m_min[a], values[i + a]), m_max[a] = std::max(m_max[a], values[i + a]);
}

// Only the screen position and depth are written; the world point in info keeps whatever it held.
// The entity is stored as a bare pointer, so the record must not be used for it after the entity
// is destroyed.
void HitEntity3D::SetProbeInfo(double x, double y, double depth, int kind, ProbeInfo& info) {
    info.ids = {m_partID, m_entityID};
    info.screenX = x;
    info.screenY = y;
    info.depth = depth;
    info.kind = kind;
    info.entity = this;
}

void HitEntity3D::SetProbeInfo(int x, int y, double depth, int kind, ProbeInfo& info) {
    SetProbeInfo(double(x), double(y), depth, kind, info);
}

// The counterpart for world searches: it sets the world point and leaves the screen fields and
// depth alone.
void HitEntity3D::SetInterrogationInfo(double x, double y, double z, int kind, ProbeInfo& info) {
    info.ids = {m_partID, m_entityID};
    info.pointX = x;
    info.pointY = y;
    info.pointZ = z;
    info.kind = kind;
    info.entity = this;
}

bool HitEntity3D::TriangleTest(int& x, int& y, double* w, double& depth) {
    const double px = x, py = y;
    // Within the window box first: a triangle seen edge-on has all its cross products 0 along its whole
    // line, and only its extent tells the pixels on it from those beyond it.
    if (px < std::min({w[0], w[3], w[6]}) || px > std::max({w[0], w[3], w[6]}) ||
        py < std::min({w[1], w[4], w[7]}) || py > std::max({w[1], w[4], w[7]}))
        return false;
    const double c0 = (w[3] - w[0]) * (py - w[1]) - (w[4] - w[1]) * (px - w[0]);
    const double c1 = (w[6] - w[3]) * (py - w[4]) - (w[7] - w[4]) * (px - w[3]);
    const double c2 = (w[0] - w[6]) * (py - w[7]) - (w[1] - w[7]) * (px - w[6]);
    // Zero fits either winding, so a pixel on a side shared by two triangles hits both of them.
    const bool inside = (c0 <= 0 && c1 <= 0 && c2 <= 0) || (c0 >= 0 && c1 >= 0 && c2 >= 0);
    if (!inside) return false;
    depth = gfxprobe::PlaneDepthAt(w, w + 3, w + 6, px, py);
    return true;
}

bool HitEntity3D::InEdgeRectTest(int& x, int& y, double* w) {
    const double snap = m_snapPixel;
    return x >= std::min(w[0], w[3]) - snap && x <= std::max(w[0], w[3]) + snap &&
           y >= std::min(w[1], w[4]) - snap && y <= std::max(w[1], w[4]) + snap;
}

namespace {
// A's depth plus the share of the way from A to B that point (fx, fy) has come.
double EdgeDepth(const double* a, const double* b, double fx, double fy) {
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    // An edge seen end-on projects to a single point; its first end gives the depth and the
    // division by 0 is avoided.
    if (len == 0.0) return a[2];
    return a[2] + (b[2] - a[2]) * std::hypot(fx - a[0], fy - a[1]) / len;
}
} // namespace

// Measures the distance to the endless line through the edge, so callers must run InEdgeRectTest
// first to drop pixels beyond its ends.
bool HitEntity3D::EdgeTest(int& x, int& y, double* w, double& depth, double* foot) {
    const double px = x, py = y;
    const double* a = w;
    const double* b = w + 3;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    double fx, fy, d2;
    // Nearly vertical edges are handled apart because the slope below divides by dx.
    if (std::fabs(dx) < kOnLine) {
        d2 = (px - a[0]) * (px - a[0]);
        fx = a[0], fy = py;
    } else if (std::fabs(dy) < kOnLine) {
        d2 = (py - a[1]) * (py - a[1]);
        fx = px, fy = a[1];
    } else {
        // Foot of the perpendicular on y = m * x + c. For an edge from (0,0) to (10,5) and pixel
        // (5,5), m = 0.5 and fx = 7.5 / 1.25 = 6, so the foot is (6,3) and d2 = 5: a hit with snap
        // 3, a miss with snap 2. The depth is taken 0.6 of the way along.
        const double m = dy / dx, c = a[1] - m * a[0];
        fx = (px + m * (py - c)) / (m * m + 1);
        fy = m * fx + c;
        d2 = (px - fx) * (px - fx) + (py - fy) * (py - fy);
    }
    const int snap2 = m_snapPixel * m_snapPixel;
    if (d2 > snap2) return false;
    if (foot) foot[0] = fx, foot[1] = fy;
    depth = EdgeDepth(a, b, fx, fy);
    return true;
}

bool HitEntity3D::EdgeTest(double x1, double y1, double x2, double y2, double* ends, double& depth,
                           double* crossing) {
    const double* a = ends;
    const double* b = ends + 3;
    double cx = 0, cy = 0;
    bool collinear = false;
    // No snap applies to a window segment: it has to meet the projected edge itself.
    if (!core::LineSegIntersection(x1, y1, x2, y2, a[0], a[1], b[0], b[1], cx, cy, collinear)) return false;
    // Collinear segments have no single crossing, so the first end of the edge is the one
    // reported.
    if (collinear) {
        cx = a[0], cy = a[1];
        depth = a[2];
    } else {
        depth = EdgeDepth(a, b, cx, cy);
    }
    if (crossing) crossing[0] = cx, crossing[1] = cy;
    return true;
}

double HitEntity3D::PolygonTest(int& x, int& y, int count, double* window) {
    return gfxprobe::WindowPolygonDepth(x, y, count, window);
}

bool HitEntity3D::InWidenedBox(double x, double y, double z, double t) const {
    // A cheap rejection before the exact distance: a point more than t outside the box on one axis
    // is more than t from everything in it.
    return x >= m_min[0] - t && x <= m_max[0] + t && y >= m_min[1] - t && y <= m_max[1] + t &&
           z >= m_min[2] - t && z <= m_max[2] + t;
}

// ---- triangle ----

void HitTriangle3D::Initialize(long part, long entity, const CPos3D_T<double>& v0, const CPos3D_T<double>& v1,
                               const CPos3D_T<double>& v2) {
    const CPos3D_T<double>* v[3] = {&v0, &v1, &v2};
    for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 3; ++a)
            m_vtx[3 * i + a] = (*v[i])[a];
    // The box is taken from the copied vertices, so the copy has to come first.
    SetMinMax(9, m_vtx);
    SetIDs(part, entity);
}

bool HitTriangle3D::Probing(int& x, int& y, double* mv, double* proj, int* vp, ProbeInfo& info) {
    double w[9];
    // One vertex that cannot be projected rejects the whole triangle; no part of it is tested.
    for (int i = 0; i < 3; ++i)
        if (!gfxprobe::ProjectToWindow(m_vtx + 3 * i, mv, proj, vp, w + 3 * i)) return false;
    double depth = 0;
    if (!TriangleTest(x, y, w, depth)) return false;
    SetProbeInfo(x, y, depth, 0, info);
    return true;
}

bool HitTriangle3D::RayProbing(double, double, double, double, double*, double*, int*, ProbeInfo&) {
    // A segment across a surface is answered by its edges; every visited triangle would only say no.
    return false;
}

bool HitTriangle3D::Interrogate(double& x, double& y, double& z, double& t, ProbeInfo& info) {
    if (!InWidenedBox(x, y, z, t)) return false;
    const double q[3] = {x, y, z};
    double n[3];
    NearestOnTriangle(q, m_vtx, m_vtx + 3, m_vtx + 6, n);
    // Squares are compared, which spares the root; a distance equal to the tolerance still hits.
    if (Dist2(q, n) > t * t) return false;
    // The point recorded is the one asked about, not the nearest point n on the triangle.
    SetInterrogationInfo(x, y, z, 0, info);
    return true;
}

bool HitTriangle3D::RayInterrogate(CPos3D_T<double>, CPos3D_T<double>, double, ProbeInfo&) {
    return false;
}

// Hands out the entity's own array, not a copy. Writing through it would leave the box as
// Initialize set it, and the world tests would reject by old bounds.
int HitTriangle3D::GetVtx(double** vertices) {
    *vertices = m_vtx;
    return 3;
}

bool HitTriangle3D::IsContainedWithin(double minX, double minY, double minZ, double maxX, double maxY,
                                      double maxZ) {
    return InBox(m_vtx, 3, minX, minY, minZ, maxX, maxY, maxZ);
}

// ---- edge ----

void HitEdge3D::Initialize(long part, long entity, const CPos3D_T<double>& v0, const CPos3D_T<double>& v1) {
    for (int a = 0; a < 3; ++a)
        m_vtx[a] = v0[a], m_vtx[3 + a] = v1[a];
    SetMinMax(6, m_vtx);
    SetIDs(part, entity);
}

bool HitEdge3D::Probing(int& x, int& y, double* mv, double* proj, int* vp, ProbeInfo& info) {
    double w[6];
    if (!gfxprobe::ProjectToWindow(m_vtx, mv, proj, vp, w) ||
        !gfxprobe::ProjectToWindow(m_vtx + 3, mv, proj, vp, w + 3))
        return false;
    // Must precede EdgeTest, which by itself would accept pixels anywhere along the extended line.
    if (!InEdgeRectTest(x, y, w)) return false;
    double depth = 0, foot[2];
    if (!EdgeTest(x, y, w, depth, foot)) return false;
    // The foot on the edge is reported, not the pixel, so the hit position can be up to the snap
    // away from the cursor.
    SetProbeInfo(foot[0], foot[1], depth, 1, info);
    return true;
}

bool HitEdge3D::RayProbing(double x1, double y1, double x2, double y2, double* mv, double* proj, int* vp,
                           ProbeInfo& info) {
    double w[6];
    if (!gfxprobe::ProjectToWindow(m_vtx, mv, proj, vp, w) ||
        !gfxprobe::ProjectToWindow(m_vtx + 3, mv, proj, vp, w + 3))
        return false;
    double depth = 0, crossing[2];
    if (!EdgeTest(x1, y1, x2, y2, w, depth, crossing)) return false;
    SetProbeInfo(crossing[0], crossing[1], depth, 1, info);
    return true;
}

bool HitEdge3D::Interrogate(double& x, double& y, double& z, double& t, ProbeInfo& info) {
    if (!InWidenedBox(x, y, z, t)) return false;
    const double* a = m_vtx;
    const double* b = m_vtx + 3;
    // An edge whose ends coincide gives no hit for a world point.
    if (Dist2(a, b) == 0.0) return false;
    // The foot stays on the edge: beyond its ends the nearest point of the edge is the end itself.
    const double q[3] = {x, y, z};
    // For the edge (0,0,0)-(10,0,0), point (12,1,0) and t = 3, s is 1 and the foot is (10,0,0);
    // the squared distance 5 is within 9, so it hits.
    const double s = gfxprobe::NearestOnSegment3D(q, a, b);
    const double f[3] = {a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])};
    if (Dist2(f, q) > t * t) return false;
    SetInterrogationInfo(f[0], f[1], f[2], 1, info);
    return true;
}

bool HitEdge3D::RayInterrogate(CPos3D_T<double> from, CPos3D_T<double> to, double t, ProbeInfo& info) {
    // If the segment's extent and the widened box are apart on a single axis, the two cannot come
    // within t, and the costlier search is skipped.
    for (int a = 0; a < 3; ++a)
        if (std::max(from[a], to[a]) < m_min[a] - t || std::min(from[a], to[a]) > m_max[a] + t) return false;
    // The segments meet when they come within the tolerance of each other in space, not only in plan.
    const double p1[3] = {from[0], from[1], from[2]}, q1[3] = {to[0], to[1], to[2]};
    double s = 0, u = 0;
    // s runs along the caller's segment and u along this edge, so c2 below is the point on the
    // edge, and that is the one reported.
    NearestBetweenSegments(p1, q1, m_vtx, m_vtx + 3, s, u);
    double c1[3], c2[3];
    for (int a = 0; a < 3; ++a) {
        c1[a] = p1[a] + s * (q1[a] - p1[a]);
        c2[a] = m_vtx[a] + u * (m_vtx[3 + a] - m_vtx[a]);
    }
    if (Dist2(c1, c2) > t * t) return false;
    SetInterrogationInfo(c2[0], c2[1], c2[2], 1, info);
    return true;
}

int HitEdge3D::GetVtx(double** vertices) {
    *vertices = m_vtx;
    return 2;
}

bool HitEdge3D::IsContainedWithin(double minX, double minY, double minZ, double maxX, double maxY,
                                  double maxZ) {
    return InBox(m_vtx, 2, minX, minY, minZ, maxX, maxY, maxZ);
}

// ---- vertex ----

void HitVertex3D::Initialize(long part, long entity, const CPos3D_T<double>& v0) {
    for (int a = 0; a < 3; ++a)
        m_vtx[a] = v0[a];
    // With one vertex the box shrinks to a point: minimum and maximum are equal.
    SetMinMax(3, m_vtx);
    SetIDs(part, entity);
}

bool HitVertex3D::Probing(int& x, int& y, double* mv, double* proj, int* vp, ProbeInfo& info) {
    double w[3], depth = 0;
    if (!gfxprobe::ProjectToWindow(m_vtx, mv, proj, vp, w)) return false;
    if (!VtxTest(x, y, w, depth)) return false;
    // Reports the projected vertex rather than the pixel, so a hit within the snap lands exactly
    // on the vertex.
    SetProbeInfo(w[0], w[1], w[2], 2, info);
    return true;
}

bool HitVertex3D::RayProbing(double x1, double y1, double x2, double y2, double* mv, double* proj, int* vp,
                             ProbeInfo& info) {
    double w[3], depth = 0;
    if (!gfxprobe::ProjectToWindow(m_vtx, mv, proj, vp, w)) return false;
    // Vertices do use the snap here, since a window segment would hardly ever pass exactly through
    // a point.
    if (!VtxTest(x1, y1, x2, y2, w, depth, m_snapPixel)) return false;
    SetProbeInfo(w[0], w[1], w[2], 2, info);
    return true;
}

bool HitVertex3D::Interrogate(double& x, double& y, double& z, double& t, ProbeInfo& info) {
    const double q[3] = {x, y, z};
    // The distance alone decides, with no box test before it, because for a single point the box
    // would save nothing.
    if (Dist2(m_vtx, q) > t * t) return false;
    SetInterrogationInfo(x, y, z, 2, info);
    return true;
}

bool HitVertex3D::RayInterrogate(CPos3D_T<double> from, CPos3D_T<double> to, double t, ProbeInfo& info) {
    const double a[3] = {from[0], from[1], from[2]}, b[3] = {to[0], to[1], to[2]};
    // The vertex is the point and the caller's segment the line. The nearest point f only decides
    // the hit; the vertex itself is what gets reported.
    const double s = gfxprobe::NearestOnSegment3D(m_vtx, a, b);
    const double f[3] = {a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])};
    if (Dist2(f, m_vtx) > t * t) return false;
    SetInterrogationInfo(m_vtx[0], m_vtx[1], m_vtx[2], 2, info);
    return true;
}

int HitVertex3D::GetVtx(double** vertices) {
    *vertices = m_vtx;
    return 1;
}

bool HitVertex3D::IsContainedWithin(double minX, double minY, double minZ, double maxX, double maxY,
                                    double maxZ) {
    return InBox(m_vtx, 1, minX, minY, minZ, maxX, maxY, maxZ);
}
