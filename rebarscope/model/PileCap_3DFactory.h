// The builder of pile caps: the cap's outline extruded up from its bottom elevation and tagged.
#pragma once

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class T3DPileCap_Factory : public T3DExtend_Factory {
public:
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
    // Nothing for a cap of sub-kind 1, which has no body.
    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
    double GetBottom(const ComPtr<IEntDrawObj>& Edo) override;
};

void InitializePileCap_3DFactory();

} // namespace rebarscope
