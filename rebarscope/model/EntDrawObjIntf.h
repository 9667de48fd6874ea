// The placed elements (drawing objects) of a floor, their lists and their container.
#pragma once

#include "platform/vcl/DataPacket.h"
#include "rebarscope/geometry/CoordTrans.h"
#include "rebarscope/model/EntityIntf.h"

namespace rebarscope {

struct IEntDrawObj : IUnknown {
    static constexpr GUID uuid = MakeGuid("{ADC4B620-3CB9-4548-AD66-D3AA57615A67}");
    virtual int32_t GetID() = 0;       // 3
    virtual int32_t GetParentID() = 0; // 4: the wall, slab or raft it belongs to; -1 none
    virtual void GetParent(ComPtr<IEntDrawObj>& Parent) = 0;       // 5
    virtual void GetEntity(ComPtr<IEntity>& Entity) = 0;           // 11
    virtual void GetPropValues(ComPtr<IPropValues>& Values) = 0;   // 12: this object's typed values
    virtual void GetPropText(int32_t Code, std::string& Text) = 0; // 14: one property as text
    virtual uint8_t GetDispType() = 0;                             // 22: second key of the colour table

protected:
    ~IEntDrawObj() = default;
};

// Returned by IEDOContainer::GetDrawObjs; never asked for.
struct IEDOList : IUnknown {
    virtual int32_t GetCount() = 0;                                    // 3
    virtual void GetItem(int32_t Index, ComPtr<IEntDrawObj>& Edo) = 0; // 4: Index from 0

protected:
    ~IEDOList() = default;
};

struct IEDOContainer : IUnknown {
    static constexpr GUID uuid = MakeGuid("{9215F23F-5C39-4AE2-A77D-D0089EBAEDE9}");
    // 3: makes the container hold that floor's drawing objects, from the packet the project data server's
    // GetEDOData returned for the same floor.
    virtual void LoadFloor(int32_t FloorID, const vcl::TDataPacket& Data) = 0;
    virtual void GetDrawObjs(uint8_t EntType, ComPtr<IEDOList>& List) = 0; // 5: empty when there are none
    virtual void FindDrawObj(int32_t ID, ComPtr<IEntDrawObj>& Edo) = 0;    // 6: empty when not held
    // 13: the plan extent of the floor's drawing objects in millimetres. The viewer calls it with Mode 0 on
    // a transform reset to centre (0, 0) and scale 1, then with Mode 1 on the transform fitted to the box.
    virtual void GetExtent(TCoordTrans& Trans, int32_t Mode, TWRect& Box) = 0;
    virtual void GetHintText(int32_t ID, std::string& Text) = 0; // 14

protected:
    ~IEDOContainer() = default;
};

} // namespace rebarscope
