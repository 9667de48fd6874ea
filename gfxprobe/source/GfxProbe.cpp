// The facade's forwarding.
#include "gfxprobe/source/GfxProbe.h"

#include "gfxprobe/source/GfxProbe2D.h"
#include "gfxprobe/source/GfxProbe3D.h"
#include "platform/zorvik/Assert.h"

// Forwards each probe call to the one inner probe that the constructor picks by kind. GfxProbe2D
// itself derives from this class and builds its base with kind 0, which matches neither test; any
// matching kind there would make probes construct further probes without end. No method here
// replaces m_pProbe, so its null test guards each forward for the kinds that have none.
GfxProbe::GfxProbe(int kind) {
    if (kind == 1) m_pProbe = std::make_unique<GfxProbe3D>();
    if (kind == 2) m_pProbe = std::make_unique<GfxProbe2D>();
}

GfxProbe::~GfxProbe() = default;

bool GfxProbe::Interrogate(int kind, CPos3D_T<double> point, double tolerance, std::list<ProbeInfo>& out) {
    const CPos3D_T<double> copy = point;
    return m_pProbe ? m_pProbe->Interrogate(kind, copy, tolerance, out) : false;
}

bool GfxProbe::Open(int divisions, int snap) {
    return m_pProbe ? m_pProbe->Open(divisions, snap) : false;
}

int GfxProbe::GetSnapPixel() const {
    return m_pProbe ? m_pProbe->GetSnapPixel() : 0;
}

// Without a probe, out is not cleared and may still hold an earlier result, so callers must go by
// the return value.
bool GfxProbe::Probing(IDraw3DDevice* device, int x, int y, std::list<ProbeInfo>& out,
                       const IObjectTransformationContext* context) {
    return m_pProbe ? m_pProbe->Probing(device, x, y, out, context) : false;
}

void GfxProbe::Close() {
    if (m_pProbe) m_pProbe->Close();
}

void GfxProbe::SetIDraw3DDevice(IDraw3DDevice* device) {
    if (m_pProbe) m_pProbe->SetIDraw3DDevice(device);
}

void GfxProbe::Triangles(long part, IBodyMesh* body) {
    if (m_pProbe) m_pProbe->Triangles(part, body);
}

void GfxProbe::Triangles(long part, const std::map<long, CGeometryMesh*>& meshes) {
    if (m_pProbe) m_pProbe->Triangles(part, meshes);
}

// The arrays pass through unchecked; matching their sizes is left to the probe, as GfxProbe2D does
// in pvProject.
void GfxProbe::Triangles(std::vector<long>& ids, std::vector<double>& coords) {
    if (m_pProbe) m_pProbe->Triangles(ids, coords);
}

void GfxProbe::Edges(long part, const std::map<long, CPolyline*>& polylines) {
    if (m_pProbe) m_pProbe->Edges(part, polylines);
}

void GfxProbe::Edges(std::vector<long>& ids, std::vector<double>& coords) {
    if (m_pProbe) m_pProbe->Edges(ids, coords);
}

void GfxProbe::Vertices(long part, const std::map<long, CPos3D_T<double>>& points) {
    if (m_pProbe) m_pProbe->Vertices(part, points);
}

void GfxProbe::Vertices(std::vector<long>& ids, std::vector<double>& coords) {
    if (m_pProbe) m_pProbe->Vertices(ids, coords);
}

// The null test is still needed after the assertion, for when execution continues past it.
bool GfxProbe::IsThereAnyGeometryCorrespondingToPart(long part) const {
    CORE_ASSERT_IN("GfxProbe", m_pProbe);
    return m_pProbe ? m_pProbe->IsThereAnyGeometryCorrespondingToPart(part) : false;
}

void GfxProbe::MarkDelete(long part) {
    if (m_pProbe) m_pProbe->MarkDelete(part);
}

void GfxProbe::DeleteMarkedEntities(IProgressMonitor* monitor) {
    if (m_pProbe) m_pProbe->DeleteMarkedEntities(monitor);
}

// m_pProbe itself stays, so later calls still reach the same probe.
void GfxProbe::CleanUp() {
    if (m_pProbe) m_pProbe->CleanUp();
}
