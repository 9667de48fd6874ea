// Pile caps lie at their bottom elevation, without the floor's elevation or a standard-floor offset. Their
// build is not guarded: a failure reaches the container, which leaves the cap out.
#include "rebarscope/model/PileCap_3DFactory.h"

#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

using glscene::TGLExtrusionSolid;

namespace {
// Sub-kinds of a cap: 1 builds nothing, 5 takes its outline from the face interface, and the rest
// use the section interface.
constexpr uint8_t NoBody = 1;
constexpr uint8_t ByFace = 5;
} // namespace

// Builds the solid with its base at height 0, then lifts it to the bottom elevation. FloorInfo is
// stored first because the tag is made from it. A cap without a body returns null before any
// tagging.
SceneObjectPtr T3DPileCap_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    std::unique_ptr<TGLExtrusionSolid> solid = NewSolid(Edo);
    if (!solid) return nullptr;
    solid->Translate(0, 0, GetBottom(Edo));
    GetHintText(Edo, solid->Hint);
    TagSceneObject(solid.get(), Edo, FloorInfo);
    return solid;
}

std::unique_ptr<TGLExtrusionSolid> T3DPileCap_Factory::NewSolid(const ComPtr<IEntDrawObj>& Edo) {
    const uint8_t subKind = SubKindOf(Edo);
    if (subKind == NoBody) return nullptr;
    auto solid = std::make_unique<TGLExtrusionSolid>();
    // The end faces are added to the parts already set, so the extrusion is closed at bottom and
    // top.
    solid->SetParts(solid->Parts() | glscene::espStartPolygon | glscene::espStopPolygon);
    ComPtr<IPropValues> values;
    Edo->GetPropValues(values);
    // Millimetres become metres: a height of 800 gives 0.8, so a cap with its bottom at -4.6 ends
    // at -3.8.
    solid->SetHeight(values->GetFloat(PropCode::PileCapHeightFloat) / 1000);
    TWXPoly poly;
    if (subKind == ByFace)
        win32::As<IFaceEDO>(Edo)->GetOutline(poly);
    else
        win32::As<ISectionEDO>(Edo)->GetOutline(poly);
    BuildContour(poly, *solid);
    return solid;
}

double T3DPileCap_Factory::GetBottom(const ComPtr<IEntDrawObj>& Edo) {
    return LenientPropFloat(Edo, PropCode::PileCapBottom) / 1000;
}

void InitializePileCap_3DFactory() {
    // A builder already registered for this type is kept, so repeated calls change nothing.
    if (!FactoryTable[EntType::PileCap])
        RegisterFactory(EntType::PileCap, std::make_unique<T3DPileCap_Factory>());
}

} // namespace rebarscope
