// Fuzz target for the building-model reader: whatever the text, reading either fails with EModelFileError
// or gives a model whose floors are all found by their ids and whose user data writes and reads back the
// same.
#include <cstdlib>
#include <string>

#include "hosts/rebar-host/BuildingModel.h"

using namespace rebarhost;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TBuildingModel m;
    try {
        m = ParseBuildingModel(text, "fuzz.json");
    } catch (const EModelFileError&) {
        return 0;
    }
    for (const TFloorData* f : m.AllFloors())
        Check(m.FindFloor(f->ID) == f);
    Check(m.FindFloor(m.CurrentFloorID) != nullptr);
    const TUserData back = ParseUserData(UserDataText(m.UserData), "fuzz.user.json");
    Check(back.Colours.Rows.size() == m.UserData.Colours.Rows.size());
    Check(back.Materials == m.UserData.Materials);
    Check(back.Lights == m.UserData.Lights);
    return 0;
}
