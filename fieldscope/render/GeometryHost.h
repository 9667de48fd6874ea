// The host's geometry that the probe library loads and the host services a probe search is handed: meshes
// with facets, body meshes grouped by entity, polylines, a progress monitor and the placement of parts in
// the scene. The host implements them and keeps the objects alive while a loader or search runs.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "platform/zorvik/Geom3D.h"

// One vertex of a mesh.
class CMeshVertex {
public:
    virtual CPos3D_T<double> GetPosition() const = 0;

protected:
    virtual ~CMeshVertex() = default;
};

// One triangular facet of a mesh: corner 0, 1, 2 name positions in the mesh's vertex list.
class CMeshFacet {
public:
    virtual int GetVertexIndex(int corner) const = 0;

protected:
    virtual ~CMeshFacet() = default;
};

// A triangle mesh: a vertex list and the facets over it.
class CGeometryMesh {
public:
    virtual int GetNumTriangles() const = 0;
    // Writes the mesh's vertices, in index order, into the vector (replacing its contents).
    virtual void GetVertices(std::vector<const CMeshVertex*>& vertices) const = 0;
    // Writes the mesh's facets into the vector (replacing its contents).
    virtual void GetFacets(std::vector<const CMeshFacet*>& facets) const = 0;

protected:
    virtual ~CGeometryMesh() = default;
};

class IBodyVertex {
public:
    virtual CPos3D_T<double> GetPosition() const = 0;

protected:
    virtual ~IBodyVertex() = default;
};

class IBodyTriangle {
public:
    virtual const IBodyVertex* GetVertex1() const = 0;
    virtual const IBodyVertex* GetVertex2() const = 0;
    virtual const IBodyVertex* GetVertex3() const = 0;

protected:
    virtual ~IBodyTriangle() = default;
};

// The faces of a body: its triangles, grouped by the entity (face) each belongs to.
class IBodyMesh {
public:
    virtual int GetNumTriangles() const = 0;
    virtual const std::map<long, std::list<const IBodyTriangle*>>& GetEntityTriangles() const = 0;

protected:
    virtual ~IBodyMesh() = default;
};

// A polyline: its points in order.
class CPolyline {
public:
    virtual const std::list<CPos3D_T<double>>& GetPoints() const = 0;

protected:
    virtual ~CPolyline() = default;
};

// Where long operations report how far they are; false from either asks the operation to stop.
class IProgressMonitor {
public:
    virtual bool SetProgress(double percent) = 0;
    virtual bool IsCancelled() const = 0;

protected:
    virtual ~IProgressMonitor() = default;
};

// How the parts of a model are placed in the scene: a part without a transformation stands as loaded.
class IObjectTransformationContext {
public:
    virtual bool HasTransformation(long part) const = 0;
    // Writes the part's placement into the transform; false when the part has none.
    virtual bool GetTransformation(long part, CTransf3D& transformation) const = 0;

protected:
    virtual ~IObjectTransformationContext() = default;
};
