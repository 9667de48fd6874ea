// The ring-beam builder (entity type 67): a side extrusion whose top follows the host's elevations.
#pragma once

#include "rebarscope/model/FerroxFactory3D.h"

namespace rebarscope {

class T3DRingBeam_Factory : public TFerroxExtend_Factory {
public:
    double Depth = 0; // mm

    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
    double RingBeamElevation(bool IsTop, bool NotSegmentEnd, double Value) const;
};

void InitializeRingBeam_3DFactory();

} // namespace rebarscope
