// The wall builder: a side extrusion along the wall's axis whose bottom is the wall's own bottom
// elevation and whose top lies the host's values above it.
#pragma once

#include "rebarscope/model/FerroxFactory3D.h"

namespace rebarscope {

class T3DWall_Factory : public TFerroxExtend_Factory {
public:
    double Bottom = 0; // mm: the wall's bottom elevation

    std::unique_ptr<glscene::TGLExtrusionSolid> NewSolid(const ComPtr<IEntDrawObj>& Edo) override;
    double WallElevation(bool IsTop, bool NotSegmentEnd, double Value) const;
};

// Puts the wall builder into the factory table.
void InitializeWall_3DFactory();

} // namespace rebarscope
