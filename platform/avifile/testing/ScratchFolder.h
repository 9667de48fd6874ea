// Test helper: an empty folder of its own for each test (named after the process and the test, so tests
// running side by side never share one), removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace avifile::testing {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
        : Dir(std::filesystem::temp_directory_path() /
              (prefix + "-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    // The number of entries in the folder, so that a stray temporary file shows.
    size_t Count() const { return size_t(std::distance(std::filesystem::directory_iterator(Dir), {})); }

    const std::filesystem::path Dir;
};

} // namespace avifile::testing
