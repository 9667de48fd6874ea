// Large buildings made to order for load tests and benchmarks: any number of floors, each holding as many
// drawing objects as asked for, of the same kinds as the sample building, laid out on a regular grid of
// bays so that every element is well formed and builds.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/rebar-host/BuildingModel.h"

namespace rebarhost {

// Floors: the lowest is the foundation floor (axes, footings, pile caps, piles, raft and sumps); the
// others are storeys of columns, beams, slabs with holes, walls with windows, doors, wall holes and
// embedded beams, link beams and ring beams, and their axes. ElementsPerFloor drawing objects on each.
struct TLargeBuildingSize {
    int32_t Floors = 1;
    int32_t ElementsPerFloor = 1;
};

// Limits that keep every drawing-object id within 32 bits.
inline constexpr int32_t MaxLargeBuildingFloors = 2000;
inline constexpr int32_t MaxLargeBuildingElementsPerFloor = 999999;

// The building in the model-file form (JSON, UTF-8), as ReadBuildingModel reads it. Raises
// std::invalid_argument for a size outside 1..MaxLargeBuildingFloors or 1..MaxLargeBuildingElementsPerFloor.
std::string LargeBuildingText(const TLargeBuildingSize& Size);
// The building in memory, read from that text, so that it has passed every check of a model file.
TBuildingModel MakeLargeBuilding(const TLargeBuildingSize& Size);
// Writes the model file (its user data lives in memory only: the file names no user-data file).
void WriteLargeBuilding(const std::string& Path, const TLargeBuildingSize& Size);

} // namespace rebarhost
