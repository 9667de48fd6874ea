// The geometry a drawing object answers by identifier. Each extends IEntDrawObj, so the object's id, values
// and texts read the same through any of them.
#pragma once

#include "rebarscope/model/BeamSpanIntf.h"
#include "rebarscope/model/EntDrawObjIntf.h"
#include "rebarscope/model/ObliqueElevIntf.h"

namespace rebarscope {

// Axes and elements built from one edge.
struct ILineEDO : IEntDrawObj {
    static constexpr GUID uuid = MakeGuid("{0DB21F56-636A-41BD-9C36-B932A07F7041}");
    virtual void GetSeg(TWXLine& Seg) = 0; // 31
    virtual double GetWidth() = 0;         // 32: strip width; for an axis the line width
    virtual double GetOffset() = 0;        // 33: sideways offset of the strip

protected:
    ~ILineEDO() = default;
};

// Columns, isolated footings, pile caps, piles, sumps, slab openings.
struct ISectionEDO : IEntDrawObj {
    static constexpr GUID uuid = MakeGuid("{CCB8F269-B541-4104-9EC5-C3642C41D0C6}");
    virtual void GetOutline(TWXPoly& Poly) = 0;  // 31: plan section
    virtual void GetInsertPoint(TWPoint& P) = 0; // 32
    virtual double GetAngle() = 0;               // 33: rotation in radians

protected:
    ~ISectionEDO() = default;
};

// Slabs inclined about one of their edges.
struct IXJBoardEDO : IEntDrawObj {
    static constexpr GUID uuid = MakeGuid("{2FDFAF57-31B8-440F-B78D-FF812EC99035}");
    virtual void GetOutline(TWXPoly& Poly) = 0; // 31
    virtual int32_t GetSlopeEdge() = 0;         // 32: index of the hinge edge of the outline
    virtual double GetSlope() = 0;              // 33: rise per unit run

protected:
    ~IXJBoardEDO() = default;
};

// Slabs of the second inclined kind.
struct IYZBoardEDO : IEntDrawObj {
    static constexpr GUID uuid = MakeGuid("{7DFA38B6-3782-4C68-8C8A-9CA3C4AA6097}");
    virtual void GetOutline(TWXPoly& Poly) = 0; // 31
    virtual int32_t GetSlopeEdge() = 0;         // 35
    virtual double GetSlope() = 0;              // 36

protected:
    ~IYZBoardEDO() = default;
};

// Rafts, slab openings, isolated footings and pile caps given by outline.
struct IFaceEDO : IEntDrawObj {
    static constexpr GUID uuid = MakeGuid("{08FB6D21-17F4-4161-B871-ADC1BEAAE1CA}");
    virtual void GetOutline(TWXPoly& Poly) = 0; // 31

protected:
    ~IFaceEDO() = default;
};

// Walls, link beams, embedded beams, ring beams.
struct IPolylineEDO : IEntDrawObj {
    static constexpr GUID uuid = MakeGuid("{1B948625-6C0F-4525-AA08-911F1B795438}");
    virtual void GetAxis(TWXPolyline& Axis) = 0; // 31
    virtual double GetWidth() = 0;               // 32
    virtual double GetOffset() = 0;              // 33: centre line this far right of the axis
    virtual void GetOblique(ComPtr<IObliqueElevIntf>& Oblique) = 0; // 35

protected:
    ~IPolylineEDO() = default;
};

// Beams: the polyline operations at the same positions, and the spans.
struct IBeamEDO : IPolylineEDO {
    static constexpr GUID uuid = MakeGuid("{9777C7F4-3C66-466C-83A4-A7D50E9D850E}");
    virtual void GetSpans(ComPtr<IBeamSpans>& Spans) = 0; // 39

protected:
    ~IBeamEDO() = default;
};

// Windows, doors, wall openings.
struct IHoleEDO : IEntDrawObj {
    static constexpr GUID uuid = MakeGuid("{41BE86BC-6870-410C-8271-B6742CC64CA1}");
    virtual double GetPosition() = 0;                // 31: the centre's distance along its wall's axis
    virtual void GetPlanLine(TWXPolyline& Line) = 0; // 32

protected:
    ~IHoleEDO() = default;
};

} // namespace rebarscope
