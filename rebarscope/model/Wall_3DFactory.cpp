// Walls (entity type 60).
#include "rebarscope/model/Wall_3DFactory.h"

#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

// Builds the side extrusion from the host's axis, width and offset. Heights come from a callback
// into this factory, which reads Bottom at the time of the call, so Bottom belongs to the wall
// built last and is set before anything else here.
std::unique_ptr<glscene::TGLExtrusionSolid> T3DWall_Factory::NewSolid(const ComPtr<IEntDrawObj>& Edo) {
    Bottom = PropNumber(Edo, PropCode::WallBottom);
    ComPtr<IPolylineEDO> poly = As<IPolylineEDO>(Edo);
    TWXPolyline axis;
    poly->GetAxis(axis);
    const double w = poly->GetWidth(), e = poly->GetOffset();
    ComPtr<IObliqueElevIntf> ob;
    poly->GetOblique(ob);
    auto solid = std::make_unique<TPolyLineSideEx3DEDO>();
    solid->OnElevation = [this](bool IsTop, bool NotSegmentEnd, double Value) {
        return WallElevation(IsTop, NotSegmentEnd, Value);
    };
    // A wall without elevation points stands flat, the storey's height above its bottom.
    if (!ob) solid->OnObliquePoints = FlatPoints(solid->Axis, FloorInfo.Height * 1000);
    solid->Setup(axis, ob, w, e);
    return solid;
}

double T3DWall_Factory::WallElevation(bool IsTop, bool, double Value) const {
    // Value counts from the wall's bottom: with Bottom 3000, Value 2800 and a given elevation of
    // 3000, the top is 2800 and the bottom 0. The bottom ignores Value, so it stays level under a
    // sloping top.
    return IsTop ? Bottom + Value - GivenElevationMM() : Bottom - GivenElevationMM();
}

void InitializeWall_3DFactory() {
    if (!FactoryTable[EntType::Wall]) RegisterFactory(EntType::Wall, std::make_unique<T3DWall_Factory>());
}

} // namespace rebarscope
