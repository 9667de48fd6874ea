// Code-page conversions through iconv. Invalid input never stops a conversion half-way unless the caller
// asks for strictness: each bad byte (or unmappable character) is replaced and the rest goes on.
#include "platform/win32/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>

#include "platform/win32/System.h"
#include "platform/win32/WinUser.h"

namespace {

// Converts text between code page bytes and wide characters, with Decode doing one direction and
// Encode the other. Callers first turn the code page into one of the two supported here through
// Resolve, where 0 means unsupported. Both workers borrow a cached iconv handle from Get and reset
// it before use, since an earlier conversion may have stopped half-way. The Win32 calls add
// argument checks, size queries and error codes; the win32 functions work on whole strings. Going
// from one code page to another passes through wide characters.
constexpr wchar_t kReplacement = 0xFFFD;

// Resolves the code-page aliases; 0 for code pages this system does not have.
UINT Resolve(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_GBK:
        return CP_GBK;
    case CP_UTF8:
        return CP_UTF8;
    default:
        return 0;
    }
}

const char* IconvName(UINT cp) {
    // Expects a page that Resolve has returned: whatever is not UTF-8 is taken as GBK.
    return cp == CP_UTF8 ? "UTF-8" : "CP936";
}

class Converter {
public:
    Converter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(FHandle);
    }
    // A copy would close the same iconv handle twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1, not as null.
    bool Ok() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return FHandle; }

private:
    iconv_t FHandle;
};

// One converter per direction and code page for the thread, opened on first use.
Converter& Get(UINT cp, bool toWide) {
    // An iconv handle carries conversion state, so threads must not use one at the same time. A
    // converter that failed to open stays in the cache as well and is not tried again.
    thread_local std::map<std::pair<UINT, bool>, std::unique_ptr<Converter>> cache;
    auto& slot = cache[{cp, toWide}];
    if (!slot) {
        const char* narrow = IconvName(cp);
        slot = toWide ? std::make_unique<Converter>("WCHAR_T", narrow)
                      : std::make_unique<Converter>(narrow, "WCHAR_T");
        // Some iconv libraries may know the code page only by its other name.
        if (!slot->Ok() && cp == CP_GBK)
            slot = toWide ? std::make_unique<Converter>("WCHAR_T", "GBK")
                          : std::make_unique<Converter>("GBK", "WCHAR_T");
    }
    return *slot;
}

bool Decode(UINT cp, std::string_view in, bool strict, std::wstring& out) {
    Converter& c = Get(cp, true);
    if (!c.Ok()) return false;
    // Null arguments put the handle back into its initial state without converting anything.
    iconv(c.Handle(), nullptr, nullptr, nullptr, nullptr);
    out.clear();
    const char* src = in.data();
    size_t left = in.size();
    wchar_t buf[256];
    while (left > 0) {
        char* inp = const_cast<char*>(src);
        char* outp = reinterpret_cast<char*>(buf);
        size_t room = sizeof buf;
        const size_t r = iconv(c.Handle(), &inp, &left, &outp, &room);
        // Appended before the result is looked at, because iconv may have converted good
        // characters ahead of a bad byte.
        out.append(buf, static_cast<size_t>(reinterpret_cast<wchar_t*>(outp) - buf));
        src = inp;
        if (r == static_cast<size_t>(-1)) {
            // Only the buffer is full. iconv has moved inp and left past what it converted, so the
            // next pass goes on from there.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a lead byte at the very end): one byte is no character.
            if (strict) return false;
            // Only one byte is skipped, so the byte after it gets its own chance. The bytes a, FF,
            // b, C4 become a, U+FFFD, b, U+FFFD: FF is no character, and C4 lacks its trail byte.
            out.push_back(kReplacement);
            ++src;
            --left;
            iconv(c.Handle(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

bool Encode(UINT cp, std::wstring_view in, const std::string& defaultChar, bool strict, bool& usedDefault,
            std::string& out) {
    Converter& c = Get(cp, false);
    if (!c.Ok()) return false;
    iconv(c.Handle(), nullptr, nullptr, nullptr, nullptr);
    out.clear();
    const char* src = reinterpret_cast<const char*>(in.data());
    // iconv counts bytes, not characters, so the length is scaled here and a refused character is
    // skipped below by sizeof(wchar_t).
    size_t left = in.size() * sizeof(wchar_t);
    char buf[512];
    while (left > 0) {
        char* inp = const_cast<char*>(src);
        char* outp = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(c.Handle(), &inp, &left, &outp, &room);
        out.append(buf, static_cast<size_t>(outp - buf));
        src = inp;
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            if (strict) return false;
            // Goes out as it is, without conversion, so it must already be in the target code
            // page.
            out += defaultChar;
            // Set but never cleared here; the caller starts it at false.
            usedDefault = true;
            src += sizeof(wchar_t);
            left -= std::min(left, sizeof(wchar_t));
            iconv(c.Handle(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

} // namespace

UINT GetACP() {
    return CP_GBK;
}
UINT GetOEMCP() {
    return CP_GBK;
}

BOOL IsDBCSLeadByte(BYTE b) {
    // 0x80 is left out because it is a character by itself, the euro sign, and 0xFF because it is
    // none.
    return b >= 0x81 && b <= 0xFE ? TRUE : FALSE;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b) {
    return Resolve(codePage) == CP_GBK ? IsDBCSLeadByte(b) : FALSE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst, int dstSize) {
    const UINT cp = Resolve(codePage);
    if (!cp || !src || srcLength < -1 || srcLength == 0 || dstSize < 0 || (dstSize > 0 && !dst)) {
        SetLastError(cp ? ERROR_INVALID_PARAMETER : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator counts as input, so two GBK characters are 5 bytes in and 3 wide
    // characters out. With an explicit length no terminator is added.
    const size_t n = srcLength == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLength);
    std::wstring wide;
    if (!Decode(cp, std::string_view(src, n), (flags & MB_ERR_INVALID_CHARS) != 0, wide)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // The size is known only after the full conversion, so a size query can fail on invalid input
    // too.
    if (dstSize == 0) return static_cast<int>(wide.size());
    // Nothing is written when the result does not fit; the caller gets no partial text.
    if (wide.size() > static_cast<size_t>(dstSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(dst, wide.data(), wide.size());
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst, int dstSize,
                        LPCSTR defaultChar, BOOL* usedDefault) {
    const UINT cp = Resolve(codePage);
    if (!cp || !src || srcLength < -1 || srcLength == 0 || dstSize < 0 || (dstSize > 0 && !dst) ||
        (cp == CP_UTF8 && (defaultChar || usedDefault))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = srcLength == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLength);
    // The three bytes are U+FFFD in UTF-8.
    const std::string def = cp == CP_UTF8 ? "\xEF\xBF\xBD" : (defaultChar ? defaultChar : "?");
    bool used = false;
    std::string narrow;
    if (!Encode(cp, std::wstring_view(src, n), def, (flags & WC_ERR_INVALID_CHARS) != 0, used, narrow)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // Set before the size checks, so a size query or a buffer that is too small reports it as
    // well.
    if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    if (dstSize == 0) return static_cast<int>(narrow.size());
    if (narrow.size() > static_cast<size_t>(dstSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, narrow.data(), narrow.size());
    return static_cast<int>(narrow.size());
}

namespace win32 {

std::wstring ToWide(std::string_view text, UINT codePage) {
    std::wstring out;
    const UINT cp = Resolve(codePage);
    // An unsupported code page gives an empty string, with no other sign of failure.
    if (cp) Decode(cp, text, false, out);
    return out;
}

std::string FromWide(std::wstring_view text, UINT codePage) {
    std::string out;
    const UINT cp = Resolve(codePage);
    bool used = false;
    if (cp) Encode(cp, text, cp == CP_UTF8 ? "\xEF\xBF\xBD" : "?", false, used, out);
    return out;
}

std::string AnsiToUtf8(std::string_view text) {
    // A bad byte becomes U+FFFD in the first step and stays visible as that character in the UTF-8
    // text.
    return FromWide(ToWide(text, CP_ACP), CP_UTF8);
}

std::string Utf8ToAnsi(std::string_view text) {
    return FromWide(ToWide(text, CP_UTF8), CP_ACP);
}

bool TryToWide(std::string_view text, UINT codePage, std::wstring& out) {
    const UINT cp = Resolve(codePage);
    // Empty text succeeds with an empty result, whereas MultiByteToWideChar treats a length of 0
    // as an error.
    return cp && Decode(cp, text, true, out);
}

bool TryFromWide(std::wstring_view text, UINT codePage, std::string& out) {
    const UINT cp = Resolve(codePage);
    bool used = false;
    return cp && Encode(cp, text, "?", true, used, out) && !used;
}

bool TryConvert(std::string_view text, UINT fromCodePage, UINT toCodePage, std::string& out) {
    std::wstring wide;
    // When the first step fails the second does not run, and out keeps what it held.
    return TryToWide(text, fromCodePage, wide) && TryFromWide(wide, toCodePage, out);
}

} // namespace win32
