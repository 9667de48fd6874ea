// Wall openings and the line and arc extrusion solids that cut them out of their side faces.
#include "rebarscope/model/CustomSolid.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

using glscene::TVector3;

namespace {

// Slack in metres for distances along a face: a gap before an opening, or between the last opening
// and the edge's end, gets a strip only when it is longer than this.
constexpr double DistTol = 1e-5;
// Slack in metres for deciding that a contour node lies on a face arc. An edge with a node further
// off becomes one full-height strip.
constexpr double PointTol = 0.001;

TWXLine LineToMetres(TWXLine L) {
    ScaleLineToMetres(L);
    return L;
}

TWPoint StartOf(const TWXLine& L) {
    return WPoint(L.StartX, L.StartY);
}
TWPoint EndOf(const TWXLine& L) {
    return WPoint(L.EndX, L.EndY);
}

std::array<float, 3> Floats(const TWPoint& P) {
    return {static_cast<float>(P.X), static_cast<float>(P.Y), 0};
}

// An arc kind alone is not enough: the conversion to an arc has to succeed as well.
bool HasArc(const TWXLine& L) {
    TWArc a;
    return IsArcKind(L) && TCCircArc2D::FromWXLine(L, a);
}

} // namespace

const TWallHoleData& TPolyLineWallHole::Items(int32_t Index) const {
    // Must come before the clamp, whose upper bound would be -1 on an empty list, below its lower
    // bound.
    if (FItems.empty()) throw vcl::ERangeError("TPolyLineWallHole: no items");
    return FItems[static_cast<size_t>(std::clamp(Index, 0, Count() - 1))];
}

// ------------------------------------------------------------------------------------ TLineExtrusionSolid

void TLineExtrusionSolid::Init(const TWXLine& SegMM, double WidthMM, const TWXPoly& AOutline,
                               double ABaseOffset) {
    SetStacks(10);
    Holes.clear();
    Seg = LineToMetres(SegMM);
    Outline = AOutline;
    Width = WidthMM / 1000;
    BaseOffset = ABaseOffset;
    // A virtual hook: the arc body's override reads Seg, Width and Outline, so these have to be
    // set first.
    FindFaces();
    SegLength = HasArc(Seg) ? TCCircArc2D::Length(Seg) : TCLineSeg2D::Length(Seg);
    HasHoles = false;
}

void TLineExtrusionSolid::AddHole(const TWallHoleData& Hole) {
    TWallHoleData copy = Hole;
    copy.FaceDist = copy.Dist;
    TWRect box;
    copy.IsRect = TCSeg2DSet::IsAxisRect(copy.Outline, box);
    // One rectangular opening switches BuildList to strips for the whole body. The flag stays
    // unset while the list holds none, and the plain extrusion is drawn.
    if (copy.IsRect) HasHoles = true;
    Holes.push_back(std::move(copy));
    // Openings with equal Dist keep the order they were added in. The hook below relies on the
    // sorted list.
    std::stable_sort(Holes.begin(), Holes.end(),
                     [](const TWallHoleData& a, const TWallHoleData& b) { return a.Dist < b.Dist; });
    UpdateHoleDrawing();
    StructureChanged();
}

uint8_t TLineExtrusionSolid::FaceDirection(const TWXLine&) const {
    return 0;
}

void TLineExtrusionSolid::DrawSideStrip(glscene::TGLEmitter& e, const TVector3& P1, const TVector3& P2,
                                        float Top, float Bottom, float SA, float SB, bool Invert) {
    DrawSideStripe(e, P1, P2, Top, Bottom, SA, SB, Invert);
}

void TLineExtrusionSolid::UpdateHoleDrawing() {}

void TLineExtrusionSolid::FindFaces() {}

const TArcHoleDrawDataArr& TLineExtrusionSolid::SideStrips() const {
    static const TArcHoleDrawDataArr none;
    return none;
}

void TLineExtrusionSolid::BuildList(glscene::TGLRenderContextInfo& rci) {
    if (!HasHoles) {
        TGLExtrusionSolid::BuildList(rci);
        return;
    }
    if (Contours().Count() == 0) return;
    ResetSideStripes();
    if (Height() != 0)
        for (const TArcHoleDrawData& d : SideStrips()) {
            const TVector3 p1{d.P1[0], d.P1[1], 0}, p2{d.P2[0], d.P2[1], 0};
            // S runs along the outline as on the plain body's faces, so a texture keeps its direction
            // once an opening is cut.
            DrawSideStrip(rci.Emitter, p1, p2, d.Top, d.Bottom, d.S1, d.S2, d.Invert);
        }
    DrawCaps(rci);
}

// ------------------------------------------------------------------------------------- TArcExtrusionSolid

uint8_t TArcExtrusionSolid::FaceDirection(const TWXLine& Face) const {
    // The start angles tell the direction only for arcs on a common centre. A face starting at the
    // axis's start angle runs with it; otherwise it is taken to run against it.
    if (!TCCircArc2D::IsConcentric(Face, Seg, 0.001)) return 0;
    TWArc f, s;
    TCCircArc2D::FromWXLine(Face, f);
    TCCircArc2D::FromWXLine(Seg, s);
    return SameAngle(f.StartAngle, s.StartAngle, 1e-5) ? 1 : 2;
}

void TArcExtrusionSolid::FindFaces() {
    bool first = true;
    for (int32_t i = 0; i < static_cast<int32_t>(Outline.size()); ++i) {
        const TWXLine edge = TCSeg2DSet::GetEdge(Outline, i);
        if (edge.Kind == ekLine) continue;
        if (first)
            InnerFace = edge;
        else
            OuterFace = edge;
        first = false;
    }
    // The arcs were stored in outline order, so the radii decide which is outer. Both are still in
    // millimetres here, which keeps the comparison valid.
    if (OuterFace.R < InnerFace.R) std::swap(OuterFace, InnerFace);
    // Seg is already in metres, so the faces must be converted before FaceDirection compares them
    // with it.
    OuterFace = LineToMetres(OuterFace);
    InnerFace = LineToMetres(InnerFace);
    OuterRunsWithAxis = FaceDirection(OuterFace) == 1;
    SideLine1 = OuterRunsWithAxis ? OuterFace : InnerFace;
    SideLine2 = OuterRunsWithAxis ? InnerFace : OuterFace;
    InnerFirst = !OuterRunsWithAxis;
    // The faces' own radii: with a centre-line offset the ring is not centred on the axis, and an
    // opening's angle on the axis is what places it on both faces.
    const double r = Seg.R;
    // Guards the division; at radius 0 the ratios keep their values. With an axis radius of 5 and
    // faces of 5.15 and 4.85 they become 1.03 and 0.97. A face without a radius falls back to half
    // the width either side of the axis.
    if (r > 0) {
        OuterRatio = OuterFace.R > 0 ? OuterFace.R / r : (r + Width / 2) / r;
        InnerRatio = InnerFace.R > 0 ? InnerFace.R / r : (r - Width / 2) / r;
    }
}

TArcHoleData TArcExtrusionSolid::LayHole(const TWallHoleData& Hole, bool Outer) const {
    const double r = Outer ? OuterRatio : InnerRatio;
    const TWXLine& face = Outer ? OuterFace : InnerFace;
    TArcHoleData d;
    d.Height = Hole.Height;
    d.FaceWidth = Hole.Width * r;
    d.Bottom = Hole.Bottom + BaseOffset;
    d.FaceDist = Hole.Dist * r;
    // Exactly one of the two faces is treated as running against the axis.
    const bool against = Outer != OuterRunsWithAxis;
    // Distances on that face count from its other end. On an axis 7.854 long, an opening at 1 with
    // ratio 0.97 lands at (7.854 - 1) * 0.97 = 6.648.
    if (against) d.FaceDist = SegLength * r - d.FaceDist;
    const TWPoint from = TCCircArc2D::PointAtDistance(face, true, d.FaceDist - d.FaceWidth / 2);
    const TWPoint to = TCCircArc2D::PointAtDistance(face, true, d.FaceDist + d.FaceWidth / 2);
    d.FaceArc = face;
    TCSeg2D::MoveLineStart(d.FaceArc, from);
    TCSeg2D::MoveLineEnd(d.FaceArc, to);
    d.FaceArc.R = face.R;
    return d;
}

void TArcExtrusionSolid::UpdateHoleDrawing() {
    OuterHoles.clear();
    InnerHoles.clear();
    if (!Holes.empty()) {
        // Each face array is ordered along its own face.
        for (const TWallHoleData& h : Holes) {
            OuterHoles.push_back(LayHole(h, true));
            InnerHoles.push_back(LayHole(h, false));
        }
        // Holes ascends along the axis, so on the opposing face the distances descend. Reversing
        // makes them ascend again, which the single forward walk in AddFaceEdgeStrips needs.
        if (!OuterRunsWithAxis) std::reverse(OuterHoles.begin(), OuterHoles.end());
        if (OuterRunsWithAxis) std::reverse(InnerHoles.begin(), InnerHoles.end());
    }
    RebuildDrawData();
}

// Takes a snapshot of the contours, height, parts and position; a later change to them reaches the
// strips only when UpdateHoleDrawing runs again.
void TArcExtrusionSolid::RebuildDrawData() {
    DrawData.clear();
    if (Contours().Count() == 0 || Height() == 0 || !(Parts() & glscene::espOutside)) return;
    const bool invert = NormalDirection() == glscene::ndInside;
    for (int32_t c = 0; c < Contours().Count(); ++c) {
        const std::vector<TVector3>& nodes = Contours()[c]->Nodes.Items();
        const size_t n = nodes.size();
        if (n < 2) continue;
        for (size_t k = 0; k < n; ++k) {
            const bool closing = k + 1 == n;
            const TVector3& a3 = nodes[k];
            const TVector3& b3 = nodes[closing ? 0 : k + 1];
            TArcHoleDrawData edge;
            edge.Invert = invert;
            // S grows evenly by node index, not by length, and the closing edge runs back from 1
            // to 0. Four nodes give 0 to 1/3, 1/3 to 2/3, 2/3 to 1, then 1 to 0.
            edge.S1 = closing ? 1.0f : static_cast<float>(double(k) / double(n - 1));
            edge.S2 = closing ? 0.0f : static_cast<float>(double(k + 1) / double(n - 1));
            edge.Bottom = 0;
            edge.Top = static_cast<float>(Height());
            const TWPoint a = WPoint(a3.X, a3.Y), b = WPoint(b3.X, b3.Y);
            if (a.X == b.X && a.Y == b.Y) continue; // a repeated node is no face
            // Both ends must lie on the same face. A radial end edge has one node on each, so it
            // falls through to the full-height strip.
            if (HasArc(OuterFace) && TCCircArc2D::PointOnArc(OuterFace, a, PointTol) &&
                TCCircArc2D::PointOnArc(OuterFace, b, PointTol))
                AddFaceEdgeStrips(OuterFace, OuterHoles, a, b, edge);
            else if (HasArc(InnerFace) && TCCircArc2D::PointOnArc(InnerFace, a, PointTol) &&
                     TCCircArc2D::PointOnArc(InnerFace, b, PointTol))
                AddFaceEdgeStrips(InnerFace, InnerHoles, a, b, edge);
            else {
                edge.P1 = Floats(a);
                edge.P2 = Floats(b);
                DrawData.push_back(edge);
            }
        }
    }
}

void TArcExtrusionSolid::AddFaceEdgeStrips(const TWXLine& Face, const TArcHoleDataArr& FaceHoles,
                                           const TWPoint& A, const TWPoint& B, const TArcHoleDrawData& Edge) {
    // The piece of the face from A to B: neighbouring contour nodes, so the short way round.
    TWArc f;
    TCCircArc2D::FromWXLine(Face, f);
    // Positive when the centre lies left of A to B, which means counter-clockwise. From (5, 0) to
    // (0, 5) round the origin it is 25.
    const double cross = (B.X - A.X) * (f.Center.Y - A.Y) - (B.Y - A.Y) * (f.Center.X - A.X);
    const TWXLine piece = WXLine(A.X, A.Y, B.X, B.Y, Face.R, cross > 0 ? ekMinorArcCCW : ekMinorArcCW);
    // The walk runs along the face; an edge that the contour takes against the face is walked from B and
    // its strips are turned back, so they face the same way as the edge.
    double sA = TCCircArc2D::SignedLengthToPointEdge(Face, A),
           sB = TCCircArc2D::SignedLengthToPointEdge(Face, B);
    const bool backwards = sA > sB;
    const TWPoint lo = backwards ? B : A, hi = backwards ? A : B;
    if (backwards) std::swap(sA, sB);

    std::vector<TArcHoleDrawData> strips;
    const double Z = Position.Z, H = Height();
    // Takes its points in walking order and swaps them for a backwards edge, so P1 to P2 follows
    // the contour.
    auto strip = [&](const TWPoint& p, const TWPoint& q, double bottom, double top) {
        TArcHoleDrawData d = Edge;
        d.P1 = Floats(backwards ? q : p);
        d.P2 = Floats(backwards ? p : q);
        d.Bottom = static_cast<float>(bottom);
        d.Top = static_cast<float>(top);
        strips.push_back(d);
    };

    // c and sc mark how far the edge is covered, as a point and as a distance. An edge from 0 to
    // 2.70 with window openings at 0.62 to 1.03 and 1.65 to 2.06 gives three full strips and two
    // sill and lintel pairs, seven in all.
    TWPoint c = lo;
    double sc = sA;
    bool done = false;
    for (const TArcHoleData& h : FaceHoles) {
        if (!HasArc(piece) || !TCCircArc2D::IsOverlapped(h.FaceArc, piece, 0.001)) continue;
        const double hs = h.FaceDist - h.FaceWidth / 2, he = h.FaceDist + h.FaceWidth / 2;
        const TWPoint ps = StartOf(h.FaceArc), pe = EndOf(h.FaceArc);
        if (hs > sc + DistTol) {
            // The opening starts at or past the edge's end, so the rest is solid. Later openings
            // start no nearer in the ordered list, hence the break.
            if (sB < hs + DistTol) {
                strip(c, hi, 0, H);
                c = hi;
                sc = sB;
                done = true;
                break;
            }
            strip(c, ps, 0, H);
            c = ps;
            sc = hs;
        }
        // True when the edge stops within the opening. The next edge along the face then starts
        // inside it and goes straight to its sill and lintel.
        const bool endsInside = sB < he - DistTol;
        const TWPoint to = endsInside ? hi : pe;
        // Opening heights count from the floor and strip heights from the body's base, hence the
        // subtraction of Z. With Z 0.2, Bottom 0.9 and Height 1.2, the lintel starts at 1.9 and
        // the sill ends at 0.7. An opening wholly above or below the body leaves one full strip.
        if (h.Bottom + h.Height < Z + H) strip(c, to, std::max(0.0, h.Bottom + h.Height - Z), H);
        if (h.Bottom > Z) strip(c, to, 0, std::min(h.Bottom - Z, H));
        c = to;
        sc = endsInside ? sB : he;
        if (endsInside) {
            done = true;
            break;
        }
    }
    // Covers the stretch after the last opening, or the whole edge when none overlaps it.
    if (!done && sc < sB - DistTol) strip(c, hi, 0, H);
    // The strips were gathered from B to A; this puts them back in contour order.
    if (backwards) std::reverse(strips.begin(), strips.end());
    DrawData.insert(DrawData.end(), strips.begin(), strips.end());
}

} // namespace rebarscope
