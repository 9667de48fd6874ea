// The 3D hit entities: triangles, edges and vertices in world space that a 3D probe tests against a pixel,
// a screen segment, a world point or a world segment. Each belongs to a part and carries the caller's
// entity id; a hit fills a ProbeInfo.
#pragma once

#include "gfxprobe/source/ProbeInfo.h"
#include "platform/zorvik/Geom3D.h"
#include "platform/zorvik/Ids.h"

class HitEntity3D {
public:
    // The snap distance in pixels of every 3D probe's edge and vertex tests; the last Open sets it.
    static int m_snapPixel;

    HitEntity3D() = default;
    virtual ~HitEntity3D() = default;

    // Under the window pixel (x, y), y up from the viewport's bottom.
    virtual bool Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                         ProbeInfo& info) = 0;
    // Crossed by the window segment (x1, y1)-(x2, y2).
    virtual bool RayProbing(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                            int* viewport, ProbeInfo& info) = 0;
    // Within tolerance of the world point.
    virtual bool Interrogate(double& x, double& y, double& z, double& tolerance, ProbeInfo& info) = 0;
    // Within tolerance of the world segment.
    virtual bool RayInterrogate(CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                                ProbeInfo& info) = 0;
    // Points vertices at the entity's x, y, z triples and answers their number.
    virtual int GetVtx(double** vertices) = 0;
    // 0 triangle, 1 edge, 2 vertex.
    virtual int GetType() = 0;
    // Whether every vertex lies in the box, bounds included.
    virtual bool IsContainedWithin(double minX, double minY, double minZ, double maxX, double maxY,
                                   double maxZ) = 0;
    // Whether the window vertex (x, y, depth) lies within snap of the window segment (x1, y1)-(x2, y2).
    virtual bool VtxTest(double x1, double y1, double x2, double y2, double* vertex, double& depth,
                         double snap);
    // Whether the pixel lies in the snap square around the window vertex.
    virtual bool VtxTest(int& x, int& y, double* vertex, double& depth);
    // Widens the given box by the entity's box.
    virtual void UpdateMinMax(double& minX, double& minY, double& minZ, double& maxX, double& maxY,
                              double& maxZ);
    // Writes min x, y, z, max x, y, z.
    virtual void GetMinMax(double* box);

    void SetIDs(long part, long entity) { m_partID = part, m_entityID = entity; }
    long GetPartID() const { return m_partID; }
    long GetEntityID() const { return m_entityID; }
    void MarkDelete() { m_deleted = true; }
    bool IsMarkedDelete() const { return m_deleted; }

protected:
    // The box of count values read as x, y, z triples.
    virtual void SetMinMax(int count, double* values);

    void SetProbeInfo(double x, double y, double depth, int kind, ProbeInfo& info);
    void SetProbeInfo(int x, int y, double depth, int kind, ProbeInfo& info);
    void SetInterrogationInfo(double x, double y, double z, int kind, ProbeInfo& info);

    // The window triangle (3 points x, y, depth) under the pixel, with the depth there.
    bool TriangleTest(int& x, int& y, double* window, double& depth);
    // The pixel within snap of the window edge (2 points x, y, depth); foot receives the foot point.
    bool EdgeTest(int& x, int& y, double* window, double& depth, double* foot);
    // The pixel in the edge's window rectangle widened by the snap.
    bool InEdgeRectTest(int& x, int& y, double* window);
    // The segment (x1, y1)-(x2, y2) crosses the edge ends (2 points x, y, depth); crossing gets x, y.
    bool EdgeTest(double x1, double y1, double x2, double y2, double* ends, double& depth, double* crossing);
    // The depth at the pixel on a convex window polygon, or -1.0 outside it.
    double PolygonTest(int& x, int& y, int count, double* window);
    // Whether the world point lies in the box widened by tolerance (bounds included).
    bool InWidenedBox(double x, double y, double z, double tolerance) const;

    long m_partID = id::invalidID;
    long m_entityID = 0;
    double m_min[3] = {1.7976931348623157e308, 1.7976931348623157e308, 1.7976931348623157e308};
    double m_max[3] = {-1.7976931348623157e308, -1.7976931348623157e308, -1.7976931348623157e308};
    bool m_deleted = false;
};

class HitTriangle3D : public HitEntity3D {
public:
    void Initialize(long part, long entity, const CPos3D_T<double>& v0, const CPos3D_T<double>& v1,
                    const CPos3D_T<double>& v2);
    bool Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                 ProbeInfo& info) override;
    bool RayProbing(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                    int* viewport, ProbeInfo& info) override;
    bool Interrogate(double& x, double& y, double& z, double& tolerance, ProbeInfo& info) override;
    bool RayInterrogate(CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                        ProbeInfo& info) override;
    int GetVtx(double** vertices) override;
    int GetType() override { return 0; }
    bool IsContainedWithin(double minX, double minY, double minZ, double maxX, double maxY,
                           double maxZ) override;

private:
    double m_vtx[9] = {};
};

class HitEdge3D : public HitEntity3D {
public:
    void Initialize(long part, long entity, const CPos3D_T<double>& v0, const CPos3D_T<double>& v1);
    bool Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                 ProbeInfo& info) override;
    bool RayProbing(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                    int* viewport, ProbeInfo& info) override;
    bool Interrogate(double& x, double& y, double& z, double& tolerance, ProbeInfo& info) override;
    bool RayInterrogate(CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                        ProbeInfo& info) override;
    int GetVtx(double** vertices) override;
    int GetType() override { return 1; }
    bool IsContainedWithin(double minX, double minY, double minZ, double maxX, double maxY,
                           double maxZ) override;

private:
    double m_vtx[6] = {};
};

class HitVertex3D : public HitEntity3D {
public:
    void Initialize(long part, long entity, const CPos3D_T<double>& v0);
    bool Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                 ProbeInfo& info) override;
    bool RayProbing(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                    int* viewport, ProbeInfo& info) override;
    bool Interrogate(double& x, double& y, double& z, double& tolerance, ProbeInfo& info) override;
    bool RayInterrogate(CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                        ProbeInfo& info) override;
    int GetVtx(double** vertices) override;
    int GetType() override { return 2; }
    bool IsContainedWithin(double minX, double minY, double minZ, double maxX, double maxY,
                           double maxZ) override;

private:
    double m_vtx[3] = {};
};
