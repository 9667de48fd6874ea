// Side, span and section extrusions of walls and beams along their axis polylines.
#include "rebarscope/model/Edo3DObjectFerrox.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/PolyLine2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/CommonFactory.h"
#include "rebarscope/model/EntTypeMemo.h"
#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

using glscene::TGLExtrusionSolid;
using glscene::TVector3;

namespace {

constexpr double EndExclusion = 0.05; // m: host points this close to a segment end belong to the end
// In the unit of the oblique values, millimetres: two values that differ by more than this at one
// point make a step in the profile.
constexpr double StepTolerance = 0.001;

constexpr glscene::TExtrusionSolidParts BodyParts =
    glscene::espOutside | glscene::espStartPolygon | glscene::espStopPolygon;

double ToDegrees(double Radians) {
    return Radians * 180 / std::numbers::pi;
}

bool SameValue(double A, double B, double Eps) {
    return std::abs(A - B) <= Eps;
}

TWPoint StartOf(const TWXLine& L) {
    return {L.StartX, L.StartY};
}
TWPoint EndOf(const TWXLine& L) {
    return {L.EndX, L.EndY};
}

// Works on a copy, so the caller's axis stays in millimetres.
TWXPolyline ToMetres(const TWXPolyline& Axis) {
    TWXPolyline m = Axis;
    ScalePolyToMetres(m);
    return m;
}

std::unique_ptr<TGLExtrusionSolid> NewBody() {
    auto body = std::make_unique<TGLExtrusionSolid>();
    body->SetParts(BodyParts);
    return body;
}

} // namespace

// Lists the elevation points of one axis segment: its start, the host's points inside it, its end.
// Axis and Seg are in metres while Oblique is asked in millimetres; the points leave with Dist in
// metres along the whole axis and their values still in millimetres. Oblique must be set; a beam
// without one goes through FlatObliquePoints.
void AxisObliquePoints(const TWXPolyline& Axis, const ComPtr<IObliqueElevIntf>& Oblique, const TWXLine& Seg,
                       TKObqPArray& Points) {
    Points.clear();
    // Both ends and, mostly, no more than a step or two between them.
    Points.reserve(4);
    const double d0 = TCPolyLine2D::DistanceOfPoint(Axis, StartOf(Seg));
    const double d1 = TCPolyLine2D::DistanceOfPoint(Axis, EndOf(Seg));
    TKObqP first = Oblique->GetPointAt(d0 * 1000);
    first.Dist = d0;
    Points.push_back(first);
    TKObqPArray own;
    const TKObqPArray& walked = TEntTypeMemo::ObliqueWalk(Oblique, own, [&] {
        TKObqPArray all;
        all.reserve(4); // both ends and a step or two: made at once rather than grown
        ComPtr<IObliquePointEnum> walk;
        Oblique->GetPoints(walk);
        walk->First();
        walk->Reset(true);
        while (!walk->Eof()) {
            TKObqP p;
            walk->GetCurrent(p);
            all.push_back(p);
            walk->Next();
        }
        return all;
    });
    // Each point is copied because its distance is rescaled here, and the walked list must keep
    // its millimetres. Points of other segments drop out, and so do those within 50 mm of an end,
    // which the end points already stand for: on a segment from 2 m to 5 m, 2.04 is dropped and
    // 2.06 kept. Nothing is sorted, so the order is that of the walk.
    for (TKObqP p : walked) {
        p.Dist /= 1000;
        if (p.Dist - d0 > EndExclusion && d1 - p.Dist > EndExclusion) Points.push_back(p);
    }
    TKObqP last = Oblique->GetPointAt(d1 * 1000);
    last.Dist = d1;
    Points.push_back(last);
}

// Gives a level line for a segment without host elevations: a point at each end, both carrying
// Value on either side, so the profile gets no step.
void FlatObliquePoints(const TWXPolyline& Axis, const TWXLine& Seg, double Value, TKObqPArray& Points) {
    const double d0 = TCPolyLine2D::DistanceOfPoint(Axis, StartOf(Seg));
    const double d1 = TCPolyLine2D::DistanceOfPoint(Axis, EndOf(Seg));
    Points = {{d0, Value, 0, Value, 0}, {d1, Value, 0, Value, 0}};
}

// --- TPolyLineSideEx3DEDO ---

void TPolyLineSideEx3DEDO::Setup(const TWXPolyline& AAxis, const ComPtr<IObliqueElevIntf>& AOblique,
                                 double AWidth, double AOffset) {
    Axis = ToMetres(AAxis);
    Width = AWidth / 1000;
    Offset = AOffset / 1000;
    Oblique = AOblique;
    Build();
}

// The depths and floor elevation are stored before Setup is called, because Setup builds the
// bodies at once and DefaultElevation reads them during that build.
void TPolyLineSideEx3DEDO::SetupWithDepth(const TWXPolyline& AAxis, const ComPtr<IObliqueElevIntf>& AOblique,
                                          double AWidth, double AOffset, double AFloorElev,
                                          double AStartDepth, double AEndDepth) {
    FloorElev = AFloorElev / 1000;
    StartDepth = AStartDepth / 1000;
    EndDepth = AEndDepth / 1000;
    Setup(AAxis, AOblique, AWidth, AOffset);
}

// Makes one child per axis segment, in axis order. AddHole relies on this by using the segment
// index as the child index, which holds as long as the build starts without children.
void TPolyLineSideEx3DEDO::Build() {
    for (size_t i = 0; i + 1 < Axis.size(); ++i) {
        const TWXLine seg = TCSeg2D::LineFromVertices(Axis[i], Axis[i + 1]);
        if (seg.Kind == ekLine)
            AddChild(StraightBody(seg));
        else
            AddChild(ArcBody(seg));
    }
}

// Traces the side view of a straight segment as a closed outline: along the bottom from start to
// end, then back along the top. X is metres from the segment's start, Y metres above the floor
// elevation. Three points with a step at the middle one give 2 * (3 + 1) = 8 nodes, two of them at
// the step on each side.
std::vector<TVector3> TPolyLineSideEx3DEDO::StraightProfile(const TWXLine& Seg) {
    TKObqPArray pts;
    GetObliquePoints(Seg, pts);
    std::vector<TVector3> nodes;
    const size_t n = pts.size();
    if (n == 0) return nodes;
    // Each side takes a node per point and a second one at each step, so the profile is made at its size.
    size_t steps = 0;
    for (size_t k = 1; k + 1 < n; ++k)
        steps += SameValue(pts[k].ValueBefore, pts[k].ValueAfter, StepTolerance) ? 0 : 1;
    nodes.reserve(2 * (n + steps));
    auto x = [&](size_t k) { return pts[k].Dist - pts[0].Dist; };
    auto add = [&](size_t k, bool top, bool notEnd, double value) {
        nodes.push_back({x(k), SegmentElevation(Seg, top, notEnd, value) / 1000, 0});
    };
    for (size_t k = 0; k < n; ++k) {
        const double before = pts[k].ValueBefore, after = pts[k].ValueAfter;
        if (k == 0) {
            // The first point has no stretch of this segment before it, so its value after counts;
            // at the last point it is the value before.
            add(k, false, true, after);
        } else if (k == n - 1) {
            add(k, false, false, before);
        } else {
            add(k, false, true, before);
            if (!SameValue(before, after, StepTolerance)) add(k, false, true, after);
        }
    }
    // Tests before decrementing, so the unsigned index reaches 0 and the loop still ends. With a
    // single point, the n > 1 test below sends it to the start case, matching the forward pass.
    for (size_t j = n; j-- > 0;) {
        const double before = pts[j].ValueBefore, after = pts[j].ValueAfter;
        if (j == n - 1 && n > 1) {
            add(j, true, false, before);
        } else if (j == 0) {
            add(j, true, true, after);
        } else {
            // The walk runs backwards here, so a step takes its after value first; the other order
            // would make the outline cross itself.
            add(j, true, true, after);
            if (!SameValue(before, after, StepTolerance)) add(j, true, true, before);
        }
    }
    return nodes;
}

// The profile is extruded across the wall from its left face, stood upright and turned along the
// segment. With Width 0.2 and Offset 0.05 the left face lies 0.2 / 2 - 0.05 = 0.05 m left of the
// axis, and the body reaches 0.15 m to its right.
std::unique_ptr<TGLExtrusionSolid> TPolyLineSideEx3DEDO::StraightBody(const TWXLine& Seg) {
    auto body = NewBody();
    glscene::TGLContour* contour = body->Contours().Add();
    contour->Nodes.Assign(StraightProfile(Seg));
    body->SetHeight(Width);
    TWXLine left = Seg;
    TCLineSeg2D::Offset(left, 1, Width / 2 - Offset);
    body->Position = {left.StartX, left.StartY, 0};
    body->Pitch(-90);
    body->Turn(-ToDegrees(TCLineSeg2D::Angle(Seg)));
    return body;
}

// Extrudes the plan band of an arc segment upwards, where a straight body is extruded sideways.
// The plan work is done in millimetres, hence the scaling of the segment, width and offset.
std::unique_ptr<TGLExtrusionSolid> TPolyLineSideEx3DEDO::ArcBody(const TWXLine& Seg) {
    TWXLine s = Seg;
    ScaleLineToMM(s);
    TWXPoly strip;
    TCSeg2D::MakeStrip(s, strip, Width * 1000, Offset * 1000);
    auto body = TLineExtrusionSolid::Create<TArcExtrusionSolid>(s, Width * 1000, strip, 0);
    body->SetParts(body->Parts() | glscene::espStartPolygon | glscene::espStopPolygon);
    // The plan ring: the same band as the strip the body finds its faces on.
    TCommonFactory::BuildStripContour(s, *body, Width * 1000, Offset * 1000);
    TKObqPArray pts;
    GetObliquePoints(Seg, pts);
    // One value, that of the segment's start, sets both top and bottom, so the body is level along
    // the arc. A value of 3000 with the floor at 0 and a depth of 0.5 m gives a bottom at 2.5, a
    // top at 3.0 and a height of 0.5.
    const double value = pts.empty() ? 0 : pts[0].ValueAfter;
    const double bottom = SegmentElevation(Seg, false, true, value) / 1000;
    const double top = SegmentElevation(Seg, true, true, value) / 1000;
    body->SetHeight(top - bottom);
    body->Position = {0, 0, bottom};
    return body;
}

// Cuts an opening into the body of one segment; Build must have run first. The hole's distances
// are in metres and its outline in millimetres.
void TPolyLineSideEx3DEDO::AddHole(const TWallHoleData& Hole, int32_t SegIndex) {
    TWXLine seg;
    GetPolylineSegment(Axis, SegIndex, seg);
    if (SegIndex < 0 || SegIndex >= Count()) return;
    auto* child = dynamic_cast<TGLExtrusionSolid*>(Children(SegIndex));
    if (!child) return;
    if (seg.Kind == ekLine) {
        // The outline is moved, as a copy, into the front view that StraightProfile uses. Dist 2,
        // Height 1.5 and Bottom 0.9 put the centre of its box at (2000, 1650).
        TWXPoly outline = Hole.Outline;
        TWRect box;
        TCSeg2DSet::GetBoundRect(outline, box);
        TCSeg2DSet::MovePoly(outline, RectCenter(box),
                             {Hole.Dist * 1000, (Hole.Height / 2 + Hole.Bottom) * 1000});
        PolyToContour(outline, *child);
    } else if (auto* arc = dynamic_cast<TLineExtrusionSolid*>(child)) {
        arc->AddHole(Hole);
    }
}

// A callback, when set, replaces the default entirely. This is how the beam class feeds its own
// points and elevations into the bodies, and why callbacks must be attached before Setup.
void TPolyLineSideEx3DEDO::GetObliquePoints(const TWXLine& Seg, TKObqPArray& Points) {
    if (OnObliquePoints)
        OnObliquePoints(Seg, Points);
    else
        DefaultObliquePoints(Seg, Points);
}

double TPolyLineSideEx3DEDO::SegmentElevation(const TWXLine& Seg, bool IsTop, bool NotSegmentEnd,
                                              double Value) {
    if (OnElevation) return OnElevation(IsTop, NotSegmentEnd, Value);
    return DefaultElevation(Seg, IsTop, NotSegmentEnd, Value);
}

void TPolyLineSideEx3DEDO::DefaultObliquePoints(const TWXLine& Seg, TKObqPArray& Points) {
    AxisObliquePoints(Axis, Oblique, Seg, Points);
}

double TPolyLineSideEx3DEDO::DefaultElevation(const TWXLine& Seg, bool IsTop, bool NotSegmentEnd,
                                              double Value) {
    const double top = Value - FloorElev * 1000;
    if (IsTop) return top;
    double depth = StartDepth;
    if (StartDepth != EndDepth) {
        const double l = TCPolyLine2D::Length(Axis);
        const double s = TCPolyLine2D::DistanceOfPoint(Axis, NotSegmentEnd ? StartOf(Seg) : EndOf(Seg));
        if (l > 0) depth = StartDepth + (EndDepth - StartDepth) * s / l;
    }
    return top - depth * 1000;
}

// --- TPolyLineSideExBeamEDO ---

void TPolyLineSideExBeamEDO::SetupSpans(const TWXPolyline& AAxis, const ComPtr<IBeamSpans>& ASpans,
                                        const ComPtr<IObliqueElevIntf>& AOblique, double AWidth,
                                        double AOffset, double AFloorElevMM) {
    // Unlike the side solid's fields, these stay in millimetres; each child converts them in its
    // own Setup.
    Axis = AAxis;
    Spans = ASpans;
    Oblique = AOblique;
    Width = AWidth;
    Offset = AOffset;
    FloorElevMM = AFloorElevMM;
    BuildSpans(Spans);
}

void TPolyLineSideExBeamEDO::SetupWhole(const TWXPolyline& AAxis, const ComPtr<IObliqueElevIntf>& AOblique,
                                        double AWidth, double AOffset, double AFloorElevMM,
                                        double AStartDepth, double AEndDepth) {
    Axis = AAxis;
    // Without spans, BeamObliquePoints leaves the end elevations as they are.
    Spans = nullptr;
    Oblique = AOblique;
    Width = AWidth;
    Offset = AOffset;
    FloorElevMM = AFloorElevMM;
    StartDepth = AStartDepth;
    EndDepth = AEndDepth;
    BuildWhole();
}

// Builds one child per span that is marked for building. Width, the depths and Span are working
// state, overwritten for each span and read back by the callbacks while the child's Setup runs, so
// they must be set before it. Skipped spans add no child, so child and span indices can differ.
void TPolyLineSideExBeamEDO::BuildSpans(const ComPtr<IBeamSpans>& ASpans) {
    const int32_t count = ASpans->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        ASpans->GetItem(i, Span);
        if (Span->GetBuild() == 0) continue;
        TWXPolyline sub;
        TCPolyLine2D::SubPolyline(Axis, Span->GetStartDist(), Span->GetEndDist(), sub);
        Width = Span->GetWidth();
        StartDepth = Span->GetStartDepth();
        EndDepth = Span->GetEndDepth();
        // The host gives the first span's depths the other way round.
        if (i == 0) std::swap(StartDepth, EndDepth);
        auto child = std::make_unique<TPolyLineSideEx3DEDO>();
        child->SetParts(BodyParts);
        child->OnElevation = [this](bool IsTop, bool NotSegmentEnd, double Value) {
            return SpanElevation(IsTop, NotSegmentEnd, Value);
        };
        child->OnObliquePoints = [this](const TWXLine& Seg, TKObqPArray& Points) {
            BeamObliquePoints(Seg, Points);
        };
        child->Setup(sub, Oblique, Width, Offset);
        AddChild(std::move(child));
    }
    // The callbacks above read the span being built; none is called once the spans are done.
    Span = nullptr;
}

// OnElevation is left unset here, so the child's DefaultElevation spreads the depth over the whole
// axis; that is why the depths go in through SetupWithDepth.
void TPolyLineSideExBeamEDO::BuildWhole() {
    auto child = std::make_unique<TPolyLineSideEx3DEDO>();
    child->SetParts(BodyParts);
    child->OnObliquePoints = [this](const TWXLine& Seg, TKObqPArray& Points) {
        BeamObliquePoints(Seg, Points);
    };
    child->SetupWithDepth(Axis, Oblique, Width, Offset, FloorElevMM, StartDepth, EndDepth);
    AddChild(std::move(child));
}

double TPolyLineSideExBeamEDO::SpanElevation(bool IsTop, bool NotSegmentEnd, double Value) const {
    const double top = Value - FloorElevMM;
    if (IsTop) return top;
    return top - (NotSegmentEnd ? StartDepth : EndDepth);
}

// Measures along the beam's full axis rather than the child's partial one, so the distances agree
// with the host's elevations and the spans' own start and end distances.
void TPolyLineSideExBeamEDO::BeamObliquePoints(const TWXLine& Seg, TKObqPArray& Points) {
    const TWXPolyline axis = ToMetres(Axis);
    if (Oblique)
        AxisObliquePoints(axis, Oblique, Seg, Points);
    else
        FlatObliquePoints(axis, Seg, FlatTopMM, Points);
    // Past this point a span's own elevation replaces the value at its ends, on the side facing
    // into the span: after at the start, before at the end. A segment end that is not a span end
    // keeps its value, and a set flag on the spans turns the replacement off.
    if (!Spans || !Span || Points.empty()) return;
    const double d0 = Points.front().Dist, d1 = Points.back().Dist;
    const double elev = Span->GetElevation();
    // Distances in metres on both sides: the span's own ends are matched to within 50 mm.
    if (SameValue(Span->GetStartDist() / 1000.0, d0, EndExclusion) &&
        !SameValue(elev, Points.front().ValueAfter, 0) && !Spans->GetFlag())
        Points.front().ValueAfter = elev;
    if (SameValue(Span->GetEndDist() / 1000.0, d1, EndExclusion) &&
        !SameValue(elev, Points.back().ValueBefore, 0) && !Spans->GetFlag())
        Points.back().ValueBefore = elev;
}

// --- TPolyLineBtmEx3DEDO ---

void TPolyLineBtmEx3DEDO::Setup(const TWXPolyline& AAxis, const TWXPoly& ASection,
                                const ComPtr<IObliqueElevIntf>& AOblique, double AWidth, double AOffset,
                                double AFloorElev, double ADepth) {
    Axis = ToMetres(AAxis);
    Section = ASection;
    Width = AWidth / 1000;
    Offset = AOffset / 1000;
    // The floor elevation and depth are stored unconverted and later subtracted from metres in
    // PlacePiece, so they must arrive in metres, while the axis, width and offset arrive in
    // millimetres.
    FloorElev = AFloorElev;
    Depth = ADepth;
    Oblique = AOblique;
    Build();
}

void TPolyLineBtmEx3DEDO::AddSectionContour(const TWXPoly& ASection, TGLExtrusionSolid& Body) {
    PolyToContour(ASection, Body);
}

// Shifts the section so that its lowest X and Y become 0, which PlacePiece needs to set it by its
// corner. X from -150 to 150 and Y from -400 to 0 become 0 to 300 and 0 to 400. The minima come
// from the vertices alone; an empty section stays empty.
TWXPoly TPolyLineBtmEx3DEDO::NormaliseSection(const TWXPoly& ASection) {
    double minX = 2147483647.0, minY = 2147483647.0;
    for (const TWXPoint& v : ASection) {
        minX = std::min(minX, double(v.X));
        minY = std::min(minY, double(v.Y));
    }
    TWXPoly r = ASection;
    for (TWXPoint& v : r) {
        v.X = v.X - minX;
        v.Y = v.Y - minY;
    }
    return r;
}

// Sets the section's corner on the right face at the bottom of the piece. The extra -90 in the
// turn, compared with StraightBody, lays the section across the axis so that the extrusion runs
// along it; the last pitch then tilts it to the slope.
void TPolyLineBtmEx3DEDO::PlacePiece(TGLExtrusionSolid& Body, const TWXLine& Piece,
                                     const TWXLine& Slope) const {
    TWXLine right = Piece;
    TCLineSeg2D::Offset(right, 2, Width / 2 + Offset);
    Body.Position = {right.StartX, right.StartY, Slope.StartY - FloorElev - Depth};
    Body.Pitch(-90);
    Body.Turn(-90 - ToDegrees(TCLineSeg2D::Angle(Piece)));
    Body.Pitch(ToDegrees(TCLineSeg2D::Angle(Slope)));
}

// Sweeps the section along each segment, with a separate body between each two neighbouring
// elevation points, so every body has a single slope.
void TPolyLineBtmEx3DEDO::Build() {
    const TWXPoly section = NormaliseSection(Section);
    for (size_t i = 0; i + 1 < Axis.size(); ++i) {
        const TWXLine seg = TCSeg2D::LineFromVertices(Axis[i], Axis[i + 1]);
        TKObqPArray pts;
        if (OnObliquePoints)
            OnObliquePoints(seg, pts);
        else
            AxisObliquePoints(Axis, Oblique, seg, pts);
        for (size_t j = 0; j + 1 < pts.size(); ++j) {
            TWXLine piece;
            // The points' distances run along the whole axis, but SubSegment measures from the
            // segment's start, so the first point's distance is taken off.
            TCLineSeg2D::SubSegment(seg, false, pts[j].Dist - pts[0].Dist, pts[j + 1].Dist - pts[0].Dist,
                                    piece);
            TWXLine slope;
            // A line in the plane of distance and elevation. Taking the value after one point and
            // before the next leaves a step between two bodies instead of sloping across it.
            TCSeg2D::MakeLine(slope, pts[j].Dist, pts[j].ValueAfter / 1000, pts[j + 1].Dist,
                              pts[j + 1].ValueBefore / 1000);
            auto body = NewBody();
            AddSectionContour(section, *body);
            // The length is measured along the slope: a run of 4 m that rises 3 m needs a body of
            // 5 m.
            body->SetHeight(TCLineSeg2D::Length(slope));
            PlacePiece(*body, piece, slope);
            AddChild(std::move(body));
        }
    }
}

} // namespace rebarscope
