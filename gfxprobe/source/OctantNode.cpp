// Building, clearing and searching the probe octree.
#include "gfxprobe/source/OctantNode.h"

#include "gfxprobe/source/GfxProbe3D.h"
#include "gfxprobe/source/HitEntity3D.h"
#include "gfxprobe/source/WindowProjection.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/Ids.h"
#include "platform/zorvik/LineSeg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {
// The faces of a box as quadrilaterals of corner indices, and its twelve edges.
constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                              {1, 2, 6, 5}, {2, 3, 7, 6}, {0, 4, 7, 3}};
// Edges 0 to 3 run round the low-z face, 4 to 7 round the high-z face, and 8 to 11 join corner i
// to corner i + 4. The indices count on the corner order in which pvHitTest fills its window
// array.
constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                               {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// How far from a node's projection a pixel may lie and still hit one of its entities: an edge hits within
// the snap, a vertex within the snap square (whose corner is snap * sqrt 2 away); a little more covers the
// rounding of projected corners against projected vertices.
double ScreenReach() {
    // The snap is read on each call, so a changed snap takes effect without rebuilding the tree.
    // With a snap of 2 the result is about 2.829, squared about 8.006: a pixel 2 right and 2 above
    // a corner (squared distance 8) is reached, one 3 to the side (9) is not.
    return HitEntity3D::m_snapPixel * std::sqrt(2.0) + 1e-3;
}

// Works in squares, so callers compare with the squared reach. Segments that do not meet are
// nearest at an end of one of them, so four point-to-segment distances suffice; the crossing test
// comes first because crossing segments can have all four ends far apart.
double SegmentSegmentDistance2(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                               double dy) {
    if (core::LineSegIntersectTest(ax, ay, bx, by, cx, cy, dx, dy)) return 0.0;
    return std::min({gfxprobe::PointSegmentDistance2(ax, ay, cx, cy, dx, dy),
                     gfxprobe::PointSegmentDistance2(bx, by, cx, cy, dx, dy),
                     gfxprobe::PointSegmentDistance2(cx, cy, ax, ay, bx, by),
                     gfxprobe::PointSegmentDistance2(dx, dy, ax, ay, bx, by)});
}

SpaceVtx Mid(const SpaceVtx& a, const SpaceVtx& b) {
    return {(a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2};
}
SpaceVtx Mid4(const SpaceVtx& a, const SpaceVtx& b, const SpaceVtx& c, const SpaceVtx& d) {
    return {(a.x() + b.x() + c.x() + d.x()) / 4, (a.y() + b.y() + c.y() + d.y()) / 4,
            (a.z() + b.z() + c.z() + d.z()) / 4};
}
} // namespace

bool SpaceVtx::GetScrXYZ(const double* modelView, const double* projection, const int* viewport,
                         double* window) const {
    const double p[3] = {m_x, m_y, m_z};
    return gfxprobe::ProjectToWindow(p, modelView, projection, viewport, window);
}

// ---- OctantCubes ----

void OctantCubes::SetVtx(const SpaceVtx* corners) {
    std::copy(corners, corners + 8, m_vtx);
    // The reach is seeded from corner 0 and widened over all eight, so the order of the corners
    // does not matter to it. RegisterEntities is stricter: it needs corner 0 as the minimum and
    // corner 6 as the maximum.
    m_reach[0] = m_reach[3] = m_vtx[0].x();
    m_reach[1] = m_reach[4] = m_vtx[0].y();
    m_reach[2] = m_reach[5] = m_vtx[0].z();
    for (const SpaceVtx& v : m_vtx) {
        m_reach[0] = std::min(m_reach[0], v.x()), m_reach[3] = std::max(m_reach[3], v.x());
        m_reach[1] = std::min(m_reach[1], v.y()), m_reach[4] = std::max(m_reach[4], v.y());
        m_reach[2] = std::min(m_reach[2], v.z()), m_reach[5] = std::max(m_reach[5], v.z());
    }
}

void OctantCubes::SetVtx(const SpaceVtx& c0, const SpaceVtx& c1, const SpaceVtx& c2, const SpaceVtx& c3,
                         const SpaceVtx& c4, const SpaceVtx& c5, const SpaceVtx& c6, const SpaceVtx& c7) {
    const SpaceVtx c[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    SetVtx(c);
}

// Draws in immediate mode, so a GL context must be current, and the current colour is left red
// afterwards. It shows the box made by splitting, not the narrower reach that the searches test.
void OctantCubes::Cube() const {
    glColor3f(1.0f, 0.0f, 0.0f);
    auto strip = [this](int first) {
        glBegin(GL_LINE_STRIP);
        for (int i : {0, 1, 2, 3, 0})
            glVertex3d(m_vtx[first + i].x(), m_vtx[first + i].y(), m_vtx[first + i].z());
        glEnd();
    };
    strip(0);
    strip(4);
    glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i) {
        glVertex3d(m_vtx[i].x(), m_vtx[i].y(), m_vtx[i].z());
        glVertex3d(m_vtx[i + 4].x(), m_vtx[i + 4].y(), m_vtx[i + 4].z());
    }
    glEnd();
}

bool OctantCubes::InBoundingBoxTest(const double* box) const {
    const double* r = m_reach;
    return box[0] <= r[3] && box[3] >= r[0] && box[1] <= r[4] && box[4] >= r[1] && box[2] <= r[5] &&
           box[5] >= r[2];
}

bool OctantCubes::InCubeTest3D(double x, double y, double z, double tolerance) const {
    const double* b = m_reach;
    // Both bounds count: an entity on the box's maximum face belongs to this box.
    return b[0] - tolerance <= x && x <= b[3] + tolerance && b[1] - tolerance <= y && y <= b[4] + tolerance &&
           b[2] - tolerance <= z && z <= b[5] + tolerance;
}

// Projects the reach, not the split corners, yet lists the points in the m_vtx order so that
// kFaces and kEdges can index the result. It gives up at the first corner that fails, leaving the
// rest of window unset, so a caller must not read window after false.
bool OctantCubes::pvHitTest(const double* modelView, const double* projection, const int* viewport,
                            double (&window)[8][3]) const {
    const double* r = m_reach;
    const SpaceVtx corners[8] = {{r[0], r[1], r[2]}, {r[3], r[1], r[2]}, {r[3], r[4], r[2]},
                                 {r[0], r[4], r[2]}, {r[0], r[1], r[5]}, {r[3], r[1], r[5]},
                                 {r[3], r[4], r[5]}, {r[0], r[4], r[5]}};
    for (int i = 0; i < 8; ++i)
        if (!corners[i].GetScrXYZ(modelView, projection, viewport, window[i])) return false;
    return true;
}

bool OctantCubes::InRectangleTest(const double* a, const double* b, const double* c, const double* d,
                                  double x, double y) {
    // A face seen edge-on has sides of length 0; taking such a side's cross product (0) as the reference
    // would put every pixel inside it, and every box of an axis-aligned view under every pixel.
    const double* corners[4] = {a, b, c, d};
    return gfxprobe::InWindowPolygon(x, y, 4, corners);
}

bool OctantCubes::IntersectRectangleTest(const double* a, const double* b, const double* c, const double* d,
                                         double x1, double y1, double x2, double y2) {
    if (InRectangleTest(a, b, c, d, x1, y1) || InRectangleTest(a, b, c, d, x2, y2)) return true;
    const double* q[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        const double* p = q[i];
        const double* n = q[(i + 1) % 4];
        if (core::LineSegIntersectTest(x1, y1, x2, y2, p[0], p[1], n[0], n[1])) return true;
    }
    return false;
}

bool OctantCubes::InCubeTest(int& x, int& y, double* modelView, double* projection, int* viewport) const {
    // Asked before projecting: the reach of a node that holds nothing is turned inside out, with
    // corners at the limits of double, which have no meaningful place in the window.
    if (ReachesNothing()) return false;
    double w[8][3];
    // With a corner behind the eye (or the eye inside the box) the projected faces no longer cover what
    // the box shows on the screen, so the box must be searched.
    if (!pvHitTest(modelView, projection, viewport, w)) return true;
    for (const auto& f : kFaces)
        if (InRectangleTest(w[f[0]], w[f[1]], w[f[2]], w[f[3]], x, y)) return true;
    // A pixel off all six faces lies outside the box's convex outline, and that outline is made of
    // projected edges, so the nearest edge gives the true distance to the box.
    const double reach = ScreenReach();
    for (const auto& e : kEdges)
        if (gfxprobe::PointSegmentDistance2(x, y, w[e[0]][0], w[e[0]][1], w[e[1]][0], w[e[1]][1]) <=
            reach * reach)
            return true;
    return false;
}

bool OctantCubes::IntersectCubeTest(double x1, double y1, double x2, double y2, double* modelView,
                                    double* projection, int* viewport) const {
    if (ReachesNothing()) return false;
    double w[8][3];
    if (!pvHitTest(modelView, projection, viewport, w)) return true;
    for (const auto& f : kFaces)
        if (IntersectRectangleTest(w[f[0]], w[f[1]], w[f[2]], w[f[3]], x1, y1, x2, y2)) return true;
    const double reach = ScreenReach();
    for (const auto& e : kEdges)
        if (SegmentSegmentDistance2(x1, y1, x2, y2, w[e[0]][0], w[e[0]][1], w[e[1]][0], w[e[1]][1]) <=
            reach * reach)
            return true;
    return false;
}

bool OctantCubes::IntersectCubeTest3D(const CPos3D_T<double>& from, const CPos3D_T<double>& to,
                                      double tolerance) const {
    // An end within tolerance settles it early. Otherwise boxes are compared, which errs towards
    // visiting: the segment (0, 0, 0) to (10, 10, 0) is accepted for a node spanning 8 to 10 in x,
    // 0 to 2 in y and 0 to 1 in z, although it passes more than 4 units away. That costs time but
    // loses no hit.
    if (InCubeTest3D(from.x(), from.y(), from.z(), tolerance) ||
        InCubeTest3D(to.x(), to.y(), to.z(), tolerance))
        return true;
    // The segment's box widened by the tolerance: an entity just outside the node may still be within reach.
    const double box[6] = {std::min(from.x(), to.x()) - tolerance, std::min(from.y(), to.y()) - tolerance,
                           std::min(from.z(), to.z()) - tolerance, std::max(from.x(), to.x()) + tolerance,
                           std::max(from.y(), to.y()) + tolerance, std::max(from.z(), to.z()) + tolerance};
    return InBoundingBoxTest(box);
}

int OctantCubes::RegisterInitialEntities(std::list<ProbeIdWrapper*>& sets) {
    size_t total = 0;
    for (const ProbeIdWrapper* set : sets)
        total += size_t(std::max(0, set->GetNumEntities()));
    m_entity.reserve(total);
    // The sets append to what m_entity already holds, so a node not cleaned up first would list
    // entities twice. The node never deletes what these pointers refer to; the entities must
    // outlive their place in the tree.
    for (ProbeIdWrapper* set : sets)
        set->AddEntities(m_entity);
    return NumEntities();
}

void OctantCubes::RegisterEntities(const std::vector<HitEntity3D*>& entity, std::vector<bool>& takenOut) {
    m_entity.clear();
    CORE_ASSERT_IN("OctantCubes", entity.size() == takenOut.size());
    const size_t n = std::min(entity.size(), takenOut.size());
    const SpaceVtx& lo = m_vtx[0];
    const SpaceVtx& hi = m_vtx[6];
    for (size_t i = 0; i < n; ++i) {
        if (takenOut[i]) continue;
        if (entity[i]->IsContainedWithin(lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z())) {
            m_entity.push_back(entity[i]);
            // The flag is shared by all eight siblings, so an entity on a common face goes to the
            // child asked first and is held once.
            takenOut[i] = true;
        }
    }
}

void OctantCubes::ReleaseEntities(const std::vector<bool>& takenOut) {
    CORE_ASSERT_IN("OctantCubes", takenOut.size() == m_entity.size());
    // Compacts in place and keeps the order: flags 1, 0, 1, 0 over a, b, c, d leave b, d.
    size_t kept = 0;
    for (size_t i = 0; i < m_entity.size(); ++i)
        if (i >= takenOut.size() || !takenOut[i]) m_entity[kept++] = m_entity[i];
    m_entity.resize(kept);
}

double OctantCubes::DeleteMarkedEntities(IProgressMonitor*, double, double progress) {
    // Reads the mark through the pointer, so this has to run before the marked entities are
    // destroyed. The reach stays as it was: possibly too large now, never too small.
    std::erase_if(m_entity, [](HitEntity3D* e) { return e->IsMarkedDelete(); });
    return progress;
}

void OctantCubes::pvAddInformation(std::list<ProbeInfo>& out, ProbeInfo& info) {
    // The walk is linear in the records already found. Only the record it stops at is compared
    // with the new one, so an entity whose earlier record sits anywhere else in the list is
    // entered again.
    auto it = out.begin();
    while (it != out.end() && it->depth < info.depth)
        ++it;
    if (it != out.end() && it->entity == info.entity) return;
    out.insert(it, info);
}

bool OctantCubes::Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                          std::list<ProbeInfo>& out, long part) {
    ProbeInfo info;
    bool found = false;
    for (HitEntity3D* e : m_entity) {
        if (part != id::invalidID && part != e->GetPartID()) continue;
        if (e->Probing(x, y, modelView, projection, viewport, info)) {
            pvAddInformation(out, info);
            // Set for any hit, even when pvAddInformation drops the record as a repeat, so true
            // does not promise that the list grew.
            found = true;
        }
    }
    return found;
}

bool OctantCubes::RayProbing(double x1, double y1, double x2, double y2, double* modelView,
                             double* projection, int* viewport, std::list<ProbeInfo>& out, long part) {
    ProbeInfo info;
    bool found = false;
    for (HitEntity3D* e : m_entity) {
        if (part != id::invalidID && part != e->GetPartID()) continue;
        if (e->RayProbing(x1, y1, x2, y2, modelView, projection, viewport, info)) {
            pvAddInformation(out, info);
            found = true;
        }
    }
    return found;
}

bool OctantCubes::Interrogate(int kind, double& x, double& y, double& z, double tolerance,
                              std::list<ProbeInfo>& out) {
    ProbeInfo info;
    bool found = false;
    for (HitEntity3D* e : m_entity) {
        if (e->GetType() != kind) continue;
        if (e->Interrogate(x, y, z, tolerance, info)) {
            pvAddInformation(out, info);
            found = true;
        }
    }
    return found;
}

bool OctantCubes::RayInterrogate(int kind, CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                                 std::list<ProbeInfo>& out) {
    ProbeInfo info;
    bool found = false;
    for (HitEntity3D* e : m_entity) {
        if (e->GetType() != kind) continue;
        if (e->RayInterrogate(from, to, tolerance, info)) {
            pvAddInformation(out, info);
            found = true;
        }
    }
    return found;
}

// ---- OctantNode ----

OctantNode::OctantNode(int level) : m_level(level) {}

OctantNode::OctantNode(int level, const SpaceVtx& c0, const SpaceVtx& c1, const SpaceVtx& c2,
                       const SpaceVtx& c3, const SpaceVtx& c4, const SpaceVtx& c5, const SpaceVtx& c6,
                       const SpaceVtx& c7)
    : m_level(level) {
    SetVtx(c0, c1, c2, c3, c4, c5, c6, c7);
}

void OctantNode::pvInitCube(double minX, double minY, double minZ, double maxX, double maxY, double maxZ) {
    SetVtx({minX, minY, minZ}, {maxX, minY, minZ}, {maxX, maxY, minZ}, {minX, maxY, minZ}, {minX, minY, maxZ},
           {maxX, minY, maxZ}, {maxX, maxY, maxZ}, {minX, maxY, maxZ});
}

void OctantNode::StartPartition(std::list<ProbeIdWrapper*>& sets, double& minX, double& minY, double& minZ,
                                double& maxX, double& maxY, double& maxZ) {
    // The steps depend on one another: splitting divides the corners set here, and tightening
    // needs each entity at its final node. An entity outside the given box is not lost: no child
    // takes it, it stays in the root, and the root's reach is then taken from the entities
    // themselves.
    pvInitCube(minX, minY, minZ, maxX, maxY, maxZ);
    if (RegisterInitialEntities(sets) > kMaxEntities) Partition();
    pvTighten();
}

void OctantNode::pvTighten() {
    // Starts inside out so that the first entity sets both bounds; if neither entities nor
    // children widen it, it stays that way and ReachesNothing reports the node empty.
    double r[6] = {1.7976931348623157e308,  1.7976931348623157e308,  1.7976931348623157e308,
                   -1.7976931348623157e308, -1.7976931348623157e308, -1.7976931348623157e308};
    for (HitEntity3D* e : m_entity)
        e->UpdateMinMax(r[0], r[1], r[2], r[3], r[4], r[5]);
    // Each child is tightened before its reach is merged here. A parent's reach thus encloses all
    // its descendants' reaches, which is what lets a search drop a whole subtree after one failed
    // node test.
    for (auto& child : m_children) {
        child->pvTighten();
        if (child->ReachesNothing()) continue;
        for (int a = 0; a < 3; ++a)
            r[a] = std::min(r[a], child->m_reach[a]), r[3 + a] = std::max(r[3 + a], child->m_reach[3 + a]);
    }
    SetReach(r);
}

OctantNode::Division OctantNode::pvSpaceDiv() const {
    const SpaceVtx* c = m_vtx;
    // Midpoints m follow the order of kEdges. The face centres f are, in order, low z, high z, low
    // y, high x, high y and low x; pvSpaceCubes depends on exactly this numbering.
    Division d;
    d.m[0] = Mid(c[0], c[1]), d.m[1] = Mid(c[1], c[2]), d.m[2] = Mid(c[2], c[3]), d.m[3] = Mid(c[3], c[0]);
    d.m[4] = Mid(c[4], c[5]), d.m[5] = Mid(c[5], c[6]), d.m[6] = Mid(c[6], c[7]), d.m[7] = Mid(c[7], c[4]);
    d.m[8] = Mid(c[0], c[4]), d.m[9] = Mid(c[1], c[5]), d.m[10] = Mid(c[2], c[6]), d.m[11] = Mid(c[3], c[7]);
    d.f[0] = Mid4(c[0], c[1], c[2], c[3]);
    d.f[1] = Mid4(c[4], c[5], c[6], c[7]);
    d.f[2] = Mid4(c[0], c[1], c[5], c[4]);
    d.f[3] = Mid4(c[1], c[2], c[6], c[5]);
    d.f[4] = Mid4(c[2], c[3], c[7], c[6]);
    d.f[5] = Mid4(c[0], c[3], c[7], c[4]);
    double x = 0, y = 0, z = 0;
    for (const SpaceVtx& v : m_vtx)
        x += v.x(), y += v.y(), z += v.z();
    d.centre = SpaceVtx(x / 8, y / 8, z / 8);
    return d;
}

void OctantNode::pvSpaceCubes(const Division& d) {
    const SpaceVtx* c = m_vtx;
    const SpaceVtx *m = d.m, *f = d.f, &o = d.centre;
    const int l = m_level + 1;
    auto add = [&](const SpaceVtx& a, const SpaceVtx& b, const SpaceVtx& cc, const SpaceVtx& dd,
                   const SpaceVtx& e, const SpaceVtx& ff, const SpaceVtx& g, const SpaceVtx& h) {
        m_children.push_back(std::make_unique<OctantNode>(l, a, b, cc, dd, e, ff, g, h));
    };
    // Child i keeps the parent's corner i in its own place i, and the other places are filled so
    // that place 0 stays the minimum and 6 the maximum: c[0] and the centre for child 0, the
    // centre and c[6] for child 6. The order of these calls also decides which child gets an
    // entity on a shared face.
    add(c[0], m[0], f[0], m[3], m[8], f[2], o, f[5]);
    add(m[0], c[1], m[1], f[0], f[2], m[9], f[3], o);
    add(f[0], m[1], c[2], m[2], o, f[3], m[10], f[4]);
    add(m[3], f[0], m[2], c[3], f[5], o, f[4], m[11]);
    add(m[8], f[2], o, f[5], c[4], m[4], f[1], m[7]);
    add(f[2], m[9], f[3], o, m[4], c[5], m[5], f[1]);
    add(o, f[3], m[10], f[4], f[1], m[5], c[6], m[6]);
    add(f[5], o, f[4], m[11], m[7], f[1], m[6], c[7]);
}

void OctantNode::Partition() {
    pvSpaceCubes(pvSpaceDiv());
    std::vector<bool> takenOut(m_entity.size(), false);
    for (auto& child : m_children)
        child->RegisterEntities(m_entity, takenOut);
    // Only after all eight children have chosen: takenOut is indexed by positions in m_entity, and
    // compacting earlier would shift them.
    ReleaseEntities(takenOut);
    // The level tested is this node's, not the child's. A level 10 node still splits its level 11
    // children, which creates level 12; a level 11 node does not, so a level 12 node keeps its
    // entities even above the limit.
    for (auto& child : m_children)
        if (child->NumEntities() > kMaxEntities && m_level <= kLastSplittingParent) child->Partition();
}

// Hides the base method instead of overriding it, so a call through an OctantCubes reference would
// clear only the node's own list. The child nodes are destroyed, the entities they point to are
// not.
void OctantNode::CleanUp() {
    for (auto& child : m_children)
        child->CleanUp();
    m_children.clear();
    OctantCubes::CleanUp();
}

int OctantNode::GetEntityCount() const {
    int n = NumEntities();
    for (const auto& child : m_children)
        n += child->GetEntityCount();
    return n;
}

double OctantNode::DeleteMarkedEntities(IProgressMonitor* monitor, double step, double progress) {
    progress = OctantCubes::DeleteMarkedEntities(monitor, step, progress);
    for (auto& child : m_children)
        progress = child->DeleteMarkedEntities(monitor, step, progress);
    return progress;
}

bool OctantNode::Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                         std::list<ProbeInfo>& out, long part) {
    if (!InCubeTest(x, y, modelView, projection, viewport)) return false;
    // Own entities go before the children, and the children in their stored order. This matters to
    // the result: among equal depths the record that arrives last is put in front.
    bool found = OctantCubes::Probing(x, y, modelView, projection, viewport, out, part);
    // The child's call stands left of the || so that it runs even when something was already
    // found; the other way round, the first hit would skip the remaining children.
    for (auto& child : m_children)
        found = child->Probing(x, y, modelView, projection, viewport, out, part) || found;
    return found;
}

bool OctantNode::RayProbing(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                            int* viewport, std::list<ProbeInfo>& out, long part) {
    if (!IntersectCubeTest(x1, y1, x2, y2, modelView, projection, viewport)) return false;
    bool found = OctantCubes::RayProbing(x1, y1, x2, y2, modelView, projection, viewport, out, part);
    for (auto& child : m_children)
        found = child->RayProbing(x1, y1, x2, y2, modelView, projection, viewport, out, part) || found;
    return found;
}

bool OctantNode::Interrogate(int kind, double& x, double& y, double& z, double tolerance,
                             std::list<ProbeInfo>& out) {
    if (!InCubeTest3D(x, y, z, tolerance)) return false;
    bool found = OctantCubes::Interrogate(kind, x, y, z, tolerance, out);
    for (auto& child : m_children)
        found = child->Interrogate(kind, x, y, z, tolerance, out) || found;
    return found;
}

bool OctantNode::RayInterrogate(int kind, CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                                std::list<ProbeInfo>& out) {
    // The segment is passed down whole rather than clipped to the node, so an entity gives the
    // same answer as it would outside the tree.
    if (!IntersectCubeTest3D(from, to, tolerance)) return false;
    bool found = OctantCubes::RayInterrogate(kind, from, to, tolerance, out);
    for (auto& child : m_children)
        found = child->RayInterrogate(kind, from, to, tolerance, out) || found;
    return found;
}
