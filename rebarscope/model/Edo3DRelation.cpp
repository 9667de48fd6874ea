// The relation store and its process-wide instance.
#include "rebarscope/model/Edo3DRelation.h"

#include <algorithm>

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

std::unique_ptr<TObjRelations> ObjRelations;

void TObjRelations::SetFloors(const T3DFloorArray& Floors) {
    Clear();
    for (const T3DFloorInfo& f : Floors) {
        auto rel = std::make_unique<TFloorObjRelation>();
        rel->FloorNo = f.FloorNo;
        Relations.push_back(std::move(rel));
    }
}

void TObjRelations::AddObject(int32_t FloorNo, glscene::TGLBaseSceneObject* Obj,
                              const ComPtr<IEntDrawObj>& Edo) {
    TFloorObjRelation* floor = FindFloor(FloorNo);
    if (!floor) return;
    T3DEdoRec rec;
    rec.EdoID = Edo->GetID();
    rec.ParentID = Edo->GetParentID();
    rec.Obj = Obj;
    rec.EntType = EntTypeOf(Edo);
    if (rec.ParentID != -1) {
        const int32_t parentType = ParentEntTypeOrNone(Edo);
        // A parent named by its number that the host does not hand over is an empty reference, which the
        // record cannot be made from.
        if (parentType < 0) throw win32::NullInterfaceError("Interface call through an empty reference");
        rec.ParentEntType = static_cast<uint8_t>(parentType);
    }
    floor->Recs[rec.EntType].push_back(rec);
}

void TObjRelations::RemoveObject(int32_t FloorNo, const glscene::TGLBaseSceneObject* Obj) {
    TFloorObjRelation* floor = FindFloor(FloorNo);
    if (floor) floor->Remove(Obj);
}

TFloorObjRelation* TObjRelations::FindFloor(int32_t FloorNo) const {
    if (Relations.data() != FIndexedData || Relations.size() != FIndexedSize) {
        FFirstOf.clear();
        for (size_t i = 0; i < Relations.size(); ++i)
            if (Relations[i]) FFirstOf.try_emplace(Relations[i]->FloorNo, i);
        FIndexedData = Relations.data();
        FIndexedSize = Relations.size();
    }
    if (const auto it = FFirstOf.find(FloorNo); it != FFirstOf.end()) {
        const auto& rel = Relations[it->second];
        if (rel && rel->FloorNo == FloorNo) return rel.get();
    }
    // Not indexed, or changed in place: the search the index stands for.
    for (const auto& rel : Relations)
        if (rel->FloorNo == FloorNo) return rel.get();
    return nullptr;
}

glscene::TGLBaseSceneObject* TObjRelations::FindObject(int32_t FloorNo, int32_t EdoID,
                                                       uint8_t EntType) const {
    const TFloorObjRelation* floor = FindFloor(FloorNo);
    return floor ? floor->Find(EdoID, EntType) : nullptr;
}

// --- TFloorObjRelation ---

namespace {

// Below this many records of a type the records are simply searched.
constexpr size_t IndexFrom = 16;

glscene::TGLBaseSceneObject* Search(const T3DEdoRecArr& Recs, int32_t EdoID) {
    for (const T3DEdoRec& r : Recs)
        if (r.EdoID == EdoID) return r.Obj;
    return nullptr;
}

} // namespace

glscene::TGLBaseSceneObject* TFloorObjRelation::Find(int32_t EdoID, uint8_t EntType) const {
    const T3DEdoRecArr& recs = Recs[EntType];
    if (recs.size() < IndexFrom) return Search(recs, EdoID);
    TTypeIndex& index = FIndex[EntType];
    if (index.Indexed > recs.size()) index = TTypeIndex{};
    for (; index.Indexed < recs.size(); ++index.Indexed)
        index.First.try_emplace(recs[index.Indexed].EdoID, index.Indexed);
    const auto it = index.First.find(EdoID);
    if (it == index.First.end()) return nullptr;
    const T3DEdoRec& r = recs[it->second];
    // A record changed in place since it was taken in: the search the index stands for.
    return r.EdoID == EdoID ? r.Obj : Search(recs, EdoID);
}

void TFloorObjRelation::Remove(const glscene::TGLBaseSceneObject* Obj) {
    for (T3DEdoRecArr& recs : Recs)
        std::erase_if(recs, [Obj](const T3DEdoRec& r) { return r.Obj == Obj; });
    FIndex.clear();
}

void InitializeEdo3DRelation() {
    if (!ObjRelations) ObjRelations = std::make_unique<TObjRelations>();
}

void FinalizeEdo3DRelation() {
    ObjRelations.reset();
}

} // namespace rebarscope
