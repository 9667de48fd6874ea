// The octree of the 3D probe: nodes are axis-aligned boxes holding the entities that fit into none of
// their children. A node splits into eight when it holds more than 6000 entities, down to level 12.
// Node tests are conservative: a node is visited whenever its box can hold a hit.
#pragma once

#include "gfxprobe/source/ProbeInfo.h"
#include "platform/zorvik/Geom3D.h"

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

class HitEntity3D;
class ProbeIdWrapper;
class IProgressMonitor;

// One box corner.
class SpaceVtx {
public:
    SpaceVtx() = default;
    SpaceVtx(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }
    // Window x, y and depth; false when the corner lies on or behind the eye's plane.
    bool GetScrXYZ(const double* modelView, const double* projection, const int* viewport,
                   double* window) const;

private:
    double m_x = 0.0, m_y = 0.0, m_z = 0.0;
};

// The box and the own entities of one node. Corners: the low-z face (min x, min y), (max x, min y),
// (max x, max y), (min x, max y), then the same on the high-z face; corner 0 is the minimum, 6 the maximum.
class OctantCubes {
public:
    // More than this many entities make a node split.
    static constexpr int kMaxEntities = 6000;

    OctantCubes() = default;
    virtual ~OctantCubes() = default;

    void SetVtx(const SpaceVtx* corners);
    void SetVtx(const SpaceVtx& c0, const SpaceVtx& c1, const SpaceVtx& c2, const SpaceVtx& c3,
                const SpaceVtx& c4, const SpaceVtx& c5, const SpaceVtx& c6, const SpaceVtx& c7);
    const SpaceVtx* GetVtx() const { return m_vtx; }
    const std::vector<HitEntity3D*>& GetEntities() const { return m_entity; }
    int NumEntities() const { return int(m_entity.size()); }
    void CleanUp() { m_entity.clear(); }
    // Draws the box's twelve edges in red (for looking at a tree while debugging).
    void Cube() const;

    // box = min x, y, z, max x, y, z: whether it overlaps this box, touching included.
    bool InBoundingBoxTest(const double* box) const;
    // The world point within tolerance of the box, bounds included.
    bool InCubeTest3D(double x, double y, double z, double tolerance) const;
    // Whether the pixel (y up) can hit something in the box: on its projection or within the snap of it.
    bool InCubeTest(int& x, int& y, double* modelView, double* projection, int* viewport) const;
    // Whether the window segment can hit something in the box.
    bool IntersectCubeTest(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                           int* viewport) const;
    // Whether the world segment can come within tolerance of the box.
    bool IntersectCubeTest3D(const CPos3D_T<double>& from, const CPos3D_T<double>& to,
                             double tolerance) const;

    // Takes every entity of every set, sets in order, marked ones too; answers the count.
    int RegisterInitialEntities(std::list<ProbeIdWrapper*>& sets);
    // Takes the entities not yet taken that lie wholly in this box, and marks them taken.
    void RegisterEntities(const std::vector<HitEntity3D*>& entity, std::vector<bool>& takenOut);
    // Keeps only the entities not taken.
    void ReleaseEntities(const std::vector<bool>& takenOut);
    // Drops the own entities marked deleted; answers progress unchanged.
    double DeleteMarkedEntities(IProgressMonitor* monitor, double step, double progress);

    // The own entities' searches; pixel and segment filter by part (id::invalidID: all), world by kind.
    bool Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                 std::list<ProbeInfo>& out, long part);
    bool RayProbing(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                    int* viewport, std::list<ProbeInfo>& out, long part);
    bool Interrogate(int kind, double& x, double& y, double& z, double tolerance, std::list<ProbeInfo>& out);
    bool RayInterrogate(int kind, CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                        std::list<ProbeInfo>& out);

protected:
    // Inserts info nearest first: before the first record at least as deep, unless that record is the same
    // entity; among equal depths the newest comes first.
    static void pvAddInformation(std::list<ProbeInfo>& out, ProbeInfo& info);

    // The box the searches test: the corners' box, until a built tree narrows it to the box of what the
    // node and its descendants hold (min x, y, z, max x, y, z; min above max when it holds nothing).
    void SetReach(const double* box) { std::copy(box, box + 6, m_reach); }
    bool ReachesNothing() const { return m_reach[0] > m_reach[3]; }

    SpaceVtx m_vtx[8];
    std::vector<HitEntity3D*> m_entity;
    double m_reach[6] = {};

private:
    static bool InRectangleTest(const double* a, const double* b, const double* c, const double* d, double x,
                                double y);
    static bool IntersectRectangleTest(const double* a, const double* b, const double* c, const double* d,
                                       double x1, double y1, double x2, double y2);
    // Projects the corners; false when one lies on or behind the eye's plane.
    bool pvHitTest(const double* modelView, const double* projection, const int* viewport,
                   double (&window)[8][3]) const;
};

class OctantNode : public OctantCubes {
public:
    explicit OctantNode(int level);
    OctantNode(int level, const SpaceVtx& c0, const SpaceVtx& c1, const SpaceVtx& c2, const SpaceVtx& c3,
               const SpaceVtx& c4, const SpaceVtx& c5, const SpaceVtx& c6, const SpaceVtx& c7);
    ~OctantNode() override = default;

    // Builds the tree over the sets' entities in the box (this node cleaned up first by the caller).
    void StartPartition(std::list<ProbeIdWrapper*>& sets, double& minX, double& minY, double& minZ,
                        double& maxX, double& maxY, double& maxZ);
    void Partition();
    void CleanUp();
    int GetEntityCount() const;
    int GetLevel() const { return m_level; }
    const std::list<std::unique_ptr<OctantNode>>& GetChildren() const { return m_children; }
    double DeleteMarkedEntities(IProgressMonitor* monitor, double step, double progress);

    bool Probing(int& x, int& y, double* modelView, double* projection, int* viewport,
                 std::list<ProbeInfo>& out, long part);
    bool RayProbing(double x1, double y1, double x2, double y2, double* modelView, double* projection,
                    int* viewport, std::list<ProbeInfo>& out, long part);
    bool Interrogate(int kind, double& x, double& y, double& z, double tolerance, std::list<ProbeInfo>& out);
    bool RayInterrogate(int kind, CPos3D_T<double> from, CPos3D_T<double> to, double tolerance,
                        std::list<ProbeInfo>& out);

private:
    // Levels deeper than this never split their children.
    static constexpr int kLastSplittingParent = 10;

    void pvInitCube(double minX, double minY, double minZ, double maxX, double maxY, double maxZ);
    struct Division {
        SpaceVtx m[12], f[6], centre;
    };
    Division pvSpaceDiv() const;
    void pvSpaceCubes(const Division& d);
    // Narrows every node's reach to what it holds, children first.
    void pvTighten();

    std::list<std::unique_ptr<OctantNode>> m_children;
    int m_level;
};
