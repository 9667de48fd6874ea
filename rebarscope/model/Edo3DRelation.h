// The relation store: for each floor shown, which scene object was built from which drawing object.
// Picking, hints and the builders of openings, slab openings and sumps look their host objects up here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/glscene/GLScene.h"
#include "rebarscope/model/EntDrawObjIntf.h"
#include "rebarscope/model/Floors3D.h"

namespace rebarscope {

struct T3DEdoRec {
    int32_t EdoID = 0;                          // IEntDrawObj.GetID
    int32_t ParentID = -1;                      // IEntDrawObj.GetParentID
    glscene::TGLBaseSceneObject* Obj = nullptr; // built from it; owned by the scene
    uint8_t EntType = 0;
    uint8_t ParentEntType = 0; // the parent drawing object's entity type; 0 without a parent
};

using T3DEdoRecArr = std::vector<T3DEdoRec>;

class TFloorObjRelation {
public:
    int32_t FloorNo = 0;
    std::array<T3DEdoRecArr, 256> Recs; // by entity type; records are appended, and taken off by Remove

    // The object of the first record of that type with EdoID; nullptr when none.
    glscene::TGLBaseSceneObject* Find(int32_t EdoID, uint8_t EntType) const;
    // Takes every record of Obj off.
    void Remove(const glscene::TGLBaseSceneObject* Obj);

private:
    // Where each id's first record of a type lies, for the types a floor holds many of: every opening
    // looks up its wall, every slab opening its slab. Made as records are asked for, the records appended
    // since taken in on the next look-up; made again after a removal.
    struct TTypeIndex {
        std::unordered_map<int32_t, size_t> First;
        size_t Indexed = 0; // the records of the type taken in so far
    };
    mutable std::unordered_map<uint8_t, TTypeIndex> FIndex;
};

class TObjRelations {
public:
    // Clears the store, then makes one empty relation per record, in array order.
    void SetFloors(const T3DFloorArray& Floors);
    // Records Obj under Edo's entity type on the first relation of that floor; nothing when the floor is
    // not held. Every field is read from the host before the record is appended, so a host failure leaves
    // no record behind.
    void AddObject(int32_t FloorNo, glscene::TGLBaseSceneObject* Obj, const ComPtr<IEntDrawObj>& Edo);
    // Takes every record of Obj off that floor (an object that is freed before it is placed).
    void RemoveObject(int32_t FloorNo, const glscene::TGLBaseSceneObject* Obj);
    TFloorObjRelation* FindFloor(int32_t FloorNo) const;
    // The object of the first record of that floor and type with EdoID; nullptr when none.
    glscene::TGLBaseSceneObject* FindObject(int32_t FloorNo, int32_t EdoID, uint8_t EntType) const;
    void Clear() {
        Relations.clear();
        FIndexedData = nullptr;
    }

    std::vector<std::unique_ptr<TFloorObjRelation>> Relations;

private:
    // Each floor number's first relation, by its place: every object built asks for its floor, and a
    // building of thousands of storeys would otherwise be searched storey by storey for each. Made again
    // whenever Relations is not the array it was made from.
    mutable std::unordered_map<int32_t, size_t> FFirstOf;
    mutable const void* FIndexedData = nullptr;
    mutable size_t FIndexedSize = 0;
};

// Lives from the library's initialisation to its finalisation; nullptr outside that time.
extern std::unique_ptr<TObjRelations> ObjRelations;

void InitializeEdo3DRelation();
void FinalizeEdo3DRelation();

} // namespace rebarscope
