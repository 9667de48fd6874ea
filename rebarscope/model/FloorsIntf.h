// The host's floor list. It has no identifier: it is only ever handed over, never asked for.
#pragma once

#include "rebarscope/model/FloorInfoIntf.h"

namespace rebarscope {

struct IFloors : IUnknown {
    virtual int32_t GetCount() = 0;                                     // 3
    virtual void GetItem(int32_t Index, ComPtr<IFloorInfo>& Floor) = 0; // 4: Index from 0
    virtual void GetCurrentFloor(ComPtr<IFloorInfo>& Floor) = 0;        // 5: the floor the host works on

protected:
    ~IFloors() = default;
};

} // namespace rebarscope
