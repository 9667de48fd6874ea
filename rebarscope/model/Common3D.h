// What the whole scene construction leans on besides the drawing object in hand: the holder of the host's
// data server, the floor records and the containers of the base floor and of any other floor (switching
// floors goes through it), and the tag that leads from a scene object back to its drawing object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/Classes.h"
#include "rebarscope/model/DataSvr_TLB.h"
#include "rebarscope/model/EntDrawObjIntf.h"
#include "rebarscope/model/Floors3D.h"

namespace rebarscope {

class T3DAppinfo {
public:
    // ShownFloors holds the host's current floor first; it becomes the base floor, whose containers are
    // BaseEnts and BaseEdos. Raises vcl::Exception when ShownFloors is empty.
    T3DAppinfo(ComPtr<IProjDataSvr> ProjData, T3DFloorArray Floors, const T3DFloorArray& ShownFloors,
               ComPtr<IEntContainer> BaseEnts, ComPtr<IEDOContainer> BaseEdos,
               ComPtr<IEntContainer> FloorEnts, ComPtr<IEDOContainer> FloorEdos);
    T3DAppinfo(const T3DAppinfo&) = delete;
    T3DAppinfo& operator=(const T3DAppinfo&) = delete;

    // Makes the floor current. Any floor but the base floor is loaded into FloorEnts and FloorEdos again on
    // every call. A data server that fails or has no packet for the floor raises; so do the containers.
    void SelectFloor(int32_t FloorID);
    // The containers of the current floor: the base pair while the base floor is current, else the other.
    void GetEDOContainer(ComPtr<IEDOContainer>& Edos) const;
    void GetEntContainer(ComPtr<IEntContainer>& Ents) const;
    // The host-given elevation (metres) of the first record with that number; 0 when none.
    double GetFloorElevation(int32_t FloorNo) const;

    ComPtr<IProjDataSvr> ProjData;
    T3DFloorArray Floors;
    T3DFloorInfo BaseFloor;
    int32_t CurrentFloorID = 0;
    int32_t ViewFloorNo = 0; // the floor the roaming camera walks on; kept for the viewer
    ComPtr<IEntContainer> BaseEnts;
    ComPtr<IEDOContainer> BaseEdos;
    ComPtr<IEntContainer> FloorEnts;
    ComPtr<IEDOContainer> FloorEdos;
};

// The holder of the running viewer, set by the entry point for the time of one call and cleared when the
// holder is freed; nullptr otherwise. Not owned.
extern T3DAppinfo* GlobalAppInfo;

// What a picked, hinted or painted scene object was built from.
class TViewTag : public vcl::TObject {
public:
    TViewTag(const ComPtr<IEntDrawObj>& Edo, int32_t FloorNo);
    // Refills the tag. A drawing object without an entity raises (the holder's null check).
    void Assign(const ComPtr<IEntDrawObj>& Edo, int32_t FloorNo);

    int32_t EdoID = 0;
    int32_t FloorNo = 0;
    uint8_t EntType = 0;
    uint8_t DispType = 0;
};

// Tags Obj and all its children, depth first, with the drawing object and the storey's number, refilling a
// tag already there. A tag slot holding anything but a TViewTag raises vcl::EInvalidCast.
void TagSceneObject(glscene::TGLBaseSceneObject* Obj, const ComPtr<IEntDrawObj>& Edo,
                    const T3DFloorInfo& FloorInfo);
// Frees the tags of Obj and its children and clears their slots. An object without a tag ends the walk
// there: its children are not visited.
void FreeSceneTags(glscene::TGLBaseSceneObject* Obj);

// Scene objects that a rebuild of the scene keeps under the scene's root; not owned. Whoever puts an
// object on it takes it off again before freeing it. Lives from the library's initialisation to its
// finalisation; nullptr outside that time.
using TKeptObjects = std::vector<glscene::TGLBaseSceneObject*>;
extern std::unique_ptr<TKeptObjects> KeptObjects;

void InitializeCommon3D();
void FinalizeCommon3D();

} // namespace rebarscope
