/*
 * Implements a byte string over std::string whose contents are taken as UTF-8 whenever they are
 * converted to or from wide text. Lengths, positions and counts are therefore bytes, not
 * characters, and a cut at an arbitrary index can split a multi-byte character. Counts and
 * positions for taking parts, inserting and deleting go through Clamp, so values out of range
 * shorten the result instead of failing. Case and space handling touches ASCII only. Code that
 * writes through GetBuffer must call ReleaseBuffer before the length is right again.
 */
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/mfc/Module.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/ModuleResources.h"

namespace {

// Brings a signed position or count into 0..size, so the result can go straight to substr, insert
// or erase, which throw for a start beyond the end.
size_t Clamp(int v, size_t size) {
    return v < 0 ? 0 : std::min(static_cast<size_t>(v), size);
}

// Bytes from 0x80 up pass unchanged, so the parts of a multi-byte UTF-8 character are never
// altered.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

CString::CString(const char* text, int length) {
    // The length is taken as given, so the bytes may contain terminators and need not end with
    // one.
    if (text && length > 0) m_str.assign(text, static_cast<size_t>(length));
}

CString::CString(const wchar_t* text) {
    if (text) m_str = win32::FromWide(text, CP_UTF8);
}
CString::CString(const std::wstring& text) : m_str(win32::FromWide(text, CP_UTF8)) {}

CString::CString(char ch, int repeat) {
    if (repeat > 0) m_str.assign(static_cast<size_t>(repeat), ch);
}

std::wstring CString::Wide() const {
    return win32::ToWide(m_str, CP_UTF8);
}

CString& CString::operator=(const char* text) {
    m_str = text ? text : "";
    return *this;
}
CString& CString::operator+=(const CString& text) {
    m_str += text.m_str;
    return *this;
}
CString& CString::operator+=(const char* text) {
    if (text) m_str += text;
    return *this;
}
CString& CString::operator+=(char ch) {
    m_str += ch;
    return *this;
}

int CString::Compare(LPCTSTR text) const {
    const int c = m_str.compare(text ? text : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCTSTR text) const {
    const std::string_view b(text ? text : "");
    const size_t n = std::min(m_str.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, bytes from 0x80 up sort after ASCII even where char is signed.
        const unsigned char x = static_cast<unsigned char>(LowerAscii(m_str[i]));
        const unsigned char y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first: "ab" against "ABC" gives -1.
    return m_str.size() == b.size() ? 0 : (m_str.size() < b.size() ? -1 : 1);
}

CString CString::Left(int count) const {
    return CString(m_str.substr(0, Clamp(count, m_str.size())));
}
CString CString::Right(int count) const {
    const size_t n = Clamp(count, m_str.size());
    return CString(m_str.substr(m_str.size() - n));
}
CString CString::Mid(int first) const {
    return CString(m_str.substr(Clamp(first, m_str.size())));
}
CString CString::Mid(int first, int count) const {
    const size_t start = Clamp(first, m_str.size());
    // The count is limited to what remains after start. For "hello", Mid(3, 10) has start 3 and
    // Clamp(10, 2) = 2, giving "lo"; Mid(-2, 3) starts at 0 and gives "hel".
    return CString(m_str.substr(start, Clamp(count, m_str.size() - start)));
}

int CString::Find(char ch, int start) const {
    // A start equal to the length is allowed and simply finds no character; a negative one is
    // refused, not clamped.
    if (start < 0 || static_cast<size_t>(start) > m_str.size()) return -1;
    const size_t at = m_str.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CString::Find(LPCTSTR sub, int start) const {
    if (!sub || start < 0 || static_cast<size_t>(start) > m_str.size()) return -1;
    const size_t at = m_str.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CString::ReverseFind(char ch) const {
    const size_t at = m_str.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CString::FindOneOf(LPCTSTR chars) const {
    if (!chars) return -1;
    const size_t at = m_str.find_first_of(chars);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char oldCh, char newCh) {
    int n = 0;
    for (char& c : m_str)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}
int CString::Replace(LPCTSTR oldText, LPCTSTR newText) {
    // An empty pattern matches at every position, so the loop below would not end.
    if (!oldText || !*oldText) return 0;
    // Copies are taken because either argument may point into this string, which the loop changes.
    const std::string from(oldText), to(newText ? newText : "");
    int n = 0;
    // The search resumes after the inserted text, so replacements are not replaced again: "aba"
    // with "a" to "aa" becomes "aabaa" and returns 2.
    for (size_t at = m_str.find(from); at != std::string::npos; at = m_str.find(from, at + to.size())) {
        m_str.replace(at, from.size(), to);
        ++n;
    }
    return n;
}
int CString::Remove(char ch) {
    const size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}
int CString::Insert(int index, LPCTSTR text) {
    if (text) m_str.insert(Clamp(index, m_str.size()), text);
    return GetLength();
}
int CString::Delete(int index, int count) {
    const size_t start = Clamp(index, m_str.size());
    // A negative count clamps to 0 and removes nothing.
    m_str.erase(start, Clamp(count, m_str.size() - start));
    return GetLength();
}

CString& CString::MakeUpper() {
    for (char& c : m_str)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}
CString& CString::MakeLower() {
    for (char& c : m_str)
        c = LowerAscii(c);
    return *this;
}
CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}
CString& CString::TrimRight() {
    while (!m_str.empty() && IsSpace(m_str.back()))
        m_str.pop_back();
    return *this;
}
CString& CString::TrimRight(char ch) {
    while (!m_str.empty() && m_str.back() == ch)
        m_str.pop_back();
    return *this;
}
CString& CString::Trim() {
    // The right end goes first, so TrimLeft has fewer bytes to move.
    return TrimRight().TrimLeft();
}

void CString::FormatV(LPCTSTR format, va_list args) {
    if (!format) {
        m_str.clear();
        return;
    }
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // For "%d" with 42, n is 2 and the buffer 3 with its terminator. Writing here and not into
    // m_str lets the arguments point at this string's own text.
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    m_str.assign(buffer.data(), static_cast<size_t>(n));
}

void CString::Format(LPCTSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCTSTR format, ...) {
    // Formatting into a separate string keeps the present text, and a failed format appends
    // nothing.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    m_str += more.m_str;
}

bool CString::LoadString(UINT id) {
    // Cleared before the lookup, so both early returns leave the string empty.
    m_str.clear();
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(static_cast<WORD>(id)), RT_STRING);
    const win32::ModuleResources* res = win32::FindResources(module);
    if (!res) return false;
    auto it = res->Strings.find(id);
    if (it == res->Strings.end()) return false;
    m_str = win32::FromWide(it->second, CP_UTF8);
    return true;
}

char* CString::GetBuffer(int minLength) {
    // Grows but never shrinks; the added bytes are zero and count towards GetLength until
    // ReleaseBuffer. After GetBuffer(260) and writing "abc", ReleaseBuffer() brings the length to
    // 3. The pointer is good only until the string is next changed.
    if (minLength > 0 && static_cast<size_t>(minLength) > m_str.size())
        m_str.resize(static_cast<size_t>(minLength));
    return m_str.data();
}
char* CString::GetBufferSetLength(int length) {
    m_str.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return m_str.data();
}
// A given length can only shorten the string, as it is limited to the current size.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        m_str.resize(std::strlen(m_str.c_str()));
    else
        m_str.resize(std::min(static_cast<size_t>(newLength), m_str.size()));
}
