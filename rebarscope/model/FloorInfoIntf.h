// One host floor and its extension with sub-floors. Heights and elevations are metres.
#pragma once

#include "rebarscope/model/HostIntf.h"

namespace rebarscope {

struct IFloorInfo : IUnknown {
    static constexpr GUID uuid = MakeGuid("{96BCBD99-300A-433F-93E9-03A9AF207445}");
    virtual int32_t GetID() = 0;                            // 3: the id every loading call takes
    virtual void GetParent(ComPtr<IFloorInfo>& Parent) = 0; // 4: empty for a floor, set for a sub-floor
    virtual void GetNumberText(std::string& Text) = 0;      // 7: "3", "2～3" or "1,3～5"
    virtual void GetName(std::string& Text) = 0;            // 8
    virtual double GetHeight() = 0;                         // 9: storey height
    virtual double GetElevation() = 0;                      // 10: floor elevation

protected:
    ~IFloorInfo() = default;
};

// Asked of an IFloorInfo; a floor that does not answer it has no sub-floors.
struct IFloorInfoEx : IFloorInfo {
    static constexpr GUID uuid = MakeGuid("{D590B119-57A1-4FA7-A2BE-A34E26EBD0A5}");
    virtual int32_t GetSubFloorCount() = 0;                                 // 17
    virtual void GetSubFloor(int32_t Index, ComPtr<IFloorInfo>& Floor) = 0; // 18: Index from 0

protected:
    ~IFloorInfoEx() = default;
};

} // namespace rebarscope
