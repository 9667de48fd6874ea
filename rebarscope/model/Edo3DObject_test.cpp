// Prisms and pyramids between plan polygons, slab bodies' reference edges, and the opening frames in
// straight and arc walls; with pictures of a lit prism and of a wall seen through its window frame.
#include "rebarscope/model/Edo3DObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/CommonFactory.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/testing/SolidScene.h"

namespace rebarscope {
namespace {

using glscene::TVector3;

// Corners run counter-clockwise from the lower left, in millimetres. Corners 0 and 2 are opposite,
// so their midpoint is the centre, which the apex check below uses.
TWXPoly Square(double Cx, double Cy, double Half) {
    return {WXPoint(Cx - Half, Cy - Half, 0, 0), WXPoint(Cx + Half, Cy - Half, 0, 0),
            WXPoint(Cx + Half, Cy + Half, 0, 0), WXPoint(Cx - Half, Cy + Half, 0, 0)};
}
// The polygon is taken by value, so the caller's copy keeps its direction while the result runs
// clockwise.
TWXPoly Reversed(TWXPoly p) {
    TCSeg2DSet::Reverse(p);
    return p;
}

// Summing over the edges gives a vector along the face's normal, twice its area long, pointing to
// the side from which the nodes run counter-clockwise. A unit square in plan, drawn
// counter-clockwise, gives (0, 0, 2). No three nodes have to be picked, so collinear ones do no
// harm.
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
// The points must not be empty, as the sum is divided by their count.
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
        // Four sides and one cap make 5 for a pyramid; the second polygon adds another cap.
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
        // The caps are asked for through these flags, on top of whatever parts are set by default.
        prism.Parts |= glscene::espStartPolygon | glscene::espStopPolygon;
        prism.Height = 2;
        prism.AddPolygon(c.First);
        // An empty second polygon is not added, which is what makes the body a pyramid.
        if (!c.Second.empty()) prism.AddPolygon(c.Second);
        prism.Build();
        ASSERT_EQ(prism.Faces.size(), c.Faces);
        EXPECT_EQ(prism.Count(), int32_t(c.Faces));
        std::vector<TVector3> all;
        for (auto* f : prism.Faces)
            all.insert(all.end(), f->Nodes.Items().begin(), f->Nodes.Items().end());
        // The bodies are convex, so the average of their face nodes lies inside them. A face looks
        // outward when its normal points the same way as the line from here to the face's centre,
        // whichever way the input polygon ran.
        const TVector3 inside = Centre(all);
        for (auto* f : prism.Faces) {
            EXPECT_GT(glscene::Dot(Newell(*f), Centre(f->Nodes.Items()) - inside), 0);
            EXPECT_EQ(f->Material().FrontProperties.Diffuse.R, 128 / 255.0f);
        }
        // The first polygon lies at Height; a pyramid's apex at Z 0 under its vertex average.
        int atTop = 0;
        for (const auto& p : prism.Faces[0]->Nodes.Items()) {
            atTop += p.Z == 2;
            // On a pyramid's side face, a node below the top can be nothing but the apex. Frustums
            // have a whole second polygon down there and skip the position checks.
            if (p.Z == 2 || !c.Second.empty()) continue;
            EXPECT_DOUBLE_EQ(p.Z, 0);
            // Dividing by 2000 both halves the sum of the two opposite corners and turns
            // millimetres into metres. For the clockwise pyramid this is (1500 + 2500) / 2000 = 2.
            EXPECT_NEAR(p.X, (double(c.First[0].X) + double(c.First[2].X)) / 2000, 1e-12);
            EXPECT_NEAR(p.Y, 0, 1e-12);
        }
        // Face 0 is a side face, which has one edge, and so two nodes, on the first polygon. A cap
        // would have four nodes or none at the top.
        EXPECT_EQ(atTop, 2);
    }
}

TEST(T3DPrism, BuildingAgainReplacesTheFacesAndHeightZeroGivesNone) {
    T3DPrism prism;
    prism.Parts |= glscene::espStartPolygon;
    prism.Height = 1;
    prism.AddPolygon(Square(0, 0, 500));
    prism.Build();
    // A second build must drop the earlier faces from both the list and the children; otherwise
    // there would be 10.
    prism.Build();
    EXPECT_EQ(prism.Faces.size(), 5u);
    EXPECT_EQ(prism.Count(), 5);
    // With no height there is no body, and the faces of the previous build must go as well.
    prism.Height = 0;
    prism.Build();
    EXPECT_TRUE(prism.Faces.empty());
    EXPECT_EQ(prism.Count(), 0);
}

TEST(T3DPrism, PolygonsWithArcsAreIgnoredAndLaterOnesShift) {
    T3DPrism prism;
    TWXPoly arcs = Square(0, 0, 500);
    // One arc edge is enough for the polygon to be refused, and it takes up neither slot.
    arcs[1].Kind = ekMinorArcCCW;
    arcs[1].R = 1000;
    prism.AddPolygon(arcs);
    EXPECT_TRUE(prism.FirstPoly.empty());
    const TWXPoly a = Square(0, 0, 100), b = Square(0, 0, 200), c = Square(0, 0, 300);
    prism.AddPolygon(a);
    prism.AddPolygon(b);
    prism.AddPolygon(c);
    // With both slots full, a third polygon pushes the first one out: b moves to the front and c
    // comes second. The lower left corners, -200 and -300, tell them apart.
    EXPECT_EQ(double(prism.FirstPoly[0].X), -200);
    EXPECT_EQ(double(prism.SecondPoly[0].X), -300);
}

TEST(T3DBoard, OriginAndAngleComeFromTheReferenceEdge) {
    T3DBoard board;
    // The edge runs along +Y from (1000, 2000), so the origin is its start, still in millimetres,
    // and the angle a quarter turn.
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
        f->EditMaterial()->BackProperties.Diffuse = {0.2f, 0.9f, 0.2f,
                                                     1}; // shows if a face were seen from behind
    auto* light = s.Scene.Objects()->AddNewChild<glscene::TGLLightSource>();
    light->LightStyle = glscene::lsParallel;
    // The light travels along +Y, as the camera looks, and so meets the near face head-on. With
    // the ambient colour black, the grey measured below comes from this light.
    light->SpotDirection = {0, 1, 0};
    s.Viewer.Buffer().Lighting = true;
    s.Viewer.Buffer().AmbientColor = {0, 0, 0, 1};
    s.LookAt({0, 0, 1}, {0, 1, 0}, 50);
    const Picture pic = s.Draw();
    testing::SolidScene::Save(pic, "lit_prism");
    // The sampled point is the middle of the near face: the squares reach 1 m from the centre, and
    // half of the 2 m height is 1.
    const uint32_t p = s.At(pic, {0, -1, 1});
    // The pixel holds red, green and blue in successive bytes, with blue lowest. The tolerance of
    // 1 allows for rounding in the lighting.
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_NEAR(r, 128, 1);
    EXPECT_NEAR(g, 128, 1);
    EXPECT_NEAR(b, 128, 1);
    EXPECT_EQ(s.At(pic, {1.5, -1, 1}), testing::SolidScene::Background());
}

// Sizes are passed in metres, but the outline is millimetres, drawn from its own lower left corner
// and not yet moved to Dist and Bottom.
TWallHoleData Window(double Dist, double Width, double Height, double Bottom) {
    TWallHoleData h;
    h.Dist = Dist;
    h.Width = Width;
    h.Height = Height;
    h.Bottom = Bottom;
    h.HasFrame = true;
    h.Outline = {WXPoint(0, 0, 0, 0), WXPoint(Width * 1000, 0, 0, 0),
                 WXPoint(Width * 1000, Height * 1000, 0, 0), WXPoint(0, Height * 1000, 0, 0)};
    return h;
}

// Extent of a solid's contour nodes along the local axes.
TWRect NodeBox(const glscene::TGLExtrusionSolid& s, int32_t Contour) {
    // The box starts inverted, so the first node sets its four sides.
    TWRect r{1e9, 1e9, -1e9, -1e9};
    for (const auto& p : s.Contours()[Contour]->Nodes.Items()) {
        r.MinX = std::min(r.MinX, p.X);
        r.MinY = std::min(r.MinY, p.Y);
        r.MaxX = std::max(r.MaxX, p.X);
        r.MaxY = std::max(r.MaxY, p.Y);
    }
    return r;
}

TEST(TWindowEx, AWindowInAStraightWallIsOneRingThroughTheWallWithAHundredMillimetreFrame) {
    TWindowEx w;
    w.Setup(WXLine(0, 0, 4, 0, 0, ekLine), Window(2.0, 1.5, 1.2, 0.9), 0.24, 0);
    ASSERT_EQ(w.Contours().Count(), 2);
    // The frame is 0.1 m deeper than the 0.24 m wall. Extruded from the left face at Y 0.12, it
    // ends at -0.22, which is 0.1 m beyond the right face.
    EXPECT_NEAR(w.Height(), 0.34, 1e-12);
    EXPECT_TRUE(w.Parts() & glscene::espStartPolygon);
    EXPECT_TRUE(w.Parts() & glscene::espStopPolygon);
    // The opening lies around 2 m: 2 - 0.75 = 1.25 to 2.75, and 0.9 to 0.9 + 1.2 = 2.1. The inner
    // contour is drawn in by 0.1 m on the four sides and leaves the ring's hole.
    const TWRect outer = NodeBox(w, 0), inner = NodeBox(w, 1);
    EXPECT_NEAR(outer.MinX, 1.25, 1e-9);
    EXPECT_NEAR(outer.MaxX, 2.75, 1e-9);
    EXPECT_NEAR(outer.MinY, 0.9, 1e-9);
    EXPECT_NEAR(outer.MaxY, 2.1, 1e-9);
    EXPECT_NEAR(inner.MinX, 1.35, 1e-9);
    EXPECT_NEAR(inner.MaxX, 2.65, 1e-9);
    EXPECT_NEAR(inner.MinY, 1.0, 1e-9);
    EXPECT_NEAR(inner.MaxY, 2.0, 1e-9);
    // From the start of the left face, the outline stood up and the extrusion to the right of travel.
    EXPECT_NEAR(w.Position.X, 0, 1e-12);
    EXPECT_NEAR(w.Position.Y, 0.12, 1e-12);
    const auto m = w.AbsoluteMatrix();
    // The columns are the directions of the local axes in the scene: X along the wall, Y upright,
    // Z across it towards -Y.
    const TVector3 x = m.Column(0), y = m.Column(1), z = m.Column(2);
    EXPECT_NEAR(x.X, 1, 1e-12);
    EXPECT_NEAR(y.Z, 1, 1e-12);
    EXPECT_NEAR(z.Y, -1, 1e-12);
}

TEST(TWindowEx, AnOutlineThatCannotBeOffsetGivesTwoEqualContours) {
    TWindowEx w;
    // At 0.15 m the opening is narrower than two 0.1 m frame sides, so no inner outline is left
    // and the outer one is used twice.
    w.Setup(WXLine(0, 0, 4, 0, 0, ekLine), Window(2.0, 0.15, 1.2, 0.9), 0.24, 0);
    ASSERT_EQ(w.Contours().Count(), 2);
    const TWRect a = NodeBox(w, 0), b = NodeBox(w, 1);
    EXPECT_NEAR(a.MinX, b.MinX, 1e-12);
    EXPECT_NEAR(a.MaxY, b.MaxY, 1e-12);
}

TEST(TWindowObj, WindowsAndDoorsInArcWallsGetFourMembersWiderThanTheWall) {
    const TWXLine arc = WXLine(5000, 0, 0, 5000, 5000, ekMinorArcCCW);
    struct {
        const char* Name;
        double Bottom, Height;
    } const cases[] = {{"window", 0.9, 1.2}, {"door", 0, 2.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWindowObj w;
        // The distance 5 * Pi / 4 is the middle of the quarter arc, at the angle Pi / 4. The wall
        // width is millimetres here, unlike the metres that TWindowEx takes; 300 plus 100 on
        // either side gives a plan width of 500.
        w.Setup(arc, Window(5 * Pi / 4, 1.0, c.Height, c.Bottom), 300, 0);
        EXPECT_EQ(w.PlanWidth, 500);
        ASSERT_EQ(w.Count(), 4);
        // The static casts rely on the member order: sill, head, then the two jambs.
        auto* sill = static_cast<glscene::TGLExtrusionSolid*>(w.Children(0));
        auto* head = static_cast<glscene::TGLExtrusionSolid*>(w.Children(1));
        EXPECT_NEAR(sill->Position.Z, c.Bottom, 1e-12);
        EXPECT_NEAR(sill->Height(), 0.1, 1e-12);
        EXPECT_NEAR(head->Position.Z, c.Bottom + c.Height - 0.1, 1e-12);
        // The sill's plan reaches 100 mm beyond both wall faces.
        double rMin = 1e9, rMax = 0;
        for (const auto& p : sill->Contours()[0]->Nodes.Items()) {
            rMin = std::min(rMin, std::hypot(p.X, p.Y));
            rMax = std::max(rMax, std::hypot(p.X, p.Y));
        }
        EXPECT_NEAR(rMin, 4.75, 1e-6);
        EXPECT_NEAR(rMax, 5.25, 1e-6);
        for (int i : {2, 3}) {
            auto* jamb = static_cast<glscene::TGLExtrusionSolid*>(w.Children(i));
            // The jambs stand between sill and head, so they lose 0.1 m at both ends and start on
            // top of the sill.
            EXPECT_NEAR(jamb->Height(), c.Height - 0.2, 1e-12);
            EXPECT_NEAR(jamb->Position.Z, c.Bottom + 0.1, 1e-12);
            // Each jamb is a 100 mm band inside the plan, at one end of the opening's stretch.
            for (const auto& p : jamb->Contours()[0]->Nodes.Items()) {
                const double r = std::hypot(p.X, p.Y), a = std::atan2(p.Y, p.X);
                EXPECT_GT(r, 4.75 - 1e-6);
                EXPECT_LT(r, std::hypot(5.25, 0.1) + 1e-6); // a straight band across the end
                EXPECT_GT(a, Pi / 4 - 0.1 - 1e-6);
                EXPECT_LT(a, Pi / 4 + 0.1 + 1e-6);
                // An opening of 1 m on a radius of 5 m reaches 0.5 / 5 = 0.1 rad to either side of
                // its middle. The 0.1 m band takes at most 0.1 / 4.75 = 0.021 rad of that, so its
                // nodes stay at least 0.079 rad from the middle.
                EXPECT_GT(std::fabs(a - Pi / 4), 0.1 - 0.1 / 4.75 - 1e-6);
            }
        }
    }
}

// A straight wall 4 m long seen from its right side with a window 1.5 x 1.2 m in it: the background
// through the frame's opening, the frame round it and the wall beside it.
TEST(TWindowExPicture, TheBackgroundShowsThroughTheWindowWithTheFrameAndTheWallAroundIt) {
    testing::SolidScene s;
    const TWXLine segMM = WXLine(0, 0, 4000, 0, 0, ekLine);
    const TWallHoleData hole = Window(2.0, 1.5, 1.2, 0.9);
    auto* wall = s.Scene.Objects()->AddNewChild<glscene::TGLExtrusionSolid>();
    wall->SetParts(glscene::espOutside | glscene::espStartPolygon | glscene::espStopPolygon);
    PolyToContour(
        {WXPoint(0, 0, 0, 0), WXPoint(4000, 0, 0, 0), WXPoint(4000, 3000, 0, 0), WXPoint(0, 3000, 0, 0)},
        *wall);
    TWXPoly opening = hole.Outline;
    // The outline moves to 2000 - 750 = 1250 along the wall and up by the sill height of 900,
    // where the frame places its own opening.
    TCSeg2DSet::Translate(opening, 1250, 900);
    PolyToContour(opening, *wall);
    wall->SetHeight(0.24);
    wall->Position = {0, 0.12, 0};
    // The turn stands the outline up and sends the extrusion from the left face at Y 0.12 towards
    // -Y, so the wall is centred on its axis.
    wall->Pitch(-90);
    wall->SetMaterial(testing::SolidScene::Emissive(200, 60, 30));
    auto* frame = s.Scene.Objects()->AddNewChild<TWindowEx>();
    TWXLine seg = segMM;
    // The line is scaled in place, so a copy is used.
    ScaleLineToMetres(seg);
    frame->Setup(seg, hole, 0.24, 0);
    frame->SetMaterial(testing::SolidScene::Emissive(240, 240, 240));
    s.LookAt({2, 0, 1.5}, {0, 1, 0}, 50);
    const Picture pic = s.Draw();
    testing::SolidScene::Save(pic, "straight_wall_with_window");
    EXPECT_EQ(s.At(pic, {2, 0, 1.5}), testing::SolidScene::Background());
    // The point is just inside the inner contour, which starts at 1.35 along the wall and 1.0 up.
    // The next two, at height 0.95 and at X 1.3, fall on the 0.1 m frame.
    EXPECT_EQ(s.At(pic, {1.4, 0, 1.1}), testing::SolidScene::Background());
    EXPECT_EQ(s.At(pic, {2, 0, 0.95}), testing::SolidScene::Px(240, 240, 240));
    EXPECT_EQ(s.At(pic, {1.3, 0, 1.5}), testing::SolidScene::Px(240, 240, 240));
    EXPECT_EQ(s.At(pic, {3.2, 0, 1.5}), testing::SolidScene::Px(200, 60, 30));
    EXPECT_EQ(s.At(pic, {2, 0, 0.5}), testing::SolidScene::Px(200, 60, 30));
}

TEST(TCommonFactory, StripContoursExtrusionsAndPrisms) {
    glscene::TGLExtrusionSolid ring;
    TCommonFactory::BuildStripContour(WXLine(1000, 0, 0, 1000, 1000, ekMinorArcCCW), ring, 200, 0);
    ASSERT_EQ(ring.Contours().Count(), 1);
    EXPECT_EQ(ring.Contours()[0]->Nodes.Count(), 92); // 46 on each side
    // The strip is added to the same body, so it becomes contour 1; a straight line needs just the
    // four corners of a rectangle.
    TCommonFactory::BuildStripContour(WXLine(0, 0, 1000, 0, 0, ekLine), ring, 200, 0);
    EXPECT_EQ(ring.Contours()[1]->Nodes.Count(), 4);

    auto slab = TCommonFactory::ExtrudePoly(Square(0, 0, 500), 250);
    EXPECT_NEAR(slab->Height(), 0.25, 1e-12);
    EXPECT_EQ(slab->Contours().Count(), 1);
    EXPECT_EQ(slab->Position.Z, 0);
    TWXPoly bad = Square(0, 0, 500);
    // An edge kind the outline code does not accept raises an error instead of giving a partial
    // body.
    bad[0].Kind = 9;
    EXPECT_THROW(TCommonFactory::ExtrudePoly(bad, 250), EOutlineError);

    const TWXPoly top = Square(0, 0, 500);
    EXPECT_EQ(TCommonFactory::MakePrism(&top, nullptr, 1000)->Faces.size(), 5u); // pyramid: no bottom
    EXPECT_EQ(TCommonFactory::MakePrism(&top, &top, 1000)->Faces.size(), 6u);
    // Null stands for an absent polygon. With neither given there is still a prism object, but it
    // has no faces.
    EXPECT_TRUE(TCommonFactory::MakePrism(nullptr, nullptr, 1000)->Faces.empty());
}

} // namespace
} // namespace rebarscope
