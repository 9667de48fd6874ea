// The tests of the 2D entities on window points.
#include "gfxprobe/source/HitEntity.h"

#include "gfxprobe/source/WindowProjection.h"
#include "platform/zorvik/Ids.h"

#include <algorithm>
#include <cmath>

// Hit tests for entities whose points are already window coordinates. Each constructor copies the
// points and sets the screen box, and Probing later compares a pixel with that stored state.
// Triangles and vertices ask the box first, while edges go straight to their distance test. The
// depth helpers answer -1.0 for a miss, so the callers read a negative depth as no hit and reach
// SetHit only after a hit.
bool HitEntity::RectangleTest(int& x, int& y) {
    return x >= m_minX && x <= m_maxX && y >= m_minY && y <= m_maxY;
}

void HitEntity::GetMinMax(double& minX, double& minY, double& maxX, double& maxY) {
    minX = m_minX, minY = m_minY, maxX = m_maxX, maxY = m_maxY;
}

// Truncating keeps the box wide enough for whole pixels: x from 10.2 to 12.9 gives 10 to 12, and
// the exact test then turns pixel 10 away. An incomplete last triple is ignored.
void HitEntity::SetMinMax(int count, double* values) {
    for (int i = 0; i + 2 < count; i += 3) {
        const double x = std::trunc(values[i]), y = std::trunc(values[i + 1]);
        m_minX = std::min(m_minX, x), m_maxX = std::max(m_maxX, x);
        m_minY = std::min(m_minY, y), m_maxY = std::max(m_maxY, y);
    }
}

// The count is in values, not rows: 9 reads three points. Going point by point works because the
// other overload only widens the box.
void HitEntity::SetMinMax(int count, float (*points)[3]) {
    for (int i = 0; i < count / 3; ++i) {
        double p[3] = {points[i][0], points[i][1], points[i][2]};
        SetMinMax(3, p);
    }
}

void HitEntity::SetVtxMinMax(int& snap, double* point) {
    m_minX = point[0] - snap, m_maxX = point[0] + snap;
    m_minY = point[1] - snap, m_maxY = point[1] + snap;
}

double HitEntity::TriangleTest(int& x, int& y, double* w) {
    const double px = x, py = y;
    // One cross product per side. For (0,0), (10,0), (0,10) and pixel (2,3) they are 30, 50 and
    // 20, all positive, so inside; the opposite winding makes all three negative.
    const double c0 = (w[3] - w[0]) * (py - w[1]) - (w[4] - w[1]) * (px - w[0]);
    const double c1 = (w[6] - w[3]) * (py - w[4]) - (w[7] - w[4]) * (px - w[3]);
    const double c2 = (w[0] - w[6]) * (py - w[7]) - (w[1] - w[7]) * (px - w[6]);
    // All on one side (or on an edge): a product test against c0 alone would let c0 = 0, a point anywhere
    // on the line of the first edge, count as inside.
    const bool inside = (c0 <= 0 && c1 <= 0 && c2 <= 0) || (c0 >= 0 && c1 >= 0 && c2 >= 0);
    if (!inside) return -1.0;
    return gfxprobe::PlaneDepthAt(w, w + 3, w + 6, px, py);
}

double HitEntity::EdgeTest(int& x, int& y, int& snap, double* w, double* foot) {
    const double px = x, py = y;
    const double* a = w;
    const double* b = w + 3;
    // Only within the segment's box widened by the snap: beyond its ends the line is not the edge.
    if (px < std::min(a[0], b[0]) - snap || px > std::max(a[0], b[0]) + snap ||
        py < std::min(a[1], b[1]) - snap || py > std::max(a[1], b[1]) + snap)
        return -1.0;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    double fx, fy, d2;
    // An edge of zero length also ends here, which keeps the division below away from 0.
    if (dx == 0.0) {
        d2 = (px - a[0]) * (px - a[0]);
        fx = a[0], fy = py;
    } else if (dy == 0.0) {
        d2 = (py - a[1]) * (py - a[1]);
        fx = px, fy = a[1];
    } else {
        // From (0,0) to (10,10), pixel (6,4) gives t = 100 / 200 = 0.5, foot (5,5) and d2 = 2, a
        // hit with snap 2.
        const double t = ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy);
        fx = a[0] + t * dx, fy = a[1] + t * dy;
        d2 = (px - fx) * (px - fx) + (py - fy) * (py - fy);
    }
    if (d2 > double(snap) * snap) return -1.0;
    if (foot) foot[0] = fx, foot[1] = fy;
    const double len = std::hypot(dx, dy);
    if (len == 0.0) return a[2];
    return a[2] + (b[2] - a[2]) * std::hypot(fx - a[0], fy - a[1]) / len;
}

double HitEntity::PolygonTest(int& x, int& y, int count, double* window) {
    return gfxprobe::WindowPolygonDepth(x, y, count, window);
}

void HitEntity::SetHit(int kind, double x, double y, double depth, ProbeInfo& info) const {
    info.ids = {id::invalidID, m_id};
    info.entity = nullptr; // the record's entity is a 3D entity; a 2D hit names its entity by id
    info.kind = kind;
    info.screenX = x;
    info.screenY = y;
    info.depth = depth;
}

HitTriangle::HitTriangle(long id, double* coordinates) {
    SetID(id);
    std::copy(coordinates, coordinates + 9, m_vtx);
    SetMinMax(9, m_vtx);
}

HitTriangle::HitTriangle(long id, float (*points)[3]) {
    SetID(id);
    for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 3; ++a)
            m_vtx[3 * i + a] = points[i][a];
    SetMinMax(9, points);
}

bool HitTriangle::Probing(int& x, int& y, int&, ProbeInfo& info) {
    if (!RectangleTest(x, y)) return false;
    const double depth = TriangleTest(x, y, m_vtx);
    if (depth < 0.0) return false;
    SetHit(0, x, y, depth, info);
    return true;
}

HitEdge::HitEdge(long id, double* coordinates) {
    SetID(id);
    std::copy(coordinates, coordinates + 6, m_vtx);
    SetMinMax(6, m_vtx);
}

bool HitEdge::Probing(int& x, int& y, int& snap, ProbeInfo& info) {
    double foot[2];
    // RectangleTest would be too strict here: the edge's box is not widened by snap, so pixels
    // just beside the edge would be lost.
    const double depth = EdgeTest(x, y, snap, m_vtx, foot);
    if (depth < 0.0) return false;
    SetHit(1, foot[0], foot[1], depth, info);
    return true;
}

HitVertex::HitVertex(long id, double* coordinates, int& snap) {
    SetID(id);
    std::copy(coordinates, coordinates + 3, m_vtx);
    SetVtxMinMax(snap, m_vtx);
}

// The box is the whole test. Its reach was fixed by the snap given to the constructor, so the snap
// passed here has no effect.
bool HitVertex::Probing(int& x, int& y, int&, ProbeInfo& info) {
    if (!RectangleTest(x, y)) return false;
    SetHit(2, m_vtx[0], m_vtx[1], m_vtx[2], info);
    return true;
}

// A negative count becomes 0: nothing is copied and the box stays inverted, containing no pixel.
HitPolygon::HitPolygon(long id, int count, double* points) : m_count(std::max(0, count)) {
    SetID(id);
    m_points = std::make_unique<double[]>(size_t(3 * m_count));
    std::copy(points, points + 3 * m_count, m_points.get());
    SetMinMax(3 * m_count, m_points.get());
}

bool HitPolygon::Probing(int&, int&, int&, ProbeInfo&) {
    return false;
}
