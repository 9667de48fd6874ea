// The 2D probe's grid, its registration and its search.
#include "gfxprobe/source/GfxProbe2D.h"

#include "platform/zorvik/Assert.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

// Finds the entities under a window point through a grid of cells laid over the projected scene.
// Open captures the current GL matrices, derives the extent and builds an empty grid; Triangles,
// Edges and Vertices then project their points and enter each entity in the cells its bounds
// overlap. Probing searches just the cell under the point and lists the hits by rising depth.
// SetWorldBox must therefore come before Open, and geometry has to be registered again after each
// Open that succeeds.
bool ProbeCell::Probing(int& x, int& y, int& snap, std::list<ProbeInfo>& out) {
    ProbeInfo info;
    for (m_cursor = m_entities.begin(); m_cursor != m_entities.end(); ++m_cursor)
        if ((*m_cursor)->Probing(x, y, snap, info)) pvAddIdList(info, out);
    return !out.empty();
}

// Keeps out sorted by depth, with equal depths in order of arrival: into 0.2, 0.5 a new 0.3 goes
// between them and a new 0.5 goes last.
void ProbeCell::pvAddIdList(ProbeInfo& info, std::list<ProbeInfo>& out) {
    auto it = out.begin();
    while (it != out.end() && it->depth <= info.depth)
        ++it;
    out.insert(it, info);
}

GfxProbe2D::GfxProbe2D() : GfxProbe(kInnerProbe) {}

GfxProbe2D::~GfxProbe2D() {
    CleanUp();
}

// Not supported by the 2D probe; out stays untouched.
bool GfxProbe2D::Interrogate(int, CPos3D_T<double>, double, std::list<ProbeInfo>&) {
    return false;
}

// Only stores the corners; the grid follows them at the next Open.
void GfxProbe2D::SetWorldBox(const double (&corners)[8][3]) {
    for (int i = 0; i < 8; ++i)
        std::copy(corners[i], corners[i] + 3, m_worldBox[i]);
}

bool GfxProbe2D::Open(int divisions, int snap) {
    // Refused before any state changes, so an earlier grid and its entities stay usable.
    if (divisions < 1 || divisions > 50) return false;
    m_divisions = divisions;
    pvSetViewMtx();
    if (!pvSetBuffer()) {
        // The extent is gone, so the old grid no longer matches it.
        CleanUp();
        return false;
    }
    if (!pvCreateBuffer()) return false;
    m_snap = std::clamp(snap, 0, 1000);
    return true;
}

// Later registrations project with these copies, so a camera change has no effect until the next
// Open.
void GfxProbe2D::pvSetViewMtx() {
    // Without a current context these reads change nothing, and the identity and a unit viewport stay.
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
}

bool GfxProbe2D::pvSetBuffer() {
    // Order is min x, min y, max x, max y. The inverted start lets the first corner replace all
    // four.
    m_extent[0] = m_extent[1] = 2147483647.0;
    m_extent[2] = m_extent[3] = -2147483648.0;
    bool empty = true;
    for (const auto& corner : m_worldBox)
        empty = empty && corner[0] == 0.0 && corner[1] == 0.0 && corner[2] == 0.0;
    if (empty) {
        // No box given: the grid covers the viewport.
        m_extent[0] = m_viewport[0], m_extent[1] = 0;
        m_extent[2] = m_viewport[0] + m_viewport[2], m_extent[3] = m_viewport[3];
    } else {
        for (const auto& corner : m_worldBox) {
            double w[3];
            pvWorldToScreen(corner, w);
            m_extent[0] = std::min(m_extent[0], w[0]), m_extent[2] = std::max(m_extent[2], w[0]);
            m_extent[1] = std::min(m_extent[1], w[1]), m_extent[3] = std::max(m_extent[3], w[1]);
        }
    }
    // A box seen edge-on has no width or height and cannot carry a grid.
    return m_extent[2] != m_extent[0] && m_extent[3] != m_extent[1];
}

bool GfxProbe2D::pvCreateBuffer() {
    const double width = m_extent[2] - m_extent[0], height = m_extent[3] - m_extent[1];
    const int n = m_divisions;
    // The longer side gets exactly n cells and the cells are square. For 800 by 600 with n = 10
    // the cell size is 80, with 10 columns and trunc(7.5) + 1 = 8 rows.
    if (width > height) {
        m_cellSize = width / n;
        m_columnCount = n;
        m_rowCount = int(std::trunc(height / m_cellSize)) + 1;
    } else {
        m_cellSize = height / n;
        m_rowCount = n;
        m_columnCount = int(std::trunc(width / m_cellSize)) + 1;
    }
    // Drops the registered entities together with the old grid, as their window coordinates belong
    // to the previous view.
    CleanUp();
    if (m_cellSize == 0.0) return false;
    // One spare row and column take points exactly on the far border: x = 800 gives column 10,
    // which is a valid index only because 11 columns exist.
    m_rows.assign(size_t(m_rowCount) + 1, std::vector<ProbeCell>(size_t(m_columnCount) + 1));
    return true;
}

// Needs a grid, since it divides by m_cellSize. Points outside fall into the border cells, for
// entities and queries alike, so both still meet in the same cell.
void GfxProbe2D::pvCalcRowCol(double x, double y, int& row, int& column) const {
    const double c = std::trunc((x - m_extent[0]) / m_cellSize),
                 r = std::trunc((y - m_extent[1]) / m_cellSize);
    // Clamped as doubles first: a point far outside would overflow an int.
    column = int(std::clamp(c, 0.0, double(m_columnCount)));
    row = int(std::clamp(r, 0.0, double(m_rowCount)));
}

void GfxProbe2D::pvWorldToScreen(double x, double y, double z, double* window) const {
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, z, m_modelView, m_projection, m_viewport, &wx, &wy, &wz);
    window[0] = wx;
    // gluProject counts y up from the bottom, the grid down from the top: at height 600, 0 becomes
    // 599.
    window[1] = m_viewport[3] - wy - 1;
    window[2] = wz;
}

void GfxProbe2D::pvWorldToScreen(const double* point, double* window) const {
    pvWorldToScreen(point[0], point[1], point[2], window);
}

// Returns x, y and depth for each point; a negative count gives an empty array.
std::unique_ptr<double[]> GfxProbe2D::pvXFormVtxList(int count, float (*points)[3]) const {
    auto window = std::make_unique<double[]>(size_t(3 * std::max(0, count)));
    for (int i = 0; i < count; ++i)
        pvWorldToScreen(points[i][0], points[i][1], points[i][2], window.get() + 3 * i);
    return window;
}

void GfxProbe2D::pvFillInBuffer(HitEntity* entity) {
    // Before a successful Open the entity is kept but enters no cell, so Probing cannot find it.
    m_entities.emplace_back(entity);
    if (m_rows.empty()) return;
    double minX, minY, maxX, maxY;
    entity->GetMinMax(minX, minY, maxX, maxY);
    int r0, c0, r1, c1;
    pvCalcRowCol(minX, minY, r0, c0);
    pvCalcRowCol(maxX, maxY, r1, c1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            m_rows[size_t(r)][size_t(c)].AddHitEntity(entity);
}

bool GfxProbe2D::pvProject(const std::vector<long>& ids, const std::vector<double>& coords, int per,
                           std::vector<double>& window) const {
    // per is the number of points in one entity: two triangles need 3 * 3 * 2 = 18 values. A
    // mismatch rejects the whole batch.
    const size_t needed = size_t(3 * per) * ids.size();
    CORE_ASSERT_IN("GfxProbe2D", !ids.empty() && coords.size() == needed);
    if (ids.empty() || coords.size() != needed) return false;
    window.resize(needed);
    for (size_t i = 0; i < needed; i += 3)
        pvWorldToScreen(&coords[i], &window[i]);
    return true;
}

void GfxProbe2D::Triangles(std::vector<long>& ids, std::vector<double>& coords) {
    std::vector<double> w;
    if (!pvProject(ids, coords, 3, w)) return;
    // Each triangle takes nine values of w, which ends with this call, so the entity must not keep
    // the pointer.
    for (size_t i = 0; i < ids.size(); ++i)
        pvFillInBuffer(new HitTriangle(ids[i], &w[9 * i]));
}

void GfxProbe2D::Edges(std::vector<long>& ids, std::vector<double>& coords) {
    std::vector<double> w;
    if (!pvProject(ids, coords, 2, w)) return;
    for (size_t i = 0; i < ids.size(); ++i)
        pvFillInBuffer(new HitEdge(ids[i], &w[6 * i]));
}

void GfxProbe2D::Vertices(std::vector<long>& ids, std::vector<double>& coords) {
    std::vector<double> w;
    if (!pvProject(ids, coords, 1, w)) return;
    // The snap distance is fixed at creation, another reason for Open to come first.
    for (size_t i = 0; i < ids.size(); ++i)
        pvFillInBuffer(new HitVertex(ids[i], &w[3 * i], m_snap));
}

bool GfxProbe2D::Probing(IDraw3DDevice*, int x, int y, std::list<ProbeInfo>& out,
                         const IObjectTransformationContext* iobjtrancontxt) {
    // The grid is in window space: a part placement cannot apply, and the search goes on without it.
    // clang-format off
    CORE_ASSERT_IN("GfxProbe2D", iobjtrancontxt==NULL);
    // clang-format on
    out.clear();
    if (m_rows.empty()) return false;
    int row = 0, column = 0;
    pvCalcRowCol(x, y, row, column);
    // x and y must be window pixels with y down from the top. An entity enters a cell once, so it
    // is tested once per search.
    return m_rows[size_t(row)][size_t(column)].Probing(x, y, m_snap, out);
}

// The cells refer to the entities, so they go first.
void GfxProbe2D::CleanUp() {
    m_rows.clear();
    m_entities.clear();
}
