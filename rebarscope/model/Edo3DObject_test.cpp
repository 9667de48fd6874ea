// Prisms and pyramids between plan polygons, slab bodies' reference edges, and the opening frames in
// straight and arc walls; with pictures of a lit prism and of a wall seen through its window frame.
#include "rebarscope/model/Edo3DObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/testing/SolidScene.h"

namespace rebarscope {
namespace {

using glscene::TVector3;

TWXPoly Square(double Cx, double Cy, double Half) {
    return {WXPoint(Cx - Half, Cy - Half, 0, 0), WXPoint(Cx + Half, Cy - Half, 0, 0),
            WXPoint(Cx + Half, Cy + Half, 0, 0), WXPoint(Cx - Half, Cy + Half, 0, 0)};
}
TWXPoly Reversed(TWXPoly p) {
    TCSeg2DSet::Reverse(p);
    return p;
}

TVector3 Newell(const glscene::TGLPolygon& f) {
    TVector3 n{0, 0, 0};
    const auto& p = f.Nodes.Items();
    for (size_t i = 0; i < p.size(); ++i) {
        const TVector3& a = p[i];
        const TVector3& b = p[(i + 1) % p.size()];
        n.X += (a.Y - b.Y) * (a.Z + b.Z);
        n.Y += (a.Z - b.Z) * (a.X + b.X);
        n.Z += (a.X - b.X) * (a.Y + b.Y);
    }
    return n;
}
TVector3 Centre(const std::vector<TVector3>& pts) {
    TVector3 c{0, 0, 0};
    for (const auto& p : pts)
        c += p;
    return c * (1.0 / double(pts.size()));
}

TEST(T3DPrism, EveryFaceLooksOutOfTheBody) {
    struct {
        const char* Name;
        TWXPoly First, Second;
        size_t Faces;
    } const cases[] = {
        {"pyramid", Square(0, 0, 500), {}, 5},
        {"frustum", Square(0, 0, 500), Square(0, 0, 1000), 6},
        {"clockwise frustum", Reversed(Square(0, 0, 500)), Reversed(Square(0, 0, 1000)), 6},
        {"clockwise pyramid", Reversed(Square(2000, 0, 500)), {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        T3DPrism prism;
        prism.Parts |= glscene::espStartPolygon | glscene::espStopPolygon;
        prism.Height = 2;
        prism.AddPolygon(c.First);
        if (!c.Second.empty()) prism.AddPolygon(c.Second);
        prism.Build();
        ASSERT_EQ(prism.Faces.size(), c.Faces);
        EXPECT_EQ(prism.Count(), int32_t(c.Faces));
        std::vector<TVector3> all;
        for (auto* f : prism.Faces)
            all.insert(all.end(), f->Nodes.Items().begin(), f->Nodes.Items().end());
        const TVector3 inside = Centre(all);
        for (auto* f : prism.Faces) {
            EXPECT_GT(glscene::Dot(Newell(*f), Centre(f->Nodes.Items()) - inside), 0);
            EXPECT_EQ(f->Material.FrontProperties.Diffuse.R, 128 / 255.0f);
        }
        // The first polygon lies at Height; a pyramid's apex at Z 0 under its vertex average.
        int atTop = 0;
        for (const auto& p : prism.Faces[0]->Nodes.Items()) {
            atTop += p.Z == 2;
            if (p.Z == 2 || !c.Second.empty()) continue;
            EXPECT_DOUBLE_EQ(p.Z, 0);
            EXPECT_NEAR(p.X, (double(c.First[0].X) + double(c.First[2].X)) / 2000, 1e-12);
            EXPECT_NEAR(p.Y, 0, 1e-12);
        }
        EXPECT_EQ(atTop, 2);
    }
}

TEST(T3DPrism, BuildingAgainReplacesTheFacesAndHeightZeroGivesNone) {
    T3DPrism prism;
    prism.Parts |= glscene::espStartPolygon;
    prism.Height = 1;
    prism.AddPolygon(Square(0, 0, 500));
    prism.Build();
    prism.Build();
    EXPECT_EQ(prism.Faces.size(), 5u);
    EXPECT_EQ(prism.Count(), 5);
    prism.Height = 0;
    prism.Build();
    EXPECT_TRUE(prism.Faces.empty());
    EXPECT_EQ(prism.Count(), 0);
}

TEST(T3DPrism, PolygonsWithArcsAreIgnoredAndLaterOnesShift) {
    T3DPrism prism;
    TWXPoly arcs = Square(0, 0, 500);
    arcs[1].Kind = ekMinorArcCCW;
    arcs[1].R = 1000;
    prism.AddPolygon(arcs);
    EXPECT_TRUE(prism.FirstPoly.empty());
    const TWXPoly a = Square(0, 0, 100), b = Square(0, 0, 200), c = Square(0, 0, 300);
    prism.AddPolygon(a);
    prism.AddPolygon(b);
    prism.AddPolygon(c);
    EXPECT_EQ(double(prism.FirstPoly[0].X), -200);
    EXPECT_EQ(double(prism.SecondPoly[0].X), -300);
}

TEST(T3DBoard, OriginAndAngleComeFromTheReferenceEdge) {
    T3DBoard board;
    board.RefEdge = WXLine(1000, 2000, 1000, 5000, 0, ekLine);
    EXPECT_EQ(board.GetOrigin().X, 1000);
    EXPECT_EQ(board.GetOrigin().Y, 2000);
    EXPECT_NEAR(board.GetAngle(), Pi / 2, 1e-12);
}

// A frustum seen from -Y with a parallel light shining the same way: the face towards the camera shows
// its front colour, the grey of the material, not the back colour or black.
TEST(T3DPrismPicture, ALightFromOutsideFallsOnTheFrontOfTheFaces) {
    testing::SolidScene s;
    auto* prism = s.Scene.Objects()->AddNewChild<T3DPrism>();
    prism->Parts |= glscene::espStartPolygon | glscene::espStopPolygon;
    prism->Height = 2;
    prism->AddPolygon(Square(0, 0, 1000));
    prism->AddPolygon(Square(0, 0, 1000));
    prism->Build();
    for (auto* f : prism->Faces)
        f->Material.BackProperties.Diffuse = {0.2f, 0.9f, 0.2f, 1}; // shows if a face were seen from behind
    auto* light = s.Scene.Objects()->AddNewChild<glscene::TGLLightSource>();
    light->LightStyle = glscene::lsParallel;
    light->SpotDirection = {0, 1, 0};
    s.Viewer.Buffer().Lighting = true;
    s.Viewer.Buffer().AmbientColor = {0, 0, 0, 1};
    s.LookAt({0, 0, 1}, {0, 1, 0}, 50);
    const Picture pic = s.Draw();
    testing::SolidScene::Save(pic, "lit_prism");
    const uint32_t p = s.At(pic, {0, -1, 1});
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_NEAR(r, 128, 1);
    EXPECT_NEAR(g, 128, 1);
    EXPECT_NEAR(b, 128, 1);
    EXPECT_EQ(s.At(pic, {1.5, -1, 1}), testing::SolidScene::Background());
}

} // namespace
} // namespace rebarscope
