// Typed property values of an element, each addressed by a property code (PropCodes.h).
#pragma once

#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/model/HostIntf.h"

namespace rebarscope {

struct IPropValues : IUnknown {
    virtual double GetFloat(int32_t Code) = 0;                 // 7
    virtual int32_t GetInteger(int32_t Code) = 0;              // 8
    virtual void GetText(int32_t Code, std::string& Text) = 0; // 9
    virtual bool GetBoolean(int32_t Code) = 0;                 // 10
    virtual void GetPoly(int32_t Code, TWXPoly& Poly) = 0;     // 12

protected:
    ~IPropValues() = default;
};

} // namespace rebarscope
