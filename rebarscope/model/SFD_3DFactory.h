// The builder of strip footings: a band round the footing's edge, standing on its own bottom elevation.
#pragma once

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class T3DSFD_Factory : public T3DExtend_Factory {
public:
    double GetHeight(const ComPtr<IEntDrawObj>& Edo) override;
    double GetBottom(const ComPtr<IEntDrawObj>& Edo) override;
};

void InitializeSFD_3DFactory();

} // namespace rebarscope
