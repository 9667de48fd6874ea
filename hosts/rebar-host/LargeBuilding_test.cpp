// The large-building generator: the size asked for is the size made, every element kind of the sample is
// there, ids are unique over the building, and the model file it writes reads back the same.
#include "hosts/rebar-host/LargeBuilding.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "rebarscope/model/PropCodes.h"

namespace rebarhost {
namespace {

namespace EntType = rebarscope::EntType;

// Builds large buildings of several sizes and checks the parsed models, not the JSON text. A
// helper gathers the entity types that a floor's objects really use, and the tests compare floor
// and object counts, ids, types, elevations and a round trip through a temporary file. The tests
// share no state and can run in any order.
std::set<uint8_t> TypesOf(const TFloorData& F) {
    std::map<int32_t, uint8_t> type;
    // Types come from the entity table but are collected through the objects, so an entity without
    // objects does not count.
    for (const TEntityData& e : F.Entities)
        type[e.ID] = e.EntType;
    std::set<uint8_t> types;
    // at() throws when an object names an entity its floor does not list, which fails the test
    // instead of passing over it.
    for (const TDrawObjData& o : F.Objects)
        types.insert(type.at(o.EntityID));
    return types;
}

TEST(LargeBuilding, HasTheFloorsAndElementsAskedForWithIdsUniqueOverTheBuilding) {
    // The sizes sit around the edges: 1 stops within the axes, 12 and 13 lie on either side of a
    // second bay, and 7 ends a floor part of the way through a bay.
    for (const TLargeBuildingSize size :
         {TLargeBuildingSize{1, 1}, TLargeBuildingSize{1, 12}, TLargeBuildingSize{2, 13},
          TLargeBuildingSize{3, 60}, TLargeBuildingSize{4, 7}, TLargeBuildingSize{2, 1000}}) {
        SCOPED_TRACE(::testing::Message() << size.Floors << " x " << size.ElementsPerFloor);
        const TBuildingModel m = MakeLargeBuilding(size);
        ASSERT_EQ(m.Floors.size(), size_t(size.Floors));
        EXPECT_NE(m.FindFloor(m.CurrentFloorID), nullptr);
        // Declared outside the loop over the floors, so that an id repeated on another floor is
        // caught too.
        std::set<int32_t> ids, floorIds;
        for (const TFloorData& f : m.Floors) {
            EXPECT_EQ(f.Objects.size(), size_t(size.ElementsPerFloor)) << "floor " << f.ID;
            EXPECT_TRUE(floorIds.insert(f.ID).second);
            EXPECT_TRUE(f.SubFloors.empty());
            for (const TDrawObjData& o : f.Objects)
                EXPECT_TRUE(ids.insert(o.ID).second) << o.ID;
        }
    }
}

TEST(LargeBuilding, HoldsEveryKindOfTheSampleFoundationBelowAndStoreysAbove) {
    // With 60 elements the grid is 2 by 3 and has 7 axes. The remaining 53 objects make four full
    // bays and a part, enough for the last kinds of a bay to appear.
    const TBuildingModel m = MakeLargeBuilding({3, 60});
    EXPECT_EQ(TypesOf(m.Floors[0]),
              (std::set<uint8_t>{EntType::Axis, EntType::IsolatedFooting, EntType::StripFooting,
                                 EntType::PileCap, EntType::Pile, EntType::Raft, EntType::Sump}));
    for (size_t i = 1; i < m.Floors.size(); ++i)
        EXPECT_EQ(TypesOf(m.Floors[i]),
                  (std::set<uint8_t>{EntType::Axis, EntType::Column, EntType::Beam, EntType::Slab,
                                     EntType::SlabHole, EntType::Wall, EntType::Window, EntType::Door,
                                     EntType::WallHole, EntType::EmbeddedBeam, EntType::LinkBeam,
                                     EntType::RingBeam}))
            << "floor " << i;
    // Storeys stand on each other: each floor starts where the one below ends.
    for (size_t i = 1; i < m.Floors.size(); ++i)
        EXPECT_DOUBLE_EQ(m.Floors[i].Elevation, m.Floors[i - 1].Elevation + m.Floors[i - 1].Height);
}

TEST(LargeBuilding, TheModelFileItWritesReadsBackTheSameBuilding) {
    // The process id keeps test runs at the same time from writing to one file.
    const auto path =
        std::filesystem::temp_directory_path() / ("large-building-" + std::to_string(::getpid()) + ".json");
    const TLargeBuildingSize size{3, 60};
    WriteLargeBuilding(path.string(), size);
    const TBuildingModel read = ReadBuildingModel(path.string());
    std::filesystem::remove(path);
    const TBuildingModel made = MakeLargeBuilding(size);
    ASSERT_EQ(read.Floors.size(), made.Floors.size());
    EXPECT_TRUE(read.UserDataFile.empty());
    for (size_t i = 0; i < made.Floors.size(); ++i) {
        ASSERT_EQ(read.Floors[i].Objects.size(), made.Floors[i].Objects.size());
        for (size_t k = 0; k < made.Floors[i].Objects.size(); ++k) {
            const TDrawObjData &a = read.Floors[i].Objects[k], &b = made.Floors[i].Objects[k];
            EXPECT_EQ(a.ID, b.ID);
            EXPECT_EQ(a.ParentID, b.ParentID);
            EXPECT_EQ(a.Texts, b.Texts);
        }
    }
    // The directory does not exist, so the stream fails to open and the check after close()
    // throws.
    EXPECT_THROW(WriteLargeBuilding("/nonexistent/dir/large.json", size), std::runtime_error);
}

TEST(LargeBuilding, SizesOutsideTheLimitsAreRefused) {
    // Zero, a negative count and one above either limit.
    for (const TLargeBuildingSize size :
         {TLargeBuildingSize{0, 10}, TLargeBuildingSize{-1, 10}, TLargeBuildingSize{1, 0},
          TLargeBuildingSize{MaxLargeBuildingFloors + 1, 1},
          TLargeBuildingSize{1, MaxLargeBuildingElementsPerFloor + 1}})
        EXPECT_THROW(LargeBuildingText(size), std::invalid_argument)
            << size.Floors << " x " << size.ElementsPerFloor;
}

} // namespace
} // namespace rebarhost
