// The common base of the wall and beam builders: the solid is made and set up by the builder, then
// placed at the storey's building elevation, tagged and given the host's hint. The bodies along the axis
// keep their elevations relative to the host floor elevation.
#pragma once

#include "rebarscope/model/Edo3DObjectFerrox.h"
#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class TFerroxExtend_Factory : public T3DExtend_Factory {
public:
    // Catches nothing: a failure reaches the container, which makes no object of the element. A solid
    // interrupted on the way is freed with its bodies.
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
    virtual void SetupSolid(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid);

protected:
    // The host floor elevation in millimetres.
    double GivenElevationMM() const { return FloorInfo.GivenElevation * 1000; }
    // The top of the host floor on the host's elevation scale: where a beam given no elevation points lies.
    double FloorTopMM() const { return GivenElevationMM() + FloorInfo.Height * 1000; }
    // A property of Edo as a number; an empty or bad text counts as 0.
    static double PropNumber(const ComPtr<IEntDrawObj>& Edo, int32_t Code);
    static uint8_t SubKindOf(const ComPtr<IEntDrawObj>& Edo);
    // For an element without elevation points: both ends of every segment of Axis (metres, held by the
    // solid the procedure is given to) get Value.
    static TObliquePointsProc FlatPoints(const TWXPolyline& Axis, double Value);
};

} // namespace rebarscope
