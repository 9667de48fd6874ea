// The building-wide table of standard-floor groups. The host gives the elements of a group once, placed for
// its first storey; the builders lift each copy by the offset of its storey inside the group.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace rebarscope {

class TSimpleFloor {
public:
    TSimpleFloor(int32_t AFloorNo, double AElevation) : Elevation(AElevation), FloorNo(AFloorNo) {}

    double Elevation = 0; // metres
    int32_t FloorNo = 0;
};

// One group: its representative (the group's first storey) and every storey of the group, the
// representative's own number included.
class TStdFloors {
public:
    TStdFloors(int32_t FloorNo, double Elevation);

    TSimpleFloor* AddMember(int32_t FloorNo, double Elevation);
    // Raises vcl::ERangeError for an index outside 0..MemberCount-1.
    TSimpleFloor* GetMember(int32_t Index) const;
    int32_t MemberCount() const { return static_cast<int32_t>(Members.size()); }
    // Index of the first member with that number; -1 when none.
    int32_t IndexOfMember(int32_t FloorNo) const;

    std::unique_ptr<TSimpleFloor> Representative;
    std::vector<std::unique_ptr<TSimpleFloor>> Members;
};

class TWholeBuildingStdFloors {
public:
    // Appends a new group with that representative and no members.
    TStdFloors* AddGroup(int32_t FloorNo, double Elevation);
    // Raises vcl::ERangeError for an index outside 0..GroupCount-1.
    TStdFloors* GetGroup(int32_t Index) const;
    int32_t GroupCount() const { return static_cast<int32_t>(Groups.size()); }
    // The member with that number in the first group that has one; nullptr when none.
    TSimpleFloor* FindMember(int32_t FloorNo) const;
    // The representative of the group FindMember finds the number in; nullptr when none.
    TSimpleFloor* FindRepresentative(int32_t FloorNo) const;
    // How far the storey lies above its group's first storey (metres); 0 outside every group.
    double GetOffset(int32_t FloorNo) const;
    // Each representative takes the elevation of the first member with its number.
    void UpdateRepresentatives();
    void Clear() { Groups.clear(); }

    std::vector<std::unique_ptr<TStdFloors>> Groups;

private:
    TStdFloors* GroupOf(int32_t FloorNo) const;
};

// Lives from the library's initialisation to its finalisation (InitializeModelUnits, FinalizeModelUnits);
// empty outside that time. Each floor load replaces its groups.
extern std::unique_ptr<TWholeBuildingStdFloors> WholeBuildingStdFloors;

// The unit's share of the library's initialisation and finalisation.
void InitializeStandardFloor();
void FinalizeStandardFloor();

} // namespace rebarscope
