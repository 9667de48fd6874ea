// The scene container: owns the 3D scene of one viewer window and builds it floor by floor, entity type by
// entity type, drawing object by drawing object, through the element factories; colours each object from
// the colour table, guards against running out of memory, reports progress and keeps every built object
// in a per-floor, per-type list. It rebuilds the scene for another choice of floors, keeping the scene's
// lights, cameras and kept objects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DBClient.h"
#include "rebarscope/geometry/CoordTrans.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/Floors3D.h"

namespace rebarscope {

class T3DFloorObjects;
class T3DContainer;

// The built objects of one floor and entity type. The scene owns the objects; freeing the list frees their
// view tags.
class T3DObjects {
public:
    explicit T3DObjects(T3DFloorObjects* AOwner) : Owner(AOwner) {}
    ~T3DObjects();
    T3DObjects(const T3DObjects&) = delete;
    T3DObjects& operator=(const T3DObjects&) = delete;

    void Add(glscene::TGLBaseSceneObject* Obj) { FItems.push_back(Obj); }
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    // Raises vcl::ERangeError for a bad index.
    glscene::TGLBaseSceneObject* Items(int32_t Index) const;

    T3DFloorObjects* Owner;

private:
    std::vector<glscene::TGLBaseSceneObject*> FItems;
};

// The built objects per floor (keyed by the floor number in decimal) and per entity type.
class T3DFloorObjects {
public:
    explicit T3DFloorObjects(T3DContainer* AContainer) : Container(AContainer) {}
    // Frees, from the last floor to the first, every list and the floor's slots.
    ~T3DFloorObjects();
    T3DFloorObjects(const T3DFloorObjects&) = delete;
    T3DFloorObjects& operator=(const T3DFloorObjects&) = delete;

    void AddObject(glscene::TGLBaseSceneObject* Obj, int32_t FloorNo, uint8_t EntType);
    int32_t GetCount() const { return FloorList.Count(); }
    int32_t GetFloorNo(int32_t Index) const;
    // nullptr when the floor or the type has none.
    T3DObjects* GetObjects(int32_t FloorNo, uint8_t EntType) const;
    // Frees that floor's list of that type; nothing when the floor is not held.
    void FreeFloorType(int32_t FloorNo, uint8_t EntType);

    T3DContainer* Container;
    // Each floor's object is its TFloorTypeSlots, owned here.
    vcl::TStringList FloorList;

private:
    struct TFloorTypeSlots : vcl::TObject {
        int32_t FloorNo = 0;
        std::array<std::unique_ptr<T3DObjects>, 256> Types;
    };
    TFloorTypeSlots* Slots(int32_t FloorNo) const;
    // Each floor's place in FloorList: finding a floor by its text costs more than adding an object, and a
    // building of thousands of storeys would be searched storey by storey for each new one. Made again when
    // the list's count is not the one it was made for.
    mutable std::unordered_map<int32_t, int32_t> FPlaceOf;
    mutable int32_t FIndexedCount = 0;
};

class T3DContainer {
public:
    // Keeps the floors and the colour table (not owned), gives the relation store the shown floors and
    // makes the scene, the object lists and the view transform.
    T3DContainer(T3DFloorArray AShowFloors, ComPtr<IFloors> AFloors, vcl::TClientDataSet* AColors);
    // Frees the object lists, every element object and the scene, and clears the relation store.
    ~T3DContainer();
    T3DContainer(const T3DContainer&) = delete;
    T3DContainer& operator=(const T3DContainer&) = delete;

    // Builds every shown floor; True when no floor failed.
    bool BuildScene();
    bool BuildFloor(const T3DFloorInfo& Floor);
    // The object the factory of Edo's type builds, recorded in the relation store; nothing when there is
    // no factory or anything fails.
    SceneObjectPtr CreateObjectFor(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor);
    void Rebuild(const T3DFloorArray& NewFloors);
    // The colour-table colour of the pair, -1 when there is none.
    int32_t GetEntColor(int32_t EntType, int32_t DispType);
    // Fits CoordTrans to the model for a client of Width x Height pixels; Box gets the plan box (mm).
    void GetExtent(int32_t Width, int32_t Height, TWRect& Box);
    double GetAverageElevation() const;
    // The number of the floor's drawing objects of every type; Lists, when given, gets each type's list.
    int32_t CountDrawObjs(const ComPtr<IEDOContainer>& Edos, std::vector<ComPtr<IEDOList>>* Lists = nullptr);
    void ClearFloorObjects();
    // Raises when the machine is nearly out of physical memory, after trimming the working set.
    void CheckMemory();

    ComPtr<IFloors> Floors;
    T3DFloorArray ShowFloors;
    std::unique_ptr<T3DFloorObjects> FloorObjects;
    // The container alone owns the scene; the window only points at it.
    std::unique_ptr<glscene::TGLScene> Scene;
    TCoordTrans CoordTrans;
    vcl::TClientDataSet* Colors;

    std::function<void(int32_t)> OnProgressStart;
    std::function<void()> OnProgressEnd;
    std::function<int32_t()> OnGetProgress;
    std::function<void(int32_t)> OnSetProgress;
    std::function<void()> OnBeforeRebuild;
    std::function<void()> OnAfterRebuild;

private:
    // While a build runs, the colour of each pair is looked up in the table once: filtering the table
    // costs far more than building most objects, and the table does not change during a build.
    struct TColourMemo {
        bool Active = false;
        std::unordered_map<int64_t, int32_t> Colours;
        int64_t LastAsked = -1, LastLookedUp = -1;
    };
    TColourMemo FColourMemo;
    void EndColourMemo();
    // While a build runs, the shapes of each finished floor are made on helper threads as the next floor
    // is built: every view of the scene needs them, and making them is as costly as building the objects.
    // A floor is finished once its openings are cut into their walls; an opening only reaches the objects
    // of its own floor number, so a floor number met again waits for the shapes handed over before.
    std::unique_ptr<glscene::TGLGeometryMaker> FShapes;
    std::vector<int32_t> FShapedFloors;
};

// The text of the memory guard's exception.
extern const char* const LowMemoryMessage;

} // namespace rebarscope
