// The core library's text type: a wide string with the conversions, comparisons and number parsing that
// Fieldscope's code uses, and the narrow views it hands to the edges of the system.
//
// In memory an AString is a std::wstring (32-bit wchar_t on Linux, one element per Unicode character), so
// the library's wide literals (L"...") and the C library's wide printf work unchanged. Wherever an AString
// becomes bytes (streams, blocks, settings) it is written as 16-bit UTF-16 code units, the width the
// strings have on the desktop that shares those files; see ToUTF16 / FromUTF16.
//
// Narrow text: narrow input (construction, +=, append) is UTF-8, the narrow form of this system; a byte
// that is not part of valid UTF-8 is taken as a Windows-1252 character, so no text is dropped. ASCII() is
// the single-byte Windows-1252 form that 8-bit text drawing indexes ('?' for characters it lacks); OEM()
// is the form the file system and the C library take, which on Linux is UTF-8.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <type_traits>

class AString;

namespace zorvik_detail {
// Arguments of the printf-style formatters: strings are passed as wide C strings, everything else as is.
inline const wchar_t* FormatArg(const std::wstring& s) {
    return s.c_str();
}
const wchar_t* FormatArg(const AString& s);
template <class T> T FormatArg(T v) {
    static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>,
                  "only numbers, pointers and strings can be formatted");
    return v;
}
// Formats with the desktop's wide printf rules (%s and %c take wide arguments, %S and %hs narrow ones).
// Answers false (and leaves out empty) when the format is malformed or the result cannot be made.
bool FormatWide(std::wstring& out, const wchar_t* format, ...);
} // namespace zorvik_detail

class AString {
public:
    AString() = default;
    AString(const wchar_t* text) : m_str(text ? text : L"") {}
    AString(const char* text);
    AString(const AString&) = default;
    AString(AString&&) noexcept = default;
    AString(const std::wstring& text) : m_str(text) {}
    AString(std::wstring&& text) noexcept : m_str(std::move(text)) {}
    explicit AString(const std::string& narrow);
    AString(std::size_t count, wchar_t ch) : m_str(count, ch) {}

    AString& operator=(const AString&) = default;
    AString& operator=(AString&&) noexcept = default;
    AString& operator=(const wchar_t* text);
    AString& operator=(const char* text);
    AString& operator=(const std::wstring& text);

    AString& operator+=(const AString& s) { return append(s); }
    AString& operator+=(const wchar_t* s) { return append(s); }
    AString& operator+=(const char* s) { return append(s); }
    AString& operator+=(wchar_t ch) {
        m_str += ch;
        return *this;
    }
    AString& append(const AString& s) {
        m_str += s.m_str;
        return *this;
    }
    AString& append(const wchar_t* s);
    AString& append(const char* s);

    // The first / last count characters (the whole text when it is shorter).
    AString Left(std::size_t count) const;
    AString Right(std::size_t count) const;

    // Ordinal comparison by character: negative, 0 when equal, positive.
    int Compare(const AString& other) const;
    // The same after folding both texts to lower case.
    int CompareNoCase(const AString& other) const;
    // Wildcard match ignoring case: '*' matches any run of characters, '?' exactly one.
    bool MatchNoCase(const AString& pattern) const;

    // printf-style formatting with a wide format text; AString and std::wstring arguments may be passed
    // directly. Answers the length of the result, or -1 (and an empty text) when it cannot be formatted.
    template <class... Args> int Format(const wchar_t* format, const Args&... args) {
        std::wstring out;
        if (!zorvik_detail::FormatWide(out, format, zorvik_detail::FormatArg(args)...)) {
            m_str.clear();
            return -1;
        }
        m_str = std::move(out);
        return static_cast<int>(m_str.size());
    }

    // True, with the value, when the whole text (blanks around it allowed) is a number; the value is left
    // alone otherwise. Integers are read in the given base (2 to 36) and must fit an int; floating values
    // are decimal with an optional exponent.
    bool IsNumber(int& value, int base = 10) const;
    bool IsNumber(float& value) const;
    bool IsNumber(double& value) const;

    std::string ASCII() const;
    std::string OEM() const;

    // The 16-bit form used in every byte form of the system; FromUTF16 answers false on a lone surrogate.
    std::u16string ToUTF16() const;
    static bool FromUTF16(const std::u16string& units, AString& out);

    const wchar_t* c_str() const { return m_str.c_str(); }
    const std::wstring& wstr() const { return m_str; }
    operator const std::wstring&() const { return m_str; }
    std::size_t size() const { return m_str.size(); }
    std::size_t length() const { return m_str.size(); }
    bool empty() const { return m_str.empty(); }
    void clear() { m_str.clear(); }
    wchar_t operator[](std::size_t i) const { return m_str[i]; }
    wchar_t& operator[](std::size_t i) { return m_str[i]; }

    friend bool operator==(const AString& a, const AString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const AString& a, const wchar_t* b) { return a.m_str == (b ? b : L""); }
    friend std::strong_ordering operator<=>(const AString& a, const AString& b) {
        return a.m_str <=> b.m_str;
    }

private:
    std::wstring m_str;
};

inline AString operator+(AString a, const AString& b) {
    return a += b;
}
inline AString operator+(AString a, const wchar_t* b) {
    return a += b;
}
inline AString operator+(AString a, const char* b) {
    return a += b;
}
inline AString operator+(AString a, wchar_t b) {
    return a += b;
}
inline AString operator+(const wchar_t* a, const AString& b) {
    return AString(a) += b;
}
inline AString operator+(const char* a, const AString& b) {
    return AString(a) += b;
}

inline const wchar_t* zorvik_detail::FormatArg(const AString& s) {
    return s.c_str();
}
