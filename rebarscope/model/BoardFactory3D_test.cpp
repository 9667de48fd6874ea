// Tests of the slab and slab-opening builders on the sample building: flat and inclined slabs of both
// kinds, strict thickness, openings laid out in the slab's frame, and a picture through an opening.
#include "rebarscope/model/BoardFactory3D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/glscene/GLGeomObjects.h"
#include "rebarscope/model/BoardHoleFactory3D.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/testing/SampleBuilding.h"
#include "rebarscope/model/testing/SolidScene.h"

namespace rebarscope {
namespace {

using glscene::TGLExtrusionSolid;
using glscene::TVector3;
using testing::ExpectBox;
using testing::WorldBox;

using Slabs = testing::SampleBuilding;

std::vector<TVector3> ContourNodes(const TGLExtrusionSolid& S, int32_t Index) {
    return S.Contours().Items(Index)->Nodes.Items();
}

// The plan box of a contour (metres).
testing::Box ContourBox(const TGLExtrusionSolid& S, int32_t Index) {
    testing::Box b;
    for (const TVector3& n : ContourNodes(S, Index))
        b.Add(n);
    return b;
}

TEST_F(Slabs, RegisteredForSlabsAndOpenings) {
    EXPECT_NE(dynamic_cast<TBoard_FactoryManager*>(FactoryTable[EntType::Slab].get()), nullptr);
    EXPECT_NE(dynamic_cast<T3DBoardHole_Factory*>(FactoryTable[EntType::SlabHole].get()), nullptr);
}

TEST_F(Slabs, FlatSlabHangsDownFromItsTopPlusTheStandardFloorOffset) {
    Open();
    struct Case {
        int32_t Storey, Id;
        double Top;
    };
    for (const Case c : {Case{-1, 2028, 0}, Case{1, 3028, 3.6}, Case{2, 4028, 6.6}, Case{3, 4028, 9.6}}) {
        SCOPED_TRACE(::testing::Message() << "storey " << c.Storey);
        SceneObjectPtr obj = Build(c.Storey, c.Id);
        auto* board = dynamic_cast<T3DBoard*>(obj.get());
        ASSERT_NE(board, nullptr);
        EXPECT_NEAR(board->Height(), 0.12, 1e-6);
        EXPECT_NEAR(board->Position.Z, c.Top - 0.12, 1e-6);
        EXPECT_EQ(board->Slope, 0);
        ExpectBox(WorldBox(*board), {0, 0, c.Top - 0.12}, {6, 4.5, c.Top});
        EXPECT_EQ(board->Hint, "B1 (" + std::to_string(c.Id) + ")");
    }
    // A slab whose slope is not given is flat too.
    SceneObjectPtr obj = Build(2, 4030);
    ASSERT_NE(obj, nullptr);
    ExpectBox(WorldBox(*obj), {6, 0, 6.48}, {12, 4.5, 6.6});
}

TEST_F(Slabs, ThicknessIsReadStrictlyAndTheTopLeniently) {
    Object(3, 3028).Texts[PropCode::SlabThickness] = "12O";
    Object(3, 3032).Texts[PropCode::SlabThickness] = "";
    Object(3, 3030).Texts[PropCode::SlabTop] = "顶";
    Open();
    EXPECT_EQ(Build(1, 3028), nullptr);
    EXPECT_EQ(Build(1, 3032), nullptr);
    SceneObjectPtr obj = Build(1, 3030);
    ASSERT_NE(obj, nullptr);
    EXPECT_NEAR(WorldBox(*obj).Min.Z, -0.12, 1e-6); // top read as 0
}

TEST_F(Slabs, InclinedSlabIsStretchedAlongItsInclineAndTiltedUpAcrossItsHinge) {
    Open();
    SceneObjectPtr obj = Build(1, 3030);
    auto* board = dynamic_cast<T3DBoard*>(obj.get());
    ASSERT_NE(board, nullptr);
    // Slope 0.3 about the edge y = 0 from x = 6 m to 12 m; the outline runs counter-clockwise.
    const double t = std::atan(0.3), h = 0.12, bottom = 3.6 - h;
    const testing::Box plan = ContourBox(*board, 0);
    EXPECT_NEAR(plan.Min.X, 0, 1e-9);
    EXPECT_NEAR(plan.Max.X, 6, 1e-9);
    EXPECT_NEAR(plan.Max.Y, 4.5 / std::cos(t), 1e-9);
    EXPECT_NEAR(board->Slope, -t, 1e-9);
    EXPECT_DOUBLE_EQ(board->RefEdge.StartX, 6000);
    EXPECT_DOUBLE_EQ(board->RefEdge.EndX, 12000);
    // The slab rises by 0.3 x 4.5 m across its plan width.
    ExpectBox(WorldBox(*board), {6, -h * std::sin(t), bottom}, {12, 4.5, bottom + 1.35 + h * std::cos(t)});
}

TEST_F(Slabs, SecondKindTurnsAboutItsHingeWithoutStretching) {
    Open();
    SceneObjectPtr obj = Build(1, 3032);
    auto* board = dynamic_cast<T3DYZBoard*>(obj.get());
    ASSERT_NE(board, nullptr);
    // Slope 0.2 about the edge x = 6 m from y = 4.5 to 9 m; the slab rises towards x = 0.
    const double t = std::atan(0.2), h = 0.12, bottom = 3.6 - h;
    const testing::Box plan = ContourBox(*board, 0);
    EXPECT_NEAR(plan.Max.X, 4.5, 1e-9);
    EXPECT_NEAR(plan.Max.Y, 6, 1e-9);
    EXPECT_NEAR(board->Slope, t, 1e-9);
    EXPECT_DOUBLE_EQ(board->RefEdge.StartY, 4500);
    ExpectBox(WorldBox(*board), {6 - 6 * std::cos(t), 4.5, bottom},
              {6 + h * std::sin(t), 9, bottom + 6 * std::sin(t) + h * std::cos(t)});
}

TEST_F(Slabs, OpeningBecomesAContourOfItsSlabInTheSlabsFrame) {
    Open();
    glscene::TGLScene scene;
    auto* flat = dynamic_cast<T3DBoard*>(BuildInto(*scene.Objects(), 1, 3028));
    auto* inclined = dynamic_cast<T3DBoard*>(BuildInto(*scene.Objects(), 1, 3030));
    ASSERT_TRUE(flat && inclined);
    EXPECT_EQ(BuildInto(*scene.Objects(), 1, 3029), nullptr);
    EXPECT_EQ(BuildInto(*scene.Objects(), 1, 3031), nullptr);
    EXPECT_EQ(scene.Objects()->Count(), 2);
    // Flat: the outline as it stands.
    ASSERT_EQ(flat->Contours().Count(), 2);
    const testing::Box hole = ContourBox(*flat, 1);
    EXPECT_NEAR(hole.Min.X, 2, 1e-9);
    EXPECT_NEAR(hole.Max.X, 3, 1e-9);
    EXPECT_NEAR(hole.Min.Y, 1.5, 1e-9);
    EXPECT_NEAR(hole.Max.Y, 2.5, 1e-9);
    // Inclined: moved to the hinge and stretched like the slab, so that it lies over its plan place.
    ASSERT_EQ(inclined->Contours().Count(), 2);
    const double c = std::cos(std::atan(0.3));
    const testing::Box tilted = ContourBox(*inclined, 1);
    EXPECT_NEAR(tilted.Min.X, 2, 1e-9);
    EXPECT_NEAR(tilted.Max.X, 3, 1e-9);
    EXPECT_NEAR(tilted.Min.Y, 1.5 / c, 1e-9);
    EXPECT_NEAR(tilted.Max.Y, 2.5 / c, 1e-9);
    const glscene::TMatrix4 m = inclined->AbsoluteMatrix();
    const TVector3 corner = m.TransformPoint({2, 1.5 / c, 0});
    EXPECT_NEAR(corner.X, 8, 1e-6);
    EXPECT_NEAR(corner.Y, 1.5, 1e-6);

    // An opening whose slab was not built changes nothing.
    glscene::TGLScene other;
    EXPECT_EQ(BuildInto(*other.Objects(), 2, 4029), nullptr);
}

TEST_F(Slabs, OpeningInASlabOfTheSecondKindIsKeptAndTurnedWithIt) {
    // The sample's inclined opening moved into the slab of the second kind, over its plan (1..2, 6..7).
    Object(3, 3031).ParentID = 3032;
    Object(3, 3031).Face->Outline = {WXPoint(1000, 6000, 0, 0), WXPoint(2000, 6000, 0, 0),
                                     WXPoint(2000, 7000, 0, 0), WXPoint(1000, 7000, 0, 0)};
    Open();
    glscene::TGLScene scene;
    auto* board = dynamic_cast<T3DYZBoard*>(BuildInto(*scene.Objects(), 1, 3032));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(BuildInto(*scene.Objects(), 1, 3031), nullptr);
    ASSERT_EQ(board->Contours().Count(), 2);
    // In the hinge frame: across the hinge 4..5 m, along it 1.5..2.5 m, not stretched.
    const testing::Box hole = ContourBox(*board, 1);
    EXPECT_NEAR(hole.Min.X, 1.5, 1e-9);
    EXPECT_NEAR(hole.Max.X, 2.5, 1e-9);
    EXPECT_NEAR(hole.Min.Y, 4, 1e-9);
    EXPECT_NEAR(hole.Max.Y, 5, 1e-9);
    const TVector3 p = board->AbsoluteMatrix().TransformPoint({2, 4.5, 0});
    EXPECT_NEAR(p.Y, 6.5, 1e-6);
    EXPECT_NEAR(p.X, 6 - 4.5 * std::cos(std::atan(0.2)), 1e-6);
}

TEST_F(Slabs, OpeningShowsWhatIsBelowTheSlab) {
    Open();
    testing::SolidScene s;
    auto* board = dynamic_cast<T3DBoard*>(BuildInto(*s.Scene.Objects(), 1, 3028));
    ASSERT_NE(board, nullptr);
    BuildInto(*s.Scene.Objects(), 1, 3029);
    board->SetMaterial(testing::SolidScene::Emissive(200, 200, 200));
    // A red floor below the slab.
    auto* below = s.Scene.Objects()->AddNewChild<glscene::TGLCube>();
    below->Position = {3, 2.25, 0};
    below->SetSize({8, 6, 0.1});
    below->SetMaterial(testing::SolidScene::Emissive(220, 0, 0));
    s.LookAt({3, 2.25, 0}, {0, 0, -1}, 30);
    s.Camera->Up = {0, 1, 0};
    const Picture p = s.Draw();
    testing::SolidScene::Save(p, "slab_opening");
    const uint32_t slab = testing::SolidScene::Px(200, 200, 200), red = testing::SolidScene::Px(220, 0, 0);
    EXPECT_EQ(s.At(p, {2.5, 2.0, 3.6}), red); // through the opening
    EXPECT_EQ(s.At(p, {2.2, 1.7, 3.6}), red);
    EXPECT_EQ(s.At(p, {1.5, 2.0, 3.6}), slab); // beside it
    EXPECT_EQ(s.At(p, {3.5, 3.0, 3.6}), slab);
    EXPECT_EQ(s.At(p, {6.5, 2.0, 3.6}), red); // beyond the slab's edge
}

} // namespace
} // namespace rebarscope
