// The bodies of walls and beams drawn along an axis polyline: the side extrusion (each straight segment's
// side view, following the elevations the host gives along the axis, pushed across the element's width;
// each arc segment a plan ring pushed up), the beam built span by span from side extrusions, and the
// section extrusion (a beam's cross-section pushed along each sloped stretch of its axis). The objects
// themselves draw nothing: their bodies are their children. Scene lengths are metres, Z up; elevations are
// relative to the host floor elevation.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/glscene/GLExtrusion.h"
#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/model/BeamSpanIntf.h"
#include "rebarscope/model/CustomSolid.h"
#include "rebarscope/model/ObliqueElevIntf.h"

namespace rebarscope {

// The elevation (mm, relative to the host floor elevation) of the element's top or bottom at a point,
// from the point's host value. NotSegmentEnd is false only for the last point of a segment.
using TElevationFunc = std::function<double(bool IsTop, bool NotSegmentEnd, double Value)>;
// Fills the elevation points of one axis segment (metres along the axis from its start).
using TObliquePointsProc = std::function<void(const TWXLine& Seg, TKObqPArray& Points)>;

// The elevation points of Seg (a segment of Axis, metres): the host's values at both ends and the host's
// points lying more than 0.05 m inside the segment, with distances from the axis start in metres.
void AxisObliquePoints(const TWXPolyline& Axis, const ComPtr<IObliqueElevIntf>& Oblique, const TWXLine& Seg,
                       TKObqPArray& Points);
// For an element the host gives no elevation points: both ends of Seg (a segment of Axis, metres) get Value.
void FlatObliquePoints(const TWXPolyline& Axis, const TWXLine& Seg, double Value, TKObqPArray& Points);

class TPolyLineSideEx3DEDO : public glscene::TGLExtrusionSolid {
public:
    double Width = 0;      // m
    TWXPolyline Axis;      // m
    double FloorElev = 0;  // m: the host floor elevation, for the default elevation rule
    double StartDepth = 0; // m
    double EndDepth = 0;   // m
    double Offset = 0;     // m: the centre line this far right of the axis
    ComPtr<IObliqueElevIntf> Oblique;
    TElevationFunc OnElevation;
    TObliquePointsProc OnObliquePoints;

    // Lengths in millimetres.
    void Setup(const TWXPolyline& Axis, const ComPtr<IObliqueElevIntf>& Oblique, double Width, double Offset);
    void SetupWithDepth(const TWXPolyline& Axis, const ComPtr<IObliqueElevIntf>& Oblique, double Width,
                        double Offset, double FloorElev, double StartDepth, double EndDepth);
    // Child i is the body of axis segment i.
    virtual void Build();
    // Cuts Hole into the body of axis segment SegIndex.
    virtual void AddHole(const TWallHoleData& Hole, int32_t SegIndex);

    void GetObliquePoints(const TWXLine& Seg, TKObqPArray& Points);
    double SegmentElevation(const TWXLine& Seg, bool IsTop, bool NotSegmentEnd, double Value);
    void DefaultObliquePoints(const TWXLine& Seg, TKObqPArray& Points);
    double DefaultElevation(const TWXLine& Seg, bool IsTop, bool NotSegmentEnd, double Value);

    // The closed side profile of a straight segment: the bottom line forward, the top line backward, X
    // along the segment from its start, Y the elevation in metres. A step gives two nodes at one X.
    std::vector<glscene::TVector3> StraightProfile(const TWXLine& Seg);

private:
    std::unique_ptr<glscene::TGLExtrusionSolid> StraightBody(const TWXLine& Seg);
    std::unique_ptr<glscene::TGLExtrusionSolid> ArcBody(const TWXLine& Seg);
};

// A beam built span by span; every built span is a side-extrusion child. Lengths in millimetres.
class TPolyLineSideExBeamEDO : public glscene::TGLExtrusionSolid {
public:
    TWXPolyline Axis;
    double Width = 0;
    double FloorElevMM = 0;
    double Offset = 0;
    double StartDepth = 0;
    double EndDepth = 0;
    ComPtr<IBeamSpan> Span;
    ComPtr<IBeamSpans> Spans; // empty when the beam is built whole
    ComPtr<IObliqueElevIntf> Oblique;
    // The top (mm, the host's elevation scale) a beam without elevation points lies flat at.
    double FlatTopMM = 0;

    void SetupSpans(const TWXPolyline& Axis, const ComPtr<IBeamSpans>& Spans,
                    const ComPtr<IObliqueElevIntf>& Oblique, double Width, double Offset, double FloorElevMM);
    void SetupWhole(const TWXPolyline& Axis, const ComPtr<IObliqueElevIntf>& Oblique, double Width,
                    double Offset, double FloorElevMM, double StartDepth, double EndDepth);
    // Spans whose build flag is 0 are left out: the beam shows a gap there.
    virtual void BuildSpans(const ComPtr<IBeamSpans>& Spans);
    void BuildWhole();

    double SpanElevation(bool IsTop, bool NotSegmentEnd, double Value) const;
    void BeamObliquePoints(const TWXLine& Seg, TKObqPArray& Points);
};

// A beam's cross-section pushed along each stretch of its straight axis between two elevation points,
// tilted to the stretch's slope.
class TPolyLineBtmEx3DEDO : public glscene::TGLExtrusionSolid {
public:
    double Offset = 0;    // m
    double Width = 0;     // m
    TWXPolyline Axis;     // m
    TWXPoly Section;      // mm, as the host gives it
    double FloorElev = 0; // m
    double Depth = 0;     // m
    TObliquePointsProc OnObliquePoints;
    ComPtr<IObliqueElevIntf> Oblique;

    // Axis, Section, Width and Offset in millimetres; FloorElev and Depth in metres.
    void Setup(const TWXPolyline& Axis, const TWXPoly& Section, const ComPtr<IObliqueElevIntf>& Oblique,
               double Width, double Offset, double FloorElev, double Depth);
    virtual void AddSectionContour(const TWXPoly& Section, glscene::TGLExtrusionSolid& Body);
    virtual void Build();

    // The section shifted so that its smallest X and Y are 0; R and Kind stay.
    static TWXPoly NormaliseSection(const TWXPoly& Section);
    void PlacePiece(glscene::TGLExtrusionSolid& Body, const TWXLine& Piece, const TWXLine& Slope) const;
};

} // namespace rebarscope
