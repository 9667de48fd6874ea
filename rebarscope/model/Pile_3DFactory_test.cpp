// Tests of the foundation builders on the sample building's foundation floor: strip footings, rafts, pile
// caps, the circular piles and sumps, with a picture of sumps in two rafts.
#include "rebarscope/model/Pile_3DFactory.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/glscene/GLGeomObjects.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Edo3DObject.h"
#include "rebarscope/model/PileCap_3DFactory.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/RFD_3DFactory.h"
#include "rebarscope/model/SFD_3DFactory.h"
#include "rebarscope/model/Sump_3DFactory.h"
#include "rebarscope/model/testing/SampleBuilding.h"
#include "rebarscope/model/testing/SolidScene.h"

namespace rebarscope {
namespace {

using glscene::TGLExtrusionSolid;
using glscene::TGLRevolutionSolid;
using glscene::TVector3;
using testing::ExpectBox;
using testing::WorldBox;

using Foundations = testing::SampleBuilding;

// The casts check the concrete builder class, so an empty table slot fails as well as a wrong
// builder.
TEST_F(Foundations, RegisteredForTheirTypes) {
    EXPECT_NE(dynamic_cast<T3DSFD_Factory*>(FactoryTable[EntType::StripFooting].get()), nullptr);
    EXPECT_NE(dynamic_cast<T3DRFD_Factory*>(FactoryTable[EntType::Raft].get()), nullptr);
    EXPECT_NE(dynamic_cast<T3DPileCap_Factory*>(FactoryTable[EntType::PileCap].get()), nullptr);
    EXPECT_NE(dynamic_cast<TPile_FactroyManager*>(FactoryTable[EntType::Pile].get()), nullptr);
    EXPECT_NE(dynamic_cast<TSump_3DFactory*>(FactoryTable[EntType::Sump].get()), nullptr);
}

TEST_F(Foundations, StripFootingStandsOnItsBottomWithItsTypedHeight) {
    // A text that is no number, set before Open and the build.
    Object(1, 1008).Texts[PropCode::StripFootingBottom] = "底";
    Open();
    SceneObjectPtr obj = Build(0, 1007);
    ASSERT_NE(obj, nullptr);
    // The footing is 0.8 m wide and centred on its edge; its height of 0.5 m takes it from -4.6 to
    // -4.1.
    ExpectBox(WorldBox(*obj), {0, -0.4, -4.6}, {12, 0.4, -4.1});
    // A broken bottom reads 0; the band is shifted 0.1 m right of the edge (towards +X going up +Y).
    obj = Build(0, 1008);
    ASSERT_NE(obj, nullptr);
    ExpectBox(WorldBox(*obj), {-0.3, 0, 0}, {0.5, 9, 0.5});
}

TEST_F(Foundations, RaftLiesAtItsBottomAndNeedsANumberForItsThickness) {
    Open();
    SceneObjectPtr obj = Build(0, 1017);
    ASSERT_NE(obj, nullptr);
    // The expected value is a float literal because the position holds single precision; the
    // double -4.6 would differ by more than this comparison allows.
    EXPECT_DOUBLE_EQ(obj->Position.Z, -4.6f);
    ExpectBox(WorldBox(*obj), {14, 0, -4.6}, {20, 6, -4.1});
    // Unlike the strip footing's broken bottom, a broken thickness is not read as 0: the raft is
    // not built at all.
    Object(1, 1018).Texts[PropCode::RaftThickness] = "0.5m";
    Open();
    EXPECT_EQ(Build(0, 1018), nullptr);
}

TEST_F(Foundations, PileCapLiesAtItsBottomAndIsTagged) {
    Open();
    // The first cap takes its outline from the section interface, the second from the face
    // interface. Both have their bottom at -4.6 and are 0.8 m high.
    for (int32_t id : {1021, 1022}) {
        SCOPED_TRACE(id);
        SceneObjectPtr obj = Build(0, id);
        ASSERT_NE(obj, nullptr);
        auto* tag = dynamic_cast<TViewTag*>(obj->TagObject);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->FloorNo, 0);
        EXPECT_EQ(tag->EntType, EntType::PileCap);
        if (id == 1021)
            ExpectBox(WorldBox(*obj), {2.2, -3.8, -4.6}, {3.8, -2.2, -3.8});
        else // sub-kind 5: the triangle of its face outline
            ExpectBox(WorldBox(*obj), {8, -3.8, -4.6}, {10, -2, -3.8});
        // The tags are reached through the object, so they must be freed before obj goes out of
        // scope at the end of the pass.
        FreeSceneTags(obj.get());
    }
    EXPECT_EQ(Build(0, 1023), nullptr); // sub-kind 1 has no body
}

TEST_F(Foundations, CircularPilesHangFromTheirTopWhateverTheFloor) {
    Open();
    struct Case {
        int32_t Id;
        // Length is the whole pile from top to tip in metres, the sum PileLength holds; for 1026
        // it is 8 + 0.4 + 0.6 + 0.3 = 9.3.
        double Radius, Length;
    };
    // 43: 600;10000;500; 44 and 45: shaft 800, base 1400, 8000 + 400 + 600 + 300; 46: 600;10000;300.
    for (const Case c :
         {Case{1025, 0.3, 10.5}, Case{1026, 0.7, 9.3}, Case{1027, 0.7, 9.3}, Case{1028, 0.3, 10.3}}) {
        SCOPED_TRACE(c.Id);
        SceneObjectPtr obj = Build(0, c.Id);
        auto* pile = dynamic_cast<TGLRevolutionSolid*>(obj.get());
        ASSERT_NE(pile, nullptr);
        ASSERT_NE(pile->TagObject, nullptr);
        // The piles stand 1 m apart along X in the order of their ids: 1025 at 3.5, 1028 at 6.5.
        const double x = (c.Id - 1025) + 3.5;
        ExpectBox(WorldBox(*pile), {x - c.Radius, -3 - c.Radius, -3.8 - c.Length},
                  {x + c.Radius, -3 + c.Radius, -3.8}, 2e-3);
        FreeSceneTags(pile);
    }
}

TEST_F(Foundations, RectangularPileIsAShaftOverAPyramidTip) {
    Open();
    SceneObjectPtr obj = Build(0, 1024);
    ASSERT_NE(obj, nullptr);
    // The holder's children come in the order the builder adds them: the shaft at 0, the tip at 1.
    ASSERT_EQ(obj->Count(), 2);
    ASSERT_NE(dynamic_cast<T3DPrism*>(obj->Children(1)), nullptr);
    EXPECT_EQ(obj->Hint, "ZH42 (1024)");
    // The tag is looked up on the tip rather than the holder, which shows that tagging reaches the
    // parts too.
    auto* tag = dynamic_cast<TViewTag*>(obj->Children(1)->TagObject);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->EntType, EntType::Pile);
    // 400 x 400, 8 m shaft under its top at -3.8 m, 0.5 m tip.
    ExpectBox(WorldBox(*obj), {2.3, -3.2, -12.3}, {2.7, -2.8, -3.8});
    // The tip alone: it starts where the shaft ends, at -3.8 - 8 = -11.8, and goes down another
    // 0.5.
    ExpectBox(WorldBox(*obj->Children(1)), {2.3, -3.2, -12.3}, {2.7, -2.8, -11.8});
    FreeSceneTags(obj.get());
}

TEST_F(Foundations, ConePileProfileAndTheFloorsElevationCancel) {
    // The same pile, its top at -1.5 m, on floors at -2.0 m and +3.0 m.
    for (double elevation : {-2.0, 3.0}) {
        SCOPED_TRACE(elevation);
        // If the elevation leaked into the pile's position, the two passes would end 5 m apart and
        // could not both meet the heights below.
        Host->Model().Floors[0].Elevation = elevation;
        Object(1, 1025).Texts[PropCode::PileTop] = "-1500";
        Open();
        SceneObjectPtr obj = Build(0, 1025);
        auto* pile = dynamic_cast<TGLRevolutionSolid*>(obj.get());
        ASSERT_NE(pile, nullptr);
        const glscene::TMatrix4 m = pile->AbsoluteMatrix();
        ASSERT_EQ(pile->Nodes.Count(), 4);
        // The nodes are (radius, height) in the body's own frame. The absolute matrix includes
        // every shift made while building and turns the profile's height into world Z.
        const TVector3 tip = m.TransformPoint(pile->Nodes[0]);
        const TVector3 shoulder = m.TransformPoint(pile->Nodes[1]);
        const TVector3 top = m.TransformPoint(pile->Nodes[3]);
        // The top at -1.5 less the length of 10 + 0.5 gives -12; the shoulder lies 0.5 above that.
        EXPECT_NEAR(tip.Z, -12.0, 1e-6);
        EXPECT_NEAR(tip.X, 3.5, 1e-6);
        EXPECT_NEAR(shoulder.Z, -11.5, 1e-6);
        EXPECT_NEAR(shoulder.X - tip.X, 0.3, 1e-6);
        EXPECT_NEAR(top.Z, -1.5, 1e-6);
        FreeSceneTags(pile);
    }
}

TEST_F(Foundations, ArcTipPileHasAQuarterCircleUnderItsShaft) {
    Open();
    SceneObjectPtr obj = Build(0, 1028);
    auto* pile = dynamic_cast<TGLRevolutionSolid*>(obj.get());
    ASSERT_NE(pile, nullptr);
    // (0, 0), 46 arc nodes round (0, 0.3) from the tip up to (0.3, 0.3), then the shaft's two nodes.
    ASSERT_EQ(pile->Nodes.Count(), 1 + 46 + 2);
    // Node 0 is the origin added before the arc, so the arc's own nodes are 1 to 46.
    for (int32_t i = 1; i <= 46; ++i)
        EXPECT_NEAR(std::hypot(pile->Nodes[i].X, pile->Nodes[i].Y - 0.3), 0.3, 1e-6);
    // Height 0 at the arc's first node and the full radius at its last show that the arc was added
    // from the tip upwards; in the other direction the two would be swapped.
    EXPECT_NEAR(pile->Nodes[1].Y, 0, 1e-6);
    EXPECT_NEAR(pile->Nodes[46].X, 0.3, 1e-6);
    // The node after the arc is the shaft's upper edge: 0.3 of tip plus 10 of shaft.
    EXPECT_NEAR(pile->Nodes[47].Y, 10.3, 1e-6);
    FreeSceneTags(pile);
}

TEST_F(Foundations, PileKindMustBeAnIntegerOfAKnownKind) {
    // Two different failures: a text that is not an integer throws, while 47, an integer just past
    // the known kinds, gives no object.
    Object(1, 1025).Texts[PropCode::PileKind] = "43.0";
    Object(1, 1026).Texts[PropCode::PileKind] = "47";
    Open();
    EXPECT_THROW(Build(0, 1025), vcl::EConvertError);
    EXPECT_EQ(Build(0, 1026), nullptr);
    // The container leaves the broken pile out and goes on.
    ASSERT_TRUE(Container->BuildFloor(Storey(0)));
    EXPECT_EQ(Built(0, 1025, EntType::Pile), nullptr);
    EXPECT_NE(Built(0, 1027, EntType::Pile), nullptr);
}

TEST(SumpParts, ClippedToTheRaft) {
    const TWXPoly raft = {WXPoint(0, 0, 0, 0), WXPoint(4000, 0, 0, 0), WXPoint(4000, 4000, 0, 0),
                          WXPoint(0, 4000, 0, 0)};
    const TWXPoly inside = {WXPoint(1000, 1000, 0, 0), WXPoint(2000, 1000, 0, 0), WXPoint(2000, 2000, 0, 0),
                            WXPoint(1000, 2000, 0, 0)};
    TWXPoly across = inside;
    // Moves the 1 m square to X 3500 to 4500, across the raft's edge at 4000. The part left inside
    // is 500 x 1000, half of the area.
    TCSeg2DSet::Translate(across, 2500, 0);
    TWXPoly away = inside;
    // From X 10000 on, the square has no overlap with the raft, and the result is an empty list
    // rather than an empty polygon.
    TCSeg2DSet::Translate(away, 9000, 0);
    ASSERT_EQ(SumpPartsInRaft(inside, raft).size(), 1u);
    EXPECT_NEAR(TCSeg2DSet::Area(SumpPartsInRaft(inside, raft)[0]), 1e6, 1);
    const TWXPolyArray parts = SumpPartsInRaft(across, raft);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(TCSeg2DSet::Area(parts[0]), 0.5e6, 1);
    TWRect box;
    TCSeg2DSet::GetBoundRect(parts[0], box);
    EXPECT_NEAR(box.MaxX, 4000, 1e-6);
    EXPECT_TRUE(SumpPartsInRaft(away, raft).empty());
}

struct SumpPicture : Foundations {
    testing::SolidScene S;
    TGLExtrusionSolid* Raft1 = nullptr;
    TGLExtrusionSolid* Raft2 = nullptr;
    // The colour of the ground under the rafts, which is what a pit must show.
    static constexpr uint8_t Below[3] = {0, 0, 230};

    // The rafts must be in the scene before the sumps, because a sump adds contours to rafts that
    // are already there. That is why both sump builds return null and the scene still holds two
    // objects.
    void BuildRafts() {
        Open();
        Raft1 = dynamic_cast<TGLExtrusionSolid*>(BuildInto(*S.Scene.Objects(), 0, 1017));
        Raft2 = dynamic_cast<TGLExtrusionSolid*>(BuildInto(*S.Scene.Objects(), 0, 1018));
        ASSERT_TRUE(Raft1 && Raft2);
        EXPECT_EQ(BuildInto(*S.Scene.Objects(), 0, 1019), nullptr);
        EXPECT_EQ(BuildInto(*S.Scene.Objects(), 0, 1020), nullptr);
        EXPECT_EQ(S.Scene.Objects()->Count(), 2);
    }
};

TEST_F(SumpPicture, EachRaftGetsThePartOfTheSumpInIt) {
    BuildRafts();
    // FB1 holds JSK1 whole and the left half of JSK2; FB2, which JSK2 crosses, its right half.
    ASSERT_EQ(Raft1->Contours().Count(), 3);
    ASSERT_EQ(Raft2->Contours().Count(), 2);
    // JSK2 spans X 19.5 to 20.5 and the rafts meet at X = 20, so each half must stop exactly
    // there.
    testing::Box half1, half2;
    for (const TVector3& n : Raft1->Contours().Items(2)->Nodes.Items())
        half1.Add(n);
    for (const TVector3& n : Raft2->Contours().Items(1)->Nodes.Items())
        half2.Add(n);
    EXPECT_NEAR(half1.Min.X, 19.5, 1e-9);
    EXPECT_NEAR(half1.Max.X, 20, 1e-9);
    EXPECT_NEAR(half2.Min.X, 20, 1e-9);
    EXPECT_NEAR(half2.Max.X, 20.5, 1e-9);
}

TEST_F(SumpPicture, SumpsShowAsPitsThroughTheirRafts) {
    BuildRafts();
    Raft1->SetMaterial(testing::SolidScene::Emissive(200, 200, 200));
    Raft2->SetMaterial(testing::SolidScene::Emissive(0, 200, 0));
    // A plate well below the rafts' bottom at -4.6, spanning X 13 to 25 and Y -1 to 7, so that it
    // lies behind every point probed below.
    auto* ground = S.Scene.Objects()->AddNewChild<glscene::TGLCube>();
    ground->Position = {19, 3, -6};
    ground->SetSize({12, 8, 0.1});
    ground->SetMaterial(testing::SolidScene::Emissive(Below[0], Below[1], Below[2]));
    S.LookAt({19, 3, -4}, {0, 0, -1}, 20);
    // The view looks straight down, so an up vector along Z would be parallel to it; Y is used
    // instead.
    S.Camera->Up = {0, 1, 0};
    const Picture p = S.Draw();
    testing::SolidScene::Save(p, "sumps_in_rafts");
    const uint32_t grey = testing::SolidScene::Px(200, 200, 200), green = testing::SolidScene::Px(0, 200, 0);
    const uint32_t pit = testing::SolidScene::Px(Below[0], Below[1], Below[2]);
    // The probes lie at the height of the rafts' top, -4.1. The ground's colour there means that
    // the pit goes through the whole raft and is not just a recess.
    EXPECT_EQ(S.At(p, {16.5, 2.5, -4.1}), pit);  // JSK1
    EXPECT_EQ(S.At(p, {15.5, 2.5, -4.1}), grey); // beside it
    EXPECT_EQ(S.At(p, {19.75, 4.5, -4.1}), pit); // both halves of JSK2
    EXPECT_EQ(S.At(p, {20.25, 4.5, -4.1}), pit);
    // South of JSK2 each raft shows its own colour, so the pit has not spread beyond its outline
    // on either side of the joint.
    EXPECT_EQ(S.At(p, {19.75, 3.5, -4.1}), grey);
    EXPECT_EQ(S.At(p, {20.25, 3.5, -4.1}), green);
    EXPECT_EQ(S.At(p, {20.25, 5.5, -4.1}), green);
}

} // namespace
} // namespace rebarscope
