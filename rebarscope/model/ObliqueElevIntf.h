// Sloped elevations along a wall's or beam's axis: the break points and the values at any distance.
#pragma once

#include <vector>

#include "rebarscope/model/HostIntf.h"

namespace rebarscope {

// One elevation point along an axis. The host gives millimetres; lists built by the viewer hold metres.
struct TKObqP {
    double Dist = 0;        // distance along the axis from its start
    double ValueBefore = 0; // the value on the side toward the axis start
    double Aux1 = 0;        // filled by the host, not read
    double ValueAfter = 0;  // the value on the side toward the axis end
    double Aux2 = 0;        // filled by the host, not read
};
using TKObqPArray = std::vector<TKObqP>;

// The walk over the break points: First, Reset(true) once, then GetCurrent and Next until Eof.
struct IObliquePointEnum : IUnknown {
    virtual void First() = 0;                   // 3
    virtual void Next() = 0;                    // 4
    virtual void Reset(bool Value) = 0;         // 5
    virtual void GetCurrent(TKObqP& Point) = 0; // 6
    virtual bool Eof() = 0;                     // 7

protected:
    ~IObliquePointEnum() = default;
};

struct IObliqueElevIntf : IUnknown {
    static constexpr GUID uuid = MakeGuid("{A4029FBC-8FD2-4FC6-8BFF-B3BD3C4F6296}");
    virtual void GetPoints(ComPtr<IObliquePointEnum>& Enum) = 0; // 3: the break points in axis order
    virtual TKObqP GetPointAt(double Dist) = 0;                  // 7: the values at Dist (millimetres)

protected:
    ~IObliqueElevIntf() = default;
};

} // namespace rebarscope
