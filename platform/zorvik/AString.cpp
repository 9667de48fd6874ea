// AString conversions, comparisons, wildcard matching, formatting and number parsing.
#include "platform/zorvik/AString.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iconv.h>
#include <vector>

namespace {

// One iconv conversion, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts as much of [in, in+inLeft) as it can; answers iconv's result and advances the pointers.
    std::size_t Step(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
        return iconv(m_cd, const_cast<char**>(&in), &inLeft, &out, &outLeft);
    }

private:
    iconv_t m_cd;
};

// Windows-1252 byte -> character, for bytes that are not valid UTF-8.
wchar_t Cp1252ToWide(unsigned char byte) {
    Converter conv("UTF-32LE", "WINDOWS-1252");
    char32_t out = 0;
    const char* in = reinterpret_cast<const char*>(&byte);
    std::size_t inLeft = 1, outLeft = sizeof out;
    char* op = reinterpret_cast<char*>(&out);
    if (!conv.ok() || conv.Step(in, inLeft, op, outLeft) == static_cast<std::size_t>(-1)) {
        return L'?'; // the five bytes that Windows-1252 leaves undefined
    }
    return static_cast<wchar_t>(out);
}

std::wstring DecodeNarrow(const char* text, std::size_t length) {
    std::wstring result;
    if (length == 0) return result;
    Converter conv("UTF-32LE", "UTF-8");
    if (!conv.ok()) {
        for (std::size_t i = 0; i < length; ++i)
            result += Cp1252ToWide(static_cast<unsigned char>(text[i]));
        return result;
    }
    std::vector<char32_t> buffer(length + 1);
    const char* in = text;
    std::size_t inLeft = length;
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(buffer.data());
        std::size_t outLeft = buffer.size() * sizeof(char32_t);
        std::size_t rc = conv.Step(in, inLeft, out, outLeft);
        std::size_t produced = (buffer.size() * sizeof(char32_t) - outLeft) / sizeof(char32_t);
        for (std::size_t i = 0; i < produced; ++i)
            result += static_cast<wchar_t>(buffer[i]);
        if (rc == static_cast<std::size_t>(-1) && inLeft > 0) {
            // Invalid or truncated UTF-8: keep the byte as a Windows-1252 character and go on after it.
            result += Cp1252ToWide(static_cast<unsigned char>(*in));
            ++in;
            --inLeft;
        }
    }
    return result;
}

// Encodes to a narrow code page through iconv, one character at a time where the page lacks one.
std::string EncodeNarrow(const std::wstring& text, const char* codePage) {
    std::string result;
    Converter conv(codePage, "UTF-32LE");
    for (wchar_t ch : text) {
        char32_t c = static_cast<char32_t>(ch);
        char buf[8];
        const char* in = reinterpret_cast<const char*>(&c);
        std::size_t inLeft = sizeof c, outLeft = sizeof buf;
        char* out = buf;
        if (!conv.ok() || conv.Step(in, inLeft, out, outLeft) == static_cast<std::size_t>(-1)) {
            result += '?';
            continue;
        }
        result.append(buf, sizeof buf - outLeft);
    }
    return result;
}

wchar_t Fold(wchar_t c) {
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool WildMatch(const wchar_t* s, const wchar_t* p) {
    // Greedy matching with one back-track point per '*': linear in practice, never recursive.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*s) {
        if (*p == L'*') {
            star = p++;
            resume = s;
        } else if (*p == L'?' || (*p && Fold(*p) == Fold(*s))) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == L'*')
        ++p;
    return *p == 0;
}

// The trimmed text in narrow form when it consists of characters a number may hold; otherwise empty.
bool NumberText(const std::wstring& text, std::string& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::iswspace(static_cast<wint_t>(text[b])))
        ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(text[e - 1])))
        --e;
    if (b == e) return false;
    out.clear();
    for (std::size_t i = b; i < e; ++i) {
        wchar_t c = text[i];
        if (c > 0x7F) return false;
        out += static_cast<char>(c);
    }
    // from_chars takes no '+' sign; one may lead a number here, but not a second sign.
    if (out[0] == '+') {
        if (out.size() < 2 || out[1] == '-' || out[1] == '+') return false;
        out.erase(0, 1);
    }
    return true;
}

template <class T> bool ParseFloating(const std::wstring& text, T& value) {
    std::string s;
    if (!NumberText(text, s)) return false;
    // from_chars alone would also take "inf", "nan" and hexadecimal forms; a number here is decimal.
    bool digit = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '-' && c != '.' && c != 'e' && c != 'E' && c != '+')
            return false;
    }
    if (!digit) return false;
    T parsed{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = parsed;
    return true;
}

// Rewrites a format with the desktop's wide printf rules into glibc's: %s and %c take wide arguments
// there, narrow ones are %S / %C or carry the h modifier. %n is refused: a format never writes memory.
bool TranslateFormat(const wchar_t* format, std::wstring& out) {
    out.clear();
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%') continue;
        ++p;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        while (*p && std::wcschr(L"-+ #0'", *p))
            out += *p++;
        while (*p && (std::iswdigit(static_cast<wint_t>(*p)) || *p == L'*' || *p == L'.'))
            out += *p++;
        bool narrow = false, wide = false;
        std::wstring length;
        while (*p && std::wcschr(L"hlLqjzt", *p)) {
            if (*p == L'h' && (p[1] == L's' || p[1] == L'c'))
                narrow = true;
            else if (*p == L'l' && (p[1] == L's' || p[1] == L'c'))
                wide = true;
            else
                length += *p;
            ++p;
        }
        wchar_t conv = *p;
        if (conv == 0 || conv == L'n') return false;
        if (conv == L's' || conv == L'c') {
            out += narrow ? L"" : L"l";
            out += conv;
        } else if (conv == L'S' || conv == L'C') {
            out += wide ? L"l" : L"";
            out += static_cast<wchar_t>(conv == L'S' ? L's' : L'c');
        } else {
            out += length;
            out += conv;
        }
    }
    return true;
}

} // namespace

bool zorvik_detail::FormatWide(std::wstring& out, const wchar_t* format, ...) {
    out.clear();
    std::wstring fmt;
    if (!format || !TranslateFormat(format, fmt)) return false;
    std::vector<wchar_t> buffer(256);
    // vswprintf answers -1 both when the buffer is short and on a conversion error; grow to a bound.
    constexpr std::size_t kMaxLength = std::size_t(1) << 24;
    while (buffer.size() <= kMaxLength) {
        va_list args;
        va_start(args, format);
        int n = std::vswprintf(buffer.data(), buffer.size(), fmt.c_str(), args);
        va_end(args);
        if (n >= 0) {
            out.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 4);
    }
    return false;
}

AString::AString(const char* text) {
    if (text) m_str = DecodeNarrow(text, std::strlen(text));
}

AString::AString(const std::string& narrow) : m_str(DecodeNarrow(narrow.data(), narrow.size())) {}

AString& AString::operator=(const wchar_t* text) {
    m_str = text ? text : L"";
    return *this;
}

AString& AString::operator=(const char* text) {
    m_str = text ? DecodeNarrow(text, std::strlen(text)) : std::wstring();
    return *this;
}

AString& AString::operator=(const std::wstring& text) {
    m_str = text;
    return *this;
}

AString& AString::append(const wchar_t* s) {
    if (s) m_str += s;
    return *this;
}

AString& AString::append(const char* s) {
    if (s) m_str += DecodeNarrow(s, std::strlen(s));
    return *this;
}

AString AString::Left(std::size_t count) const {
    return AString(m_str.substr(0, count));
}

AString AString::Right(std::size_t count) const {
    if (count >= m_str.size()) return *this;
    return AString(m_str.substr(m_str.size() - count));
}

int AString::Compare(const AString& other) const {
    int c = m_str.compare(other.m_str);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int AString::CompareNoCase(const AString& other) const {
    std::size_t n = std::min(m_str.size(), other.m_str.size());
    for (std::size_t i = 0; i < n; ++i) {
        wchar_t a = Fold(m_str[i]), b = Fold(other.m_str[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (m_str.size() == other.m_str.size()) return 0;
    return m_str.size() < other.m_str.size() ? -1 : 1;
}

bool AString::MatchNoCase(const AString& pattern) const {
    return WildMatch(m_str.c_str(), pattern.c_str());
}

bool AString::IsNumber(int& value, int base) const {
    if (base < 2 || base > 36) return false;
    std::string s;
    if (!NumberText(m_str, s)) return false;
    int parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed, base);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = parsed;
    return true;
}

bool AString::IsNumber(float& value) const {
    return ParseFloating(m_str, value);
}
bool AString::IsNumber(double& value) const {
    return ParseFloating(m_str, value);
}

std::string AString::ASCII() const {
    return EncodeNarrow(m_str, "WINDOWS-1252");
}
std::string AString::OEM() const {
    return EncodeNarrow(m_str, "UTF-8");
}

std::u16string AString::ToUTF16() const {
    std::u16string units;
    units.reserve(m_str.size());
    for (wchar_t ch : m_str) {
        auto c = static_cast<uint32_t>(ch);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (c >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            units += u'\uFFFD'; // not a character: cannot be carried in UTF-16
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return units;
}

bool AString::FromUTF16(const std::u16string& units, AString& out) {
    std::wstring text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            uint32_t low = units[++i];
            text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        } else {
            text += static_cast<wchar_t>(u);
        }
    }
    out.m_str = std::move(text);
    return true;
}
