// A folder of the running test's own: the test cases run side by side in processes of their own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace rebarscope::testing {

// TempDir/Stem-TEST-PID, emptied.
inline std::filesystem::path TestFolder(const std::string& Stem) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path p =
        std::filesystem::path(::testing::TempDir()) /
        (Stem + "-" + (info ? info->name() : "none") + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    return p;
}

} // namespace rebarscope::testing
