// The string table and the text helpers of the UI core.
#include "platform/talmek/I18n.h"

#include <cstring>

#include "platform/mfc/Module.h"
#include "platform/win32/ModuleResources.h"
#include "platform/zorvik/DebugLog.h"

namespace i18n {

void CStringTable::Add(int id, const wchar_t* text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strings[id] = AString(text);
    // Resource ids are unsigned, so a negative id lives in the table alone. A null text becomes an
    // empty resource string.
    if (id >= 0) win32::Resources(AfxGetResourceHandle()).Strings[static_cast<UINT>(id)] = text ? text : L"";
}

bool CStringTable::Find(int id, AString& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_strings.find(id);
    // On a miss text keeps its old value, which LoadAString relies on to return an empty string.
    if (it == m_strings.end()) return false;
    text = it->second;
    return true;
}

std::size_t CStringTable::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strings.size();
}

CStringTable& StringTable() {
    // Built on first use, so a library can add strings from its own static initialisers whatever
    // the order of construction.
    static CStringTable table;
    return table;
}

AString LoadAString(int id) {
    AString text;
    if (StringTable().Find(id, text)) return text;
    CString resource;
    // A string found here is not copied into the table, so it is looked up anew each time and
    // disappears with its module.
    if (id >= 0 && resource.LoadString(static_cast<UINT>(id))) return AStr(resource);
    VtlDebug(1, L"i18n::LoadAString: no string %d\n", id);
    return text;
}

CString CStr(const AString& text) {
    return CString(text.OEM());
}
AString AStr(const CString& text) {
    return AString(text.str());
}

unsigned FormatAStringMessage(unsigned flags, const void*, unsigned messageCode, unsigned, AString& out,
                              void*) {
    if (!(flags & kFormatMessageFromSystem)) return 0;
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* text = strerror_r(static_cast<int>(messageCode), buffer, sizeof buffer);
    if (!text || !*text) return 0;
    out = AString(text);
    return static_cast<unsigned>(out.size());
}

} // namespace i18n
