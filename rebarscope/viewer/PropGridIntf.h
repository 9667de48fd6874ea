// The small interface through which a form hands an object to a property grid and asks it to show the
// object's properties again.
#pragma once

#include "rebarscope/model/PropIntf.h"

namespace rebarscope {

struct IPropGrid : IUnknown {
    virtual void Refresh() = 0;
    virtual void GetProp(ComPtr<IProp>& Prop) = 0;
    virtual void SetProp(const ComPtr<IProp>& Prop) = 0;

protected:
    ~IPropGrid() = default;
};

} // namespace rebarscope
