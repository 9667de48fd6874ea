// Fieldscope's strings load and format through the UI core's table.
#include <gtest/gtest.h>

#include "fieldscope/render/FieldscopeStrings.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/HostInterfaces.h"
#include "platform/talmek/I18n.h"
#include "platform/zorvik/DebugLog.h"

// Installs the strings twice to show that repeating it is harmless, then checks plain loading,
// formatting with a number and with a name, and the whole id range.
TEST(FieldscopeStrings, LoadAndFormat) {
    InstallFieldscopeStrings();
    InstallFieldscopeStrings();
    EXPECT_EQ(i18n::LoadAString(41044), L"Fieldscope");
    EXPECT_EQ(i18n::LoadAString(41022), L"Please select unique name for the current orientation. ");
    AString out;
    ASSERT_TRUE(i18n::Format(out, 41033, 0.1));
    EXPECT_EQ(out, L"0.1");
    ASSERT_TRUE(i18n::Format(out, 41023, AString(L"Top")));
    EXPECT_EQ(out, L"This orientation is already in the list, named \"Top\".");
    AString prompt = i18n::LoadAString(41080);
    // 27 is the length of the part after the line break.
    EXPECT_EQ(prompt.Right(27), L"Rotate around screen center");
    CDebugLogCapture quiet; // ids without a text log a line
    // The range includes ids without a text; their empty strings pass the check.
    for (int id = 41000; id <= 41085; ++id) {
        AString text = i18n::LoadAString(id);
        EXPECT_EQ(text.wstr().find(L"%n"), std::wstring::npos) << id;
    }
}
