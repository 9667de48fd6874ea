// The probe interface: what every probe kind answers. Geometry is loaded part by part; searches answer
// lists of ProbeInfo, nearest first.
#pragma once

#include "gfxprobe/source/ProbeInfo.h"
#include "platform/zorvik/Geom3D.h"

#include <list>
#include <map>
#include <vector>

class IDraw3DDevice;
class IBodyMesh;
class CGeometryMesh;
class CPolyline;
class IProgressMonitor;
class IObjectTransformationContext;

class IGfxProbe {
public:
    // Entities of one kind (0 triangles, 1 edges, 2 vertices) within tolerance of a world point.
    virtual bool Interrogate(int kind, CPos3D_T<double> point, double tolerance,
                             std::list<ProbeInfo>& out) = 0;
    virtual ~IGfxProbe() = default;
    virtual bool Open(int divisions, int snap) = 0;
    virtual int GetSnapPixel() const = 0;
    // Entities under the caller's window pixel (y counting down from the top).
    virtual bool Probing(IDraw3DDevice* device, int x, int y, std::list<ProbeInfo>& out,
                         const IObjectTransformationContext* context) = 0;
    virtual void Close() = 0;
    virtual void SetIDraw3DDevice(IDraw3DDevice* device) = 0;
    virtual void Triangles(long part, IBodyMesh* body) = 0;
    virtual void Triangles(long part, const std::map<long, CGeometryMesh*>& meshes) = 0;
    virtual void Triangles(std::vector<long>& ids, std::vector<double>& coords) = 0;
    virtual void Edges(long part, const std::map<long, CPolyline*>& polylines) = 0;
    virtual void Edges(std::vector<long>& ids, std::vector<double>& coords) = 0;
    virtual void Vertices(long part, const std::map<long, CPos3D_T<double>>& points) = 0;
    virtual void Vertices(std::vector<long>& ids, std::vector<double>& coords) = 0;
    virtual bool IsThereAnyGeometryCorrespondingToPart(long part) const = 0;
    virtual void MarkDelete(long part) = 0;
    virtual void DeleteMarkedEntities(IProgressMonitor* monitor) = 0;
    virtual void CleanUp() = 0;
};
