// Code pages: the system's 8-bit code page is 936 (GBK), whose characters are one byte (ASCII) or a lead
// byte 0x81-0xFE followed by a trail byte. Conversions go through iconv.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/WinTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_GBK = 936;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// The system code page (936) for CP_ACP and CP_OEMCP.
UINT GetACP();
UINT GetOEMCP();
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);

// With a length of -1 the input ends at its terminator, which is converted too. An output size of 0 asks
// for the size needed. Bytes that are not a character become U+FFFD, unless MB_ERR_INVALID_CHARS is given:
// then the call fails with ERROR_NO_UNICODE_TRANSLATION. Returns 0 on failure (see GetLastError).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength, LPWSTR dst, int dstSize);
// Characters the code page does not have become `defaultChar` ("?" when null) and set *usedDefault.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength, LPSTR dst, int dstSize,
                        LPCSTR defaultChar, BOOL* usedDefault);

namespace win32 {

// Whole-string forms of the conversions above, with their replacement rules.
std::wstring ToWide(std::string_view text, UINT codePage = CP_ACP);
std::string FromWide(std::wstring_view text, UINT codePage = CP_ACP);
// System code page text as UTF-8 (for fonts, file names and messages on Linux), and back.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

// Strict forms for outside input: false (and `out` unspecified) when the text is not valid in its code
// page or has a character the target code page lacks, instead of replacing it.
bool TryToWide(std::string_view text, UINT codePage, std::wstring& out);
bool TryFromWide(std::wstring_view text, UINT codePage, std::string& out);
bool TryConvert(std::string_view text, UINT fromCodePage, UINT toCodePage, std::string& out);

} // namespace win32
