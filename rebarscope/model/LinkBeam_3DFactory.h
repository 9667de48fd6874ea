// The link-beam builder (entity types 61 and 7): a side extrusion whose top follows the host's
// elevations, or for sub-kind 1 a straight slope from the start top to the end top.
#pragma once

#include "rebarscope/model/FerroxFactory3D.h"

namespace rebarscope {

class T3DLinkBeam_Factory : public TFerroxExtend_Factory {
public:
    double Depth = 0;    // mm
    double StartTop = 0; // mm: top elevation at the axis start
    double EndTop = 0;   // mm: top elevation at the axis end
    TWXPolyline Axis;    // m: the axis as the solid holds it

    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
    double LinkBeamElevation(bool IsTop, bool NotSegmentEnd, double Value) const;
    // Two points per segment, with the top at both ends.
    void LinkBeamPoints(const TWXLine& Seg, TKObqPArray& Points) const;
    // The top elevation Dist metres along the axis, linear from StartTop to EndTop.
    double TopAt(double Dist) const;
};

void InitializeLinkBeam_3DFactory();

} // namespace rebarscope
