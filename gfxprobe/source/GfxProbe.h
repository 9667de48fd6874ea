// The probe facade: makes the probe of a kind (1 the 3D probe, 2 the 2D probe) and hands every call to it.
// A facade of any other kind has no probe: it answers false, 0 or nothing.
#pragma once

#include "gfxprobe/source/IGfxProbe.h"

#include <memory>

class GfxProbe : public IGfxProbe {
public:
    explicit GfxProbe(int kind = 1);
    ~GfxProbe() override;
    GfxProbe(const GfxProbe&) = delete;
    GfxProbe& operator=(const GfxProbe&) = delete;

    bool Interrogate(int kind, CPos3D_T<double> point, double tolerance, std::list<ProbeInfo>& out) override;
    bool Open(int divisions, int snap) override;
    int GetSnapPixel() const override;
    bool Probing(IDraw3DDevice* device, int x, int y, std::list<ProbeInfo>& out,
                 const IObjectTransformationContext* context) override;
    void Close() override;
    void SetIDraw3DDevice(IDraw3DDevice* device) override;
    void Triangles(long part, IBodyMesh* body) override;
    void Triangles(long part, const std::map<long, CGeometryMesh*>& meshes) override;
    void Triangles(std::vector<long>& ids, std::vector<double>& coords) override;
    void Edges(long part, const std::map<long, CPolyline*>& polylines) override;
    void Edges(std::vector<long>& ids, std::vector<double>& coords) override;
    void Vertices(long part, const std::map<long, CPos3D_T<double>>& points) override;
    void Vertices(std::vector<long>& ids, std::vector<double>& coords) override;
    bool IsThereAnyGeometryCorrespondingToPart(long part) const override;
    void MarkDelete(long part) override;
    void DeleteMarkedEntities(IProgressMonitor* monitor) override;
    void CleanUp() override;

protected:
    // The probe kinds build their facade base with this kind: they are the inner probes themselves.
    static constexpr int kInnerProbe = 0;

    std::unique_ptr<IGfxProbe> m_pProbe;
};
