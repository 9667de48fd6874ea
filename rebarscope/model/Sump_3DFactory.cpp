// Sumps as holes in the rafts they lie in. The outline is clipped to each raft: a contour reaching outside
// its raft would be drawn there as a solid block (odd winding), and a contour given twice would cancel out.
#include "rebarscope/model/Sump_3DFactory.h"

#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/FloorMemo.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

using glscene::TGLExtrusionSolid;

namespace {

// Cuts sump outlines into raft bodies that already exist instead of building a body. CreateObject
// looks up the parent's solid in ObjRelations and adds the sump's share to it, then does the same
// for the floor's other rafts that the outline crosses. SumpPartsInRaft works out each share by
// polygon differences, and AddParts turns the pieces into contours of the solid. The polygon tests
// all use this one tolerance.
constexpr double Tol = 0.001;

void AddParts(T3DExtend_Factory& F, const TWXPoly& Sump, const TWXPoly* Raft, TGLExtrusionSolid& Body) {
    const TWXPolyArray parts = Raft ? SumpPartsInRaft(Sump, *Raft) : TWXPolyArray{Sump};
    for (const TWXPoly& part : parts)
        F.BuildContour(part, Body);
    // Called once after the last contour, so the solid is told of the change with its outline
    // complete.
    Body.StructureChanged();
}

} // namespace

// Finds the intersection with differences alone: first the pieces of the sump outside the raft,
// then the sump less those pieces. For a sump from 0 to 10 and a raft starting at 4, the outside
// piece is 0 to 4 and the result 4 to 10.
TWXPolyArray SumpPartsInRaft(const TWXPoly& Sump, const TWXPoly& Raft) {
    TWXPolyArray outside;
    switch (TCSeg2DSet::Difference(Sump, Raft, Tol, outside)) {
    // The raft took nothing away, so the sump lies wholly outside it and there is nothing to cut.
    case dsUnchanged:
        return {};
    // Nothing is left outside the raft, so the whole outline is the hole. A failed difference also
    // falls back to the whole outline.
    case dsCovered:
    case dsFailed:
        return {Sump};
    case dsCut:
        break;
    }
    // What lies inside is the sump less every piece outside.
    TWXPolyArray inside{Sump};
    // Each round takes one outside piece away from everything kept so far, so a piece may be split
    // again in a later round.
    for (const TWXPoly& out : outside) {
        TWXPolyArray next;
        for (const TWXPoly& piece : inside) {
            TWXPolyArray rest;
            switch (TCSeg2DSet::Difference(piece, out, Tol, rest)) {
            case dsCut:
                next.insert(next.end(), rest.begin(), rest.end());
                break;
            // The piece lies entirely in the outside part, so it is dropped.
            case dsCovered:
                break;
            case dsUnchanged:
            case dsFailed:
                next.push_back(piece);
                break;
            }
        }
        inside = std::move(next);
    }
    return inside;
}

SceneObjectPtr TSump_3DFactory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    const int32_t parentID = Edo->GetParentID();
    const uint8_t parentType = ParentEntTypeOf(Edo);
    auto* host =
        dynamic_cast<TGLExtrusionSolid*>(ObjRelations->FindObject(Floor.FloorNo, parentID, parentType));
    // The parent's body has to be built and recorded before its sumps; without it no raft is
    // changed, not even the crossed ones.
    if (!host) return nullptr;
    ComPtr<ISectionEDO> section;
    if (!win32::Supports(Edo, section)) return nullptr;
    TWXPoly poly;
    section->GetOutline(poly);

    ComPtr<IEntDrawObj> parent;
    Edo->GetParent(parent);
    ComPtr<IFaceEDO> parentFace;
    TWXPoly parentOutline;
    const bool parentHasOutline = parent && win32::Supports(parent, parentFace);
    if (parentHasOutline) parentFace->GetOutline(parentOutline);
    // A parent without an outline to clip against gets the whole sump.
    AddParts(*this, poly, parentHasOutline ? &parentOutline : nullptr, *host);

    ComPtr<IEDOContainer> edos;
    GlobalAppInfo->GetEDOContainer(edos);
    std::vector<TFloorMemo::TRaft> own;
    const std::vector<TFloorMemo::TRaft>& rafts = TFloorMemo::Rafts(own, [&] {
        std::vector<TFloorMemo::TRaft> faces;
        ComPtr<IEDOList> list;
        edos->GetDrawObjs(EntType::Raft, list);
        for (int32_t i = 0; list && i < list->GetCount(); ++i) {
            ComPtr<IEntDrawObj> raft;
            list->GetItem(i, raft);
            ComPtr<IFaceEDO> face;
            if (!raft || !win32::Supports(raft, face)) continue;
            TFloorMemo::TRaft r;
            face->GetOutline(r.Outline);
            r.ID = raft->GetID();
            faces.push_back(std::move(r));
        }
        return faces;
    });
    struct Crossing {
        int32_t ID;
        // Points into rafts instead of copying, so that list must stay unchanged until the last
        // AddParts below.
        const TWXPoly* Outline;
    };
    std::vector<Crossing> crossing;
    for (const TFloorMemo::TRaft& raft : rafts) {
        // The parent already has its part; a second copy of it would close the hole again.
        if (raft.ID == parentID) continue;
        if (TCSeg2DSet::PolygonRelation(poly, raft.Outline, Tol) == prCrossing)
            crossing.push_back({raft.ID, &raft.Outline});
    }
    for (const Crossing& c : crossing) {
        ComPtr<IEntDrawObj> raft;
        edos->FindDrawObj(c.ID, raft);
        if (!raft) break;
        auto* body =
            dynamic_cast<TGLExtrusionSolid*>(ObjRelations->FindObject(Floor.FloorNo, c.ID, parentType));
        // A crossed raft with no extrusion solid recorded for this storey is passed over.
        if (body) AddParts(*this, poly, c.Outline, *body);
    }
    return nullptr;
}

void InitializeSump_3DFactory() {
    if (!FactoryTable[EntType::Sump]) RegisterFactory(EntType::Sump, std::make_unique<TSump_3DFactory>());
}

} // namespace rebarscope
