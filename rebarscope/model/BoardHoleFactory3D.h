// The builder of slab openings: an opening has no body of its own; its outline becomes one more contour of
// the slab it belongs to, laid out in the slab's hinge frame, which the slab's extrusion draws as a hole.
#pragma once

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

class T3DBoardHole_Factory : public T3DExtend_Factory {
public:
    // Always nothing: the opening changes its slab's body.
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
    // Solid is the slab's body.
    void BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid) override;
};

void InitializeBoardHoleFactory3D();

} // namespace rebarscope
