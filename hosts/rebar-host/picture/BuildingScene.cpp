// The scene container set up from the sample host and its teardown, in the order that lets every host
// reference come back before the host audits them.
#include "hosts/rebar-host/picture/BuildingScene.h"

#include <algorithm>
#include <stdexcept>

#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/ModelUnits.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarhost {

// Takes ownership of the host and wires up the scene's parts in dependency order, leaving the
// storeys themselves to Build. A null host is refused before InitializeModelUnits, so that throw
// has nothing to undo.
TBuildingScene::TBuildingScene(std::unique_ptr<TRebarHost> Host) : FHost(std::move(Host)) {
    if (!FHost) throw std::invalid_argument("a building scene needs a host");
    rebarscope::InitializeModelUnits();
    try {
        FFloors = std::make_unique<rebarscope::T3DFloors>(FHost->Floors());
        rebarscope::T3DFloorArray shown = FFloors->FloorArray;
        const int32_t current = FHost->Model().CurrentFloorID;
        // Moves the current floor to the front and keeps the others in order: floors 1, 2, 3, 4
        // with 3 current become 3, 1, 2, 4. If no ID matches, the order stays as it was.
        std::stable_partition(shown.begin(), shown.end(),
                              [&](const rebarscope::T3DFloorInfo& f) { return f.ID == current; });
        FAppInfo = std::make_unique<rebarscope::T3DAppinfo>(FHost->ProjDataSvr(), FFloors->FloorArray, shown,
                                                            FHost->BaseEnts(), FHost->BaseEdos(),
                                                            FHost->FloorEnts(), FHost->FloorEdos());
        rebarscope::GlobalAppInfo = FAppInfo.get();
        rebarscope::LoadColorTable(FColors, *FHost->UserDataSvr(), 0);
        FContainer = std::make_unique<rebarscope::T3DContainer>(shown, FHost->Floors(), &FColors);
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the teardown has to run here;
        // members not yet made are still null, which reset accepts.
        Close();
        throw;
    }
}

TBuildingScene::~TBuildingScene() {
    Close();
}

bool TBuildingScene::Build() {
    FBuilt = FContainer->BuildScene();
    return FBuilt;
}

void TBuildingScene::ForEachDrawObj(const TDrawObjVisit& Visit) {
    for (const rebarscope::T3DFloorInfo& f : FContainer->ShowFloors) {
        rebarscope::GlobalAppInfo->SelectFloor(f.ID);
        ComPtr<rebarscope::IEDOContainer> edos;
        rebarscope::GlobalAppInfo->GetEDOContainer(edos);
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int t = 0; t <= 255; ++t) {
            ComPtr<rebarscope::IEDOList> list;
            edos->GetDrawObjs(static_cast<uint8_t>(t), list);
            if (!list) continue;
            const int32_t count = list->GetCount();
            for (int32_t k = 0; k < count; ++k) {
                ComPtr<rebarscope::IEntDrawObj> edo;
                list->GetItem(k, edo);
                Visit(f.FloorNo, static_cast<uint8_t>(t), edo);
            }
        }
    }
}

std::vector<std::string> TBuildingScene::LeftOut() {
    namespace EntType = rebarscope::EntType;
    std::vector<std::string> left;
    ForEachDrawObj([&](int32_t Storey, uint8_t Type, const ComPtr<rebarscope::IEntDrawObj>& Edo) {
        // LinkBeamAlt has its builder looked up under LinkBeam, while FindObject below still
        // searches by the object's own type.
        if (!rebarscope::FactoryTable[Type == EntType::LinkBeamAlt ? EntType::LinkBeam : Type]) return;
        if (Type == EntType::SlabHole || Type == EntType::Sump) return;
        if (rebarscope::ObjRelations->FindObject(Storey, Edo->GetID(), Type)) return;
        left.push_back("storey " + std::to_string(Storey) + " type " + std::to_string(Type) + " id " +
                       std::to_string(Edo->GetID()));
    });
    return left;
}

// The container, application holder and floors go before Teardown, so that references they hold
// are not counted in the audit. A repeat call returns an empty list, whatever the first one
// reported.
std::vector<std::string> TBuildingScene::Close() {
    if (FClosed) return {};
    FClosed = true;
    FContainer.reset();
    // Cleared only when it points to this scene's holder, and before that holder is freed, so it
    // cannot dangle.
    if (rebarscope::GlobalAppInfo == FAppInfo.get()) rebarscope::GlobalAppInfo = nullptr;
    FAppInfo.reset();
    FFloors.reset();
    std::vector<std::string> audit = FHost->Teardown();
    FHost.reset();
    rebarscope::FinalizeModelUnits();
    return audit;
}

} // namespace rebarhost
