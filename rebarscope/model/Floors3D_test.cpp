// Storey records made from host floor lists: order, ranges, lists, reversed ranges, sub-floors, elevations,
// the standard-floor groups with their captions and offsets, and a second load.
#include "rebarscope/model/Floors3D.h"

#include <gtest/gtest.h>

#include "hosts/rebar-host/RebarHost.h"
#include "rebarscope/model/ModelUnits.h"
#include "rebarscope/model/StandardFloor.h"

namespace rebarscope {
namespace {

using rebarhost::TBuildingModel;
using rebarhost::TFloorData;
using rebarhost::TRebarHost;

// Names each floor "F" plus its id, so a record that kept the host's name (a single floor or a
// sub-floor) can be told from one expanded out of a range or list, which is named "第N层" instead.
// Sub-floors nest through subs with the same builder.
TFloorData Floor(int32_t id, const std::string& number, double height, double elevation,
                 std::vector<TFloorData> subs = {}) {
    TFloorData f;
    f.ID = id;
    f.NumberText = number;
    f.Name = "F" + std::to_string(id);
    f.Height = height;
    f.Elevation = elevation;
    f.SubFloors = std::move(subs);
    return f;
}

// Passing 0 for current picks the first floor as the host's current one, so floors must not be
// empty. The id is read from m.Floors because floors has already been moved from.
TBuildingModel Building(std::vector<TFloorData> floors, int32_t current = 0) {
    TBuildingModel m;
    m.SourceName = "test";
    m.Floors = std::move(floors);
    m.CurrentFloorID = current ? current : m.Floors.front().ID;
    return m;
}

// One storey record as the tables expect it.
struct TRec {
    int32_t FloorNo;
    std::string Name;
    int32_t ID;
    double Elevation;
    // The two defaults describe a plain single floor, so table rows spell out the last fields just
    // for sub-floors and group storeys.
    bool IsSubFloor = false;
    int32_t StdGroupKey = -1;
};

// T3DFloors::Load throws when WholeBuildingStdFloors is missing, so the table is made before the
// first test of the suite. The tests share that one table; each load clears it, which is why a
// test need not clean up after the one before.
class FloorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeModelUnits(); }
    static void TearDownTestSuite() { FinalizeModelUnits(); }
};

void ExpectRecords(const T3DFloorArray& got, const std::vector<TRec>& want) {
    // A failed ASSERT leaves this helper alone, not the calling test. It has to come before the
    // loop, which indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(got[i].FloorNo, want[i].FloorNo);
        EXPECT_EQ(got[i].Name, want[i].Name);
        EXPECT_EQ(got[i].ID, want[i].ID);
        EXPECT_NEAR(got[i].Elevation, want[i].Elevation, 1e-9);
        EXPECT_EQ(got[i].IsSubFloor, want[i].IsSubFloor);
        EXPECT_EQ(got[i].StdGroupKey, want[i].StdGroupKey);
        // InStdGroup has no column of its own in TRec: it must be true exactly when a group key is
        // expected.
        EXPECT_EQ(got[i].InStdGroup, want[i].StdGroupKey != -1);
    }
}

// Each expected elevation is the first sorted record's given elevation plus the heights of the
// storeys below, not the host's own figure. In the first case F1 is given at 6 but is built at -8
// + 1 + 4 + 3 + 3 = 3. Sub-floors are the exception and keep what the host gives.
TEST_F(FloorsTest, HostFloorListsExpandSortAndStack) {
    struct TCase {
        const char* What;
        std::vector<TFloorData> Floors;
        std::vector<TRec> Want;
    };
    // Group keys count range and list texts in host order, before sorting, so storeys 1 and 2 of
    // "1,2" carry key 2 when "3～4" comes first in the list. Records of equal number may change
    // places: with 3, 3, 1 the 1 is exchanged with the first 3, which lands behind the second. A
    // stable sort in T3DFloors::Sort would break that case.
    const std::vector<TCase> cases = {
        {"foundation first, then basements from the deepest, then ascending",
         {Floor(1, "2", 3, 6), Floor(2, "0", 1, -8), Floor(3, "-1", 3, -3), Floor(4, "1", 3, 0),
          Floor(5, "-2", 4, -7)},
         // Stacked on the foundation's given elevation: -8, then + 1, + 4, + 3, + 3.
         {{0, "F2", 2, -8}, {-2, "F5", 5, -7}, {-1, "F3", 3, -3}, {1, "F4", 4, 0}, {2, "F1", 1, 3}}},
        {"a range gives one storey per number, each a storey height above the last",
         {Floor(1, "2", 3.5, 0), Floor(2, "3～5", 3.0, 3.5)},
         {{2, "F1", 1, 0},
          {3, "第3层", 2, 3.5, false, 1},
          {4, "第4层", 2, 6.5, false, 1},
          {5, "第5层", 2, 9.5, false, 1}}},
        {"a reversed range gives no storey",
         {Floor(1, "1", 3, 0), Floor(2, "5～3", 3, 3)},
         {{1, "F1", 1, 0}}},
        {"a list names plain items by their text and range items by their numbers",
         {Floor(1, "0", 1, -1), Floor(2, " 01 ,3～4", 3, 0)},
         {{0, "F1", 1, -1},
          {1, "第01层", 2, 0, false, 1},
          {3, "第3层", 2, 3, false, 1},
          {4, "第4层", 2, 6, false, 1}}},
        {"every range or list text is a group of its own",
         {Floor(1, "3～4", 3, 0), Floor(2, "1,2", 3, -6), Floor(3, "6～7", 3, 6)},
         {{1, "第1层", 2, -6, false, 2},
          {2, "第2层", 2, -3, false, 2},
          {3, "第3层", 1, 0, false, 1},
          {4, "第4层", 1, 3, false, 1},
          {6, "第6层", 3, 6, false, 3},
          {7, "第7层", 3, 9, false, 3}}},
        {"a sub-floor shares its parent's number, keeps the host's elevation and moves nothing above",
         {Floor(1, "1", 3, 0), Floor(2, "2", 3, 3, {Floor(3, "", 1, 4.2)}), Floor(4, "3", 3, 6)},
         {{1, "F1", 1, 0}, {2, "F2", 2, 3}, {2, "F3", 3, 4.2, true}, {3, "F4", 4, 6}}},
        {"a sub-floor of a range takes the first storey the range names",
         {Floor(1, "1", 3, 0), Floor(2, "2～3", 3, 3, {Floor(3, "9", 1, 4.2)})},
         // The exchange sort moves the sub-floor between storeys 2 and 3.
         {{1, "F1", 1, 0},
          {2, "第2层", 2, 3, false, 1},
          {2, "F3", 3, 4.2, true},
          {3, "第3层", 2, 6, false, 1}}},
        {"a sub-floor of a list takes the list's first storey",
         {Floor(1, "0", 1, -1), Floor(2, "4,6", 3, 0, {Floor(3, "x", 1, 1.5)})},
         {{0, "F1", 1, -1},
          {4, "第4层", 2, 0, false, 1},
          {4, "F3", 3, 1.5, true},
          {6, "第6层", 2, 3, false, 1}}},
        {"two floors of one number come in the order the exchanges leave them, here turned round",
         {Floor(1, "3", 3, 6), Floor(2, "3", 3, 6), Floor(3, "1", 3, 0)},
         {{1, "F3", 3, 0}, {3, "F2", 2, 3}, {3, "F1", 1, 6}}},
        {"a number text that is no number is storey 0",
         {Floor(1, "1", 3, 0), Floor(2, "顶层", 2, 3)},
         {{0, "F2", 2, 3}, {1, "F1", 1, 5}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TRebarHost host(Building(c.Floors));
        T3DFloors floors(host.Floors());
        ExpectRecords(floors.FloorArray, c.Want);
        for (const T3DFloorInfo& r : floors.FloorArray) {
            // The group text is not part of TRec, so its rule is checked on the records
            // themselves: a single floor or sub-floor has none, an expanded storey has one.
            EXPECT_EQ(r.NumberText.empty(), !r.InStdGroup);
            EXPECT_EQ(r.StdGroupKey != -1, r.InStdGroup);
        }
    }
}

// Loading fills two sets of groups: StdFloorList, owned by the T3DFloors object and holding copies
// of records, and the building-wide table. The test checks that both describe "3～5" alike.
TEST_F(FloorsTest, GroupsAndOffsetsFollowTheStackedElevations) {
    TRebarHost host(Building({Floor(1, "1", 3.5, 0), Floor(2, "2", 3.5, 3.5), Floor(3, "3～5", 3.0, 7.0)}));
    T3DFloors floors(host.Floors());
    ASSERT_EQ(floors.StdFloorList.size(), 1u);
    const T3DStdFloor& g = *floors.StdFloorList[0];
    EXPECT_EQ(g.Key, 1);
    EXPECT_EQ(g.Name, "3～5");
    ASSERT_EQ(g.Members.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.Members[i].FloorNo, static_cast<int32_t>(3 + i));
        EXPECT_EQ(g.Members[i].ID, 3);
    }

    ASSERT_EQ(WholeBuildingStdFloors->GroupCount(), 1);
    const TStdFloors* whole = WholeBuildingStdFloors->GetGroup(0);
    EXPECT_EQ(whole->Representative->FloorNo, 3);
    EXPECT_DOUBLE_EQ(whole->Representative->Elevation, 7.0);
    // The storeys stack at 0, 3.5, 7, 10 and 13. An offset is measured from the group's
    // representative, storey 3 at 7, so storey 4 gives 10 - 7 = 3 and storey 5 gives 6. Storeys 1
    // and 2 belong to no group and 6 does not exist, so they give 0.
    const std::vector<std::pair<int32_t, double>> offsets = {{1, 0},   {2, 0},   {3, 0},
                                                             {4, 3.0}, {5, 6.0}, {6, 0}};
    for (auto [no, offset] : offsets)
        EXPECT_NEAR(WholeBuildingStdFloors->GetOffset(no), offset, 1e-9) << "storey " << no;
}

// ComputeElevations handles record 0 before its loop and adds members to StdFloorList inside the
// loop, so -2 is missing from that list. Expand has already put it in the building-wide group,
// where it is the representative at -6. Storey -1 is built at -6 + 3 = -3, hence its offset of 3.
TEST_F(FloorsTest, TheFirstRecordJoinsNoGroupButItsBuildingWideMemberGetsItsElevation) {
    // No foundation floor: the deepest basement of a basement range is record 0.
    TRebarHost host(Building({Floor(1, "-2～-1", 3.0, -6.0), Floor(2, "1", 3, 0)}));
    T3DFloors floors(host.Floors());
    ASSERT_EQ(floors.StdFloorList.size(), 1u);
    ASSERT_EQ(floors.StdFloorList[0]->Members.size(), 1u);
    EXPECT_EQ(floors.StdFloorList[0]->Members[0].FloorNo, -1);
    EXPECT_DOUBLE_EQ(WholeBuildingStdFloors->FindRepresentative(-1)->Elevation, -6.0);
    EXPECT_DOUBLE_EQ(WholeBuildingStdFloors->GetOffset(-1), 3.0);
}

// The current floor is matched by its given elevation within 1e-5, not by its id, so the floors
// here all have different elevations. Both storeys of "6～7" carry the given elevation 9, and the
// lower one, record 5, is returned as the first match.
TEST_F(FloorsTest, CurrentFloorShowsItsGroupOrItselfWithItsCaption) {
    const std::vector<TFloorData> building = {Floor(1, "0", 1, -1), Floor(2, "1", 3, 0),
                                              Floor(3, "3～4", 3, 3, {Floor(4, "", 1, 4.5)}),
                                              Floor(5, "6～7", 3, 9)};
    // Records: 0, 1, 3, sub 3, 4, 6, 7.
    struct TCase {
        // Id of the host's current floor, whereas Index is a place in the sorted FloorArray. Shown
        // lists storey numbers; the sub-floor's record is not among them, since ComputeElevations
        // keeps sub-floors out of the groups.
        int32_t Current;
        int32_t Index;
        std::vector<int32_t> Shown;
        const char* Caption;
    } cases[] = {
        {2, 1, {1}, "显示楼层: 第 1 层"},       {1, 0, {0}, "显示楼层: 第 0 层"},
        {3, 2, {3, 4}, "显示楼层: 第 3～4 层"}, {5, 5, {6, 7}, "显示楼层: 第 6～7 层"},
        {4, 3, {3, 4}, "显示楼层: 第 3～4 层"}, // the sub-floor is found in its parent's group
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("current floor " + std::to_string(c.Current));
        TRebarHost host(Building(building, c.Current));
        T3DFloors floors(host.Floors());
        T3DFloorArray shown;
        std::string caption;
        EXPECT_EQ(floors.GetCurrentFloor(shown, caption), c.Index);
        std::vector<int32_t> numbers;
        for (const T3DFloorInfo& r : shown)
            numbers.push_back(r.FloorNo);
        EXPECT_EQ(numbers, c.Shown);
        EXPECT_EQ(caption, c.Caption);
    }
}

TEST_F(FloorsTest, CurrentFloorMatchingNoRecordLeavesTheOutputs) {
    TRebarHost host(Building({Floor(1, "1", 3, 0), Floor(2, "5～3", 3, 3)}, 2));
    T3DFloors floors(host.Floors());
    // Two blank records and a marked caption make any write to the outputs visible.
    T3DFloorArray shown(2);
    std::string caption = "kept";
    EXPECT_EQ(floors.GetCurrentFloor(shown, caption), -1); // the reversed range made no record
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(caption, "kept");
    // Here the host hands out no current floor at all, which takes the early return before an
    // elevation is asked for.
    host.Model().Faults.NilOuts = {"GetCurrentFloor"};
    EXPECT_EQ(floors.GetCurrentFloor(shown, caption), -1);
    EXPECT_EQ(caption, "kept");
}

// The building-wide table belongs to no one object: constructing b drops the groups of a, although
// a is still alive and keeps its own StdFloorList.
TEST_F(FloorsTest, ALoadReplacesTheGroupsOfTheLastOne) {
    TRebarHost first(Building({Floor(1, "1～2", 3, 0), Floor(2, "5,6", 3, 6)}));
    T3DFloors a(first.Floors());
    EXPECT_EQ(WholeBuildingStdFloors->GroupCount(), 2);
    EXPECT_DOUBLE_EQ(WholeBuildingStdFloors->GetOffset(6), 3.0);

    TRebarHost second(Building({Floor(1, "1", 3, 0), Floor(2, "2～3", 4, 3)}));
    T3DFloors b(second.Floors());
    ASSERT_EQ(WholeBuildingStdFloors->GroupCount(), 1);
    EXPECT_EQ(WholeBuildingStdFloors->GetGroup(0)->Representative->FloorNo, 2);
    EXPECT_EQ(WholeBuildingStdFloors->FindMember(6), nullptr);
    EXPECT_DOUBLE_EQ(WholeBuildingStdFloors->GetOffset(3), 4.0);

    // Loading the same object again gives the same records and groups, not doubled ones.
    b.Load(second.Floors());
    // Key numbering restarts with each load, so "2～3" gets key 1 again. If Load did not clear
    // StdFloorList first, FindOrAddStdFloor would return the old group and its two members would
    // grow to six after three loads.
    b.Load(second.Floors());
    ASSERT_EQ(b.FloorArray.size(), 3u);
    ASSERT_EQ(b.StdFloorList.size(), 1u);
    EXPECT_EQ(b.StdFloorList[0]->Members.size(), 2u);
    EXPECT_EQ(WholeBuildingStdFloors->GetGroup(0)->MemberCount(), 2);
}

// Faults are set on the host's model between constructions, and each new T3DFloors walks the list
// afresh, so each check sees just the fault in force at that moment.
TEST_F(FloorsTest, HostQuirksAreSkippedAndHostFailuresPass) {
    TBuildingModel m = Building({Floor(1, "1", 3, 0, {Floor(2, "", 1, 1)}), Floor(3, "2", 3, 3)});
    TRebarHost host(m);
    host.Model().Floors[0].Faults.Refused = {"IFloorInfoEx"};
    EXPECT_EQ(T3DFloors(host.Floors()).FloorArray.size(), 2u); // no sub-floors without the extension
    // Without this the extension would stay refused and the next check would pass without
    // GetSubFloor being reached.
    host.Model().Floors[0].Faults.Refused.clear();
    host.Model().Floors[0].Faults.NilOuts = {"GetSubFloor"};
    EXPECT_EQ(T3DFloors(host.Floors()).FloorArray.size(), 2u); // a nil sub-floor is skipped
    host.Model().Faults.NilOuts = {"GetItem"};
    // With all items nil, Sort and ComputeElevations have to cope with an empty FloorArray.
    EXPECT_TRUE(T3DFloors(host.Floors()).FloorArray.empty());

    // The range spans 99999999 storeys, above the limit of 10000, and is refused before a single
    // storey is appended.
    TRebarHost wide(Building({Floor(1, "1～99999999", 3, 0)}));
    EXPECT_THROW(T3DFloors{wide.Floors()}, vcl::Exception);
    EXPECT_THROW(T3DFloors{ComPtr<IFloors>()}, win32::NullInterfaceError);
}

// Needs no fixture, as ExpandFloorNumbers touches neither a host nor the table. List items are
// trimmed one by one: "7, 2 ,x" gives 7, 2 and 0 for the item that is no number, while a reversed
// range inside a list adds nothing and leaves its neighbours in place.
TEST(FloorNumbers, TextsExpandToTheStoreysTheyName) {
    const std::vector<std::pair<std::string, std::vector<int32_t>>> cases = {
        {"3", {3}},
        {" -2 ", {-2}},
        {"", {0}},
        {"abc", {0}},
        {"3～5", {3, 4, 5}},
        {"5～3", {}},
        {"-1～1", {-1, 0, 1}},
        {"1,3～4", {1, 3, 4}},
        {"7, 2 ,x", {7, 2, 0}},
        {"1,5～3,2", {1, 2}},
        // The bytes of "～" spread over two double-byte characters are no range mark.
        {"\xB0\xA1\xAB\x40", {0}},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ExpandFloorNumbers(text), want) << text;
}

TEST(ModelUnits, TheStandardFloorTableLivesFromInitialisationToFinalisation) {
    // Starts from a missing table whichever suite ran before, so finalising twice in a row has to
    // be harmless.
    FinalizeModelUnits();
    EXPECT_EQ(WholeBuildingStdFloors, nullptr);
    TRebarHost host(Building({Floor(1, "1", 3, 0)}));
    EXPECT_THROW(T3DFloors{host.Floors()}, vcl::Exception);
    InitializeModelUnits();
    TWholeBuildingStdFloors* table = WholeBuildingStdFloors.get();
    ASSERT_NE(table, nullptr);
    // A second initialisation must keep the existing table, since a new one would lose the groups
    // already loaded. The calls are not counted: the one finalisation below ends both.
    InitializeModelUnits();
    EXPECT_EQ(WholeBuildingStdFloors.get(), table);
    EXPECT_NO_THROW(T3DFloors{host.Floors()});
    FinalizeModelUnits();
    EXPECT_EQ(WholeBuildingStdFloors, nullptr);
}

} // namespace
} // namespace rebarscope
