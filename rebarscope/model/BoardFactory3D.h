// The builder of slabs: the outline extruded down from the slab's top elevation by its thickness, and, for
// an inclined slab, laid flat about its hinge edge, extruded and tilted back up about that edge.
#pragma once

#include "rebarscope/model/Edo3DObject.h"
#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

// Picks the builder of the slab kind that the drawing object answers, for one slab at a time.
class TBoard_FactoryManager : public T3DFactory {
public:
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override;
};

// Slabs inclined about one of their edges: the outline is stretched across the hinge to the slab's true
// length along the incline before it is tilted.
class T3DXJBoard_Factory : public T3DExtend_Factory {
public:
    void BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid) override;
    double GetHeight(const ComPtr<IEntDrawObj>& Edo) override;
    void AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor,
                     glscene::TGLExtrusionSolid& Solid) override;
    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
};

// The body of a slab of the second inclined kind. It keeps its tilt and hinge like the first kind, so that
// its openings can be laid out the same way; its outline is not stretched.
class T3DYZBoard : public T3DBoard {};

// Slabs of the second inclined kind: turned about the hinge without stretching.
class T3DYZBoard_Factory : public T3DExtend_Factory {
public:
    void BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid) override;
    double GetHeight(const ComPtr<IEntDrawObj>& Edo) override;
    void AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor,
                     glscene::TGLExtrusionSolid& Solid) override;
    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
};

void InitializeBoardFactory3D();

} // namespace rebarscope
