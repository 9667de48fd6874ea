// Slab openings cut into the slab body that the relation store holds for their parent.
#include "rebarscope/model/BoardHoleFactory3D.h"

#include <cmath>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/BoardFactory3D.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

using glscene::TGLExtrusionSolid;

SceneObjectPtr T3DBoardHole_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    // The slab must have been built before its openings. If the store holds no body for the
    // parent, the cast gives null and the opening is passed over.
    auto* parent = dynamic_cast<TGLExtrusionSolid*>(
        ObjRelations->FindObject(Floor.FloorNo, Edo->GetParentID(), ParentEntTypeOf(Edo)));
    if (parent) BuildSection(Edo, *parent);
    return nullptr;
}

void T3DBoardHole_Factory::BuildSection(const ComPtr<IEntDrawObj>& Edo, TGLExtrusionSolid& Solid) {
    TWXPoly poly;
    ComPtr<ISectionEDO> section;
    ComPtr<IFaceEDO> face;
    // A section outline takes precedence over a face outline; an object with neither leaves the
    // slab unchanged.
    if (win32::Supports(Edo, section))
        section->GetOutline(poly);
    else if (win32::Supports(Edo, face))
        face->GetOutline(poly);
    else
        return;
    auto* board = dynamic_cast<T3DBoard*>(&Solid);
    // The hinge data exists only on T3DBoard, so any other extruded parent is refused with an
    // exception.
    if (!board) throw vcl::EInvalidCast("板洞所在的板不是板体");
    const TWPoint origin = board->GetOrigin();
    // These are the same turn and move that laid the slab's own outline on its hinge, so both
    // contours share one frame.
    TCPoint2D::RotatePoly(poly, origin, -board->GetAngle());
    TCSeg2DSet::MovePoly(poly, origin, WPoint(0, 0));
    // Only the first slab kind stretches its outline along the incline.
    const double c = std::cos(board->Slope);
    // A flat slab has slope 0 and cosine 1, which changes nothing. At slope 0.3 an opening edge
    // 1500 mm from the hinge moves to about 1566 mm.
    if (c != 0 && !dynamic_cast<T3DYZBoard*>(board))
        for (TWXPoint& v : poly)
            if (v.Kind == ekLine) v.Y = v.Y / c;
    BuildContour(poly, Solid);
    // The slab's body already exists, so it has to be told that its contours changed.
    Solid.StructureChanged();
}

void InitializeBoardHoleFactory3D() {
    if (!FactoryTable[EntType::SlabHole])
        RegisterFactory(EntType::SlabHole, std::make_unique<T3DBoardHole_Factory>());
}

} // namespace rebarscope
