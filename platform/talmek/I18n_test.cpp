// The string table, formatting by id, the narrow bridge and system error texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/talmek/I18n.h"
#include "platform/zorvik/DebugLog.h"

TEST(I18n, LoadsAndFormatsTableStrings) {
    i18n::StringTable().Add(900001, L"%g");
    i18n::StringTable().Add(900002, L"This orientation is already in the list, named \"%s\".");
    EXPECT_EQ(i18n::LoadAString(900001), L"%g");
    AString out(L"old");
    EXPECT_TRUE(i18n::Format(out, 900001, 0.125));
    EXPECT_EQ(out, L"0.125");
    EXPECT_TRUE(i18n::Format(out, 900002, AString(L"Top")));
    EXPECT_EQ(out, L"This orientation is already in the list, named \"Top\".");

    CDebugLogCapture log;
    EXPECT_EQ(i18n::LoadAString(900999), L"");
    EXPECT_FALSE(i18n::Format(out, 900999, 1));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(I18n, NarrowBridgeAndSystemText) {
    AString s(L"D\u00FCsseldorf");
    EXPECT_EQ(i18n::AStr(i18n::CStr(s)), s);
    AString text(L"untouched");
    EXPECT_EQ(i18n::FormatAStringMessage(0, nullptr, ENOENT, 0, text), 0u);
    EXPECT_EQ(text, L"untouched");
    unsigned n = i18n::FormatAStringMessage(i18n::kFormatMessageFromSystem, nullptr, ENOENT, 0, text);
    EXPECT_GT(n, 0u);
    EXPECT_EQ(text, AString(std::strerror(ENOENT)));
}
