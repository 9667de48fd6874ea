// The sample host: a building model served through the host model interfaces and the data servers, with
// counted references, failures that a model file or a test switches on, and an audit of the references
// still held after teardown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/rebar-host/BuildingModel.h"
#include "rebarscope/model/DataSvr_TLB.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/EntGroupDictsIntf.h"
#include "rebarscope/model/FloorsIntf.h"

namespace rebarhost {

using rebarscope::ComPtr;

struct THostState;

// One call of GetExtent as the host saw it: the mode and the transform's state on entry.
struct TExtentCall {
    int32_t Mode = 0;
    double Scale = 0;
    rebarscope::TWPoint WorldCenter;
};

class TRebarHost {
public:
    // userDataPath: the user-data file to read and write; empty takes the model file's userDataFile
    // (relative to the model file), and with neither the user data lives in memory only.
    explicit TRebarHost(TBuildingModel model, const std::string& userDataPath = "");
    static std::unique_ptr<TRebarHost> Load(const std::string& modelPath,
                                            const std::string& userDataPath = "");
    ~TRebarHost();
    TRebarHost(const TRebarHost&) = delete;
    TRebarHost& operator=(const TRebarHost&) = delete;

    // The nine interfaces a host hands to the viewer. The base pair holds the current floor; the second
    // pair holds nothing until LoadFloor.
    ComPtr<rebarscope::IFloors> Floors() const;
    ComPtr<rebarscope::IEntContainer> BaseEnts() const;
    ComPtr<rebarscope::IEDOContainer> BaseEdos() const;
    ComPtr<rebarscope::IEntContainer> FloorEnts() const;
    ComPtr<rebarscope::IEDOContainer> FloorEdos() const;
    ComPtr<rebarscope::IProjDataSvr> ProjDataSvr() const;
    ComPtr<rebarscope::ISysDataSvr> SysDataSvr() const;
    ComPtr<rebarscope::IUserDataSvr> UserDataSvr() const;
    ComPtr<rebarscope::IEntGroupDicts> EntGroupDicts() const;

    // The model served. Its faults (call faults, refused interfaces, nil outs, texts) may be changed at any
    // time and hold from the next call on; floors, entities and objects must not be added or removed.
    TBuildingModel& Model();
    const TUserData& UserData() const;
    const std::string& UserDataPath() const;

    // Floors loaded into the second containers, in call order.
    const std::vector<int32_t>& LoadedFloors() const;
    const std::vector<TExtentCall>& ExtentCalls() const;

    // Drops the host's own references. Returns one line per host object still referenced ("IEntDrawObj
    // 3001: 1 reference"); empty when every reference came back.
    std::vector<std::string> Teardown();
    // Host objects alive now (the host's own included before Teardown).
    size_t LiveObjects() const;

private:
    std::shared_ptr<THostState> FState;
};

} // namespace rebarhost
