// The spans of a beam. Depths, widths and distances along the beam's axis are whole millimetres.
#pragma once

#include "rebarscope/model/HostIntf.h"

namespace rebarscope {

struct IBeamSpan : IUnknown {
    static constexpr GUID uuid = MakeGuid("{1ADD501C-CCEC-40AF-801E-46F58892F03D}");
    virtual double GetElevation() = 0;   // 4
    virtual int32_t GetBuild() = 0;      // 9: not 0 when the span is to be built
    virtual int32_t GetWidth() = 0;      // 11
    virtual int32_t GetStartDepth() = 0; // 12
    virtual int32_t GetEndDepth() = 0;   // 13
    virtual int32_t GetStartDist() = 0;  // 37
    virtual int32_t GetEndDist() = 0;    // 38

protected:
    ~IBeamSpan() = default;
};

struct IBeamSpans : IUnknown {
    static constexpr GUID uuid = MakeGuid("{4F093C35-5C7A-4E71-85E7-F135A0EE7201}");
    virtual int32_t GetCount() = 0;                                   // 3
    virtual bool GetFlag() = 0;                                       // 4
    virtual void GetItem(int32_t Index, ComPtr<IBeamSpan>& Span) = 0; // 5: Index from 0

protected:
    ~IBeamSpans() = default;
};

} // namespace rebarscope
