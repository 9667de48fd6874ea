// Fuzz target for the settings file reader: whatever the bytes, reading either fails with
// io::CFormatError or gives settings that write a file (entries in the store's own order) that reads back
// as the same settings and writes the same bytes again.
#include <cstdlib>
#include <vector>

#include "hosts/field-desktop/SettingsStore.h"
#include "platform/zorvik/ByteForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::map<std::pair<AString, AString>, CSettingsStore::Value> values;
    try {
        values = CSettingsStore::FromBytes(bytes);
    } catch (const io::CFormatError&) {
        return 0;
    }
    const std::vector<uint8_t> written = CSettingsStore::ToBytes(values);
    if (CSettingsStore::FromBytes(written) != values || CSettingsStore::ToBytes(values) != written)
        std::abort();
    return 0;
}
