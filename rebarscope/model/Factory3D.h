// The element builders' framework: the table of one builder (factory) per entity type, the factory base
// classes with the two standard build sequences (an extruded body and a body of revolution), and the
// conversion of the host's outlines (millimetres, straight and arc edges) into the contours and arc node
// rows of the scene library (metres).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/glscene/GLExtrusion.h"
#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/model/EntDrawObjIntf.h"
#include "rebarscope/model/Floors3D.h"

namespace rebarscope {

// An outline or edge from the host that cannot be drawn: an edge-kind byte outside 0..5, or an arc whose
// radius is too short for its chord. The build sequences turn it into "no object".
class EOutlineError : public EGeoError {
public:
    using EGeoError::EGeoError;
};

// How the scene library's arc generator is asked for an edge: 5 x Steps equal segments from StartAngle
// to StopAngle (degrees, counter-clockwise) round Center at Radius (metres).
struct TArcParams {
    double StartAngle = 0;
    double StopAngle = 0;
    double Radius = 0;
    int32_t Steps = 0;
    std::array<float, 3> Center{0, 0, 0};
};

using SceneObjectPtr = std::unique_ptr<glscene::TGLBaseSceneObject>;

class T3DFactory {
public:
    virtual ~T3DFactory() = default;

    // The floor record being built; set at the start of every CreateObject.
    T3DFloorInfo FloorInfo;

    // Where the element stands by default: the floor's building elevation (metres).
    virtual double GetElevation();
    // The scene object for Edo on Floor, or nothing. Every factory class provides it.
    virtual SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) = 0;

    // The host's hint text for Edo, from the drawing objects of the floor currently loaded.
    void GetHintText(const ComPtr<IEntDrawObj>& Edo, std::string& Text);
    // The same into a scene object's hint, which keeps what it had when the host has no hint.
    void GetHintText(const ComPtr<IEntDrawObj>& Edo, glscene::TGLObjectText& Text);
    // How far the storey being built lies above the first storey of its standard-floor group (metres).
    double GetStdFloorOffset();
};

// Extruded bodies: a plan section pushed up by a height.
class T3DExtend_Factory : public T3DFactory {
public:
    // What the current CreateObject asked for, in metres.
    float Height = 0;
    float Bottom = 0;

    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;

    // One contour: the band of Width round Seg, its centre line Offset to the right of the edge (all
    // millimetres).
    virtual void BuildSectionFromSeg(const TWXLine& Seg, glscene::TGLExtrusionSolid& Solid, double Width,
                                     double Offset);
    virtual void BuildContour(const TWXPoly& Poly, glscene::TGLExtrusionSolid& Solid);
    // By default Edo is one edge with a width (ILineEDO).
    virtual void BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid);
    virtual double GetHeight(const ComPtr<IEntDrawObj>& Edo);
    virtual void AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor,
                             glscene::TGLExtrusionSolid& Obj);
    virtual std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo);
    virtual double GetBottom(const ComPtr<IEntDrawObj>& Edo);
};

// Bodies of revolution: a profile of (radius, height) nodes in metres turned about the vertical.
class TExtendPath_Factroy : public T3DFactory {
public:
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;

    virtual void BuildProfile(const ComPtr<IEntDrawObj>& Edo, glscene::TGLRevolutionSolid& Solid);
    // False: Edo gives no body.
    virtual bool PrepareSolid(const ComPtr<IEntDrawObj>& Edo, glscene::TGLRevolutionSolid& Solid);
    virtual void AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor,
                             glscene::TGLRevolutionSolid& Solid);
};

// One slot per entity type byte; empty slots hold nothing. The table owns its factories; it is filled
// while the library initialises and emptied when it finalises.
extern std::array<std::unique_ptr<T3DFactory>, 256> FactoryTable;

// Frees the factory in slot EntType, if any, and stores Factory there.
void RegisterFactory(uint8_t EntType, std::unique_ptr<T3DFactory> Factory);
void FreeAllFactories();

// Appends Poly as a new counter-clockwise contour of Solid. Raises EOutlineError for a vertex kind
// outside 0..5 or an arc edge without a circle.
void PolyToContour(const TWXPoly& Poly, glscene::TGLExtrusionSolid& Solid);
// The arc generator's parameters for an arc edge (millimetres). Raises EOutlineError for an edge that is
// not an arc or has no circle.
TArcParams LineToArcParams(const TWXLine& Edge);

void ScalePolyToMetres(TWXPoly& Poly);
void ScaleLineToMetres(TWXLine& Edge);
void ScaleLineToMM(TWXLine& Edge);

// Property Code of Edo as a length in millimetres. The strict reading raises vcl::EConvertError on a text
// that is no number; the lenient one reads it as 0.
double StrictPropFloat(const ComPtr<IEntDrawObj>& Edo, int32_t Code);
double LenientPropFloat(const ComPtr<IEntDrawObj>& Edo, int32_t Code);
// Edo's entity, and its entity type and sub-kind.
ComPtr<IEntity> EntityOf(const ComPtr<IEntDrawObj>& Edo);
uint8_t EntTypeOf(const ComPtr<IEntDrawObj>& Edo);
uint8_t SubKindOf(const ComPtr<IEntDrawObj>& Edo);
// The entity type of Edo's parent drawing object; 0 without one (-1 for ParentEntTypeOrNone).
uint8_t ParentEntTypeOf(const ComPtr<IEntDrawObj>& Edo);
int32_t ParentEntTypeOrNone(const ComPtr<IEntDrawObj>& Edo);

// The unit's share of the library's finalisation.
void FinalizeFactory3D();

} // namespace rebarscope
