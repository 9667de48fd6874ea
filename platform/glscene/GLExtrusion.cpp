// Extrusion and revolution solids: their geometry, emitted in the solid's local frame.
#include "platform/glscene/GLExtrusion.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/glscene/GLTessellator.h"

namespace glscene {

namespace {
// Nodes closer than this are one node: repeated arc end points must not make zero-length faces.
constexpr double SameNodeTolerance = 1e-9;

// Distance counts all three coordinates, so callers set Z to 0 first; otherwise two nodes
// differing only in the ignored Z would both stay and make a zero-length face.
bool SamePoint(const TVector3& a, const TVector3& b) {
    return Length(a - b) <= SameNodeTolerance;
}

// Drops repeated consecutive points and a closing point equal to the first.
std::vector<TVector3> WithoutRepeats(const std::vector<TVector3>& points, bool closed) {
    std::vector<TVector3> out;
    // Each point is measured against the last one kept, not its neighbour in the input. With X at
    // 0, 0.6e-9 and 1.2e-9 the second is dropped, but the third is 1.2e-9 from the first and
    // stays.
    for (const auto& p : points)
        if (out.empty() || !SamePoint(out.back(), p)) out.push_back(p);
    // Several points at the end can lie within tolerance of the first, hence a loop; one point is
    // always left, so front and back stay valid.
    if (closed)
        while (out.size() > 1 && SamePoint(out.front(), out.back()))
            out.pop_back();
    return out;
}
} // namespace

void EmitOrientedTriangle(TGLEmitter& e, const TVector3& p0, const TVector3& p1, const TVector3& p2,
                          const TVector3& n0, const TVector3& n1, const TVector3& n2) {
    // The cross product faces the side from which p0, p1, p2 run counter-clockwise. For (0,0,0),
    // (1,0,0), (0,1,0) it is (0,0,1); with all three normals (0,0,-1) the dot product is -3, so p1
    // and p2 change places, each taking its own normal along.
    const TVector3 face = Cross(p1 - p0, p2 - p0);
    const bool flip = Dot(face, n0 + n1 + n2) < 0;
    e.Normal(n0);
    e.Vertex(p0);
    if (flip) {
        e.Normal(n2);
        e.Vertex(p2);
        e.Normal(n1);
        e.Vertex(p1);
    } else {
        e.Normal(n1);
        e.Vertex(p1);
        e.Normal(n2);
        e.Vertex(p2);
    }
}

void TGLContour::SetSplineMode(TLineSplineMode mode) {
    FSplineMode = mode;
    // A contour has no callback of its own: it reports through the one that TGLContours::Add put
    // on its nodes.
    if (Nodes.OnChange) Nodes.OnChange();
}

void TGLContour::SetDivision(int32_t division) {
    FDivision = division;
    if (Nodes.OnChange) Nodes.OnChange();
}

TGLContour* TGLContours::Add() {
    // Each contour is allocated separately, so pointers handed out earlier stay good when the
    // vector grows.
    FItems.push_back(std::make_unique<TGLContour>());
    FItems.back()->Nodes.OnChange = FOnChange;
    if (FOnChange) FOnChange();
    return FItems.back().get();
}

TGLContour* TGLContours::Items(int32_t index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("TGLContours: index out of range");
    return FItems[static_cast<size_t>(index)].get();
}

void TGLContours::Delete(int32_t index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("TGLContours: index out of range");
    // This destroys the contour, so pointers to it from Add or Items end here, and later contours
    // move down one index. The callback runs only once the list is in its new state.
    FItems.erase(FItems.begin() + index);
    if (FOnChange) FOnChange();
}

void TGLContours::Clear() {
    FItems.clear();
    if (FOnChange) FOnChange();
}

TGLExtrusionSolid::TGLExtrusionSolid() : FContours([this] { StructureChanged(); }) {}

void TGLExtrusionSolid::SetParts(TExtrusionSolidParts parts) {
    FParts = parts;
    StructureChanged();
}
void TGLExtrusionSolid::SetHeight(double height) {
    FHeight = height;
    StructureChanged();
}
// Any value is stored as given; EmitStripe draws anything below 1 as a single row.
void TGLExtrusionSolid::SetStacks(int32_t stacks) {
    FStacks = stacks;
    StructureChanged();
}
void TGLExtrusionSolid::SetNormalDirection(TNormalDirection direction) {
    FNormalDirection = direction;
    StructureChanged();
}
void TGLExtrusionSolid::SetMinSmoothAngle(double degrees) {
    FMinSmoothAngle = degrees;
    StructureChanged();
}

std::vector<TVector3> TGLExtrusionSolid::ContourOutline(int32_t index) const {
    const TGLContour* c = FContours.Items(index);
    std::vector<TVector3> nodes = c->Nodes.Items();
    // The spline works on a local copy, so the contour's own nodes are untouched. Flattening comes
    // after it and before the repeats are dropped, because the curve's points must be compared in
    // the plane.
    if (c->SplineMode() == lsmCubicSpline) nodes = CubicSplinePoints(nodes, c->Division());
    for (auto& p : nodes)
        p.Z = 0;
    return WithoutRepeats(nodes, true);
}

bool TGLExtrusionSolid::Smooths(const TVector3& a, const TVector3& b) const {
    // Both vectors must have unit length. Rounding can push their dot product just past 1, where
    // acos gives NaN; the comparison would then fail and equal normals would count as a sharp
    // corner.
    const double cosine = std::clamp(Dot(a, b), -1.0, 1.0);
    return RadToDeg(std::acos(cosine)) < FMinSmoothAngle;
}

void TGLExtrusionSolid::EmitStripe(TGLEmitter& e, const TVector3& p1, const TVector3& p2, const TVector3& n1,
                                   const TVector3& n2, double top, double bottom, double s1,
                                   double s2) const {
    const int32_t stacks = std::max(FStacks, 1);
    e.Begin(GL_QUAD_STRIP);
    // Each row after the first closes one quad, so there are Stacks + 1 rows. Going from p1 to p2
    // and from bottom up to top, the quads are counter-clockwise seen from the right of travel;
    // the normals passed in must agree with that.
    for (int32_t row = 0; row <= stacks; ++row) {
        const double t = static_cast<double>(row) / stacks;
        const double z = bottom + (top - bottom) * t;
        e.Normal(n1);
        e.TexCoord(s1, t);
        e.Vertex(p1.X, p1.Y, z);
        e.Normal(n2);
        e.TexCoord(s2, t);
        e.Vertex(p2.X, p2.Y, z);
    }
    e.End();
}

void TGLExtrusionSolid::DrawSideStripe(TGLEmitter& e, const TVector3& p1, const TVector3& p2, double top,
                                       double bottom, double s1, double s2, bool invert) {
    const TVector3 a = invert ? p2 : p1, b = invert ? p1 : p2;
    const double sa = invert ? s2 : s1, sb = invert ? s1 : s2;
    TVector3 n = Normalized({b.Y - a.Y, a.X - b.X, 0});
    if (Length(n) == 0) return;
    if (FHeight < 0) n = -n;
    TVector3 first = n;
    if (FHasPrevNormal && Smooths(FPrevNormal, n)) first = Normalized(FPrevNormal + n);
    // The face's own normal is remembered, not the averaged one, so smoothing at one edge does not
    // leak into the next.
    FPrevNormal = n;
    FHasPrevNormal = true;
    EmitStripe(e, a, b, first, n, top, bottom, sa, sb);
}

void TGLExtrusionSolid::DrawSides(TGLRenderContextInfo& rci, bool inside) {
    if (FHeight == 0) return;
    for (int32_t c = 0; c < FContours.Count(); ++c) {
        std::vector<TVector3> pts = ContourOutline(c);
        const size_t n = pts.size();
        // Two nodes give one open wall, since a face back to the first node would lie on top of
        // it. From three nodes on, the outline closes.
        if (n < 2) continue;
        // Face i runs from pts[i] to pts[i + 1]; its outward normal lies to the right of travel.
        const size_t faces = n == 2 ? 1 : n;
        std::vector<TVector3> normals(faces);
        for (size_t i = 0; i < faces; ++i) {
            const TVector3& a = pts[i];
            const TVector3& b = pts[(i + 1) % n];
            // For the edge (0,0) to (1,0) of a counter-clockwise square this gives (0,-1,0), away
            // from the square. A negative Height makes the rows run downwards, which reverses the
            // winding, so the normal is turned to match.
            TVector3 nn = Normalized({b.Y - a.Y, a.X - b.X, 0});
            if (FHeight < 0) nn = -nn;
            normals[i] = nn;
        }
        // Length of the outline up to each node, for texture S.
        std::vector<double> s(faces + 1, 0.0);
        // The extra last entry lets the closing face end at the full length instead of falling
        // back to 0: a unit square has 0, 1, 2, 3, 4, and its last face runs from S 0.75 to 1.
        for (size_t i = 0; i < faces; ++i)
            s[i + 1] = s[i] + Length(pts[(i + 1) % n] - pts[i]);
        const double total = s[faces] > 0 ? s[faces] : 1;
        const bool closed = faces == n;
        for (size_t i = 0; i < faces; ++i) {
            const TVector3& ni = normals[i];
            TVector3 n1 = ni, n2 = ni;
            if (closed || i > 0) {
                // Adding faces before subtracting keeps the unsigned index from going below zero:
                // face 0 of 4 finds face 3. The two faces at a node average the same pair of
                // normals, so shading runs on across the edge.
                const TVector3& prev = normals[(i + faces - 1) % faces];
                if (Smooths(prev, ni)) n1 = Normalized(prev + ni);
            }
            if (closed || i + 1 < faces) {
                const TVector3& next = normals[(i + 1) % faces];
                if (Smooths(ni, next)) n2 = Normalized(ni + next);
            }
            const TVector3& a = pts[i];
            const TVector3& b = pts[(i + 1) % n];
            // Seen from the other side, the points, normals and S values change ends together and
            // the normals are negated; winding then agrees with the normals and the texture stays
            // in place.
            if (inside)
                EmitStripe(rci.Emitter, b, a, -n2, -n1, FHeight, 0, s[i + 1] / total, s[i] / total);
            else
                EmitStripe(rci.Emitter, a, b, n1, n2, FHeight, 0, s[i] / total, s[i + 1] / total);
        }
    }
}

void TGLExtrusionSolid::DrawCap(TGLRenderContextInfo& rci, double z, bool invertNormal) {
    // All outlines go to the tessellator in one call, as a hole shows only against the contour
    // around it.
    std::vector<std::vector<TVector3>> outlines;
    for (int32_t c = 0; c < FContours.Count(); ++c) {
        auto pts = ContourOutline(c);
        for (auto& p : pts)
            p.Z = z;
        outlines.push_back(std::move(pts));
    }
    TessellateContours(rci.Emitter, outlines, {0, 0, invertNormal ? -1.0 : 1.0});
}

void TGLExtrusionSolid::DrawCaps(TGLRenderContextInfo& rci) {
    // The start cap faces away from the body: down for a body above z = 0, up for one below.
    const bool inward = FNormalDirection == ndInside;
    const bool up = FHeight < 0;
    // With Height 2 and ndOutside the start cap faces -Z and the stop cap +Z; with Height -2 it is
    // the reverse. ndInside turns both round.
    if (FParts & espStartPolygon) DrawCap(rci, 0, up == inward);
    if (FParts & espStopPolygon) DrawCap(rci, FHeight, up != inward);
}

void TGLExtrusionSolid::BuildList(TGLRenderContextInfo& rci) {
    if (FContours.Count() == 0) return;
    const bool inward = FNormalDirection == ndInside;
    // ndInside exchanges the two sides, so with both parts set the same faces are drawn, only in
    // the other order.
    if (FParts & espOutside) DrawSides(rci, inward);
    if (FParts & espInside) DrawSides(rci, !inward);
    DrawCaps(rci);
}

TGLRevolutionSolid::TGLRevolutionSolid() {
    Nodes.OnChange = [this] { StructureChanged(); };
}

void TGLRevolutionSolid::SetParts(TRevolutionSolidParts parts) {
    FParts = parts;
    StructureChanged();
}
void TGLRevolutionSolid::SetSlices(int32_t slices) {
    FSlices = slices;
    StructureChanged();
}
void TGLRevolutionSolid::SetStartAngle(double degrees) {
    FStartAngle = degrees;
    StructureChanged();
}
void TGLRevolutionSolid::SetStopAngle(double degrees) {
    FStopAngle = degrees;
    StructureChanged();
}
void TGLRevolutionSolid::SetNormalDirection(TNormalDirection direction) {
    FNormalDirection = direction;
    StructureChanged();
}
void TGLRevolutionSolid::SetSplineMode(TLineSplineMode mode) {
    FSplineMode = mode;
    StructureChanged();
}

namespace {
TVector3 Revolve(const TVector3& profile, double angleRad) {
    // Angle 0 leaves the profile on +X and 90 degrees takes it to -Z. The surface uses the same
    // formula, so the end faces meet its rims.
    return {profile.X * std::cos(angleRad), profile.Y, -profile.X * std::sin(angleRad)};
}
} // namespace

void TGLRevolutionSolid::BuildList(TGLRenderContextInfo& rci) {
    std::vector<TVector3> profile = Nodes.Items();
    if (FSplineMode == lsmCubicSpline) profile = CubicSplinePoints(profile, 10);
    for (auto& p : profile)
        p.Z = 0;
    // A profile that returns to its first node keeps the repeated one: the surface does not wrap
    // round, so dropping it would leave a gap.
    profile = WithoutRepeats(profile, false);
    if (profile.size() < 2) return;
    const int32_t slices = std::max(FSlices, 1);
    const double a0 = DegToRad(FStartAngle), a1 = DegToRad(FStopAngle);
    auto& e = rci.Emitter;
    const double sign = FNormalDirection == ndInside ? -1.0 : 1.0;

    // The sweep's angles, their cosines and sines worked out once for every profile segment.
    std::vector<double> cosines(static_cast<size_t>(slices) + 1), sines(cosines.size());
    for (int32_t j = 0; j <= slices; ++j) {
        // Each angle is worked out from j, so rounding does not build up over the slices, and a
        // full turn closes to within rounding.
        const double t = a0 + (a1 - a0) * j / slices;
        cosines[static_cast<size_t>(j)] = std::cos(t);
        sines[static_cast<size_t>(j)] = std::sin(t);
    }
    const auto turned = [&](const TVector3& v, int32_t j) {
        return TVector3{v.X * cosines[static_cast<size_t>(j)], v.Y, -v.X * sines[static_cast<size_t>(j)]};
    };
    auto surface = [&](double side) {
        e.Begin(GL_TRIANGLES);
        for (size_t i = 0; i + 1 < profile.size(); ++i) {
            // Going up from (1,0) to (1,2) gives the normal (1,0,0), away from the axis. Each
            // segment has its own normal, so shading is smooth round the sweep but creased at the
            // profile's nodes.
            const TVector3 &p = profile[i], &q = profile[i + 1];
            // In the profile plane the outside lies to the right of travel.
            const TVector3 n2d = Normalized({q.Y - p.Y, p.X - q.X, 0}) * (sign * side);
            for (int32_t j = 0; j < slices; ++j) {
                const TVector3 n0 = turned(n2d, j), n1 = turned(n2d, j + 1);
                const TVector3 p0 = turned(p, j), p1 = turned(p, j + 1), q0 = turned(q, j),
                               q1 = turned(q, j + 1);
                // A node on the axis makes one of the two triangles degenerate; it is left out.
                if (Length(Cross(p1 - p0, q0 - p0)) > 0) EmitOrientedTriangle(e, p0, p1, q0, n0, n1, n0);
                // For a cone from (1,0) to (0,1), q0 and q1 coincide, so this triangle is skipped
                // and each slice keeps only the first one.
                if (Length(Cross(q0 - p1, q1 - p1)) > 0) EmitOrientedTriangle(e, p1, q1, q0, n1, n1, n0);
            }
        }
        e.End();
    };
    if (FParts & rspOutside) surface(1);
    if (FParts & rspInside) surface(-1);

    // A full turn has no ends to close; the margin absorbs rounding in the two angles. The
    // absolute value admits sweeps that run backwards.
    if (std::fabs(FStopAngle - FStartAngle) < 360 - 1e-9) {
        // The profile closed against the axis, at the two ends of the sweep.
        std::vector<TVector3> closed = profile;
        // Ends off the axis are joined to it at their own height: (1,0), (1,2) becomes the
        // rectangle (0,0), (1,0), (1,2), (0,2).
        if (closed.back().X != 0) closed.push_back({0, closed.back().Y, 0});
        if (closed.front().X != 0) closed.insert(closed.begin(), TVector3{0, closed.front().Y, 0});
        const double dir = a1 >= a0 ? 1.0 : -1.0;
        auto face = [&](double angle, double away) {
            std::vector<TVector3> pts;
            for (const auto& p : closed)
                pts.push_back(Revolve(p, angle));
            // The sweep's tangent at the angle; the start face looks backwards along it, the stop face on.
            const TVector3 tangent{-std::sin(angle), 0, -std::cos(angle)};
            // For a sweep from 0 to 90 degrees the body lies towards -Z. The tangent at 0 is
            // (0,0,-1), and away = -1 turns the start face to +Z, off the body; dir does the same
            // for a backward sweep.
            TessellateContours(e, {pts}, tangent * (dir * away * sign));
        };
        if (FParts & rspStartPolygon) face(a0, -1);
        if (FParts & rspStopPolygon) face(a1, 1);
    }
}

} // namespace glscene
