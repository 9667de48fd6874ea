// Embedded beams (entity type 62).
#include "rebarscope/model/EmbedBeam_3DFactory.h"

#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

std::unique_ptr<glscene::TGLExtrusionSolid> T3DEmbedBeam_Factory::NewSolid(const ComPtr<IEntDrawObj>& Edo) {
    ComPtr<IPolylineEDO> poly = As<IPolylineEDO>(Edo);
    TWXPolyline axis;
    poly->GetAxis(axis);
    const double w = poly->GetWidth() + 50, e = poly->GetOffset();
    Depth = PropNumber(Edo, PropCode::EmbeddedBeamDepth);
    ComPtr<IEntDrawObj> parent;
    poly->GetParent(parent);
    WallBottom = parent ? PropNumber(parent, PropCode::WallBottom) : 0;
    // Without a wall that answers as a polyline there is nothing to follow: the call below fails.
    ComPtr<IObliqueElevIntf> ob;
    As<IPolylineEDO>(parent)->GetOblique(ob);
    auto solid = std::make_unique<TPolyLineSideEx3DEDO>();
    solid->OnElevation = [this](bool IsTop, bool NotSegmentEnd, double Value) {
        return EmbedBeamElevation(IsTop, NotSegmentEnd, Value);
    };
    // The wall without elevation points stands the storey's height: the beam follows that flat top.
    if (!ob) solid->OnObliquePoints = FlatPoints(solid->Axis, FloorInfo.Height * 1000);
    solid->Setup(axis, ob, w, e);
    return solid;
}

double T3DEmbedBeam_Factory::EmbedBeamElevation(bool IsTop, bool, double Value) const {
    const double top = Value + WallBottom - GivenElevationMM();
    return IsTop ? top : top - Depth;
}

void InitializeEmbedBeam_3DFactory() {
    if (!FactoryTable[EntType::EmbeddedBeam])
        RegisterFactory(EntType::EmbeddedBeam, std::make_unique<T3DEmbedBeam_Factory>());
}

} // namespace rebarscope
