// The 3D probe: geometry loaded part by part into sets of 3D hit entities, an octree over all of them that
// is rebuilt before the next search after a load, and searches under a pixel, along a window segment, near
// a world point or along a world segment.
#pragma once

#include "gfxprobe/source/GfxProbe.h"
#include "gfxprobe/source/HitEntity3D.h"
#include "gfxprobe/source/OctantNode.h"

#include <memory>

// One loaded set: the entities of one load, all of one kind, and the part they belong to.
class ProbeIdWrapper {
public:
    ProbeIdWrapper() = default;
    ~ProbeIdWrapper();
    ProbeIdWrapper(const ProbeIdWrapper&) = delete;
    ProbeIdWrapper& operator=(const ProbeIdWrapper&) = delete;

    // Each takes over its array; a set holds one array only.
    void AddTriangleArr(HitTriangle3D* array, int count);
    void AddEdgeArr(HitEdge3D* array, int count);
    void AddVertexArr(HitVertex3D* array, int count);
    void SetPartID(long part) { m_partID = part; }
    long GetPartID() const { return m_partID; }
    bool CheckID(long part) const { return m_partID == part; }
    int GetNumEntities() const { return m_count; }
    // The entity at index i of the array, or null.
    HitEntity3D* GetEntity(int i);
    // Appends a pointer to each entity, in array order; answers the count.
    int AddEntities(std::vector<HitEntity3D*>& entities);
    void MarkDelete() { m_marked = true; }
    bool IsMarked() const { return m_marked; }

private:
    bool m_marked = false;
    long m_partID = id::invalidID;
    std::unique_ptr<HitTriangle3D[]> mTriangleArray;
    std::unique_ptr<HitEdge3D[]> mEdgeArray;
    std::unique_ptr<HitVertex3D[]> mVertexArray;
    int m_count = 0;
};

class GfxProbe3D : public GfxProbe {
public:
    GfxProbe3D();
    ~GfxProbe3D() override;

    bool Interrogate(int kind, CPos3D_T<double> point, double tolerance, std::list<ProbeInfo>& out) override;
    // Sets the snap distance of every 3D probe (kept within 0 to 1000 pixels); the divisions are not used.
    bool Open(int divisions, int snap) override;
    int GetSnapPixel() const override;
    bool Probing(IDraw3DDevice* device, int x, int y, std::list<ProbeInfo>& out,
                 const IObjectTransformationContext* context) override;
    // Rebuilds the octree when geometry was loaded since the last build.
    void Close() override;
    void SetIDraw3DDevice(IDraw3DDevice* device) override;
    void Triangles(long part, IBodyMesh* body) override;
    void Triangles(long part, const std::map<long, CGeometryMesh*>& meshes) override;
    // Loading needs a part: these three only report that.
    void Triangles(std::vector<long>& ids, std::vector<double>& coords) override;
    void Edges(long part, const std::map<long, CPolyline*>& polylines) override;
    void Edges(std::vector<long>& ids, std::vector<double>& coords) override;
    void Vertices(long part, const std::map<long, CPos3D_T<double>>& points) override;
    void Vertices(std::vector<long>& ids, std::vector<double>& coords) override;
    bool IsThereAnyGeometryCorrespondingToPart(long part) const override;
    void MarkDelete(long part) override;
    void DeleteMarkedEntities(IProgressMonitor* monitor) override;
    void CleanUp() override;

    bool RayInterrogate(int kind, CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                        std::list<ProbeInfo>& out);
    bool RayProbing(IDraw3DDevice* device, double x1, double y1, double x2, double y2,
                    std::list<ProbeInfo>& out, const IObjectTransformationContext* context);
    // 9 coordinates per triangle, one id per triangle.
    void Triangles(long part, std::vector<long>& ids, std::vector<double>& coords);

    // What the searches see (for callers that look at the tree).
    const OctantNode& Root() const { return *m_root; }
    OctantNode& Root() { return *m_root; }
    const std::list<ProbeIdWrapper*>& Sets() const { return m_sets; }

private:
    struct Triangle {
        long id;
        CPos3D_T<double> v[3];
    };
    void pvLoadTriangles(long part, const std::vector<Triangle>& triangles);
    void pvAddSet(ProbeIdWrapper* set);
    bool pvScreenSearch(IDraw3DDevice* device, bool segment, double x1, double y1, double x2, double y2,
                        std::list<ProbeInfo>& out, const IObjectTransformationContext* context);
    void pvResetWorldBox();

    bool m_matricesFromDevice = false;
    double m_modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int m_viewport[4] = {0, 0, 1, 1};
    int m_screenHeight = 1;
    bool m_rebuildNeeded = false;
    std::list<ProbeIdWrapper*> m_sets; // owned
    double m_worldBox[6] = {};
    std::unique_ptr<OctantNode> m_root;
};
