// Interfaces without reference counting.
#include "rebarscope/model/QuartoInterfacedObj.h"

namespace rebarscope {

// Answers only for IUnknown and clears the caller's pointer on a miss, so a failed query leaves no
// stale interface behind. Taking or dropping references changes no state.
HRESULT TQuartoInterfacedObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IUnknown::uuid) {
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t TQuartoInterfacedObject::AddRef() {
    return static_cast<uint32_t>(-1);
}

uint32_t TQuartoInterfacedObject::Release() {
    return static_cast<uint32_t>(-1);
}

} // namespace rebarscope
