// Host geometry for tests: meshes, body meshes and polylines made from plain points, a progress monitor
// that counts its calls, and a transformation context with a table of part placements.
#pragma once

#include "fieldscope/render/GeometryHost.h"

#include <array>
#include <deque>

namespace testing_geometry {

// One point class serves both mesh kinds: FakeMesh hands it out as CMeshVertex, FakeBody as
// IBodyVertex.
class FakeVertex : public CMeshVertex, public IBodyVertex {
public:
    explicit FakeVertex(const CPos3D_T<double>& p) : m_p(p) {}
    ~FakeVertex() override = default;
    CPos3D_T<double> GetPosition() const override { return m_p; }

private:
    CPos3D_T<double> m_p;
};

class FakeFacet : public CMeshFacet {
public:
    explicit FakeFacet(std::array<int, 3> corners) : m_corners(corners) {}
    ~FakeFacet() override = default;
    // The corner must be 0, 1 or 2, since the array access is unchecked.
    int GetVertexIndex(int corner) const override { return m_corners[size_t(corner)]; }

private:
    std::array<int, 3> m_corners;
};

// A mesh whose declared triangle count can be set apart from its facets (hosts that miscount).
class FakeMesh : public CGeometryMesh {
public:
    ~FakeMesh() override = default;
    // Returns the new vertex's zero-based index, which AddFacet takes as a corner: the first call
    // gives 0, the next 1.
    int AddVertex(double x, double y, double z) {
        m_vertices.emplace_back(CPos3D_T<double>(x, y, z));
        return int(m_vertices.size()) - 1;
    }
    // Corners are stored in the order given and not compared with the vertices added so far.
    void AddFacet(int a, int b, int c) { m_facets.emplace_back(std::array<int, 3>{a, b, c}); }
    // A declared count of 0 or more wins over the real one: with two facets and m_declared at 5
    // this returns 5, while GetFacets still lists two.
    int GetNumTriangles() const override { return m_declared >= 0 ? m_declared : int(m_facets.size()); }
    // Replaces the contents of out with pointers into this mesh, in index order; they are valid
    // only while the mesh lives.
    void GetVertices(std::vector<const CMeshVertex*>& out) const override {
        out.clear();
        for (const FakeVertex& v : m_vertices)
            out.push_back(&v);
    }
    void GetFacets(std::vector<const CMeshFacet*>& out) const override {
        out.clear();
        for (const FakeFacet& f : m_facets)
            out.push_back(&f);
    }
    int m_declared = -1; // -1: the real facet count

private:
    // A deque keeps its elements in place when it grows at the end, so pointers already handed out
    // survive later additions; a vector could move them.
    std::deque<FakeVertex> m_vertices;
    std::deque<FakeFacet> m_facets;
};

class FakeBodyTriangle : public IBodyTriangle {
public:
    FakeBodyTriangle(const IBodyVertex* a, const IBodyVertex* b, const IBodyVertex* c) : m_v{a, b, c} {}
    ~FakeBodyTriangle() override = default;
    const IBodyVertex* GetVertex1() const override { return m_v[0]; }
    const IBodyVertex* GetVertex2() const override { return m_v[1]; }
    const IBodyVertex* GetVertex3() const override { return m_v[2]; }

private:
    std::array<const IBodyVertex*, 3> m_v;
};

class FakeBody : public IBodyMesh {
public:
    ~FakeBody() override = default;
    // The returned pointer stays owned by the body and is what AddTriangle expects for its
    // corners.
    const IBodyVertex* AddVertex(double x, double y, double z) {
        return &m_vertices.emplace_back(CPos3D_T<double>(x, y, z));
    }
    // The triangle itself lives in m_triangles and the map only points to it. Two calls with
    // entity 7 give one key whose list holds both, in call order.
    void AddTriangle(long entity, const IBodyVertex* a, const IBodyVertex* b, const IBodyVertex* c) {
        m_map[entity].push_back(&m_triangles.emplace_back(a, b, c));
    }
    // Counts the triangles of all entities together unless m_declared is 0 or more.
    int GetNumTriangles() const override { return m_declared >= 0 ? m_declared : int(m_triangles.size()); }
    const std::map<long, std::list<const IBodyTriangle*>>& GetEntityTriangles() const override {
        return m_map;
    }
    int m_declared = -1;

private:
    std::deque<FakeVertex> m_vertices;
    std::deque<FakeBodyTriangle> m_triangles;
    std::map<long, std::list<const IBodyTriangle*>> m_map;
};

class FakePolyline : public CPolyline {
public:
    FakePolyline() = default;
    FakePolyline(std::initializer_list<CPos3D_T<double>> points) : m_points(points) {}
    ~FakePolyline() override = default;
    const std::list<CPos3D_T<double>>& GetPoints() const override { return m_points; }
    std::list<CPos3D_T<double>> m_points;
};

class FakeProgress : public IProgressMonitor {
public:
    ~FakeProgress() override = default;
    // Counts the call, then returns true whatever the progress value.
    bool SetProgress(double) override { return ++m_calls, true; }
    // Never reports a cancel, but counts into the same total: one SetProgress and two IsCancelled
    // calls leave m_calls at 3. The counter is mutable because this method is const.
    bool IsCancelled() const override { return ++m_calls, false; }
    mutable int m_calls = 0;
};

class FakeTransformationContext : public IObjectTransformationContext {
public:
    ~FakeTransformationContext() override = default;
    bool HasTransformation(long part) const override { return m_parts.count(part) != 0; }
    // For a part without a placement, returns false and leaves t untouched.
    bool GetTransformation(long part, CTransf3D& t) const override {
        const auto it = m_parts.find(part);
        if (it == m_parts.end()) return false;
        t = it->second;
        return true;
    }
    // A pure translation of the part.
    void Translate(long part, double x, double y, double z) {
        // Identity rows leave the part unrotated and unscaled. A second call for the same part
        // replaces its placement instead of adding to it.
        const double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        m_parts[part] = CTransf3D(rows, {x, y, z});
    }
    std::map<long, CTransf3D> m_parts;
};

} // namespace testing_geometry
