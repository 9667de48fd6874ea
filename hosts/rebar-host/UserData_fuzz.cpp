// Fuzz target for the user-data reader: whatever the text, reading either fails with EModelFileError or
// gives rows that write back to a text that reads as the same rows.
#include <cstdlib>
#include <string>

#include "hosts/rebar-host/BuildingModel.h"

using namespace rebarhost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TUserData d;
    try {
        d = ParseUserData(std::string(reinterpret_cast<const char*>(data), size), "fuzz.user.json");
    } catch (const EModelFileError&) {
        return 0;
    }
    const TUserData back = ParseUserData(UserDataText(d), "fuzz.user.json");
    if (!(back.Colours == d.Colours && back.Materials == d.Materials && back.Lights == d.Lights))
        std::abort();
    return 0;
}
