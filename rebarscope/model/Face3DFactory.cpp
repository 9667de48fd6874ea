// Sections from area outlines (IFaceEDO), in absolute plan coordinates.
#include "rebarscope/model/Face3DFactory.h"

#include "rebarscope/model/EdoGeometryIntf.h"

namespace rebarscope {

void TCustomFace_Factory::BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid) {
    ComPtr<IFaceEDO> face = win32::As<IFaceEDO>(Edo);
    TWXPoly poly;
    face->GetOutline(poly);
    BuildContour(poly, Solid);
}

} // namespace rebarscope
