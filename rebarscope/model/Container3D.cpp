// The scene container's build, rebuild, extent search and teardown, and its per-floor object lists.
#include "rebarscope/model/Container3D.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/glscene/GLExtrusion.h"
#include "platform/glscene/GLGeomObjects.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/CustomSolid.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/EntTypeMemo.h"
#include "rebarscope/model/FloorMemo.h"

namespace rebarscope {

using glscene::TGLBaseSceneObject;
using glscene::TVector3;

const char* const LowMemoryMessage =
    "计算机内存剩余太少，不足以运行本程序。请关闭暂时不使用的其他程序，再继续运行本程序。";

namespace {

constexpr size_t LowMemory = 1048576; // bytes of available physical memory
constexpr int32_t TrimRounds = 1001;
// The platform stands in for the NT family, the systems whose working set can be trimmed.
constexpr bool NTFamily = true;

// The types whose factory a drawing object may reach; 0 and 7 are dispatched on their own.
bool HasBuilderSlot(uint8_t T) {
    return (T >= 1 && T <= 6) || (T >= 8 && T <= 18) || (T >= 20 && T <= 32) || T == 34 || T == 40 ||
           T == 42 || T == 48 || T == 60 || T == 61 || T == 62 || T == 67;
}

// Metres from the origin beyond which nothing of a building lies: far enough for any site, near enough
// that the drawing's single-precision vertices keep centimetres.
constexpr double MaxSceneCoordinate = 1e6;

bool Finite(const TVector3& V) {
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

bool InScene(double V) {
    return std::isfinite(V) && std::fabs(V) <= MaxSceneCoordinate;
}

bool InScene(const TVector3& V) {
    return InScene(V.X) && InScene(V.Y) && InScene(V.Z);
}

bool NodesInScene(const glscene::TGLNodes& Nodes) {
    for (const TVector3& v : Nodes.Items())
        if (!InScene(v)) return false;
    return true;
}

// The kinds of drawing object DrawableGeometry looks into, as one set per dynamic type: it is asked of
// every object built, and one look-up of the type stands for six casts that mostly fail. A kind in the
// set is a base of the object's class, so the object is cast to it statically.
enum TDrawnKind : uint8_t {
    dkExtrusion = 1,
    dkLineExtrusion = 2,
    dkRevolution = 4,
    dkLines = 8,
    dkPolygon = 16,
    dkCube = 32,
};

uint8_t DrawnKindsOf(const TGLBaseSceneObject& Obj) {
    thread_local std::vector<std::pair<const std::type_info*, uint8_t>> known;
    const std::type_info* type = &typeid(Obj);
    for (const auto& [t, kinds] : known)
        if (t == type) return kinds;
    uint8_t kinds = 0;
    if (dynamic_cast<const glscene::TGLExtrusionSolid*>(&Obj)) kinds |= dkExtrusion;
    if (dynamic_cast<const TLineExtrusionSolid*>(&Obj)) kinds |= dkLineExtrusion;
    if (dynamic_cast<const glscene::TGLRevolutionSolid*>(&Obj)) kinds |= dkRevolution;
    if (dynamic_cast<const glscene::TGLLines*>(&Obj)) kinds |= dkLines;
    if (dynamic_cast<const glscene::TGLPolygon*>(&Obj)) kinds |= dkPolygon;
    if (dynamic_cast<const glscene::TGLCube*>(&Obj)) kinds |= dkCube;
    // A building has a handful of kinds; a scene of many more is simply asked again.
    if (known.size() < 64) known.emplace_back(type, kinds);
    return kinds;
}

// Every number the object and its children hand the drawing: frames, outlines, nodes, sizes, and the side
// lines and openings that arc bodies draw their faces from. An outline with an infinity or NaN in it would
// reach the tessellator, which has no answer for it, and one thousands of kilometres out would leave the
// picture of the building blank; an object holding either is not built.
bool DrawableGeometry(const TGLBaseSceneObject& Obj) {
    if (!InScene(Obj.Position) || !Finite(Obj.Direction) || !Finite(Obj.Up)) return false;
    const uint8_t kinds = DrawnKindsOf(Obj);
    if (kinds & dkExtrusion) {
        const auto* e = static_cast<const glscene::TGLExtrusionSolid*>(&Obj);
        if (!InScene(e->Height())) return false;
        for (int32_t c = 0; c < e->Contours().Count(); ++c)
            if (!NodesInScene(e->Contours().Items(c)->Nodes)) return false;
    }
    if (kinds & dkLineExtrusion) {
        const auto* s = static_cast<const TLineExtrusionSolid*>(&Obj);
        for (const TWXLine& l : {s->SideLine1, s->SideLine2})
            for (double v : {l.StartX, l.StartY, l.EndX, l.EndY, l.R})
                if (!std::isfinite(v)) return false;
        for (const TWallHoleData& h : s->Holes)
            for (double v : {h.Height, h.Width, h.Bottom, h.Dist, h.FaceDist})
                if (!std::isfinite(v)) return false;
    }
    if ((kinds & dkRevolution) && !NodesInScene(static_cast<const glscene::TGLRevolutionSolid&>(Obj).Nodes))
        return false;
    if ((kinds & dkLines) && !NodesInScene(static_cast<const glscene::TGLLines&>(Obj).Nodes)) return false;
    if ((kinds & dkPolygon) && !NodesInScene(static_cast<const glscene::TGLPolygon&>(Obj).Nodes))
        return false;
    if ((kinds & dkCube) && !InScene(static_cast<const glscene::TGLCube&>(Obj).Size())) return false;
    for (int32_t i = 0; i < Obj.Count(); ++i)
        if (!DrawableGeometry(*Obj.Children(i))) return false;
    return true;
}

// Walls first: openings, and slab openings and sumps of their own kinds, look up their hosts.
std::vector<uint8_t> VisitingOrder() {
    std::vector<uint8_t> order{60};
    for (int t = 1; t <= 59; ++t)
        order.push_back(static_cast<uint8_t>(t));
    for (int t = 61; t <= 255; ++t)
        order.push_back(static_cast<uint8_t>(t));
    return order;
}

} // namespace

// --- T3DObjects ---

T3DObjects::~T3DObjects() {
    for (TGLBaseSceneObject* obj : FItems)
        FreeSceneTags(obj);
}

TGLBaseSceneObject* T3DObjects::Items(int32_t Index) const {
    if (Index < 0 || Index >= GetCount())
        throw vcl::ERangeError("列表下标越界 (" + vcl::IntToStr(Index) + ")");
    return FItems[static_cast<size_t>(Index)];
}

// --- T3DFloorObjects ---

T3DFloorObjects::~T3DFloorObjects() {
    for (int32_t i = FloorList.Count() - 1; i >= 0; --i)
        delete static_cast<TFloorTypeSlots*>(FloorList.Objects(i));
    FloorList.Clear();
}

T3DFloorObjects::TFloorTypeSlots* T3DFloorObjects::Slots(int32_t FloorNo) const {
    if (FIndexedCount != FloorList.Count()) {
        FPlaceOf.clear();
        for (int32_t i = 0; i < FloorList.Count(); ++i)
            FPlaceOf.try_emplace(vcl::StrToInt(FloorList.Strings(i)), i);
        FIndexedCount = FloorList.Count();
    }
    const auto it = FPlaceOf.find(FloorNo);
    if (it == FPlaceOf.end()) return nullptr;
    auto* slots = static_cast<TFloorTypeSlots*>(FloorList.Objects(it->second));
    if (slots && slots->FloorNo == FloorNo) return slots;
    // The list is open to all: a place that no longer holds the floor's slots is searched for again.
    const int32_t i = FloorList.IndexOf(vcl::IntToStr(FloorNo));
    return i < 0 ? nullptr : static_cast<TFloorTypeSlots*>(FloorList.Objects(i));
}

void T3DFloorObjects::AddObject(TGLBaseSceneObject* Obj, int32_t FloorNo, uint8_t EntType) {
    TFloorTypeSlots* slots = Slots(FloorNo);
    if (!slots) {
        auto made = std::make_unique<TFloorTypeSlots>();
        made->FloorNo = FloorNo;
        const int32_t place = FloorList.AddObject(vcl::IntToStr(FloorNo), made.get());
        slots = made.release();
        if (FIndexedCount + 1 == FloorList.Count() && place + 1 == FloorList.Count()) {
            FPlaceOf.try_emplace(FloorNo, place);
            FIndexedCount = FloorList.Count();
        }
    }
    std::unique_ptr<T3DObjects>& list = slots->Types[EntType];
    if (!list) list = std::make_unique<T3DObjects>(this);
    list->Add(Obj);
}

int32_t T3DFloorObjects::GetFloorNo(int32_t Index) const {
    return vcl::StrToInt(FloorList.Strings(Index));
}

T3DObjects* T3DFloorObjects::GetObjects(int32_t FloorNo, uint8_t EntType) const {
    TFloorTypeSlots* slots = Slots(FloorNo);
    return slots ? slots->Types[EntType].get() : nullptr;
}

void T3DFloorObjects::FreeFloorType(int32_t FloorNo, uint8_t EntType) {
    if (TFloorTypeSlots* slots = Slots(FloorNo)) slots->Types[EntType].reset();
}

// --- T3DContainer ---

T3DContainer::T3DContainer(T3DFloorArray AShowFloors, ComPtr<IFloors> AFloors, vcl::TClientDataSet* AColors)
    : Floors(std::move(AFloors)), ShowFloors(std::move(AShowFloors)), Colors(AColors) {
    ObjRelations->SetFloors(ShowFloors);
    FloorObjects = std::make_unique<T3DFloorObjects>(this);
    Scene = std::make_unique<glscene::TGLScene>();
}

T3DContainer::~T3DContainer() {
    FloorObjects.reset();
    Scene->Objects()->DeleteChildren();
    Scene.reset();
    // The records point at the objects just freed.
    if (ObjRelations) ObjRelations->Clear();
}

bool T3DContainer::BuildScene() {
    ClearFloorObjects();
    if (OnProgressStart) OnProgressStart(static_cast<int32_t>(ShowFloors.size()) * 100);
    bool result = true;
    FColourMemo = TColourMemo{};
    FColourMemo.Active = true;
    FShapes = std::make_unique<glscene::TGLGeometryMaker>();
    FShapedFloors.clear();
    const auto endShapes = [this] {
        // Every shape handed over is made before the scene is anybody else's again.
        FShapes.reset();
        FShapedFloors.clear();
    };
    try {
        for (size_t i = 0; i < ShowFloors.size(); ++i) {
            if (!BuildFloor(ShowFloors[i])) result = false;
            if (OnSetProgress) OnSetProgress(static_cast<int32_t>(i + 1) * 100);
        }
    } catch (...) {
        endShapes();
        EndColourMemo();
        if (OnProgressEnd) OnProgressEnd();
        throw;
    }
    endShapes();
    EndColourMemo();
    if (OnProgressEnd) OnProgressEnd();
    Scene->BUpdateProgress = true;
    return result;
}

bool T3DContainer::BuildFloor(const T3DFloorInfo& Floor) {
    if (FShapes &&
        std::find(FShapedFloors.begin(), FShapedFloors.end(), Floor.FloorNo) != FShapedFloors.end())
        FShapes->Wait();
    std::vector<TGLBaseSceneObject*> placedHere;
    const TFloorMemo floorMemo;
    try {
        GlobalAppInfo->SelectFloor(Floor.ID);
        ComPtr<IEDOContainer> edos;
        GlobalAppInfo->GetEDOContainer(edos);
        // The lists counted are the lists then visited: asking the host for each type twice costs a pass
        // over the floor's objects per type.
        std::vector<ComPtr<IEDOList>> lists;
        const int32_t n = CountDrawObjs(edos, &lists);
        if (n == 0) return true;
        int32_t perStep = 1, steps = 100 / n;
        if (n > 100) {
            perStep = n / 100;
            steps = 1;
        }
        int32_t counter = 0;
        for (const uint8_t t : VisitingOrder()) {
            const ComPtr<IEDOList> list = std::move(lists[t]);
            if (!list) continue;
            const int32_t count = list->GetCount();
            for (int32_t k = 0; k < count; ++k) {
                ComPtr<IEntDrawObj> edo;
                list->GetItem(k, edo);
                const TEntTypeMemo knownType(edo.get());
                SceneObjectPtr obj = CreateObjectFor(edo, Floor);
                try {
                    const int32_t colour = GetEntColor(EntTypeOf(edo), edo->GetDispType());
                    if (colour != -1 && obj) PaintSceneObject(obj.get(), colour);
                    CheckMemory();
                } catch (...) {
                    // The object is freed here, so no record may keep pointing at it.
                    if (obj) ObjRelations->RemoveObject(Floor.FloorNo, obj.get());
                    throw;
                }
                if (!obj) continue;
                TGLBaseSceneObject* placed = Scene->Objects()->AddChild(std::move(obj));
                FloorObjects->AddObject(placed, Floor.FloorNo, t);
                if (FShapes) placedHere.push_back(placed);
                if (++counter == perStep) {
                    counter = 0;
                    if (OnSetProgress) OnSetProgress((OnGetProgress ? OnGetProgress() : 0) + steps);
                }
            }
        }
        if (FShapes && !placedHere.empty()) {
            FShapedFloors.push_back(Floor.FloorNo);
            FShapes->Add(std::move(placedHere));
        }
        return true;
    } catch (...) {
        return false;
    }
}

SceneObjectPtr T3DContainer::CreateObjectFor(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    try {
        const uint8_t t = EntTypeOf(Edo);
        T3DFactory* factory = nullptr;
        if (t == 0) {
            TWXLine seg;
            win32::As<ILineEDO>(Edo)->GetSeg(seg);
            if (TCSeg2D::Length(seg) > 1.0) factory = FactoryTable[0].get();
        } else if (t == 7) {
            factory = FactoryTable[61].get();
        } else if (HasBuilderSlot(t)) {
            factory = FactoryTable[t].get();
        }
        if (!factory) return nullptr;
        SceneObjectPtr obj = factory->CreateObject(Edo, Floor);
        if (obj && !DrawableGeometry(*obj)) {
            FreeSceneTags(obj.get());
            return nullptr;
        }
        if (obj) ObjRelations->AddObject(Floor.FloorNo, obj.get(), Edo);
        return obj;
    } catch (...) {
        return nullptr;
    }
}

void T3DContainer::Rebuild(const T3DFloorArray& NewFloors) {
    if (OnBeforeRebuild) OnBeforeRebuild();
    TGLBaseSceneObject* root = Scene->Objects();
    for (TGLBaseSceneObject* obj : *KeptObjects)
        root->Remove(obj);
    std::vector<TGLBaseSceneObject*> temporary;
    for (int32_t i = root->Count() - 1; i >= 0; --i) {
        TGLBaseSceneObject* child = root->Children(i);
        if (dynamic_cast<glscene::TGLLightSource*>(child) || dynamic_cast<glscene::TGLCamera*>(child)) {
            root->Remove(child);
            KeptObjects->push_back(child);
            temporary.push_back(child);
        }
    }
    // The kept objects go back under the root even when the build raises, so none is left unowned.
    const auto reattach = [&] {
        for (TGLBaseSceneObject* obj : *KeptObjects)
            root->AddChild(obj);
        for (TGLBaseSceneObject* obj : temporary)
            std::erase(*KeptObjects, obj);
    };
    try {
        FloorObjects.reset();
        ObjRelations->Clear();
        ShowFloors = NewFloors;
        ObjRelations->SetFloors(NewFloors);
        FloorObjects = std::make_unique<T3DFloorObjects>(this);
        root->DeleteChildren();
        BuildScene();
    } catch (...) {
        reattach();
        throw;
    }
    reattach();
    if (OnAfterRebuild) OnAfterRebuild();
}

void T3DContainer::EndColourMemo() {
    const TColourMemo memo = std::move(FColourMemo);
    FColourMemo = TColourMemo{};
    // The table is left filtered on the last pair asked for, as it is without the memo.
    if (Colors && memo.LastAsked != memo.LastLookedUp && memo.LastAsked != -1)
        rebarscope::GetEntColor(*Colors, static_cast<int32_t>(memo.LastAsked >> 32),
                                static_cast<int32_t>(static_cast<uint32_t>(memo.LastAsked)));
}

int32_t T3DContainer::GetEntColor(int32_t EntType, int32_t DispType) {
    if (!Colors) return -1;
    if (!FColourMemo.Active) return rebarscope::GetEntColor(*Colors, EntType, DispType);
    const int64_t key = (static_cast<int64_t>(EntType) << 32) | static_cast<uint32_t>(DispType);
    FColourMemo.LastAsked = key;
    auto [it, added] = FColourMemo.Colours.try_emplace(key, -1);
    if (added) {
        FColourMemo.LastLookedUp = key;
        try {
            it->second = rebarscope::GetEntColor(*Colors, EntType, DispType);
        } catch (...) {
            FColourMemo.Colours.erase(it);
            FColourMemo.LastAsked = FColourMemo.LastLookedUp = -1;
            throw;
        }
    }
    return it->second;
}

void T3DContainer::GetExtent(int32_t Width, int32_t Height, TWRect& Box) {
    CoordTrans.SetView({0, 0}, {0, 0}, 1.0);
    ComPtr<IEDOContainer> edos;
    GlobalAppInfo->GetEDOContainer(edos);
    edos->GetExtent(CoordTrans, 0, Box);
    const auto empty = [&Box] {
        return TCPoint2D::SamePoint({Box.MinX, Box.MinY}, {Box.MaxX, Box.MaxY}, 0.001);
    };
    if (empty()) {
        const int32_t count = Floors->GetCount();
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IFloorInfo> floor;
            Floors->GetItem(i, floor);
            if (!floor) continue;
            GlobalAppInfo->SelectFloor(floor->GetID());
            GlobalAppInfo->GetEDOContainer(edos);
            edos->GetExtent(CoordTrans, 0, Box);
            if (!empty()) break;
        }
    }
    CoordTrans.ZoomToRect(Width, Height, Box);
    GlobalAppInfo->GetEDOContainer(edos);
    edos->GetExtent(CoordTrans, 1, Box);
    CoordTrans.ZoomToRect(Width, Height, Box);
}

double T3DContainer::GetAverageElevation() const {
    if (ShowFloors.empty()) return 0;
    double sum = 0;
    for (const T3DFloorInfo& f : ShowFloors)
        sum += f.GivenElevation;
    return sum / static_cast<double>(ShowFloors.size());
}

int32_t T3DContainer::CountDrawObjs(const ComPtr<IEDOContainer>& Edos, std::vector<ComPtr<IEDOList>>* Lists) {
    int32_t n = 0;
    if (Lists) Lists->assign(256, nullptr);
    for (int t = 0; t <= 255; ++t) {
        ComPtr<IEDOList> list;
        Edos->GetDrawObjs(static_cast<uint8_t>(t), list);
        if (list) n += list->GetCount();
        if (Lists) (*Lists)[static_cast<size_t>(t)] = std::move(list);
    }
    return n;
}

void T3DContainer::ClearFloorObjects() {
    for (int32_t i = 0; i < FloorObjects->GetCount(); ++i) {
        const int32_t floorNo = FloorObjects->GetFloorNo(i);
        for (int t = 0; t <= 255; ++t)
            FloorObjects->FreeFloorType(floorNo, static_cast<uint8_t>(t));
    }
}

void T3DContainer::CheckMemory() {
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    const size_t available = status.dwAvailPhys;
    // The window's messages may draw the scene, whose shapes must not be made twice at once.
    if (available < LowMemory && FShapes) FShapes->Wait();
    if (available < LowMemory && NTFamily)
        for (int32_t i = 0; i < TrimRounds; ++i) {
            SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<size_t>(-1), static_cast<size_t>(-1));
            win32::ProcessMessages();
        }
    if (available > 0 && available < LowMemory) throw vcl::Exception(LowMemoryMessage);
}

} // namespace rebarscope
