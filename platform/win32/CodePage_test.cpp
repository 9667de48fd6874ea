// Code page 936: lead bytes, conversions both ways, sizes, and what happens to bad input.
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include "platform/win32/System.h"
#include "platform/win32/WinUser.h"

namespace {

// 你好 in GBK, and the euro sign that code page 936 keeps at 0x80.
const char kHello[] = "\xC4\xE3\xBA\xC3";

TEST(CodePage, LeadBytesAreThoseOfGbk) {
    struct Case {
        BYTE B;
        bool Lead;
    } cases[] = {{0x41, false}, {0x7F, false}, {0x80, false}, {0x81, true},
                 {0xC4, true},  {0xFE, true},  {0xFF, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDBCSLeadByte(c.B) != 0, c.Lead) << int(c.B);
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0xC4));
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xC4));
    EXPECT_EQ(GetACP(), 936u);
}

TEST(CodePage, ConvertsGbkToWideAndBack) {
    wchar_t wide[16];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kHello, -1, nullptr, 0), 3); // two characters and the terminator
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, kHello, -1, wide, 16), 3);
    EXPECT_EQ(std::wstring(wide), L"\u4F60\u597D");
    char narrow[16];
    ASSERT_EQ(WideCharToMultiByte(936, 0, L"a\u4F60\u597D", 3, narrow, 16, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(narrow, 5), std::string("a") + kHello);
    EXPECT_EQ(win32::ToWide("ab"), L"ab");
    EXPECT_EQ(win32::AnsiToUtf8(kHello), "你好");
    EXPECT_EQ(win32::Utf8ToAnsi("提示"), "\xCC\xE1\xCA\xBE");
    EXPECT_EQ(win32::ToWide("\x80"), L"\u20AC");
}

TEST(CodePage, BadBytesAreReplacedOrRefused) {
    // A lead byte at the end has no trail byte; 0xFF is no character at all.
    const char bad[] = "a\xFF"
                       "b\xC4";
    EXPECT_EQ(win32::ToWide(bad), L"a\uFFFDb\uFFFD");
    wchar_t wide[8];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bad, 4, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kHello, 4, wide, 1), 0); // the buffer is too small
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 8), 0); // a code page this system does not have
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 8), 0);
}

TEST(CodePage, CharactersGbkLacksBecomeTheDefaultCharacter) {
    char narrow[16];
    BOOL used = FALSE;
    // U+00E9 and U+0E01 (Thai) have no GBK form.
    const int n = WideCharToMultiByte(CP_ACP, 0, L"x\u0E01y", 3, narrow, 16, nullptr, &used);
    EXPECT_EQ(std::string(narrow, static_cast<size_t>(n)), "x?y");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u0E01", 1, narrow, 16, "#", &used), 1);
    EXPECT_EQ(narrow[0], '#');
    EXPECT_EQ(win32::FromWide(L"\u0E01z"), "?z");
    EXPECT_EQ(win32::FromWide(L"\u0E01", CP_UTF8), "\xE0\xB8\x81");
}

TEST(CodePage, StrictFormsRefuseWhatTheLenientOnesReplace) {
    struct Case {
        std::string text;
        UINT from, to;
        bool ok;
        std::string out;
    };
    const Case cases[] = {
        {"\xE5\xB1\x82", CP_UTF8, CP_GBK, true, "\xB2\xE3"},  // 层
        {"\xB2\xE3", CP_GBK, CP_UTF8, true, "\xE5\xB1\x82"},
        {"abc", CP_UTF8, CP_GBK, true, "abc"},
        {"\xFF\xFE", CP_UTF8, CP_GBK, false, ""},          // not UTF-8
        {"\xB2", CP_GBK, CP_UTF8, false, ""},                // a lead byte without its trail
        {"\xE0\xB8\x81", CP_UTF8, CP_GBK, false, ""},      // Thai: no GBK form
        {"", CP_UTF8, CP_GBK, true, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(win32::TryConvert(c.text, c.from, c.to, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.text;
        }
    }
    std::wstring wide;
    EXPECT_FALSE(win32::TryToWide("\xB2", CP_GBK, wide));
    std::string narrow;
    EXPECT_FALSE(win32::TryFromWide(L"x\u0E01", CP_GBK, narrow));
    EXPECT_TRUE(win32::TryFromWide(L"x\u5C42", CP_GBK, narrow));
    EXPECT_EQ(narrow, "x\xB2\xE3");
}

} // namespace
