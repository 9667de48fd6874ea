// The builder of grid axes: each axis becomes a red line strip lying in the plane Z = 0, whatever floor it
// belongs to.
#pragma once

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class T3DAxis_Factory : public T3DFactory {
public:
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
};

// Registers the axis builder for its entity type (the library's initialisation).
void InitializeAxisFactory3D();

} // namespace rebarscope
