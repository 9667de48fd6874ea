// The 2D probe: a grid of square screen cells over the window, each listing the projected triangles,
// edges and vertices whose screen boxes touch it; a probe at a pixel asks only the entities of its cell.
// It works on the current OpenGL state and in window coordinates whose y counts down from the top.
#pragma once

#include "gfxprobe/source/GfxProbe.h"
#include "gfxprobe/source/HitEntity.h"

#include <memory>

// The entities of one cell (not owned).
class ProbeCell {
public:
    void AddHitEntity(HitEntity* entity) { m_entities.push_back(entity); }
    // Asks the cell's entities in order; answers whether out holds a record.
    bool Probing(int& x, int& y, int& snap, std::list<ProbeInfo>& out);
    const std::list<HitEntity*>& Entities() const { return m_entities; }

private:
    // Inserts before the first deeper record: equal depths keep their arrival order.
    void pvAddIdList(ProbeInfo& info, std::list<ProbeInfo>& out);

    std::list<HitEntity*> m_entities;
    std::list<HitEntity*>::iterator m_cursor;
};

class GfxProbe2D : public GfxProbe {
public:
    GfxProbe2D();
    ~GfxProbe2D() override;

    bool Interrogate(int kind, CPos3D_T<double> point, double tolerance, std::list<ProbeInfo>& out) override;
    // Builds the grid: divisions cells (1 to 50) along the longer side of the screen extent. The extent is
    // the window projection of the world box, or the viewport when the box is empty.
    bool Open(int divisions, int snap) override;
    int GetSnapPixel() const override { return m_snap; }
    bool Probing(IDraw3DDevice* device, int x, int y, std::list<ProbeInfo>& out,
                 const IObjectTransformationContext* context) override;
    void Close() override {}
    void SetIDraw3DDevice(IDraw3DDevice*) override {}
    // Each takes ids and world coordinates (9, 6 or 3 per id), projects them with the matrices Open read
    // and registers the entities in the grid.
    void Triangles(std::vector<long>& ids, std::vector<double>& coords) override;
    void Edges(std::vector<long>& ids, std::vector<double>& coords) override;
    void Vertices(std::vector<long>& ids, std::vector<double>& coords) override;
    using GfxProbe::Edges;
    using GfxProbe::Triangles;
    using GfxProbe::Vertices;
    void CleanUp() override;

    // The world box whose projection the next Open covers (8 corners of x, y, z).
    void SetWorldBox(const double (&corners)[8][3]);

protected:
    void pvSetViewMtx();
    bool pvSetBuffer();
    bool pvCreateBuffer();
    void pvCalcRowCol(double x, double y, int& row, int& column) const;
    void pvWorldToScreen(double x, double y, double z, double* window) const;
    void pvWorldToScreen(const double* point, double* window) const;
    // A new array of the window points of count world points.
    std::unique_ptr<double[]> pvXFormVtxList(int count, float (*points)[3]) const;
    void pvFillInBuffer(HitEntity* entity);

    int m_snap = 2;
    int m_divisions = 5;
    double m_extent[4] = {2147483647.0, 2147483647.0, -2147483648.0, -2147483648.0}; // min x, y, max x, y
    double m_worldBox[8][3] = {};
    double m_cellSize = 1.0;
    int m_columnCount = 0;
    int m_rowCount = 0;
    double m_modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int m_viewport[4] = {0, 0, 1, 1};
    std::vector<std::vector<ProbeCell>> m_rows;
    std::list<std::unique_ptr<HitEntity>> m_entities;

private:
    // The window points of count items of per points each, or nothing when the counts do not fit.
    bool pvProject(const std::vector<long>& ids, const std::vector<double>& coords, int per,
                   std::vector<double>& window) const;
};
