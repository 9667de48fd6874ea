// Opening frames, slab bodies and prisms.
#include "rebarscope/model/Edo3DObject.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/OffsetPoly.h"

namespace rebarscope {

using glscene::TVector3;

namespace {
// The frame ring of an opening in a straight wall, and how far it stands proud of the wall's right face.
constexpr double FrameMM = 100;
constexpr double FrameSize = 0.1;

// The inner outline of an opening's frame ring. A building repeats a few opening profiles many times over,
// so the outlines offset well are remembered by their exact vertices (a bounded number of them); one that
// fails is offset afresh each time, so that its report shows each time as before.
TWXPoly FrameInner(const TWXPoly& Outer) {
    thread_local std::map<std::vector<double>, TWXPoly> known;
    std::vector<double> key;
    key.reserve(Outer.size() * 4);
    for (const TWXPoint& p : Outer) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.R)) {
            TWXPoly inner = Outer;
            TOffsetPoly::OffsetPolygon(inner, true, -FrameMM);
            return inner;
        }
        key.insert(key.end(), {p.X, p.Y, p.R, double(p.Kind)});
    }
    if (const auto it = known.find(key); it != known.end()) return it->second;
    TWXPoly inner = Outer;
    if (!TOffsetPoly::OffsetPolygon(inner, true, -FrameMM)) return inner;
    if (known.size() >= 4096) known.clear();
    known.emplace(std::move(key), inner);
    return inner;
}
} // namespace

// ---------------------------------------------------------------------------------------------- TWindowEx

void TWindowEx::Setup(const TWXLine& ASeg, const TWallHoleData& Hole, double AWallWidth, double AWallOffset) {
    Seg = ASeg;
    WallWidth = AWallWidth;
    WallOffset = AWallOffset;
    SetParts(Parts() | glscene::espStartPolygon | glscene::espStopPolygon);

    TWXPoly outer = Hole.Outline;
    // An outline that cannot be offset keeps a frame whose two contours coincide.
    TWXPoly inner = FrameInner(outer);
    // Both outlines centred on the opening in the wall's front view: X along the wall, Y up.
    const TWPoint centre = WPoint(Hole.Dist * 1000, (Hole.Height / 2 + Hole.Bottom) * 1000);
    for (TWXPoly* p : {&outer, &inner}) {
        TWRect box;
        TCSeg2DSet::GetBoundRect(*p, box);
        TCSeg2DSet::MovePoly(*p, RectCenter(box), centre);
    }
    PolyToContour(outer, *this);
    SetHeight(WallWidth + FrameSize);
    PolyToContour(inner, *this);

    // Placed like the wall body: from the start of the wall's left face, the front view stood up and turned
    // along the segment, extruded to the right of travel.
    TWXPoly strip;
    if (TCSeg2D::MakeStrip(Seg, strip, WallWidth, WallOffset) && !strip.empty())
        Position = {strip[0].X, strip[0].Y, 0};
    Pitch(-90);
    Turn(-glscene::RadToDeg(
        TCVector2D::DirectionAngle(WPoint(Seg.StartX, Seg.StartY), WPoint(Seg.EndX, Seg.EndY))));
}

// --------------------------------------------------------------------------------------------- TWindowObj

void TWindowObj::Setup(const TWXLine& ASeg, const TWallHoleData& AHole, double WallWidth,
                       double AWallOffset) {
    Hole = AHole;
    Seg = ASeg;
    PlanWidth = WallWidth + 200;
    WallOffset = AWallOffset;
    Build();
}

void TWindowObj::Build() {
    const double F = FrameSize, B = Hole.Bottom, H = Hole.Height;
    const double from = (Hole.Dist - Hole.Width / 2) * 1000, to = (Hole.Dist + Hole.Width / 2) * 1000;
    TWXLine sub;
    if (IsArcKind(Seg))
        TCCircArc2D::SubArc(Seg, false, from, to, sub);
    else
        TCLineSeg2D::SubSegment(Seg, false, from, to, sub);
    TWXPoly plan;
    if (!TCSeg2D::MakeStrip(sub, plan, PlanWidth, WallOffset)) return;

    // The jambs are 100 mm bands on the inner side of the plan's two end edges.
    TWXPoly jambA, jambB;
    const TWPoint subStart = WPoint(sub.StartX, sub.StartY), subEnd = WPoint(sub.EndX, sub.EndY);
    for (int32_t i = 0; i < static_cast<int32_t>(plan.size()); ++i) {
        const TWXLine edge = TCSeg2DSet::GetEdge(plan, i);
        if (edge.Kind != ekLine) continue;
        if (TCSeg2D::PointOnSeg(edge, subStart, 0.001))
            TCSeg2D::MakeStrip(edge, jambA, F * 1000, -F / 2 * 1000);
        if (TCSeg2D::PointOnSeg(edge, subEnd, 0.001))
            TCSeg2D::MakeStrip(edge, jambB, F * 1000, -F / 2 * 1000);
    }

    auto member = [&](const TWXPoly& outline, double height, double z) {
        if (outline.empty()) return;
        // The member is owned here until it is a child, so a failed conversion frees it.
        auto solid = std::make_unique<glscene::TGLExtrusionSolid>();
        solid->SetParts(solid->Parts() | glscene::espStartPolygon | glscene::espStopPolygon);
        PolyToContour(outline, *solid);
        solid->SetHeight(height);
        solid->Position = {0, 0, z};
        AddChild(std::move(solid));
    };
    const bool sill = Parts & wpSill;
    if (sill) member(plan, F, B);
    if (Parts & wpHead) member(plan, F, B + H - F);
    const double jambHeight = sill ? H - 2 * F : H - F, jambZ = sill ? B + F : B;
    if (Parts & wpStartJamb) member(jambA, jambHeight, jambZ);
    if (Parts & wpEndJamb) member(jambB, jambHeight, jambZ);
}

// ----------------------------------------------------------------------------------------------- T3DBoard

TWPoint T3DBoard::GetOrigin() const {
    return WPoint(RefEdge.StartX, RefEdge.StartY);
}

double T3DBoard::GetAngle() const {
    return TCLineSeg2D::Angle(RefEdge);
}

// ----------------------------------------------------------------------------------------------- T3DPrism

namespace {

bool HasArcVertex(const TWXPoly& Poly) {
    return std::any_of(Poly.begin(), Poly.end(), [](const TWXPoint& v) { return v.Kind != ekLine; });
}

TVector3 Node(const TWXPoint& V, double Z) {
    return {V.X / 1000, V.Y / 1000, Z};
}

} // namespace

void T3DPrism::AddPolygon(const TWXPoly& Poly) {
    if (HasArcVertex(Poly)) return;
    if (FirstPoly.size() > 2) {
        if (SecondPoly.size() > 2) FirstPoly = SecondPoly;
        SecondPoly = Poly;
    } else {
        FirstPoly = Poly;
    }
}

glscene::TGLPolygon* T3DPrism::NewFace() {
    auto* face = AddNewChild<glscene::TGLPolygon>();
    face->EditMaterial()->FrontProperties.Diffuse = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}; // 8421504
    Faces.push_back(face);
    return face;
}

void T3DPrism::ClearFaces() {
    for (glscene::TGLPolygon* face : Faces) {
        Remove(face);
        delete face;
    }
    Faces.clear();
}

void T3DPrism::Build() {
    ClearFaces();
    const size_t n = FirstPoly.size();
    if (n < 3 || !(Height > 0)) return;
    const bool apex = SecondPoly.size() < 3;
    TWXPoly second = SecondPoly;
    if (apex) {
        const TWPoint c = TCPoint2D::Average(FirstPoly);
        second.assign(n, WXPoint(c.X, c.Y, 0, ekLine));
    }
    const size_t m = second.size();
    // Faces are wound counter-clockwise seen from outside, whichever way the polygons run, so their
    // normals point out of the body and light from outside falls on their front.
    const bool ccw = !TCSeg2DSet::IsClockwise(FirstPoly);
    auto addFace = [&](std::vector<TVector3> nodes) {
        if (!ccw) std::reverse(nodes.begin(), nodes.end());
        glscene::TGLPolygon* face = NewFace();
        for (const TVector3& p : nodes)
            face->Nodes.AddNode(p);
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // A second polygon with another vertex count wraps instead of reading past its end.
        addFace({Node(FirstPoly[j], Height), Node(FirstPoly[i], Height), Node(second[i % m], 0),
                 Node(second[j % m], 0)});
    }
    if (Parts & glscene::espStartPolygon) {
        std::vector<TVector3> top;
        for (const TWXPoint& v : FirstPoly)
            top.push_back(Node(v, Height));
        addFace(top);
    }
    if ((Parts & glscene::espStopPolygon) && !apex) {
        std::vector<TVector3> bottom;
        for (const TWXPoint& v : second)
            bottom.push_back(Node(v, 0));
        std::reverse(bottom.begin(), bottom.end());
        addFace(bottom);
    }
}

} // namespace rebarscope
