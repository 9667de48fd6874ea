// The builder of rafts: the raft's outline extruded up from its bottom elevation by its thickness.
#pragma once

#include "rebarscope/model/Face3DFactory.h"

namespace rebarscope {

class T3DRFD_Factory : public TCustomFace_Factory {
public:
    double GetHeight(const ComPtr<IEntDrawObj>& Edo) override;
    double GetBottom(const ComPtr<IEntDrawObj>& Edo) override;
    void AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor,
                     glscene::TGLExtrusionSolid& Solid) override;
};

void InitializeRFD_3DFactory();

} // namespace rebarscope
