// The building's storeys as the scene needs them: the host's floor list expanded to one record per real
// storey (a number text "3～5" or "1,3" stands for several), in storey order, with the elevation each
// storey's elements are built at, and the standard-floor groups for the current-floor command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rebarscope/model/FloorsIntf.h"

namespace rebarscope {

struct T3DFloorInfo {
    int32_t ID = 0;            // the host floor it was made from; every storey of one host floor shares it
    int32_t FloorNo = 0;       // storey number: negative a basement, 0 the foundation floor
    std::string Name;          // the host's name for a single floor, "第N层" for an expanded one
    double Height = 0;         // metres
    double GivenElevation = 0; // as the host gives it, metres
    double Elevation = 0;      // where the storey is built, metres
    bool InStdGroup = false;   // expanded from a range or a list
    int32_t StdGroupKey = -1;  // its T3DStdFloor; -1 for a single floor
    std::string NumberText;    // the host's text it was expanded from; empty for a single floor
    bool IsSubFloor = false;   // the host floor has a parent floor
};

using T3DFloorArray = std::vector<T3DFloorInfo>;

class T3DStdFloor {
public:
    int32_t Key = 0;
    T3DFloorArray Members; // copies of the member records
    std::string Name;      // the group's number text
};

class T3DFloors {
public:
    // Keeps Floors and loads them. Exceptions of the host's interfaces pass to the caller.
    explicit T3DFloors(ComPtr<IFloors> Floors);

    // Fills FloorArray and StdFloorList from Floors and replaces the building-wide groups.
    void Load(ComPtr<IFloors> Floors);
    // Index of the record of the host's current floor, -1 when none matches (Floors and Caption are then
    // left as they are). Floors gets the storeys shown for it: its whole standard-floor group, or the record
    // alone; Caption the text naming them.
    int32_t GetCurrentFloor(T3DFloorArray& Floors, std::string& Caption) const;
    // The first group with that key, appended when missing.
    T3DStdFloor* FindOrAddStdFloor(int32_t Key);

    ComPtr<IFloors> HostFloors;
    std::vector<std::unique_ptr<T3DStdFloor>> StdFloorList;
    T3DFloorArray FloorArray;

private:
    void Expand(const ComPtr<IFloorInfo>& Floor, int32_t& GroupCounter);
    void Sort();
    void ComputeElevations();
};

// The storey numbers a number text stands for, in the order it names them: "3～5" gives 3, 4, 5, "1,3～4"
// gives 1, 3, 4, "5～3" none; a single number gives itself (a text that is no number gives 0).
std::vector<int32_t> ExpandFloorNumbers(const std::string& NumberText);

} // namespace rebarscope
