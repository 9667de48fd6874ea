// Geometry of the swept solids and the other geometry objects, read back through the capture emitter.
#include "platform/glscene/GLExtrusion.h"

#include <gtest/gtest.h>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLTessellator.h"

namespace glscene {
namespace {

double TriangleArea(const std::array<TGLCapturedVertex, 3>& t) {
    return Length(Cross(t[1].Position - t[0].Position, t[2].Position - t[0].Position)) / 2;
}

// Area of the triangles whose normals point along n, and a check that each is counter-clockwise about it.
double AreaFacing(const TGLCaptureEmitter& g, const TVector3& n) {
    double area = 0;
    for (const auto& t : g.Triangles) {
        if (Dot(t[0].Normal, n) < 0.999) continue;
        const TVector3 face = Cross(t[1].Position - t[0].Position, t[2].Position - t[0].Position);
        EXPECT_GE(Dot(face, n), -1e-12) << "triangle wound against its normal";
        area += TriangleArea(t);
    }
    return area;
}

void AddSquare(TGLExtrusionSolid& s, double x0, double y0, double size, bool clockwise = false) {
    TGLContour* c = s.Contours().Add();
    std::vector<TVector3> pts{{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
    if (clockwise) std::reverse(pts.begin(), pts.end());
    for (const auto& p : pts)
        c->Nodes.AddNode(p);
}

void ExpectFiniteNormals(const TGLCaptureEmitter& g) {
    for (const auto& t : g.Triangles)
        for (const auto& v : t) {
            ASSERT_TRUE(std::isfinite(v.Normal.X) && std::isfinite(v.Normal.Y) && std::isfinite(v.Normal.Z));
            EXPECT_NEAR(Length(v.Normal), 1, 1e-9);
        }
}

TEST(ArcNodes, ArcGeneratorGivesSegmentsPlusOneNodesFromStartToStop) {
    TGLNodes nodes;
    int changes = 0;
    nodes.OnChange = [&] { ++changes; };
    nodes.AddXYArc(2, 1, 0, 90, 45, {1, 1, 0.5});
    ASSERT_EQ(nodes.Count(), 46);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(nodes[0].X, 3, 1e-12);
    EXPECT_NEAR(nodes[0].Y, 1, 1e-12);
    EXPECT_NEAR(nodes[45].X, 1, 1e-12);
    EXPECT_NEAR(nodes[45].Y, 2, 1e-12);
    EXPECT_EQ(nodes[45].Z, 0.5);
    EXPECT_NEAR(nodes[15].X, 1 + 2 * std::cos(DegToRad(30)), 1e-12);
    nodes.AddXYArc(1, 1, 0, 10, 0, {}); // no segments: nothing
    EXPECT_EQ(nodes.Count(), 46);
    EXPECT_THROW(nodes[46], std::out_of_range);
}

TEST(ArcNodes, SplinePassesThroughEveryNode) {
    const std::vector<TVector3> nodes{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 1}};
    const auto pts = CubicSplinePoints(nodes, 10);
    ASSERT_EQ(pts.size(), 31u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_NEAR(pts[i * 10].X, nodes[i].X, 1e-12);
        EXPECT_NEAR(pts[i * 10].Y, nodes[i].Y, 1e-12);
        EXPECT_NEAR(pts[i * 10].Z, nodes[i].Z, 1e-12);
    }
}

TEST(Extrusion, HoleIsCutFromBothCapsWhateverItsDirection) {
    for (bool clockwiseHole : {false, true}) {
        TGLExtrusionSolid s;
        s.SetParts(espOutside | espStartPolygon | espStopPolygon);
        s.SetHeight(2);
        AddSquare(s, 0, 0, 4);
        AddSquare(s, 1, 1, 2, clockwiseHole); // contours are counter-clockwise; odd winding makes it a hole
        const auto g = s.CaptureGeometry();
        EXPECT_NEAR(AreaFacing(g, {0, 0, 1}), 12, 1e-9);
        EXPECT_NEAR(AreaFacing(g, {0, 0, -1}), 12, 1e-9);
        for (const auto& t : g.Triangles)
            if (Dot(t[0].Normal, {0, 0, 1}) > 0.999) {
                for (const auto& v : t)
                    EXPECT_NEAR(v.Position.Z, 2, 1e-12);
            }
        // Sides: outer 4 faces of 4 x 2 plus hole faces of 2 x 2, each outward from the material it bounds.
        double side = 0;
        for (const auto& t : g.Triangles)
            if (std::fabs(t[0].Normal.Z) < 1e-9) side += TriangleArea(t);
        EXPECT_NEAR(side, 4 * 8 + 4 * 4, 1e-9);
        ExpectFiniteNormals(g);
    }
}

TEST(Extrusion, SideNormalsPointOutAndFollowNegativeHeight) {
    for (double height : {1.5, -1.5}) {
        TGLExtrusionSolid s;
        s.SetHeight(height);
        s.SetStacks(3);
        AddSquare(s, 0, 0, 1);
        const auto g = s.CaptureGeometry();
        ASSERT_EQ(g.Triangles.size(), 4u * 3 * 2);
        for (const auto& t : g.Triangles) {
            const TVector3 centre = (t[0].Position + t[1].Position + t[2].Position) * (1.0 / 3);
            const TVector3 out = Normalized(TVector3{centre.X - 0.5, centre.Y - 0.5, 0});
            // A negative height mirrors the body, and with it the normals and the winding.
            const double expected = height > 0 ? 1 : -1;
            EXPECT_GT(Dot(t[0].Normal, out) * expected, 0.7);
            const TVector3 face = Cross(t[1].Position - t[0].Position, t[2].Position - t[0].Position);
            EXPECT_GT(Dot(face, t[0].Normal), 0);
            for (const auto& v : t)
                EXPECT_TRUE(v.Position.Z >= std::min(0.0, height) - 1e-12 &&
                            v.Position.Z <= std::max(0.0, height) + 1e-12);
        }
    }
}

TEST(Extrusion, RepeatedNodesAndSmoothingGiveFiniteNormals) {
    TGLExtrusionSolid s;
    s.SetParts(espOutside | espStartPolygon | espStopPolygon);
    TGLContour* c = s.Contours().Add();
    // Half a circle closed by its diameter, each arc end repeated as the next vertex does it.
    c->Nodes.AddNode(-1, 0, 0);
    c->Nodes.AddNode(-1, 0, 0);
    c->Nodes.AddXYArc(1, 1, 180, 360, 30, {});
    c->Nodes.AddNode(1, 0, 0);
    c->Nodes.AddNode(-1, 0, 0);
    const auto g = s.CaptureGeometry();
    ExpectFiniteNormals(g);
    EXPECT_NEAR(AreaFacing(g, {0, 0, 1}), 30 * std::sin(DegToRad(6)) / 2 * 1, 1e-9); // the 30-gon half disc
    // On the arc, neighbouring faces differ by 6 degrees > 5: flat. Lowering the threshold's opposite:
    s.SetMinSmoothAngle(10);
    const auto smooth = s.CaptureGeometry();
    // Smoothed arc normals are radial at the nodes.
    int radial = 0;
    for (const auto& t : smooth.Triangles)
        for (const auto& v : t)
            if (v.Position.Y < -1e-6 &&
                std::fabs(Dot(v.Normal, Normalized({v.Position.X, v.Position.Y, 0})) - 1) < 1e-9)
                ++radial;
    EXPECT_GT(radial, 0);
    // The diameter meets the arc at 90 degrees: its faces stay flat, facing +Y.
    for (const auto& t : smooth.Triangles)
        if (std::fabs(t[0].Position.Y) < 1e-12 && std::fabs(t[1].Position.Y) < 1e-12 &&
            std::fabs(t[2].Position.Y) < 1e-12) {
            for (const auto& v : t)
                EXPECT_NEAR(v.Normal.Y, 1, 1e-9);
        }
}

TEST(Extrusion, GeometryIsRebuiltOnlyAfterAChange) {
    TGLExtrusionSolid s;
    s.StructureChanged();
    EXPECT_TRUE(s.GeometryChanged());
    TGLContour* c = s.Contours().Add();
    c->Nodes.AddNode(0, 0, 0);
    EXPECT_TRUE(s.GeometryChanged()); // every change keeps or sets the flag; a render clears it
    EXPECT_TRUE(s.CaptureGeometry().Triangles.empty()); // one node: nothing to draw
}

TEST(Extrusion, InsideAndNormalDirectionFlipTheSides) {
    TGLExtrusionSolid s;
    s.SetParts(espInside);
    AddSquare(s, 0, 0, 1);
    for (const auto& t : s.CaptureGeometry().Triangles)
        EXPECT_LT(Dot(t[0].Normal, TVector3{(t[0].Position.X - 0.5), (t[0].Position.Y - 0.5), 0}), 0);
    s.SetParts(espOutside);
    s.SetNormalDirection(ndInside);
    for (const auto& t : s.CaptureGeometry().Triangles)
        EXPECT_LT(Dot(t[0].Normal, TVector3{(t[0].Position.X - 0.5), (t[0].Position.Y - 0.5), 0}), 0);
}

TEST(Revolution, CylinderProfileGivesOutwardSurfaceAndClosingFaces) {
    TGLRevolutionSolid r;
    r.Nodes.AddNode(1, 0, 0);
    r.Nodes.AddNode(1, 2, 0);
    r.SetSlices(64);
    auto g = r.CaptureGeometry();
    double area = 0;
    for (const auto& t : g.Triangles) {
        area += TriangleArea(t);
        const TVector3 radial = Normalized({t[0].Position.X, 0, t[0].Position.Z});
        EXPECT_GT(Dot(t[0].Normal, radial), 0.99);
        EXPECT_GT(Dot(Cross(t[1].Position - t[0].Position, t[2].Position - t[0].Position), t[0].Normal), 0);
    }
    EXPECT_NEAR(area, 2 * 64 * std::sin(M_PI / 64) * 2, 1e-9); // the 64-gon prism's side
    // A half sweep with its two profile faces (1 x 2 rectangles against the axis).
    r.SetStopAngle(180);
    r.SetParts(rspOutside | rspStartPolygon | rspStopPolygon);
    g = r.CaptureGeometry();
    // The sweep from 0 to 180 degrees passes -Z, so both faces lie in z = 0 and look to +Z, away from the
    // body.
    EXPECT_NEAR(AreaFacing(g, {0, 0, 1}), 4, 1e-9);
    ExpectFiniteNormals(g);
}

TEST(GeomObjects, PolygonFacesItsNewellNormalAndLinesFollowTheirNodes) {
    TGLPolygon p;
    for (const TVector3 v : {TVector3{0, 0, 0}, {0, 0, 1}, {0, 2, 1}, {0, 2, 0}})
        p.Nodes.AddNode(v);
    const auto g = p.CaptureGeometry();
    EXPECT_NEAR(AreaFacing(g, NewellNormal(p.Nodes.Items())), 2, 1e-9);
    EXPECT_NEAR(std::fabs(NewellNormal(p.Nodes.Items()).X), 1, 1e-12);

    TGLLines lines;
    lines.SetNodesAspect(lnaInvisible);
    lines.Nodes.AddNode(0, 0, 0);
    lines.Nodes.AddNode(1, 0, 0);
    lines.Nodes.AddNode(1, 1, 0);
    EXPECT_EQ(lines.CaptureGeometry().Segments.size(), 2u);
    lines.SetSplineMode(lsmCubicSpline);
    EXPECT_EQ(lines.CaptureGeometry().Segments.size(), 20u);

    TGLSphere sphere;
    sphere.SetRadius(2);
    for (const auto& t : sphere.CaptureGeometry().Triangles)
        for (const auto& v : t)
            EXPECT_NEAR(Length(v.Position), 2, 1e-9);

    TGLArrowLine arrow;
    arrow.SetHeight(2);
    double zmax = -1e9, zmin = 1e9;
    for (const auto& t : arrow.CaptureGeometry().Triangles)
        for (const auto& v : t)
            zmax = std::max(zmax, v.Position.Z), zmin = std::min(zmin, v.Position.Z);
    EXPECT_NEAR(zmax, 1, 1e-12);
    EXPECT_NEAR(zmin, -1, 1e-12);
}

} // namespace
} // namespace glscene
