// Rafts lie at their own bottom elevation, without the floor's elevation or a standard-floor offset.
#include "rebarscope/model/RFD_3DFactory.h"

#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

double T3DRFD_Factory::GetHeight(const ComPtr<IEntDrawObj>& Edo) {
    return StrictPropFloat(Edo, PropCode::RaftThickness) / 1000;
}

double T3DRFD_Factory::GetBottom(const ComPtr<IEntDrawObj>& Edo) {
    return LenientPropFloat(Edo, PropCode::RaftBottom) / 1000;
}

void T3DRFD_Factory::AfterCreate(const ComPtr<IEntDrawObj>&, const T3DFloorInfo&,
                                 glscene::TGLExtrusionSolid& Solid) {
    Solid.Position.Z = Bottom;
}

void InitializeRFD_3DFactory() {
    if (!FactoryTable[EntType::Raft]) RegisterFactory(EntType::Raft, std::make_unique<T3DRFD_Factory>());
}

} // namespace rebarscope
