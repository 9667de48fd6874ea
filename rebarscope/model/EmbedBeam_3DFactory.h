// The embedded-beam builder (entity type 62): a beam inside a wall, 50 mm wider than given, whose top
// follows the top of its wall.
#pragma once

#include "rebarscope/model/FerroxFactory3D.h"

namespace rebarscope {

class T3DEmbedBeam_Factory : public TFerroxExtend_Factory {
public:
    double Depth = 0;      // mm
    double WallBottom = 0; // mm: the bottom elevation of the wall holding the beam

    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
    double EmbedBeamElevation(bool IsTop, bool NotSegmentEnd, double Value) const;
};

void InitializeEmbedBeam_3DFactory();

} // namespace rebarscope
