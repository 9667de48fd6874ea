// The settings store's file when things go wrong: a file that exists but cannot be read, corrupt files
// set aside one after another, and writes that fail on a full disk or at any step of the replacement.
#include "hosts/field-desktop/SettingsStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosts/common/SafeWrite.h"
#include "hosts/common/testing/FullDisk.h"
#include "platform/zorvik/DebugLog.h"

namespace fs = std::filesystem;

namespace {

// The backslash belongs to the key itself; the store does not split it into a section and a
// subsection.
const AString kSection(L"Fieldscope\\Default Attributes");

// Each test works in a folder of its own, named after the process and the test, so parallel runs
// do not meet and a listing of the folder can be compared name for name.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("settings-store-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = (m_dir / "settings.fdst").string();
    }
    void TearDown() override {
        // The write fault outlives the test that sets it, so it is cleared here, which also runs
        // when an ASSERT has ended the test early; otherwise the next test's writes would fail.
        hostfiles::SetWriteFaultForTesting(nullptr);
        fs::remove_all(m_dir);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, before a
    // store opens the file. Opening it truncates, so the earlier content is gone.
    void Write(const std::string& bytes) { std::ofstream(m_file, std::ios::binary) << bytes; }
    fs::path m_dir;
    std::string m_file;
    CDebugLogCapture m_log;
};

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsAnErrorAndIsNeverReplaced) {
    // A folder where the file should be: it exists, and reading it fails.
    fs::create_directories(m_file);
    fs::path inside = fs::path(m_file) / "keep";
    std::ofstream(inside) << "x";
    // Opening a folder read-only succeeds on Linux and the read then fails with EISDIR. That is
    // neither ENOENT nor EFBIG, so the constructor records a refusal instead of setting the path
    // aside.
    CSettingsStore store(m_file);
    EXPECT_NE(store.LoadError().find("cannot be read"), std::string::npos) << store.LoadError();
    EXPECT_EQ(store.size(), 0u);
    EXPECT_FALSE(store.Set(kSection, L"NumLevels", 16));
    EXPECT_NE(store.WriteError().find("is not replaced"), std::string::npos) << store.WriteError();
    EXPECT_EQ(store.Find(kSection, L"NumLevels"), nullptr);
    EXPECT_TRUE(fs::is_directory(m_file));
    EXPECT_TRUE(fs::exists(inside));
    // One name only: nothing was set aside and no temporary file was left behind.
    EXPECT_EQ(hostfiles::FolderNames(m_dir.string()), std::vector<std::string>{"settings.fdst"});

    // A missing file is an empty store that writes its file.
    fs::remove_all(m_file);
    CSettingsStore fresh(m_file);
    EXPECT_TRUE(fresh.LoadError().empty());
    EXPECT_TRUE(fresh.Set(kSection, L"NumLevels", 16));
    EXPECT_EQ(CSettingsStore(m_file).size(), 1u);
}

TEST_F(SettingsStoreTest, EachCorruptFileIsSetAsideUnderANameOfItsOwn) {
    const std::vector<std::string> corrupt = {"first bad file", "second bad file", "third"};
    // Each round's Set leaves a valid file, which the next round overwrites with bad bytes. The
    // names taken in earlier rounds still exist, so SetAside has to count on: .corrupt,
    // .corrupt-2, .corrupt-3.
    for (const std::string& bytes : corrupt) {
        Write(bytes);
        CSettingsStore store(m_file);
        EXPECT_NE(store.LoadError().find("set aside as"), std::string::npos) << store.LoadError();
        EXPECT_TRUE(store.Set(kSection, L"NumLevels", 1));
    }
    EXPECT_EQ(hostfiles::FileBytes(m_file + ".corrupt"), corrupt[0]);
    EXPECT_EQ(hostfiles::FileBytes(m_file + ".corrupt-2"), corrupt[1]);
    EXPECT_EQ(hostfiles::FileBytes(m_file + ".corrupt-3"), corrupt[2]);
    EXPECT_EQ(CSettingsStore(m_file).size(), 1u);
}

// Writes that fail leave the file, the folder and the store as they were.
void ExpectWritesRefused(CSettingsStore& Store, const std::string& File, const char* Reason) {
    // Taken before the refused writes, to compare with afterwards. The caller must have stored
    // NumLevels = 16 and nothing else, as the checks below expect that value and a size of 1.
    const std::string bytes = hostfiles::FileBytes(File);
    const fs::path folder = fs::path(File).parent_path();
    const std::vector<std::string> names = hostfiles::FolderNames(folder.string());
    EXPECT_FALSE(Store.Set(kSection, L"NumLevels", 32)); // replaces a value
    EXPECT_NE(Store.WriteError().find(Reason), std::string::npos) << Store.WriteError();
    EXPECT_FALSE(Store.Set(kSection, L"Logo", AString(L"logo.bmp"))); // adds one
    // A fatal failure here leaves only this helper, not the calling test; it keeps the next line
    // from dereferencing null.
    ASSERT_NE(Store.Find(kSection, L"NumLevels"), nullptr);
    EXPECT_EQ(std::get<int32_t>(*Store.Find(kSection, L"NumLevels")), 16);
    EXPECT_EQ(Store.Find(kSection, L"Logo"), nullptr);
    EXPECT_EQ(Store.size(), 1u);
    EXPECT_EQ(hostfiles::FileBytes(File), bytes);
    EXPECT_EQ(hostfiles::FolderNames(folder.string()), names);
}

TEST_F(SettingsStoreTest, AWriteThatFailsAtAnyStepChangesNothing) {
    CSettingsStore store(m_file);
    ASSERT_TRUE(store.Set(kSection, L"NumLevels", 16));
    for (const auto& [step, reason] : {std::pair{hostfiles::TWriteStep::Create, "cannot create"},
                                       std::pair{hostfiles::TWriteStep::Write, "No space left on device"},
                                       std::pair{hostfiles::TWriteStep::Sync, "cannot flush"},
                                       std::pair{hostfiles::TWriteStep::Close, "cannot close"},
                                       std::pair{hostfiles::TWriteStep::Rename, "cannot replace"}}) {
        SCOPED_TRACE(reason);
        // The fault returns an errno at the chosen step and 0, meaning carry on, at the others, so
        // the steps before it really run and their traces must be cleaned up.
        hostfiles::SetWriteFaultForTesting(
            [s = step](hostfiles::TWriteStep at) { return at == s ? ENOSPC : 0; });
        ExpectWritesRefused(store, m_file, reason);
    }
    // With the fault gone the same store must write again: a failed write, unlike a failed load,
    // does not make it refuse later ones.
    hostfiles::SetWriteFaultForTesting(nullptr);
    EXPECT_TRUE(store.Set(kSection, L"NumLevels", 32));
    EXPECT_EQ(std::get<int32_t>(*CSettingsStore(m_file).Find(kSection, L"NumLevels")), 32);
}

TEST(SettingsStoreOnAFullDisk, TheFileStandsAndTheStoreIsUnchanged) {
    hostfiles::TFullDisk disk;
    if (!disk.Available()) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string file = disk.Path("settings.fdst");
    CSettingsStore store(file);
    ASSERT_TRUE(store.Set(kSection, L"NumLevels", 16));
    disk.Fill();
    ExpectWritesRefused(store, file, "No space left on device");
    disk.Free();
    // The next start reads what was stored.
    CSettingsStore again(file);
    EXPECT_TRUE(again.LoadError().empty());
    EXPECT_EQ(std::get<int32_t>(*again.Find(kSection, L"NumLevels")), 16);
}

} // namespace
