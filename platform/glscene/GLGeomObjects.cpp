// Geometry of lines, arrows, spheres, polygons and cubes.
#include "platform/glscene/GLGeomObjects.h"

#include <algorithm>
#include <cmath>

#include "platform/glscene/GLExtrusion.h"
#include "platform/glscene/GLTessellator.h"

namespace glscene {

// The callback holds this object's address, so it is valid only while the object stays in place.
// Through it, node edits mark the geometry as changed just as the setters do.
TGLLines::TGLLines() {
    Nodes.OnChange = [this] { StructureChanged(); };
}

void TGLLines::SetNodesAspect(TLineNodesAspect aspect) {
    FNodesAspect = aspect;
    StructureChanged();
}
void TGLLines::SetNodeSize(double size) {
    FNodeSize = size;
    StructureChanged();
}
void TGLLines::SetSplineMode(TLineSplineMode mode) {
    FSplineMode = mode;
    StructureChanged();
}
// The division affects the drawn points only in cubic spline mode.
void TGLLines::SetDivision(int32_t division) {
    FDivision = division;
    StructureChanged();
}

// In spline mode the result passes through the nodes with extra points between them: 3 nodes and a
// division of 10 give 21 points, thus 20 segments.
std::vector<TVector3> TGLLines::LinePoints() const {
    if (FSplineMode == lsmCubicSpline) return CubicSplinePoints(Nodes.Items(), FDivision);
    return Nodes.Items();
}

namespace {
// Bits 0, 1 and 2 of a corner number choose the positive side on X, Y and Z, so corner 5 is +X,
// -Y, +Z. Each row of faces runs counter-clockwise seen from outside and belongs to the same row
// of normals; the two tables must keep the same order.
void EmitBox(TGLEmitter& e, const TVector3& c, const TVector3& half) {
    static const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                    {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    static const double normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    auto corner = [&](int i) {
        return TVector3{c.X + ((i & 1) ? half.X : -half.X), c.Y + ((i & 2) ? half.Y : -half.Y),
                        c.Z + ((i & 4) ? half.Z : -half.Z)};
    };
    e.Begin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        e.Normal(normals[f][0], normals[f][1], normals[f][2]);
        for (int k = 0; k < 4; ++k)
            e.Vertex(corner(faces[f][k]));
    }
    e.End();
}

// The side of a frustum along Z from (z0, r0) to (z1, r1).
void EmitFrustum(TGLEmitter& e, double z0, double r0, double z1, double r1, int32_t slices) {
    // Equal heights would divide by zero in the slope below.
    if (z0 == z1 || (r0 <= 0 && r1 <= 0)) return;
    // This is the Z part of the side normal before normalizing. A radius falling from 1 to 0 over
    // a height of 1 gives 1, a tilt of 45 degrees towards +Z. When z1 lies below z0 the sign
    // turns, so a downward cone's normals lean to -Z.
    const double slope = (r0 - r1) / (z1 - z0);
    e.Begin(GL_TRIANGLES);
    for (int32_t j = 0; j < slices; ++j) {
        const double a = 2 * M_PI * j / slices, b = 2 * M_PI * (j + 1) / slices;
        const TVector3 na = Normalized({std::cos(a), std::sin(a), slope}),
                       nb = Normalized({std::cos(b), std::sin(b), slope});
        const TVector3 pa0{r0 * std::cos(a), r0 * std::sin(a), z0},
            pb0{r0 * std::cos(b), r0 * std::sin(b), z0};
        const TVector3 pa1{r1 * std::cos(a), r1 * std::sin(a), z1},
            pb1{r1 * std::cos(b), r1 * std::sin(b), z1};
        // Each slice is two triangles. At an end with radius 0 two corners coincide, so the
        // triangle with its edge there is left out and a cone gets one per slice.
        if (r0 > 0) EmitOrientedTriangle(e, pa0, pb0, pb1, na, nb, nb);
        if (r1 > 0) EmitOrientedTriangle(e, pa0, pb1, pa1, na, nb, na);
    }
    e.End();
}

// A fan around the centre; a radius of zero or less draws nothing, so a pointed end needs no
// special case in the caller.
void EmitDisc(TGLEmitter& e, double z, double r, bool up, int32_t slices) {
    if (r <= 0) return;
    const TVector3 n{0, 0, up ? 1.0 : -1.0};
    e.Begin(GL_TRIANGLES);
    for (int32_t j = 0; j < slices; ++j) {
        const double a = 2 * M_PI * j / slices, b = 2 * M_PI * (j + 1) / slices;
        EmitOrientedTriangle(e, {0, 0, z}, {r * std::cos(a), r * std::sin(a), z},
                             {r * std::cos(b), r * std::sin(b), z}, n, n, n);
    }
    e.End();
}
} // namespace

// Draws the line through LinePoints, then the markers at the nodes themselves, so spline points
// get none. A single node draws no line but can still have its marker.
void TGLLines::BuildList(TGLRenderContextInfo& rci) {
    auto& e = rci.Emitter;
    const auto pts = LinePoints();
    if (pts.size() >= 2) {
        e.Begin(GL_LINE_STRIP);
        for (const auto& p : pts)
            e.Vertex(p);
        e.End();
    }
    // Markers reach half the node size to each side, and a size of zero or less turns them off.
    const double h = FNodeSize / 2;
    if (FNodesAspect == lnaAxes && h > 0) {
        e.Begin(GL_LINES);
        for (const auto& p : Nodes.Items()) {
            e.Vertex(p.X - h, p.Y, p.Z), e.Vertex(p.X + h, p.Y, p.Z);
            e.Vertex(p.X, p.Y - h, p.Z), e.Vertex(p.X, p.Y + h, p.Z);
            e.Vertex(p.X, p.Y, p.Z - h), e.Vertex(p.X, p.Y, p.Z + h);
        }
        e.End();
    } else if (FNodesAspect == lnaCube && h > 0) {
        for (const auto& p : Nodes.Items())
            EmitBox(e, p, {h, h, h});
    }
}

// The arrow is centred on the origin along Z, and its heads take their length out of the shaft.
// With height 2 and a top head of 0.5, the shaft ends at 0.5 and the tip is at 1.
void TGLArrowLine::BuildList(TGLRenderContextInfo& rci) {
    auto& e = rci.Emitter;
    const int32_t slices = std::max(FSlices, 3);
    const double top = FHeight / 2, bottom = -FHeight / 2;
    const double shaftTop = (FParts & alTopArrow) ? top - FTopArrowHeadHeight : top;
    const double shaftBottom = (FParts & alBottomArrow) ? bottom + FBottomArrowHeadHeight : bottom;
    // Heads that use up the whole height leave no shaft, but are still drawn.
    if ((FParts & alLine) && shaftTop > shaftBottom) {
        EmitFrustum(e, shaftBottom, FBottomRadius, shaftTop, FTopRadius, slices);
        // A shaft end is capped only when it has no head; otherwise the head's base disc lies in
        // that plane.
        if (!(FParts & alTopArrow)) EmitDisc(e, shaftTop, FTopRadius, true, slices);
        if (!(FParts & alBottomArrow)) EmitDisc(e, shaftBottom, FBottomRadius, false, slices);
    }
    if (FParts & alTopArrow) {
        // The head narrows to radius 0 at the tip, and its base disc faces back towards the shaft.
        EmitFrustum(e, shaftTop, FTopArrowHeadRadius, top, 0, slices);
        EmitDisc(e, shaftTop, FTopArrowHeadRadius, false, slices);
    }
    if (FParts & alBottomArrow) {
        EmitFrustum(e, shaftBottom, FBottomArrowHeadRadius, bottom, 0, slices);
        EmitDisc(e, shaftBottom, FBottomArrowHeadRadius, true, slices);
    }
}

void TGLSphere::BuildList(TGLRenderContextInfo& rci) {
    auto& e = rci.Emitter;
    const int32_t slices = std::max(FSlices, 3), stacks = std::max(FStacks, 2);
    // Points lie on the unit sphere, so each serves as the normal and, times the radius, as the
    // position. Row 0 is the pole at -Z and the last row the pole at +Z.
    auto point = [&](int32_t i, int32_t j) {
        const double phi = M_PI * i / stacks - M_PI / 2, theta = 2 * M_PI * j / slices;
        return TVector3{std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
    };
    e.Begin(GL_TRIANGLES);
    for (int32_t i = 0; i < stacks; ++i)
        for (int32_t j = 0; j < slices; ++j) {
            const TVector3 a = point(i, j), b = point(i, j + 1), c = point(i + 1, j), d = point(i + 1, j + 1);
            // In the first row a and b meet at the pole, and in the last c and d do, so the
            // triangle without area is skipped there. The smallest sphere, 3 slices by 2 stacks,
            // has 6 triangles.
            if (i > 0) EmitOrientedTriangle(e, a * FRadius, b * FRadius, d * FRadius, a, b, d);
            if (i + 1 < stacks) EmitOrientedTriangle(e, a * FRadius, d * FRadius, c * FRadius, a, d, c);
        }
    e.End();
}

TGLPolygon::TGLPolygon() {
    Nodes.OnChange = [this] { StructureChanged(); };
}

void TGLPolygon::BuildList(TGLRenderContextInfo& rci) {
    const auto& pts = Nodes.Items();
    // The normal's direction follows the node order, so reversing the nodes turns the face round.
    const TVector3 n = NewellNormal(pts);
    if (Length(n) == 0) return; // no area: nothing to fill
    TessellateContours(rci.Emitter, {pts}, n);
}

// Lies in the XY plane, centred on the origin and counter-clockwise seen from +Z, with texture (0,
// 0) at the corner of least X and Y.
void TGLPlane::BuildList(TGLRenderContextInfo& rci) {
    TGLEmitter& e = rci.Emitter;
    const double x = FWidth / 2, y = FHeight / 2;
    e.Begin(GL_QUADS);
    e.Normal(0, 0, 1);
    e.TexCoord(0, 0), e.Vertex(-x, -y, 0);
    e.TexCoord(1, 0), e.Vertex(x, -y, 0);
    e.TexCoord(1, 1), e.Vertex(x, y, 0);
    e.TexCoord(0, 1), e.Vertex(-x, y, 0);
    e.End();
}

void TGLCube::BuildList(TGLRenderContextInfo& rci) {
    // EmitBox takes half extents, so the full size is halved.
    EmitBox(rci.Emitter, {}, FSize * 0.5);
}

} // namespace glscene
