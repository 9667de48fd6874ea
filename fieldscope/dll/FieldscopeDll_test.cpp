/*
 * Drives the library's entry routine, its start-up call and its error handler directly, inside one
 * process. The tests share that process's extension-module record, chain of libraries and kit
 * error handler, so each one detaches or restores the handler before it ends. Chain entries are
 * counted for one module handle, and what the handler writes is read back through a debug log
 * capture.
 */
#include "fieldscope/dll/FieldscopeDll.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/talmek/I18n.h"
#include "platform/vki/Error.h"
#include "platform/win32/ModuleResources.h"
#include "platform/zorvik/DebugLog.h"

namespace {

// Counts only entries carrying this module's handle, so other libraries in the application's chain
// do not disturb the expected numbers.
size_t ChainEntriesOf(HINSTANCE module) {
    const auto& list = AfxGetAppModuleState()->m_libraryList;
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [&](const auto& lib) { return lib->m_hModule == module; }));
}

TEST(FieldscopeEntry, AttachJoinsTheChainDetachLeavesItOtherReasonsDoNothing) {
    const HINSTANCE module = win32::CreateModuleHandle("fieldscope-entry-test");
    // Without a module instance the record cannot be initialised and the load fails.
    EXPECT_EQ(FieldscopeDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 0);
    EXPECT_FALSE(FieldscopeExtensionModule().bInitialized);

    ASSERT_EQ(FieldscopeDllMain(module, DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_TRUE(FieldscopeExtensionModule().bInitialized);
    EXPECT_EQ(ChainEntriesOf(module), 1u);
    // The library's strings are in once it is loaded.
    EXPECT_EQ(i18n::LoadAString(41055), AString(L"Active View Visibility"));

    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
        EXPECT_EQ(FieldscopeDllMain(module, reason, nullptr), 1);
        EXPECT_EQ(ChainEntriesOf(module), 1u);
    }
    // The start-up call adds a second entry made from the same module record, and the single
    // detach below must remove both.
    InitFieldscopeDll();
    EXPECT_EQ(ChainEntriesOf(module), 2u);

    EXPECT_EQ(FieldscopeDllMain(module, DLL_PROCESS_DETACH, nullptr), 1);
    EXPECT_EQ(ChainEntriesOf(module), 0u);
}

// A null line means that the full comparison suffices; otherwise it is a prefix the written text
// must begin with.
struct ReporterCase {
    const char* function;
    int32_t flag;
    const char* message;
    const wchar_t* line;
};

TEST(VkiErrorReporter, WritesOneLineWithTheKitTextsAsTheyStand) {
    const ReporterCase cases[] = {
        {"vgl_DrawFunSetMode", VUT_EBADENUM, "mode 77", nullptr},
        // A percent sign and a letter are text, never a format.
        {"fn", VUT_EVALUE, "text %s%d", nullptr},
        {"%n%s", VUT_EFILE, "100%", nullptr},
        {nullptr, VUT_ENULLOBJECT, nullptr, L"[] "},
        {"fn", 9999, "m", nullptr},
    };
    for (const ReporterCase& c : cases) {
        CDebugLogCapture capture;
        VkiErrorReporter(c.function, c.flag, c.message);
        ASSERT_EQ(capture.Lines().size(), 1u) << c.message;
        // Built by joining strings instead of formatting, so percent signs in the inputs reach the
        // expected text unchanged.
        const AString expected = AString(L"[") + AString(c.function ? c.function : "") + L"] " +
                                 AString(vut_ErrorString(c.flag)) + L" : " +
                                 AString(c.message ? c.message : "") + L" \n";
        EXPECT_EQ(capture.Lines()[0].level, 1);
        EXPECT_EQ(capture.Lines()[0].text, expected);
        // A reverse search limited to position 0 succeeds only if the text starts with the prefix.
        if (c.line) {
            EXPECT_EQ(capture.Lines()[0].text.wstr().rfind(c.line, 0), 0u);
        }
    }
}

TEST(VkiErrorReporter, InstallingWritesItsLineAndTakesTheKitsErrors) {
    // Static, so the lambda can count without a capture and still convert to a plain handler
    // pointer.
    static int calls = 0;
    const vut_ErrorHandler own = [](const char*, int32_t, const char*) { ++calls; };
    const vut_ErrorHandler before = vut_ErrorSetHandler(own);
    {
        CDebugLogCapture capture;
        InstallVkiErrorReporter();
        // The second install gets the reporter itself back as the previous handler and must not
        // save it over the test's own.
        InstallVkiErrorReporter();
        ASSERT_EQ(capture.Lines().size(), 2u);
        EXPECT_EQ(capture.Lines()[1].text, AString(L"Fieldscope: Installing VtlDebug error reporter\n"));
        vut_ErrorRaise("fn", VUT_EVALUE, "text %s%d");
        ASSERT_EQ(capture.Lines().size(), 3u);
        EXPECT_EQ(capture.Lines()[2].text,
                  AString(L"[fn] ") + AString(vut_ErrorString(VUT_EVALUE)) + L" : text %s%d \n");
        EXPECT_EQ(calls, 0);
    }
    // Unloading puts back the handler the kit had before, even after a second install.
    const HINSTANCE module = win32::CreateModuleHandle("fieldscope-reporter-test");
    // Attaching does not install the reporter; the one installed above is still active when the
    // detach runs.
    ASSERT_EQ(FieldscopeDllMain(module, DLL_PROCESS_ATTACH, nullptr), 1);
    FieldscopeDllMain(module, DLL_PROCESS_DETACH, nullptr);
    vut_ErrorRaise("fn", VUT_EVALUE, "after");
    EXPECT_EQ(calls, 1);
    vut_ErrorSetHandler(before);
}

} // namespace
