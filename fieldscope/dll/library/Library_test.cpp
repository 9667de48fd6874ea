// The built library loaded with dlopen, as a host loads it: the test program shares the class library, the
// core's debug log and the kit with it, and nothing of Fieldscope itself.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/Module.h"
#include "platform/vki/Error.h"
#include "platform/zorvik/DebugLog.h"

namespace {

struct Raised {
    std::string function, message;
};
std::vector<Raised>& HostErrors() {
    static std::vector<Raised> errors;
    return errors;
}
void HostHandler(const char* function, int32_t, const char* message) {
    HostErrors().push_back({function, message});
}

size_t ChainLength() {
    return AfxGetAppModuleState()->m_libraryList.size();
}

class FieldscopeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        HostErrors().clear();
        m_before = vut_ErrorSetHandler(&HostHandler);
        m_chain = ChainLength();
    }
    void TearDown() override {
        if (m_library) dlclose(m_library);
        vut_ErrorSetHandler(m_before);
    }
    void Load() {
        m_library = dlopen(FIELDSCOPE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
    }
    // dlclose runs the detach only when the library really leaves the process.
    void Unload() {
        ASSERT_EQ(dlclose(m_library), 0) << dlerror();
        m_library = nullptr;
        EXPECT_EQ(dlopen(FIELDSCOPE_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
    }

    void* m_library = nullptr;
    vut_ErrorHandler m_before = nullptr;
    size_t m_chain = 0;
};

TEST_F(FieldscopeLibrary, LoadingJoinsTheChainAndLeavesTheKitHandlerAlone) {
    CDebugLogCapture capture;
    Load();
    EXPECT_EQ(ChainLength(), m_chain + 1);
    vut_ErrorRaise("fn", VUT_EVALUE, "for the host");
    ASSERT_EQ(HostErrors().size(), 1u);
    EXPECT_EQ(HostErrors()[0].message, "for the host");
    Unload();
    EXPECT_EQ(ChainLength(), m_chain);
    vut_ErrorRaise("fn", VUT_EVALUE, "again");
    EXPECT_EQ(HostErrors().size(), 2u);
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.text.wstr().find(L"Installing"), std::wstring::npos) << line.text.OEM();
}

TEST_F(FieldscopeLibrary, StartUpInstallsTheReporterAndUnloadingPutsTheHostsHandlerBack) {
    Load();
    using InitFn = void (*)();
    auto init = reinterpret_cast<InitFn>(dlsym(m_library, "InitFieldscopeDll"));
    ASSERT_NE(init, nullptr) << "InitFieldscopeDll is not exported by its plain name";
    {
        CDebugLogCapture capture;
        init();
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].level, 1);
        EXPECT_EQ(capture.Lines()[0].text, AString(L"Fieldscope: Installing VtlDebug error reporter\n"));
        EXPECT_EQ(ChainLength(), m_chain + 2);

        vut_ErrorRaise("fn", VUT_EVALUE, "text %s%d");
        ASSERT_EQ(capture.Lines().size(), 2u);
        EXPECT_EQ(capture.Lines()[1].text,
                  AString(L"[fn] ") + AString(vut_ErrorString(VUT_EVALUE)) + L" : text %s%d \n");
        EXPECT_TRUE(HostErrors().empty());
    }
    Unload();
    // Both entries of the library left the chain, and the kit never calls into the unloaded code.
    EXPECT_EQ(ChainLength(), m_chain);
    vut_ErrorRaise("fn", VUT_EVALUE, "after unloading");
    ASSERT_EQ(HostErrors().size(), 1u);
    EXPECT_EQ(HostErrors()[0].message, "after unloading");
}

} // namespace
