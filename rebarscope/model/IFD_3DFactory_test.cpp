// Tests of the isolated-footing builder on the sample building: the parameter text, the six parametric
// shapes, footings given by outline, and how the footing's group is turned and placed.
#include "rebarscope/model/IFD_3DFactory.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rebarscope/model/Edo3DObject.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/testing/SampleBuilding.h"

namespace rebarscope {
namespace {

using glscene::TVector3;
using testing::ExpectBox;
using testing::WorldBox;

using IsolatedFootings = testing::SampleBuilding;

TEST(IFDParam, ParsesNumbersWithOrWithoutTheLastSeparator) {
    struct Case {
        const char* Text;
        std::vector<int32_t> Numbers;
    };
    const Case cases[] = {{"2000;1500", {2000, 1500}},
                          {"2000;1500;", {2000, 1500}},
                          {"", {0}},
                          {";;", {0, 0}},
                          {"12;x;3", {12, 0, 3}},
                          {"7", {7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        T3DIFDParam p;
        p.Params = {99};
        p.Parse(c.Text);
        EXPECT_EQ(p.Params, c.Numbers);
    }
    T3DIFDParam p;
    p.Parse("5;6");
    EXPECT_EQ(p.P(1), 6);
    EXPECT_EQ(p.P(2), 0); // beyond the text
}

TEST(IFDParam, CentredRectangle) {
    const TWXPoly r = MakeCenteredRect(2000, 1000);
    ASSERT_EQ(r.size(), 4u);
    const double x0 = r[0].X, y0 = r[0].Y, x2 = r[2].X, y2 = r[2].Y;
    EXPECT_EQ(x0, -1000);
    EXPECT_EQ(y0, -500);
    EXPECT_EQ(x2, 1000);
    EXPECT_EQ(y2, 500);
}

TEST_F(IsolatedFootings, ParametricShapesStackTheirPartsFromTheBottom) {
    Open();
    struct Case {
        int32_t Id;
        int32_t Parts;
        double HalfWidth, Height, CX, CY;
    };
    const Case cases[] = {
        {1010, 3, 1.0, 0.8, 6, 4.5},  // cup: block, frustum, block
        {1011, 3, 1.2, 0.6, 12, 4.5}, // three stairs
        {1012, 3, 1.2, 0.6, 0, 9},    // three stairs with a cup
        {1013, 2, 1.0, 0.6, 6, 9},    // two stairs with a gradient
        {1014, 3, 1.0, 1.0, 12, 9},   // prism with a column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        SceneObjectPtr obj = Build(0, c.Id);
        ASSERT_NE(dynamic_cast<glscene::TGLDummyCube*>(obj.get()), nullptr);
        EXPECT_EQ(obj->Count(), c.Parts);
        ExpectBox(WorldBox(*obj), {c.CX - c.HalfWidth, c.CY - c.HalfWidth, -4.6},
                  {c.CX + c.HalfWidth, c.CY + c.HalfWidth, -4.6 + c.Height});
        // Each part stands on the one below.
        double z = 0;
        for (int32_t i = 0; i < obj->Count(); ++i) {
            glscene::TGLBaseSceneObject* part = obj->Children(i);
            EXPECT_NEAR(part->Position.Z, z, 1e-9);
            if (auto* solid = dynamic_cast<glscene::TGLExtrusionSolid*>(part))
                z += solid->Height();
            else
                z += dynamic_cast<T3DPrism&>(*part).Height;
        }
        EXPECT_NEAR(z, c.Height, 1e-9);
    }
}

TEST_F(IsolatedFootings, PrismShapeIsABlockUnderAFrustumTurnedWithItsSection) {
    Open();
    SceneObjectPtr obj = Build(0, 1009);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->Count(), 2);
    auto* block = dynamic_cast<glscene::TGLExtrusionSolid*>(obj->Children(0));
    auto* frustum = dynamic_cast<T3DPrism*>(obj->Children(1));
    ASSERT_TRUE(block && frustum);
    EXPECT_NEAR(block->Height(), 0.3, 1e-9);
    EXPECT_NEAR(frustum->Height, 0.2, 1e-9);
    EXPECT_NEAR(frustum->Position.Z, 0.3, 1e-9);
    // Turned counter-clockwise by 0.5 rad (a roll of -28.65 degrees) about its centre (0, 4.5).
    const TVector3 right = obj->AbsoluteMatrix().Column(0);
    EXPECT_NEAR(right.X, std::cos(0.5), 1e-9);
    EXPECT_NEAR(right.Y, std::sin(0.5), 1e-9);
    const double half = std::cos(0.5) + std::sin(0.5);
    ExpectBox(WorldBox(*obj), {-half, 4.5 - half, -4.6}, {half, 4.5 + half, -4.1});
    EXPECT_EQ(obj->Hint, "DJ1 (1009)");
}

TEST_F(IsolatedFootings, ShortTextsAndUnknownShapes) {
    Object(1, 1009).Values.Texts[PropCode::IsolatedFootingParamsText] = "2000;1600";
    Object(1, 1010).Values.Integers[PropCode::IsolatedFootingShapeInteger] = 7;
    Object(1, 1011).Values.Texts[PropCode::IsolatedFootingParamsText] =
        "1000;2400;800;1800;600;1200;200;200;200";
    Open();
    // Numbers the text does not give read 0: a flat 2 m x 1.6 m block.
    SceneObjectPtr obj = Build(0, 1009);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Count(), 2);
    // A shape without parts: an empty group.
    obj = Build(0, 1010);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Count(), 0);
    EXPECT_TRUE(WorldBox(*obj).Empty());
    // The stairs read each pair as Y, then X.
    obj = Build(0, 1011);
    ASSERT_NE(obj, nullptr);
    ExpectBox(WorldBox(*obj), {10.8, 4.0, -4.6}, {13.2, 5.0, -4.0});
}

TEST_F(IsolatedFootings, FootingsGivenByOutline) {
    Open();
    // By face outline (absolute plan, one arc edge) at the floor's elevation.
    SceneObjectPtr obj = Build(0, 1015);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->Count(), 1);
    EXPECT_EQ(obj->Children(0)->Hint, "DJ-F (1015)");
    ExpectBox(WorldBox(*obj), {-2, 3, -4.6}, {-0.4, 4.2, -4.0}, 2e-3);
    // By its own outline centred on its section, at its bottom text.
    obj = Build(0, 1016);
    ASSERT_NE(obj, nullptr);
    ExpectBox(WorldBox(*obj), {-2.1, 5.9, -4.6}, {-0.9, 7.1, -4.0});
    // A broken bottom text reads 0.
    Object(1, 1016).Texts[PropCode::IsolatedFootingBottom] = "-4.6m";
    Open();
    obj = Build(0, 1016);
    ASSERT_NE(obj, nullptr);
    ExpectBox(WorldBox(*obj), {-2.1, 5.9, 0}, {-0.9, 7.1, 0.6});
}

} // namespace
} // namespace rebarscope
