// The beam builder (entity type 15): beams of sub-kinds 1 and 2 are their cross-section pushed along a
// straight axis; the others are side extrusions built span by span, or whole when they have no spans.
#pragma once

#include "rebarscope/model/FerroxFactory3D.h"

namespace rebarscope {

class T3DBeam_Factory : public TFerroxExtend_Factory {
public:
    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
    // The beam's depth in metres.
    double GetHeight(const ComPtr<IEntDrawObj>& Edo) override;
    static bool HasArcSegment(const TWXPolyline& Axis);
};

void InitializeBeam_3DFactory();

} // namespace rebarscope
