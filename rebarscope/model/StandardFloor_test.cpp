// The building-wide standard-floor table on its own: which group answers a storey, offsets and the update
// of the representatives.
#include "rebarscope/model/StandardFloor.h"

#include <gtest/gtest.h>

#include "platform/vcl/SysUtils.h"

namespace rebarscope {
namespace {

// Checks the table with two groups that share storey 4, so that lookups and offsets show which
// group answered. Both representatives start at 0, and the later checks pass only if
// UpdateRepresentatives copied the members' elevations.
TEST(StandardFloorTable, TheFirstGroupHoldingAStoreyAnswersForIt) {
    TWholeBuildingStdFloors table;
    TStdFloors* a = table.AddGroup(3, 0);
    a->AddMember(3, 6.0);
    a->AddMember(4, 9.5);
    TStdFloors* b = table.AddGroup(4, 0); // a storey in two groups: the first one holds
    b->AddMember(4, 100);
    b->AddMember(8, 20);
    table.UpdateRepresentatives();

    EXPECT_DOUBLE_EQ(a->Representative->Elevation, 6.0);
    EXPECT_DOUBLE_EQ(b->Representative->Elevation, 100);
    EXPECT_EQ(table.FindMember(4), a->GetMember(1));
    EXPECT_EQ(table.FindRepresentative(4), a->Representative.get());
    EXPECT_EQ(table.FindRepresentative(8), b->Representative.get());
    // Storey 4 gives 9.5 - 6.0 = 3.5 from the first group, where the second would give 0. Storey 8
    // gives 20 - 100 = -80, and 5 is in no group.
    const std::vector<std::pair<int32_t, double>> offsets = {{3, 0}, {4, 3.5}, {8, -80}, {5, 0}};
    for (auto [no, offset] : offsets)
        EXPECT_DOUBLE_EQ(table.GetOffset(no), offset) << "storey " << no;
    EXPECT_EQ(table.FindMember(5), nullptr);
    EXPECT_EQ(table.FindRepresentative(5), nullptr);

    EXPECT_EQ(a->IndexOfMember(4), 1);
    EXPECT_EQ(a->IndexOfMember(8), -1);
    // The group has two members, so 2 is the first index past the end.
    EXPECT_THROW(a->GetMember(2), vcl::ERangeError);
    EXPECT_THROW(table.GetGroup(-1), vcl::ERangeError);
    // Clear frees the groups, so a and b must not be used from here on.
    table.Clear();
    EXPECT_EQ(table.GroupCount(), 0);
    EXPECT_DOUBLE_EQ(table.GetOffset(4), 0);
}

TEST(StandardFloorTable, ARepresentativeWithoutItsOwnMemberKeepsItsElevation) {
    TWholeBuildingStdFloors table;
    TStdFloors* g = table.AddGroup(2, 1.5);
    // Storey 2 has no member, so the representative stays at 1.5 and storey 3 lies 4.0 - 1.5 = 2.5
    // above it.
    g->AddMember(3, 4.0);
    table.UpdateRepresentatives();
    EXPECT_DOUBLE_EQ(g->Representative->Elevation, 1.5);
    EXPECT_DOUBLE_EQ(table.GetOffset(3), 2.5);
}

} // namespace
} // namespace rebarscope
