// Internationalised texts of the UI core: the process-wide string table that libraries fill with their
// resource strings, formatting with a string as format, the narrow-string bridge and system error texts.
//
// The table and the class library's string resources are one set of texts: a string added here is also a
// string resource of the module current at the time, and an id the table lacks is looked up along the
// module chain, so LoadString and LoadAString agree.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/mfc/CString.h"
#include "platform/zorvik/AString.h"

namespace i18n {

// Resource strings by id. A library adds its strings once at start-up (with its own module current); a later
// Add of the same id with another text replaces it (the last library loaded wins, as resource lookups would).
class CStringTable {
public:
    void Add(int id, const wchar_t* text);
    bool Find(int id, AString& text) const;
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::map<int, AString> m_strings;
};

CStringTable& StringTable();

// The resource string of the id, from the table or else the module chain; an empty text (and a debug-log
// line) when neither has it.
AString LoadAString(int id);

// Fills out with the resource string of the id used as a printf-style format (the wide rules of
// AString::Format). Answers false and leaves out empty when the id is unknown or the format fails.
template <class... Args> bool Format(AString& out, int id, const Args&... args) {
    AString format = LoadAString(id);
    if (format.empty()) {
        out.clear();
        return false;
    }
    return out.Format(format.c_str(), args...) >= 0;
}

// The class library's narrow strings are UTF-8 here (AString::OEM and the narrow constructor).
CString CStr(const AString& text);
AString AStr(const CString& text);

constexpr unsigned kFormatMessageFromSystem = 4096;

// With kFormatMessageFromSystem in flags: out becomes the system's text for the error code; source,
// language and the arguments are not used. Answers the length of the text, 0 (out untouched) otherwise.
unsigned FormatAStringMessage(unsigned flags, const void* source, unsigned messageCode, unsigned language,
                              AString& out, void* arguments = nullptr);

} // namespace i18n
