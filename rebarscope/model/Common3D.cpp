// The application-information holder, the floor switch and the view tags of scene objects.
#include "rebarscope/model/Common3D.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/model/EntTypeMemo.h"

namespace rebarscope {

T3DAppinfo* GlobalAppInfo = nullptr;
std::unique_ptr<TKeptObjects> KeptObjects;

void InitializeCommon3D() {
    if (!KeptObjects) KeptObjects = std::make_unique<TKeptObjects>();
}

void FinalizeCommon3D() {
    KeptObjects.reset();
}

T3DAppinfo::T3DAppinfo(ComPtr<IProjDataSvr> AProjData, T3DFloorArray AFloors,
                       const T3DFloorArray& ShownFloors, ComPtr<IEntContainer> ABaseEnts,
                       ComPtr<IEDOContainer> ABaseEdos, ComPtr<IEntContainer> AFloorEnts,
                       ComPtr<IEDOContainer> AFloorEdos)
    : ProjData(std::move(AProjData)), Floors(std::move(AFloors)), BaseEnts(std::move(ABaseEnts)),
      BaseEdos(std::move(ABaseEdos)), FloorEnts(std::move(AFloorEnts)), FloorEdos(std::move(AFloorEdos)) {
    // Without a shown floor there is no base floor to build on: say so instead of reading past the end.
    if (ShownFloors.empty()) throw vcl::Exception("没有可显示的楼层: 主程序的当前楼层不在楼层表中");
    BaseFloor = ShownFloors.front();
}

void T3DAppinfo::SelectFloor(int32_t FloorID) {
    CurrentFloorID = FloorID;
    if (FloorID == BaseFloor.ID) return;
    vcl::TDataPacket packet;
    // A server without a packet for the floor would leave the containers holding a stale or empty floor.
    if (!ProjData->GetEDOData(FloorID, packet))
        throw vcl::Exception("读取楼层构件数据失败 (楼层 " + vcl::IntToStr(FloorID) + ")");
    FloorEnts->LoadFloor(FloorID, true, 0, 1);
    FloorEdos->LoadFloor(FloorID, packet);
}

void T3DAppinfo::GetEDOContainer(ComPtr<IEDOContainer>& Edos) const {
    Edos = CurrentFloorID == BaseFloor.ID ? BaseEdos : FloorEdos;
}

void T3DAppinfo::GetEntContainer(ComPtr<IEntContainer>& Ents) const {
    Ents = CurrentFloorID == BaseFloor.ID ? BaseEnts : FloorEnts;
}

double T3DAppinfo::GetFloorElevation(int32_t FloorNo) const {
    for (const T3DFloorInfo& r : Floors)
        if (r.FloorNo == FloorNo) return r.GivenElevation;
    return 0;
}

TViewTag::TViewTag(const ComPtr<IEntDrawObj>& Edo, int32_t AFloorNo) {
    Assign(Edo, AFloorNo);
}

void TViewTag::Assign(const ComPtr<IEntDrawObj>& Edo, int32_t AFloorNo) {
    EdoID = Edo->GetID();
    EntType = TEntTypeMemo::Of(Edo.get(), [&] {
        ComPtr<IEntity> entity;
        Edo->GetEntity(entity);
        return entity->GetEntTypeID();
    });
    FloorNo = AFloorNo;
    DispType = Edo->GetDispType();
}

namespace {

// Every object of one tree gets the same tag: the host is asked for it once, when the first object is
// tagged, and the others are given copies.
void TagTree(glscene::TGLBaseSceneObject* Obj, const ComPtr<IEntDrawObj>& Edo, int32_t FloorNo,
             std::optional<TViewTag>& First) {
    if (Obj->TagObject) {
        auto* tag = dynamic_cast<TViewTag*>(Obj->TagObject);
        if (!tag) throw vcl::EInvalidCast("Invalid class typecast");
        if (!First) First.emplace(Edo, FloorNo);
        *tag = *First;
    } else {
        if (!First) First.emplace(Edo, FloorNo);
        Obj->TagObject = std::make_unique<TViewTag>(*First).release();
    }
    for (int32_t i = 0; i < Obj->Count(); ++i)
        TagTree(Obj->Children(i), Edo, FloorNo, First);
}

} // namespace

void TagSceneObject(glscene::TGLBaseSceneObject* Obj, const ComPtr<IEntDrawObj>& Edo,
                    const T3DFloorInfo& FloorInfo) {
    if (!Obj) return;
    std::optional<TViewTag> first;
    TagTree(Obj, Edo, FloorInfo.FloorNo, first);
}

void FreeSceneTags(glscene::TGLBaseSceneObject* Obj) {
    if (!Obj || !Obj->TagObject) return;
    delete std::exchange(Obj->TagObject, nullptr);
    for (int32_t i = 0; i < Obj->Count(); ++i)
        FreeSceneTags(Obj->Children(i));
}

} // namespace rebarscope
