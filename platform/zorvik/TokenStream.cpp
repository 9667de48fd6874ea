/*
 * Takes tokens off the front of the queue and converts values to and from their text. ReadValue
 * builds on ReadToken and ParseValueText, turning a refused text into a CFormatError, while
 * ParseValueText itself only answers false and leaves the caller's value alone. The suffix carries
 * the type, so a number without one is no value.
 */
#include "platform/zorvik/TokenStream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace io {

CToken CToken_istream::ReadToken() {
    if (m_tokens.empty()) throw CFormatError("the token stream has ended", 0);
    CToken token = m_tokens.front();
    m_tokens.pop_front();
    return token;
}

CBlock_value CToken_istream::ReadValue() {
    const CToken token = ReadToken();
    CBlock_value value;
    if (!ParseValueText(token.Text(), value)) throw CFormatError("not a value: " + token.Text().OEM(), 0);
    return value;
}

AString ValueText(const CBlock_value& value) {
    const auto& data = value.GetData();
    if (const short* s = std::get_if<short>(&data)) return AString((std::to_string(*s) + "s").c_str());
    if (const unsigned long* u = std::get_if<unsigned long>(&data))
        return AString((std::to_string(*u) + "ul").c_str());
    if (const bool* b = std::get_if<bool>(&data)) return AString(*b ? L"true" : L"false");
    return AString(L"");
}

bool ParseValueText(const AString& text, CBlock_value& value) {
    const std::string s = text.OEM();
    if (s == "true" || s == "false") {
        value = CBlock_value(s == "true");
        return true;
    }
    // Checked by hand because strtoull and strtol also accept leading blanks and signs; strtoull
    // would even turn "-1" into a huge number.
    auto digits = [](const std::string& d, bool allowSign) {
        if (d.empty()) return false;
        size_t i = allowSign && d[0] == '-' ? 1 : 0;
        if (i == d.size()) return false;
        for (; i < d.size(); ++i)
            if (d[i] < '0' || d[i] > '9') return false;
        return true;
    };
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "ul") == 0) {
        const std::string d = s.substr(0, s.size() - 2);
        if (!digits(d, false) || d.size() > 20) return false;
        // strtoull sets errno only on overflow, so an old ERANGE has to be cleared first. The
        // ULONG_MAX test matters where unsigned long has 32 bits: 4294967296 converts without
        // error there but does not fit.
        errno = 0;
        const unsigned long long v = std::strtoull(d.c_str(), nullptr, 10);
        if (errno == ERANGE || v > ULONG_MAX) return false;
        value = CBlock_value(static_cast<unsigned long>(v));
        return true;
    }
    if (s.size() > 1 && s.back() == 's') {
        const std::string d = s.substr(0, s.size() - 1);
        // Seven characters leave room for "-32768" and always fit a long, so strtol cannot
        // overflow and the range check decides: "40000s" becomes 40000 and is refused.
        if (!digits(d, true) || d.size() > 7) return false;
        const long v = std::strtol(d.c_str(), nullptr, 10);
        if (v < SHRT_MIN || v > SHRT_MAX) return false;
        value = CBlock_value(static_cast<short>(v));
        return true;
    }
    return false;
}

} // namespace io
