// The common build sequence of the wall and beam builders.
#include "rebarscope/model/FerroxFactory3D.h"

#include "rebarscope/geometry/PolyLine2D.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/EntityIntf.h"

namespace rebarscope {

// Builds one wall or beam: the derived builder's NewSolid makes the body, SetupSolid places it,
// and the tag and the host's hint follow. FloorInfo is stored first because the elevation helpers
// that builders use read it. When NewSolid gives nothing, the result is empty and the later steps
// are skipped.
SceneObjectPtr TFerroxExtend_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo,
                                                   const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    std::unique_ptr<glscene::TGLExtrusionSolid> solid = NewSolid(Edo);
    if (!solid) return nullptr;
    SetupSolid(Edo, *solid);
    TagSceneObject(solid.get(), Edo, FloorInfo);
    GetHintText(Edo, solid->Hint);
    return solid;
}

void TFerroxExtend_Factory::SetupSolid(const ComPtr<IEntDrawObj>&, glscene::TGLExtrusionSolid& Solid) {
    Solid.Position = {0, 0, GetElevation()};
}

double TFerroxExtend_Factory::PropNumber(const ComPtr<IEntDrawObj>& Edo, int32_t Code) {
    std::string text;
    Edo->GetPropText(Code, text);
    return StrToFloatOrZero(text);
}

uint8_t TFerroxExtend_Factory::SubKindOf(const ComPtr<IEntDrawObj>& Edo) {
    return EntityOf(Edo)->GetSubKind();
}

TObliquePointsProc TFerroxExtend_Factory::FlatPoints(const TWXPolyline& Axis, double Value) {
    // Axis is held by reference and must outlive the returned procedure; Value is copied.
    return [&Axis, Value](const TWXLine& Seg, TKObqPArray& Points) {
        FlatObliquePoints(Axis, Seg, Value, Points);
    };
}

} // namespace rebarscope
