// GUID texts and the HRESULT check.
#include "platform/win32/Com.h"

#include <cstdio>

namespace win32 {

// Gives the header's constexpr GUID parser two run-time forms, one returning false and one
// throwing, prints GUIDs, and turns failed HRESULTs into ComError.
bool TryParseGuid(std::string_view text, GUID& guid) {
    return detail::ParseGuid(text, guid);
}

GUID ParseGuid(std::string_view text) {
    GUID g;
    if (!detail::ParseGuid(text, g))
        throw ComError(E_INVALIDARG, "Not a GUID: \"" + std::string(text) + "\"");
    return g;
}

std::string GuidToString(const GUID& g) {
    // The text takes 38 characters and a terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

void OleCheck(HRESULT hr, const std::string& errorText) {
    if (SUCCEEDED(hr)) return;
    if (!errorText.empty()) throw ComError(hr, errorText);
    char buf[48];
    // The unsigned cast prints the bit pattern: E_FAIL, negative as an int32_t, reads 0x80004005.
    std::snprintf(buf, sizeof buf, "Call failed with HRESULT 0x%08X", static_cast<uint32_t>(hr));
    throw ComError(hr, buf);
}

} // namespace win32
