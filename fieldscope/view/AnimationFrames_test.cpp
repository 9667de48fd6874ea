// Frame stores: one record per frame value of the setup, the records' bounds, and a release that discards
// the frames made, at once or, for a store in use, once the use ends.
#include "fieldscope/view/AnimationFrames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fieldscope/view/testing/AnimationFixtures.h"

using ::testing::ElementsAre;
using namespace testing_view;

TEST(AnimationFrames, ARecordPerFrameValueAndNoneOutsideThem) {
    FixtureSetup setup(4);
    AnimatedDrawing drawing("d", &setup);
    auto* store = new CAnimationFrames(&setup, &drawing, nullptr);
    EXPECT_EQ(store->m_numRecords, 4);
    EXPECT_EQ(store->m_setup, &setup);
    EXPECT_EQ(store->m_drawing, &drawing);
    EXPECT_FALSE(store->m_framesCreated || store->m_inUse || store->m_deletePending);
    EXPECT_NE(store->GetRecord(3), nullptr);
    EXPECT_EQ(store->GetRecord(4), nullptr);
    EXPECT_EQ(store->GetRecord(-1), nullptr);
    EXPECT_EQ(store->GetRecord(0)->m_frame, nullptr);
    store->Release();
}

TEST(AnimationFrames, ReleaseDiscardsTheFramesMadeAndWaitsWhileTheStoreIsInUse) {
    FixtureSetup setup(3);
    AnimatedDrawing drawing("d", &setup);
    std::vector<std::string> discards;
    auto* store = new CAnimationFrames(&setup, &drawing, nullptr);
    store->GetRecord(0)->m_frame = new FixtureFrame(FrameColour(0), &discards, "f0");
    store->GetRecord(2)->m_frame = new FixtureFrame(FrameColour(2), &discards, "f2");
    store->SetInUse(true);
    store->Release();
    EXPECT_TRUE(store->m_deletePending);
    EXPECT_TRUE(discards.empty());
    store->SetInUse(false); // the release that came meanwhile is carried out now
    EXPECT_THAT(discards, ElementsAre("f0", "f2"));
}

TEST(AnimationFrames, ClearingDiscardsTheFramesAndEmptiesTheRecords) {
    FixtureSetup setup(2);
    AnimatedDrawing drawing("d", &setup);
    std::vector<std::string> discards;
    auto* store = new CAnimationFrames(&setup, &drawing, nullptr);
    store->GetRecord(1)->m_frame = new FixtureFrame(FrameColour(1), &discards, "f1");
    store->GetRecord(1)->m_valueMin = store->GetRecord(1)->m_valueMax = 3;
    store->ClearFrames();
    EXPECT_THAT(discards, ElementsAre("f1"));
    EXPECT_EQ(store->GetRecord(1)->m_frame, nullptr);
    EXPECT_FALSE(store->GetRecord(1)->HasValueRange());
    store->Release();
    EXPECT_EQ(discards.size(), 1u);
}
