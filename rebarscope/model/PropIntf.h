// The property interface through which the property grid shows and edits the properties of an object.
#pragma once

#include "rebarscope/model/HostIntf.h"
#include "rebarscope/model/ShareTypes.h"

namespace rebarscope {

// Gives the property grid indexed access to an object's properties: GetCount bounds the index,
// GetPropInfo fills one record, and edits come back as text. The order of the virtual methods
// fixes their slots in the call table, so moving one breaks callers built against the old order.
struct IProp : IUnknown {
    static constexpr GUID uuid = MakeGuid("{6CE12A70-1E40-4A57-A691-9A34EA52BE59}");
    virtual int32_t GetCount() = 0;                                                            // 3
    virtual void GetPropInfo(int32_t Index, TPropInfo& Info) = 0;                              // 4
    virtual bool SetValue(int32_t Index, const std::string& Value) = 0;                        // 5
    virtual bool CheckValue(int32_t Index, const std::string& Value, std::string& ErrMsg) = 0; // 6
    virtual void EditProp(int32_t Index) = 0;                                                  // 7
    virtual uint8_t GetLevel(int32_t Index) = 0;                                               // 8
    virtual void SetExpanded(int32_t Index, bool Value) = 0;                                   // 9

protected:
    // Protected, so a holder cannot delete the object through an IProp pointer and has to go
    // through Release.
    ~IProp() = default;
};

} // namespace rebarscope
