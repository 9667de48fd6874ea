// Columns: section outline, height and bottom read strictly, so that a column with a missing or broken
// height or bottom is left out rather than drawn flat or at the wrong level.
#include "rebarscope/model/ColumnFactory3D.h"

#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

void T3DColumn_Factory::BuildSection(const ComPtr<IEntDrawObj>& Edo, glscene::TGLExtrusionSolid& Solid) {
    ComPtr<ISectionEDO> section = win32::As<ISectionEDO>(Edo);
    TWXPoly poly;
    section->GetOutline(poly);
    PolyToContour(poly, Solid);
}

double T3DColumn_Factory::GetHeight(const ComPtr<IEntDrawObj>& Edo) {
    return StrictPropFloat(Edo, PropCode::ColumnHeight) / 1000;
}

double T3DColumn_Factory::GetBottom(const ComPtr<IEntDrawObj>& Edo) {
    return StrictPropFloat(Edo, PropCode::ColumnBottom) / 1000 + GetStdFloorOffset();
}

void InitializeColumnFactory3D() {
    if (!FactoryTable[EntType::Column])
        RegisterFactory(EntType::Column, std::make_unique<T3DColumn_Factory>());
}

} // namespace rebarscope
