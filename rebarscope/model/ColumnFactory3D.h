// The builder of columns: the plan section extruded upwards from the column's own bottom elevation.
#pragma once

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class T3DColumn_Factory : public T3DExtend_Factory {
public:
    void BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid) override;
    double GetHeight(const ComPtr<IEntDrawObj>& Edo) override;
    double GetBottom(const ComPtr<IEntDrawObj>& Edo) override;
};

void InitializeColumnFactory3D();

} // namespace rebarscope
