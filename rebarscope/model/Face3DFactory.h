// The base of the builders whose section is an area outline given in plan.
#pragma once

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class TCustomFace_Factory : public T3DExtend_Factory {
public:
    void BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid) override;
};

} // namespace rebarscope
