// The building-wide standard-floor groups and the offsets of their storeys.
#include "rebarscope/model/StandardFloor.h"

#include <string>

#include "platform/vcl/SysUtils.h"

namespace rebarscope {

// Keeps the groups of storeys that share one set of elements and works out how far each storey is
// lifted. Lookups by storey number go through GroupOf, so member, representative and offset come
// from the same group. A representative is an object of its own, not one of the members, so
// UpdateRepresentatives has to run after members are added or changed and before offsets are read.
std::unique_ptr<TWholeBuildingStdFloors> WholeBuildingStdFloors;

TStdFloors::TStdFloors(int32_t FloorNo, double Elevation)
    : Representative(std::make_unique<TSimpleFloor>(FloorNo, Elevation)) {}

TSimpleFloor* TStdFloors::AddMember(int32_t FloorNo, double Elevation) {
    Members.push_back(std::make_unique<TSimpleFloor>(FloorNo, Elevation));
    // The storey is held by unique_ptr, so this pointer survives growth of the vector; it dies
    // with the group.
    return Members.back().get();
}

TSimpleFloor* TStdFloors::GetMember(int32_t Index) const {
    if (Index < 0 || Index >= MemberCount())
        throw vcl::ERangeError("standard-floor member index " + std::to_string(Index) + " out of range");
    return Members[static_cast<size_t>(Index)].get();
}

int32_t TStdFloors::IndexOfMember(int32_t FloorNo) const {
    for (int32_t i = 0; i < MemberCount(); ++i)
        if (Members[static_cast<size_t>(i)]->FloorNo == FloorNo) return i;
    return -1;
}

TStdFloors* TWholeBuildingStdFloors::AddGroup(int32_t FloorNo, double Elevation) {
    Groups.push_back(std::make_unique<TStdFloors>(FloorNo, Elevation));
    return Groups.back().get();
}

TStdFloors* TWholeBuildingStdFloors::GetGroup(int32_t Index) const {
    if (Index < 0 || Index >= GroupCount())
        throw vcl::ERangeError("standard-floor group index " + std::to_string(Index) + " out of range");
    return Groups[static_cast<size_t>(Index)].get();
}

TStdFloors* TWholeBuildingStdFloors::GroupOf(int32_t FloorNo) const {
    for (const auto& g : Groups)
        if (g->IndexOfMember(FloorNo) >= 0) return g.get();
    return nullptr;
}

TSimpleFloor* TWholeBuildingStdFloors::FindMember(int32_t FloorNo) const {
    const TStdFloors* g = GroupOf(FloorNo);
    // GroupOf chose the group by this same index test, so GetMember cannot raise here.
    return g ? g->GetMember(g->IndexOfMember(FloorNo)) : nullptr;
}

TSimpleFloor* TWholeBuildingStdFloors::FindRepresentative(int32_t FloorNo) const {
    const TStdFloors* g = GroupOf(FloorNo);
    return g ? g->Representative.get() : nullptr;
}

double TWholeBuildingStdFloors::GetOffset(int32_t FloorNo) const {
    const TSimpleFloor* member = FindMember(FloorNo);
    const TSimpleFloor* representative = FindRepresentative(FloorNo);
    if (!member || !representative) return 0;
    // A member at 9.5 in a group whose representative is at 6.0 gives 3.5; a storey below its
    // representative gives a negative offset.
    return member->Elevation - representative->Elevation;
}

void TWholeBuildingStdFloors::UpdateRepresentatives() {
    for (const auto& g : Groups) {
        const int32_t i = g->IndexOfMember(g->Representative->FloorNo);
        // Without a member of its own number the representative keeps the elevation it was created
        // with.
        if (i >= 0) g->Representative->Elevation = g->GetMember(i)->Elevation;
    }
}

void InitializeStandardFloor() {
    // An existing table is kept, so a repeated call does not lose its groups.
    if (!WholeBuildingStdFloors) WholeBuildingStdFloors = std::make_unique<TWholeBuildingStdFloors>();
}

void FinalizeStandardFloor() {
    WholeBuildingStdFloors.reset();
}

} // namespace rebarscope
