// Ring beams (entity type 67).
#include "rebarscope/model/RingBeam_3DFactory.h"

#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

// Builds the side extrusion from the host's axis, width and offset, with flat points at the
// floor's top when the host gives no oblique elevations. Heights come from a callback into this
// factory, which reads Depth at the time of the call; the next NewSolid overwrites Depth.
std::unique_ptr<glscene::TGLExtrusionSolid> T3DRingBeam_Factory::NewSolid(const ComPtr<IEntDrawObj>& Edo) {
    ComPtr<IPolylineEDO> poly = As<IPolylineEDO>(Edo);
    TWXPolyline axis;
    poly->GetAxis(axis);
    const double w = poly->GetWidth(), e = poly->GetOffset();
    Depth = PropNumber(Edo, PropCode::BeamDepth);
    ComPtr<IObliqueElevIntf> ob;
    poly->GetOblique(ob);
    auto solid = std::make_unique<TPolyLineSideEx3DEDO>();
    if (!ob) solid->OnObliquePoints = FlatPoints(solid->Axis, FloorTopMM());
    solid->OnElevation = [this](bool IsTop, bool NotSegmentEnd, double Value) {
        return RingBeamElevation(IsTop, NotSegmentEnd, Value);
    };
    solid->Setup(axis, ob, w, e);
    return solid;
}

double T3DRingBeam_Factory::RingBeamElevation(bool IsTop, bool, double Value) const {
    // With Value 3300, a given elevation of 3000 and Depth 400, the top is 300 and the bottom
    // -100.
    const double top = Value - GivenElevationMM();
    return IsTop ? top : top - Depth;
}

void InitializeRingBeam_3DFactory() {
    if (!FactoryTable[EntType::RingBeam])
        RegisterFactory(EntType::RingBeam, std::make_unique<T3DRingBeam_Factory>());
}

} // namespace rebarscope
