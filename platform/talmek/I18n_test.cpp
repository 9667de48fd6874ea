// The string table, formatting by id, the narrow bridge and system error texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/mfc/Module.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/ModuleResources.h"
#include "platform/zorvik/DebugLog.h"

TEST(I18n, LoadsAndFormatsTableStrings) {
    i18n::StringTable().Add(900001, L"%g");
    i18n::StringTable().Add(900002, L"This orientation is already in the list, named \"%s\".");
    EXPECT_EQ(i18n::LoadAString(900001), L"%g");
    // The old content shows that Format replaces the text rather than appending to it.
    AString out(L"old");
    EXPECT_TRUE(i18n::Format(out, 900001, 0.125));
    EXPECT_EQ(out, L"0.125");
    EXPECT_TRUE(i18n::Format(out, 900002, AString(L"Top")));
    EXPECT_EQ(out, L"This orientation is already in the list, named \"Top\".");

    CDebugLogCapture log;
    EXPECT_EQ(i18n::LoadAString(900999), L"");
    EXPECT_FALSE(i18n::Format(out, 900999, 1));
    EXPECT_TRUE(out.empty());
    // One line comes from the direct lookup and one from Format, which calls LoadAString itself.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(I18n, NarrowBridgeAndSystemText) {
    // The u with umlaut takes two bytes in UTF-8, so the round trip fails if the two directions
    // disagree on the encoding.
    AString s(L"D\u00FCsseldorf");
    EXPECT_EQ(i18n::AStr(i18n::CStr(s)), s);
    AString text(L"untouched");
    // Without the system flag the function returns before it touches text, even for a valid code.
    EXPECT_EQ(i18n::FormatAStringMessage(0, nullptr, ENOENT, 0, text), 0u);
    EXPECT_EQ(text, L"untouched");
    unsigned n = i18n::FormatAStringMessage(i18n::kFormatMessageFromSystem, nullptr, ENOENT, 0, text);
    EXPECT_GT(n, 0u);
    EXPECT_EQ(text, AString(std::strerror(ENOENT)));
}

TEST(I18n, TableStringsAreTheModulesStringResourcesAndTheChainFillsGaps) {
    i18n::StringTable().Add(60100, L"Fit all \u4e2d");
    CString loaded;
    ASSERT_TRUE(loaded.LoadString(60100));
    EXPECT_EQ(i18n::AStr(loaded), AString(L"Fit all \u4e2d"));
    wchar_t wide[32];
    // Eight characters up to and including the second space plus one Chinese character make 9; the
    // terminator is not counted.
    EXPECT_EQ(LoadStringW(AfxGetResourceHandle(), 60100, wide, 32), 9);

    // A string only an extension module has reaches LoadAString while the module is in the chain.
    HINSTANCE lib = win32::CreateModuleHandle("strings");
    // Written straight to the module's resources, past the table, so only the module chain can
    // supply it.
    win32::Resources(lib).Strings[60101] = L"From the library";
    AFX_EXTENSION_MODULE ext;
    ASSERT_TRUE(AfxInitExtensionModule(ext, lib));
    // The object links itself into the module chain when constructed, and AfxTermExtensionModule
    // disposes of it.
    new CDynLinkLibrary(ext);
    EXPECT_EQ(i18n::LoadAString(60101), L"From the library");
    AfxTermExtensionModule(ext);
    CDebugLogCapture log;
    EXPECT_EQ(i18n::LoadAString(60101), L"");
}
