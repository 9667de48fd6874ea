// Loading, tree building and the searches of the 3D probe.
#include "gfxprobe/source/GfxProbe3D.h"

#include "fieldscope/render/Draw3DDevice.h"
#include "fieldscope/render/GeometryHost.h"
#include "gfxprobe/source/WindowProjection.h"
#include "platform/zorvik/Assert.h"

#include <GL/gl.h>

#include <algorithm>
#include <set>

// ---- ProbeIdWrapper ----

ProbeIdWrapper::~ProbeIdWrapper() {
    // A wrapper must have received an array before it dies. The loaders return on empty input
    // before creating one, so a report here means a wrapper was made and never filled.
    CORE_ASSERT_IN("ProbeIdWrapper", mTriangleArray || mEdgeArray || mVertexArray);
}

// The wrapper takes over the new[] array and frees it with itself. One wrapper holds one kind of
// entity, and count must be the array's real length because GetEntity checks indices against
// nothing else.
void ProbeIdWrapper::AddTriangleArr(HitTriangle3D* array, int count) {
    CORE_ASSERT_IN("ProbeIdWrapper", mEdgeArray == NULL && mVertexArray == NULL);
    mTriangleArray.reset(array);
    m_count = count;
}

void ProbeIdWrapper::AddEdgeArr(HitEdge3D* array, int count) {
    CORE_ASSERT_IN("ProbeIdWrapper", mTriangleArray == NULL && mVertexArray == NULL);
    mEdgeArray.reset(array);
    m_count = count;
}

void ProbeIdWrapper::AddVertexArr(HitVertex3D* array, int count) {
    CORE_ASSERT_IN("ProbeIdWrapper", mTriangleArray == NULL && mEdgeArray == NULL);
    mVertexArray.reset(array);
    m_count = count;
}

// The pointer leads into the wrapper's own array, so it is valid only while the wrapper lives. An
// index outside 0 to m_count - 1 gives null.
HitEntity3D* ProbeIdWrapper::GetEntity(int i) {
    if (i < 0 || i >= m_count) return nullptr;
    if (mTriangleArray) return &mTriangleArray[size_t(i)];
    if (mEdgeArray) return &mEdgeArray[size_t(i)];
    if (mVertexArray) return &mVertexArray[size_t(i)];
    return nullptr;
}

// Appends to the list without clearing it, so several wrappers can be gathered into one.
int ProbeIdWrapper::AddEntities(std::vector<HitEntity3D*>& entities) {
    for (int i = 0; i < m_count; ++i)
        if (HitEntity3D* e = GetEntity(i)) entities.push_back(e);
    return m_count;
}

// ---- GfxProbe3D ----

GfxProbe3D::GfxProbe3D() : GfxProbe(kInnerProbe), m_root(std::make_unique<OctantNode>(1)) {
    CleanUp();
    m_rebuildNeeded = false;
}

GfxProbe3D::~GfxProbe3D() {
    CleanUp();
}

// The box starts inside out, minimums at the largest double and maximums at its negative, so the
// first entity's coordinates replace both ends. A first point at x = 2 gives 2 for both the
// minimum and the maximum x.
void GfxProbe3D::pvResetWorldBox() {
    for (int a = 0; a < 3; ++a)
        m_worldBox[a] = 1.7976931348623157e308, m_worldBox[3 + a] = -1.7976931348623157e308;
}

// The divisions are ignored, since the tree is built in Close. The snap is a static of
// HitEntity3D, so opening one 3D probe changes it for all of them; -5 is stored as 0 and 5000 as
// 1000.
bool GfxProbe3D::Open(int, int snap) {
    // A negative snap would never hit and a huge one would overflow its square.
    HitEntity3D::m_snapPixel = std::clamp(snap, 0, 1000);
    return true;
}

int GfxProbe3D::GetSnapPixel() const {
    return HitEntity3D::m_snapPixel;
}

// From here m_sets owns the set. Its entities must already be initialized, because the world box
// grows from their coordinates. The tree is not touched, only flagged for the next Close, so many
// loads cost one rebuild.
void GfxProbe3D::pvAddSet(ProbeIdWrapper* set) {
    m_sets.push_back(set);
    for (int i = 0; i < set->GetNumEntities(); ++i)
        set->GetEntity(i)->UpdateMinMax(m_worldBox[0], m_worldBox[1], m_worldBox[2], m_worldBox[3],
                                        m_worldBox[4], m_worldBox[5]);
    m_rebuildNeeded = true;
}

// Ownership moves in two steps: the array to the set, then the set to m_sets. Returning early on
// an empty list keeps sets without entities out of m_sets.
void GfxProbe3D::pvLoadTriangles(long part, const std::vector<Triangle>& triangles) {
    if (triangles.empty()) return;
    const int n = int(triangles.size());
    auto* array = new HitTriangle3D[size_t(n)];
    auto* set = new ProbeIdWrapper;
    set->AddTriangleArr(array, n);
    set->SetPartID(part);
    for (int i = 0; i < n; ++i)
        array[i].Initialize(part, triangles[size_t(i)].id, triangles[size_t(i)].v[0],
                            triangles[size_t(i)].v[1], triangles[size_t(i)].v[2]);
    pvAddSet(set);
}

// Two ids need 18 coordinates: 17 fail the first check, 12 pass it but fail the second. Nothing is
// loaded after a failure, and empty ids with empty coordinates pass both checks and add no set.
void GfxProbe3D::Triangles(long part, std::vector<long>& ids, std::vector<double>& coords) {
    if (coords.size() % 3 != 0) {
        CORE_ASSERT_IN("GfxProbe3D", !"Need 3 coord pts per vertex");
        return;
    }
    if (coords.size() != 9 * ids.size()) {
        CORE_ASSERT_IN("GfxProbe3D", !"Need 3 vertices per triangle");
        return;
    }
    std::vector<Triangle> triangles;
    triangles.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const double* c = coords.data() + 9 * i;
        triangles.push_back({ids[i], {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}}});
    }
    pvLoadTriangles(part, triangles);
}

void GfxProbe3D::Triangles(long part, const std::map<long, CGeometryMesh*>& meshes) {
    // The meshes' own counts bound the load; what is filled is what the meshes really deliver.
    long declared = 0;
    // Null meshes add nothing, and a negative count is taken as 0 so that it cannot lower the
    // total of the others.
    for (const auto& [id, mesh] : meshes)
        if (mesh) declared += std::max(0, mesh->GetNumTriangles());
    if (declared == 0) return;
    std::vector<Triangle> triangles;
    triangles.reserve(size_t(declared));
    std::vector<const CMeshVertex*> vertices;
    std::vector<const CMeshFacet*> facets;
    for (const auto& [id, mesh] : meshes) {
        if (!mesh) continue;
        mesh->GetVertices(vertices);
        mesh->GetFacets(facets);
        for (const CMeshFacet* facet : facets) {
            // The limit is the total over all meshes, not this mesh's share. The break leaves only
            // the facet loop; later meshes then stop at their first facet.
            if (long(triangles.size()) >= declared) break;
            if (!facet) continue;
            Triangle t{id, {}};
            bool valid = true;
            for (int corner = 0; corner < 3 && valid; ++corner) {
                const int index = facet->GetVertexIndex(corner);
                // The order of the tests matters: a negative index must be caught before the cast
                // to size_t turns it into a huge one, and the range before the element is read.
                // One bad corner drops the whole facet.
                valid = index >= 0 && size_t(index) < vertices.size() && vertices[size_t(index)];
                if (valid) t.v[corner] = vertices[size_t(index)]->GetPosition();
            }
            CORE_ASSERT_IN("GfxProbe3D", valid && "facet corner outside the mesh's vertices");
            if (valid) triangles.push_back(t);
        }
    }
    pvLoadTriangles(part, triangles);
}

void GfxProbe3D::Triangles(long part, IBodyMesh* body) {
    if (!body) return;
    const int declared = body->GetNumTriangles();
    if (declared <= 0) return;
    std::vector<Triangle> triangles;
    triangles.reserve(size_t(declared));
    for (const auto& [id, list] : body->GetEntityTriangles()) {
        for (const IBodyTriangle* tri : list) {
            if (int(triangles.size()) >= declared) break;
            if (!tri) continue;
            const IBodyVertex* v[3] = {tri->GetVertex1(), tri->GetVertex2(), tri->GetVertex3()};
            // A triangle lacking a corner is skipped without a report, unlike a bad mesh facet.
            if (!v[0] || !v[1] || !v[2]) continue;
            triangles.push_back({id, {v[0]->GetPosition(), v[1]->GetPosition(), v[2]->GetPosition()}});
        }
    }
    pvLoadTriangles(part, triangles);
}

void GfxProbe3D::Edges(long part, const std::map<long, CPolyline*>& polylines) {
    size_t n = 0;
    // A polyline of k points gives k - 1 edges, so lines of 4 points and 1 point give 3. Empty
    // lines must be left out, because size() - 1 would wrap around on an unsigned zero. The second
    // pass skips the same lines, so it fills exactly n elements.
    for (const auto& [id, line] : polylines)
        if (line && !line->GetPoints().empty()) n += line->GetPoints().size() - 1;
    if (n == 0) return;
    auto* array = new HitEdge3D[n];
    auto* set = new ProbeIdWrapper;
    set->AddEdgeArr(array, int(n));
    set->SetPartID(part);
    size_t i = 0;
    for (const auto& [id, line] : polylines) {
        if (!line || line->GetPoints().empty()) continue;
        auto a = line->GetPoints().begin();
        // Points p0, p1, p2 give the edges p0-p1 and p1-p2, both under the polyline's id. a = b++
        // moves a to the old b before b advances.
        for (auto b = std::next(a); b != line->GetPoints().end(); a = b++)
            array[i++].Initialize(part, id, *a, *b);
    }
    pvAddSet(set);
}

void GfxProbe3D::Vertices(long part, const std::map<long, CPos3D_T<double>>& points) {
    if (points.empty()) return;
    auto* array = new HitVertex3D[points.size()];
    auto* set = new ProbeIdWrapper;
    set->AddVertexArr(array, int(points.size()));
    set->SetPartID(part);
    size_t i = 0;
    for (const auto& [id, p] : points)
        array[i++].Initialize(part, id, p);
    pvAddSet(set);
}

// The loaders without a part only report and load nothing: entities of this probe are stored,
// searched and deleted by part.
void GfxProbe3D::Triangles(std::vector<long>&, std::vector<double>&) {
    CORE_ASSERT_IN("GfxProbe3D", 0);
}

void GfxProbe3D::Edges(std::vector<long>&, std::vector<double>&) {
    CORE_ASSERT_IN("GfxProbe3D", 0);
}

void GfxProbe3D::Vertices(std::vector<long>&, std::vector<double>&) {
    CORE_ASSERT_IN("GfxProbe3D", 0);
}

void GfxProbe3D::SetIDraw3DDevice(IDraw3DDevice* device) {
    // Without a device or its drawing functions the flag is cleared, which makes pvScreenSearch
    // read the matrices from OpenGL instead.
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) {
        m_matricesFromDevice = false;
        return;
    }
    float mv[16], proj[16];
    int32_t vp[4];
    df->GetFloat(VGL_MODELVIEWMATRIX, mv);
    df->GetFloat(VGL_PROJMATRIX, proj);
    df->GetInteger(VGL_VIEWPORT, vp);
    std::copy(mv, mv + 16, m_modelView);
    std::copy(proj, proj + 16, m_projection);
    // The kit's viewport ends one past its last pixel, so its width is x1 - x0.
    m_viewport[0] = vp[0];
    // The kit gives x0, x1, y0, y1 while the projection wants x, y, width, height: 0, 96, 0, 72
    // becomes 0, 0, 96, 72.
    m_viewport[1] = vp[2];
    m_viewport[2] = vp[1] - vp[0];
    m_viewport[3] = vp[3] - vp[2];
    int width = 0, height = 0;
    device->GetScreenSize(width, height);
    CORE_ASSERT_IN("GfxProbe3D", width > 0);
    CORE_ASSERT_IN("GfxProbe3D", height > 0);
    m_screenHeight = height;
    m_matricesFromDevice = true;
}

// Each search calls this first, so loads made since the last build are found even if the caller
// never closes the probe. Without new loads it returns at once.
void GfxProbe3D::Close() {
    if (!m_rebuildNeeded) return;
    m_root->CleanUp();
    if (!m_sets.empty())
        m_root->StartPartition(m_sets, m_worldBox[0], m_worldBox[1], m_worldBox[2], m_worldBox[3],
                               m_worldBox[4], m_worldBox[5]);
    m_rebuildNeeded = false;
}

bool GfxProbe3D::pvScreenSearch(IDraw3DDevice* device, bool segment, double x1, double y1, double x2,
                                double y2, std::list<ProbeInfo>& out,
                                const IObjectTransformationContext* context) {
    out.clear();
    if (m_sets.empty()) return false;
    Close();
    // The matrices are read anew for each search, so a changed camera needs no rebuild of the
    // tree, which is kept in world coordinates.
    SetIDraw3DDevice(device);
    if (!m_matricesFromDevice) {
        // This path needs a current OpenGL context. The viewport's height then stands in for the
        // screen height.
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        CORE_ASSERT_IN("GfxProbe3D", 0);
        m_screenHeight = m_viewport[3];
    }
    // The caller's y counts down from the top of the screen.
    const double Y1 = m_screenHeight - y1, Y2 = m_screenHeight - y2;
    // With a height of 72, a caller's y of 20 is searched at 52. A point probe is cut to whole
    // pixels, while a segment keeps its fractions.
    auto search = [&](double* modelView, long part) {
        if (!segment) {
            int x = int(x1), y = int(Y1);
            return m_root->Probing(x, y, modelView, m_projection, m_viewport, out, part);
        }
        return m_root->RayProbing(x1, Y1, x2, Y2, modelView, m_projection, m_viewport, out, part);
    };
    if (!context) return search(m_modelView, id::invalidID);

    // Each part is searched once, placed by its own transformation; the answer is whether anything was
    // found, as without a context.
    std::set<long> searched;
    for (const ProbeIdWrapper* set : m_sets) {
        const long part = set->GetPartID();
        // A part loaded as both triangles and edges has two sets. Searching it once per set would
        // put its hits into out twice.
        if (!searched.insert(part).second) continue;
        double modelView[16];
        // A part without a transformation is searched with this plain copy. A placed part
        // overwrites the copy, leaving m_modelView unchanged for the next part.
        std::copy(m_modelView, m_modelView + 16, modelView);
        CTransf3D placement;
        if (context->HasTransformation(part) && context->GetTransformation(part, placement)) {
            float m[16];
            placement.GetTransformation4x4Matrix(m);
            double md[16];
            std::copy(m, m + 16, md);
            gfxprobe::MultMatrix(m_modelView, md, modelView);
        }
        search(modelView, part);
    }
    return !out.empty();
}

bool GfxProbe3D::Probing(IDraw3DDevice* device, int x, int y, std::list<ProbeInfo>& out,
                         const IObjectTransformationContext* context) {
    return pvScreenSearch(device, false, x, y, 0, 0, out, context);
}

bool GfxProbe3D::RayProbing(IDraw3DDevice* device, double x1, double y1, double x2, double y2,
                            std::list<ProbeInfo>& out, const IObjectTransformationContext* context) {
    return pvScreenSearch(device, true, x1, y1, x2, y2, out, context);
}

// Works in world coordinates, so it needs neither matrices nor a device, only an up-to-date tree.
bool GfxProbe3D::Interrogate(int kind, CPos3D_T<double> point, double tolerance, std::list<ProbeInfo>& out) {
    out.clear();
    Close();
    double x = point.x(), y = point.y(), z = point.z();
    return m_root->Interrogate(kind, x, y, z, tolerance, out);
}

bool GfxProbe3D::RayInterrogate(int kind, CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                                std::list<ProbeInfo>& out) {
    out.clear();
    Close();
    return m_root->RayInterrogate(kind, from, to, tolerance, out);
}

// Scans the sets rather than the tree, so it answers for new loads before Close has run.
bool GfxProbe3D::IsThereAnyGeometryCorrespondingToPart(long part) const {
    return std::any_of(m_sets.begin(), m_sets.end(),
                       [part](const ProbeIdWrapper* s) { return s->CheckID(part); });
}

// Frees nothing. The entities are marked for the tree and the set for m_sets; DeleteMarkedEntities
// later removes both.
void GfxProbe3D::MarkDelete(long part) {
    for (ProbeIdWrapper* set : m_sets) {
        if (set->IsMarked() || !set->CheckID(part)) continue;
        for (int i = 0; i < set->GetNumEntities(); ++i) {
            HitEntity3D* ent = set->GetEntity(i);
            CORE_ASSERT_IN("GfxProbe3D", ent);
            if (ent) ent->MarkDelete();
        }
        set->MarkDelete();
    }
}

void GfxProbe3D::DeleteMarkedEntities(IProgressMonitor* monitor) {
    const int count = m_root->GetEntityCount();
    // Each entity is worth an equal share of 100 percent: 200 entities give steps of 0.5. The test
    // also avoids a division by zero on an empty tree.
    if (count > 0) m_root->DeleteMarkedEntities(monitor, 100.0 / count, 0.0);
    // The sets go after the tree has been handled, because deleting a set frees the entities the
    // tree works on. The world box is not shrunk; only CleanUp resets it.
    for (auto it = m_sets.begin(); it != m_sets.end();) {
        if ((*it)->IsMarked()) {
            delete *it;
            it = m_sets.erase(it);
        } else {
            ++it;
        }
    }
}

// The tree is emptied before the sets are deleted, so it holds no pointers to freed entities. The
// root node stays, ready for new loads, and the reset box keeps old extents out of the next tree.
void GfxProbe3D::CleanUp() {
    pvResetWorldBox();
    m_root->CleanUp();
    for (ProbeIdWrapper* set : m_sets)
        delete set;
    m_sets.clear();
}
