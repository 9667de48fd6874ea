// Replacing a file: the new contents in full, or the old file untouched, no temporary left behind and a
// failure that says what failed.
#include "hosts/common/SafeWrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosts/common/testing/FullDisk.h"

namespace hostfiles {
namespace {

namespace fs = std::filesystem;

// Exercises ReplaceFile against real folders and, where one can be mounted, a tiny tmpfs. Fixture
// tests each get an empty folder named after the test, so listing it afterwards shows any
// temporary left behind. Failures come from three sources: a process-wide hook that gives one step
// an errno, a path that cannot work, and a disk that is really out of space. Where an old file
// exists, the tests compare its bytes after the failure as well as the answer.
class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::path(::testing::TempDir()) /
                  ("replace-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        FFile = (FFolder / "user.json").string();
    }
    void TearDown() override {
        // The hook is static, so a fault left set would also hit later tests in this process. An
        // empty function injects nothing.
        SetWriteFaultForTesting(nullptr);
        fs::remove_all(FFolder);
    }
    fs::path FFolder;
    std::string FFile;
};

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    std::string error;
    ASSERT_TRUE(ReplaceFile(FFile, "first", error)) << error;
    EXPECT_EQ(FileBytes(FFile), "first");
    struct stat st {};
    ASSERT_EQ(::stat(FFile.c_str(), &st), 0);
    // The mask can only be read by setting one, so 0 goes in and the old mask is put straight
    // back. A mask of 022 makes the expected mode 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    // 0640 differs from the 0644 that a common mask of 022 gives, so a replacement taking default
    // permissions would show.
    fs::permissions(FFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ReplaceFile(FFile, std::string(100000, 'z'), error)) << error;
    EXPECT_EQ(FileBytes(FFile), std::string(100000, 'z'));
    ASSERT_EQ(::stat(FFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Empty contents are valid: the write loop never runs and a file of length zero is renamed
    // into place.
    ASSERT_TRUE(ReplaceFile(FFile, "", error)) << error;
    EXPECT_EQ(FileBytes(FFile), "");
    EXPECT_EQ(FolderNames(FFolder.string()), std::vector<std::string>{"user.json"});
}

TEST_F(ReplaceFileTest, AFailedStepLeavesTheOldFileAndNoTemporary) {
    std::string error;
    ASSERT_TRUE(ReplaceFile(FFile, "old contents", error));
    struct Case {
        TWriteStep Step;
        int Code;
        const char* Says;
    };
    // Create fails before a temporary exists; the other four fail after, so they also test its
    // removal. SyncFolder is tested separately because it does not make the call fail.
    for (const Case& c : {Case{TWriteStep::Create, EACCES, "cannot create a file beside it"},
                          Case{TWriteStep::Write, ENOSPC, "cannot write: No space left on device"},
                          Case{TWriteStep::Sync, EIO, "cannot flush to the disk"},
                          Case{TWriteStep::Close, EDQUOT, "cannot close"},
                          Case{TWriteStep::Rename, EXDEV, "cannot replace"}}) {
        SCOPED_TRACE(c.Says);
        // Capturing c by reference is enough because the hook is replaced before ReplaceFile next
        // runs with another c.
        SetWriteFaultForTesting([&](TWriteStep s) { return s == c.Step ? c.Code : 0; });
        EXPECT_FALSE(ReplaceFile(FFile, "new contents", error));
        // Searching backwards from position 0 can match only at the start, so this checks a prefix
        // and lets the system's error text follow.
        EXPECT_EQ(error.rfind(FFile + ": " + c.Says, 0), 0u) << error;
        EXPECT_EQ(FileBytes(FFile), "old contents");
        EXPECT_EQ(FolderNames(FFolder.string()), std::vector<std::string>{"user.json"});
    }
    // Once the new contents are in place, a folder that cannot be flushed loses nothing: the file and the
    // caller agree on the new contents.
    SetWriteFaultForTesting([](TWriteStep s) { return s == TWriteStep::SyncFolder ? EIO : 0; });
    EXPECT_TRUE(ReplaceFile(FFile, "new contents", error));
    EXPECT_EQ(FileBytes(FFile), "new contents");
}

TEST_F(ReplaceFileTest, AFolderThatDoesNotExistIsAFailure) {
    std::string error;
    // Opening the temporary gives ENOENT, which ends the retry loop at once since only EEXIST is
    // tried again.
    EXPECT_FALSE(ReplaceFile((FFolder / "missing" / "user.json").string(), "x", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(ReplaceFile("", "x", error));
}

TEST(ReplaceFileOnAFullDisk, SmallAndLargeContentsFailAndTheOldFileStands) {
    TFullDisk disk;
    if (!disk.Available()) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string file = disk.Path("user.json");
    std::string error;
    ASSERT_TRUE(ReplaceFile(file, "the user's data", error)) << error;
    // Larger than the whole disk.
    EXPECT_FALSE(ReplaceFile(file, std::string(200 * 1024, 'x'), error));
    // 200 KiB cannot fit in the default 64 KiB disk, so this failure comes from the system and not
    // from the hook.
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(FileBytes(file), "the user's data");
    EXPECT_EQ(disk.Files(), std::vector<std::string>{"user.json"});
    // A few bytes on a disk with none left: they would sit in a buffer until the file is closed.
    disk.Fill();
    EXPECT_FALSE(ReplaceFile(file, "{}", error));
    EXPECT_EQ(FileBytes(file), "the user's data");
    EXPECT_EQ(disk.Files(), std::vector<std::string>{"user.json"});
    disk.Free();
    // The same call succeeds once there is room, so the failed attempts left nothing that blocks a
    // later one.
    EXPECT_TRUE(ReplaceFile(file, "{}", error)) << error;
    EXPECT_EQ(FileBytes(file), "{}");
}

} // namespace
} // namespace hostfiles
