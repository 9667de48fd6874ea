// Tests of the axis and column builders on the sample building: where their bodies lie, the axis strip's
// nodes and looks, and the strict reading of a column's height and bottom.
#include "rebarscope/model/AxisFactory3D.h"

#include <gtest/gtest.h>

#include "platform/glscene/GLGeomObjects.h"
#include "rebarscope/model/ColumnFactory3D.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/testing/SampleBuilding.h"

namespace rebarscope {
namespace {

using glscene::TGLLines;
using testing::ExpectBox;
using testing::WorldBox;

using ElementBuilders = testing::SampleBuilding;

TEST_F(ElementBuilders, EveryBuilderIsRegisteredForItsType) {
    // An empty slot fails here just as a wrong builder does, because dynamic_cast turns a null
    // pointer into null.
    EXPECT_NE(dynamic_cast<T3DAxis_Factory*>(FactoryTable[EntType::Axis].get()), nullptr);
    EXPECT_NE(dynamic_cast<T3DColumn_Factory*>(FactoryTable[EntType::Column].get()), nullptr);
}

TEST_F(ElementBuilders, WholeSampleBuildsThroughTheContainer) {
    Open();
    ASSERT_TRUE(Container->BuildScene());
    struct Case {
        int32_t Storey;
        uint8_t Type;
        int32_t Count;
    };
    // Openings and sumps add no object; the pile cap of sub-kind 1 has no body.
    const Case cases[] = {
        {0, EntType::Axis, 6},   {0, EntType::StripFooting, 2}, {0, EntType::IsolatedFooting, 8},
        {0, EntType::Raft, 2},   {0, EntType::PileCap, 2},      {0, EntType::Pile, 5},
        {1, EntType::Column, 9}, {1, EntType::Slab, 3},         {3, EntType::Slab, 2},
        {-1, EntType::Column, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "storey " << c.Storey << " type " << int(c.Type));
        T3DObjects* objs = Container->FloorObjects->GetObjects(c.Storey, c.Type);
        // The assertion ends the test before GetCount could be called through a null list, since a
        // type that added nothing to a storey has no list, as the checks after the loop show.
        ASSERT_NE(objs, nullptr);
        EXPECT_EQ(objs->GetCount(), c.Count);
    }
    EXPECT_EQ(Container->FloorObjects->GetObjects(0, EntType::Sump), nullptr);
    EXPECT_EQ(Container->FloorObjects->GetObjects(1, EntType::SlabHole), nullptr);
    auto* slab = dynamic_cast<glscene::TGLExtrusionSolid*>(Built(1, 3030, EntType::Slab));
    ASSERT_NE(slab, nullptr);
    // One contour is the slab's outline and the other its opening, so the opening reached the body
    // although it has no object of its own.
    EXPECT_EQ(slab->Contours().Count(), 2);
}

TEST_F(ElementBuilders, AxisIsARedStripAtHeightZeroOnEveryStorey) {
    Open();
    // Storey 3 is the telling case: its standard-floor offset lifts columns and slabs by 3.0 m, so
    // an axis that took the offset as well would fail the position and box checks there.
    for (int32_t storey : {1, 3}) {
        SCOPED_TRACE(storey);
        const int32_t id = storey == 1 ? 3001 : 4001;
        SceneObjectPtr obj = Build(storey, id);
        auto* strip = dynamic_cast<TGLLines*>(obj.get());
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(strip->Nodes.Count(), 2);
        EXPECT_EQ(strip->SplineMode(), glscene::lsmLines);
        EXPECT_EQ(strip->LineColor, (glscene::TColorVector{1, 0, 0, 1}));
        EXPECT_EQ(strip->NodesAspect(), glscene::lnaInvisible);
        EXPECT_EQ(strip->LineWidth, 1);
        EXPECT_EQ(strip->Hint, "轴线 1");
        EXPECT_EQ(strip->TagObject, nullptr);
        EXPECT_EQ(strip->Position, (glscene::TVector3{0, 0, 0}));
        ExpectBox(WorldBox(*strip), {0, -1.5, 0}, {0, 10.5, 0});
    }
}

TEST_F(ElementBuilders, ArcAxisIsASplineThroughOneNodePerStepAndAWidthIsTakenAsItStands) {
    // The edits made under 3 are what Build(1, ...) meets below, so the first argument of Object
    // is not a storey number. This segment runs from (1000, 0) to (0, 1000) with radius 1000: a
    // quarter circle about the origin.
    Object(3, 3004).Line->Seg = WXLine(1000, 0, 0, 1000, 1000, ekMinorArcCCW);
    Object(3, 3004).Line->Width = 3;
    Object(3, 3005).Line->Seg = WXLine(0, 0, 0, 0, 500, ekCircle);
    Open();
    SceneObjectPtr obj = Build(1, 3004);
    auto* strip = dynamic_cast<TGLLines*>(obj.get());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->SplineMode(), glscene::lsmCubicSpline);
    ASSERT_EQ(strip->Nodes.Count(), 10); // 90 degrees: 9 steps
    EXPECT_NEAR(strip->Nodes[0].X, 1, 1e-9);
    // Both ends of the arc are nodes, so nine steps make ten nodes and index 9 is the end point,
    // (0, 1000) mm or (0, 1) m.
    EXPECT_NEAR(strip->Nodes[9].Y, 1, 1e-9);
    EXPECT_EQ(strip->LineWidth, 3);
    EXPECT_EQ(strip->Hint, "轴线A (3004)");
    ExpectBox(WorldBox(*strip), {0, 0, 0}, {1, 1, 0}, 2e-3);

    SceneObjectPtr circle = Build(1, 3005);
    // A full circle matches neither branch of the builder, which still returns a strip, only one
    // without nodes. The two checks tell that apart from a null result.
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(dynamic_cast<TGLLines&>(*circle).Nodes.Count(), 0);
}

TEST_F(ElementBuilders, ColumnStandsOnItsBottomPlusTheStandardFloorOffset) {
    Open();
    struct Case {
        int32_t Storey, Id;
        double Bottom, Top;
    };
    // Storeys 2 and 3 are one standard floor: its columns stand at 3.6 m, lifted by 3.0 m on storey 3.
    for (const Case c :
         {Case{-1, 2007, -3.6, 0}, Case{1, 3011, 0, 3.6}, Case{2, 4007, 3.6, 6.6}, Case{3, 4007, 6.6, 9.6}}) {
        SCOPED_TRACE(::testing::Message() << "storey " << c.Storey);
        SceneObjectPtr obj = Build(c.Storey, c.Id);
        auto* solid = dynamic_cast<glscene::TGLExtrusionSolid*>(obj.get());
        ASSERT_NE(solid, nullptr);
        EXPECT_NEAR(solid->Position.Z, c.Bottom, 1e-6);
        // The body is extruded upwards from its position, so on storey 3 it starts at 6.6 and is
        // 9.6 - 6.6 = 3.0 m high.
        EXPECT_NEAR(solid->Height(), c.Top - c.Bottom, 1e-6);
        // Column 3011 stands at (6, 4.5), the other cases at the origin. The section is 0.5 m
        // square, hence 0.25 m to either side.
        const double x = c.Id == 3011 ? 6 : 0, y = c.Id == 3011 ? 4.5 : 0;
        ExpectBox(WorldBox(*solid), {x - 0.25, y - 0.25, c.Bottom}, {x + 0.25, y + 0.25, c.Top});
        EXPECT_EQ(solid->Hint, "KZ1 (" + std::to_string(c.Id) + ")");
    }
}

TEST_F(ElementBuilders, ColumnWithAHeightOrBottomThatIsNoNumberGivesNoBody) {
    struct Case {
        int32_t Code;
        const char* Text;
    };
    // The texts are empty, carry a unit, have no digits, use a decimal comma or break off in the
    // exponent. A reader that stopped at the first bad character would accept some of them, such
    // as 3600 from "3600mm".
    const Case cases[] = {{PropCode::ColumnHeight, ""},     {PropCode::ColumnHeight, "3600mm"},
                          {PropCode::ColumnHeight, "高"},   {PropCode::ColumnBottom, ""},
                          {PropCode::ColumnBottom, "-0,5"}, {PropCode::ColumnBottom, "1e"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Code << " '" << c.Text << "'");
        Object(3, 3007).Texts[c.Code] = c.Text;
        // The other property gets a readable "0", so a null result can only come from the text
        // under test.
        Object(3, 3007)
            .Texts[c.Code == PropCode::ColumnHeight ? PropCode::ColumnBottom : PropCode::ColumnHeight] = "0";
        Open();
        EXPECT_EQ(Build(1, 3007), nullptr);
        Object(3, 3007).Texts[c.Code] = "3600";
    }
    // A plus sign and a fraction are accepted: 250.5 mm becomes 0.2505 m, and storey 1 adds no
    // offset. The height is still the "0" written by the last case, so this also shows that a zero
    // height does not prevent a body.
    Object(3, 3007).Texts[PropCode::ColumnBottom] = "+250.5";
    Open();
    SceneObjectPtr obj = Build(1, 3007);
    ASSERT_NE(obj, nullptr);
    EXPECT_NEAR(obj->Position.Z, 0.2505, 1e-6);
}

} // namespace
} // namespace rebarscope
