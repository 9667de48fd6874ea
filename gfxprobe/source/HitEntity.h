// The 2D hit entities: triangles, edges, vertices and polygons already projected to window coordinates
// (x, y counting down from the top, and depth), each with a screen box that the 2D probe's cells use.
#pragma once

#include "gfxprobe/source/ProbeInfo.h"

#include <memory>

class HitEntity {
public:
    HitEntity() = default;
    virtual ~HitEntity() = default;
    HitEntity(const HitEntity&) = delete;
    HitEntity& operator=(const HitEntity&) = delete;

    // Under the pixel (x, y) within snap; fills info on a hit.
    virtual bool Probing(int& x, int& y, int& snap, ProbeInfo& info) = 0;
    // Whether the pixel lies in the screen box, bounds included.
    virtual bool RectangleTest(int& x, int& y);
    virtual void GetMinMax(double& minX, double& minY, double& maxX, double& maxY);

protected:
    long GetID() const { return m_id; }
    void SetID(long& id) { m_id = id; }
    // Widens the box by count values read as x, y, z triples, x and y truncated to whole pixels.
    void SetMinMax(int count, double* values);
    void SetMinMax(int count, float (*points)[3]);
    // The box of the snap square around a point.
    void SetVtxMinMax(int& snap, double* point);
    // The depth at the pixel on the window triangle (3 points x, y, depth), or -1.0 outside it.
    double TriangleTest(int& x, int& y, double* window);
    // The depth at the pixel's foot on the window edge (2 points) within snap, or -1.0; foot gets x, y.
    double EdgeTest(int& x, int& y, int& snap, double* window, double* foot);
    // The depth at the pixel on a convex window polygon of count points, or -1.0 outside it.
    double PolygonTest(int& x, int& y, int count, double* window);
    // Fills a hit: no part, this entity's id, the kind, the screen position and the depth.
    void SetHit(int kind, double x, double y, double depth, ProbeInfo& info) const;

    long m_id = 0;
    double m_minX = 2147483647.0, m_minY = 2147483647.0;
    double m_maxX = -2147483648.0, m_maxY = -2147483648.0;
};

class HitTriangle : public HitEntity {
public:
    HitTriangle(long id, double* coordinates);
    HitTriangle(long id, float (*points)[3]);
    bool Probing(int& x, int& y, int& snap, ProbeInfo& info) override;

private:
    double m_vtx[9] = {};
};

class HitEdge : public HitEntity {
public:
    HitEdge(long id, double* coordinates);
    bool Probing(int& x, int& y, int& snap, ProbeInfo& info) override;

private:
    double m_vtx[6] = {};
};

class HitVertex : public HitEntity {
public:
    HitVertex(long id, double* coordinates, int& snap);
    bool Probing(int& x, int& y, int& snap, ProbeInfo& info) override;

private:
    double m_vtx[3] = {};
};

// A convex window polygon; it owns its points. Nothing loads polygons, so it is never hit by a probe.
class HitPolygon : public HitEntity {
public:
    HitPolygon(long id, int count, double* points);
    bool Probing(int& x, int& y, int& snap, ProbeInfo& info) override;

private:
    int m_count;
    std::unique_ptr<double[]> m_points;
};
