// The state the sample host's objects share, and the reference counting every host object is built on.
// Internal to the host library.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hosts/rebar-host/RebarHost.h"

namespace rebarhost {

using namespace rebarscope;

struct THostState {
    TBuildingModel Model;
    TUserData User;
    std::string UserDataPath;
    std::vector<int32_t> LoadedFloors;
    std::vector<TExtentCall> ExtentCalls;
    // Object -> (name, its count). Hashed: a viewer holds tens of thousands of host objects while it builds,
    // and a tree of them would make each new object cost more the more are alive.
    std::unordered_map<const void*, std::pair<std::string, const uint32_t*>> Live;

    ComPtr<IFloors> Floors;
    ComPtr<IEntContainer> BaseEnts, FloorEnts;
    ComPtr<IEDOContainer> BaseEdos, FloorEdos;
    ComPtr<IProjDataSvr> Proj;
    ComPtr<ISysDataSvr> Sys;
    ComPtr<IUserDataSvr> User_;
    ComPtr<IEntGroupDicts> Groups;

    const TCallFault* Fault(const std::string& op, std::optional<int32_t> floor = std::nullopt) const {
        auto it = Model.CallFaults.find(op);
        if (it == Model.CallFaults.end()) return nullptr;
        for (const TCallFault& f : it->second)
            if (f.Mode != TCallFault::cfNone && (!f.Floor || f.Floor == floor)) return &f;
        return nullptr;
    }
};

using State = std::shared_ptr<THostState>;

// Reference counting and the entry in the audit list.
class TCounted {
public:
    TCounted(State state, std::string name) : FState(std::move(state)) {
        FState->Live[this] = {std::move(name), &FCount};
    }
    virtual ~TCounted() { FState->Live.erase(this); }
    TCounted(const TCounted&) = delete;
    TCounted& operator=(const TCounted&) = delete;

    uint32_t DoAddRef() { return ++FCount; }
    uint32_t DoRelease() {
        const uint32_t n = --FCount;
        if (n == 0) delete this;
        return n;
    }

protected:
    State FState;
    uint32_t FCount = 0;
};

template <class I> HRESULT Give(I* itf, void** object) {
    itf->AddRef();
    *object = itf;
    return S_OK;
}

// The usual body of a host object that offers one interface line (I and its bases).
#define HOST_UNKNOWN                                                                                         \
    uint32_t AddRef() override {                                                                             \
        return DoAddRef();                                                                                   \
    }                                                                                                        \
    uint32_t Release() override {                                                                            \
        return DoRelease();                                                                                  \
    }

template <class T> ComPtr<T> Hold(T* p) {
    return ComPtr<T>(p);
}

} // namespace rebarhost
