// The plan view-transform record.
#include <gtest/gtest.h>

#include "rebarscope/geometry/CoordTrans.h"

using namespace rebarscope;

namespace {

// Checks the view's starting values, fitting, zoom limits and notifications. Recorder reads Scale
// back from the transform inside each callback, so its list shows both how often listeners were
// told and that the new scale was already stored by then. It refers to the transform without
// owning it, while the transform's list shares ownership of the recorder.
struct Recorder : ICoordTransListener {
    explicit Recorder(const TCoordTrans& t) : Trans(t) {}
    void CoordTransChanged() override { Scales.push_back(Trans.Scale); }
    const TCoordTrans& Trans;
    std::vector<double> Scales;
};

} // namespace

TEST(CoordTrans, StartsAtUnitScaleAndOrigin) {
    const TCoordTrans t;
    EXPECT_EQ(t.Scale, 1.0);
    EXPECT_EQ(t.BaseScale, 1.0);
    EXPECT_EQ(t.WorldCenter.X, 0);
    EXPECT_EQ(t.ScreenCenter.Y, 0);
    EXPECT_TRUE(t.Listeners.empty());
}

TEST(CoordTrans, FitScale) {
    const TCoordTrans t;
    struct Case {
        int32_t w, h;
        TWRect r;
        double scale;
    };
    // An axis without extent yields 1 and still takes part in the minimum: the flat 400-wide box
    // gives 2 across and 1 down, so 1.
    const Case cases[] = {
        {800, 600, WRect(0, 0, 400, 100), 2},       {800, 600, WRect(0, 5, 400, 5), 1},
        {800, 600, WRect(7, 7, 7, 7), 1},           {800, 600, WRect(0, 0, 1600, 100), 0.5},
        {800, 600, WRect(-100, -100, 100, 100), 3}, {100, 100, WRect(0, 0, 1000, 1000), 0.1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(t.FitScale(c.w, c.h, c.r), c.scale);
}

TEST(CoordTrans, SetScaleClampsToAHundredthAndAHundredfoldOfTheBase) {
    TCoordTrans t;
    t.BaseScale = 2;
    t.SetScale(1000);
    // The upper limit with a base of 2 is 2 * 100; the lower one below is 2 * 0.01.
    EXPECT_DOUBLE_EQ(t.Scale, 200);
    t.SetScale(0.001);
    EXPECT_DOUBLE_EQ(t.Scale, 0.02);
    t.SetScale(3);
    EXPECT_DOUBLE_EQ(t.Scale, 3);
}

TEST(CoordTrans, ZoomToRectSetsTheBaseCentresAndNotifiesOnce) {
    TCoordTrans t;
    auto rec = std::make_shared<Recorder>(t);
    t.Listeners.push_back(rec);
    // Odd sizes show integer halving of the screen centre: 801 / 2 is 400 and 601 / 2 is 300,
    // while the scale keeps the fraction, 801 / 400 = 2.0025.
    t.ZoomToRect(801, 601, WRect(0, 0, 400, 100));
    EXPECT_DOUBLE_EQ(t.BaseScale, 2.0025);
    EXPECT_DOUBLE_EQ(t.Scale, 2.0025);
    EXPECT_EQ(t.ScreenCenter.X, 400);
    EXPECT_EQ(t.ScreenCenter.Y, 300);
    EXPECT_DOUBLE_EQ(t.WorldCenter.X, 200);
    EXPECT_DOUBLE_EQ(t.WorldCenter.Y, 50);
    EXPECT_EQ(rec->Scales, (std::vector<double>{2.0025}));

    t.SetViewToRect(100, 100, WRect(0, 0, 10, 10)); // no notification
    EXPECT_EQ(rec->Scales.size(), 1u);
    EXPECT_DOUBLE_EQ(t.Scale, 10); // within a hundredfold of the base
}

TEST(CoordTrans, SetViewStoresTheScaleUnclampedAndListenersSeeIt) {
    TCoordTrans t;
    auto first = std::make_shared<Recorder>(t), second = std::make_shared<Recorder>(t);
    t.Listeners = {first, second};
    // With the base still 1, SetScale would have cut 5000 to 100.
    t.SetView({10, 20}, WPoint(1, 2), 5000);
    EXPECT_EQ(t.Scale, 5000);
    EXPECT_EQ(first->Scales, (std::vector<double>{5000}));
    EXPECT_EQ(second->Scales, (std::vector<double>{5000}));
    // Moving the centres notifies too, but leaves the scale alone.
    t.SetCenters({0, 0}, WPoint(0, 0));
    EXPECT_EQ(first->Scales.size(), 2u);
    EXPECT_EQ(t.Scale, 5000);
}
