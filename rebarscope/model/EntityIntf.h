// The element definitions (entities) of a floor and their container.
#pragma once

#include "rebarscope/model/PropValuesIntf.h"

namespace rebarscope {

struct IEntity : IUnknown {
    static constexpr GUID uuid = MakeGuid("{0CD0C329-9F1E-462F-B927-182738A9A43A}");
    virtual void GetName(std::string& Text) = 0; // 3
    virtual uint8_t GetEntTypeID() = 0;          // 4: selects builder, lists, colour and material rows
    virtual uint8_t GetSubKind() = 0;            // 5: the element's variant
    virtual void GetPropValues(ComPtr<IPropValues>& Values) = 0; // 13: the definition's values

protected:
    ~IEntity() = default;
};

struct IEntContainer : IUnknown {
    // 5: makes the container hold that floor's entities. The viewer passes Flag True, A 0, B 1.
    virtual void LoadFloor(int32_t FloorID, bool Flag, int32_t A, int32_t B) = 0;

protected:
    ~IEntContainer() = default;
};

} // namespace rebarscope
