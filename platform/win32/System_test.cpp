// System services: MulDiv's rounding, metrics and colours, memory figures, the program path.
#include "platform/win32/System.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/win32/testing/HeadlessTest.h"

using win32::testing::HeadlessTest;

namespace {

// Checks the system services through their public calls, comparing each result with a fixed
// expected value or with a property that must hold on the machine running the tests. MulDiv and
// ParseMemInfo are pure functions and use plain tests, while whatever touches the shared state
// behind Services() runs on the headless fixture. Those tests first read the real machine, then
// put lambdas into Services() and expect the same calls to report the replaced figures.
class SystemTest : public HeadlessTest {};

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
    struct Case {
        int A, B, C, Expected;
    } cases[] = {
        {10, 3, 4, 8},            // 7.5 -> 8
        {-10, 3, 4, -8},          // -7.5 -> -8
        {10, -3, -4, 8},          // both signs negative
        {7, 1, 3, 2},             // 2.33 -> 2
        {8, 1, 3, 3},             // 2.67 -> 3
        {1, 1, 2, 1},             // 0.5 -> 1
        {-1, 1, 2, -1},           // -0.5 -> -1
        {0, 5, 7, 0},             //
        {INT_MAX, 2, 2, INT_MAX}, // the product needs 64 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {5, 127, 0, -1},     // nothing to divide by
        {INT_MAX, 2, 1, -1}, // does not fit
        {96, 72, 96, 72},    // points to pixels at 96 dpi
        {-12, 96, 72, -16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

TEST_F(SystemTest, MetricsAndColoursAreTheClassicOnes) {
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
    EXPECT_EQ(GetSystemMetrics(SM_REMOTESESSION), 0);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    EXPECT_EQ(GetSysColor(COLOR_GRADIENTINACTIVECAPTION), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(-1), 0u);
    // One index below the table and one above its last colour: both must give black instead of
    // reading outside it.
    EXPECT_EQ(GetSysColor(31), 0u);
}

TEST(ParseMemInfo, ReadsTotalAndAvailableAndSkipsWhatItCannotRead) {
    win32::MemoryFigures f;
    EXPECT_TRUE(
        win32::ParseMemInfo("MemTotal:       16318412 kB\nMemFree:  1 kB\nMemAvailable:    8000000 kB\n", f));
    // The kB figures count 1024 bytes, so this total is 16710053888 bytes, which needs the 64-bit
    // fields.
    EXPECT_EQ(f.TotalPhysical, 16318412ull * 1024);
    EXPECT_EQ(f.AvailablePhysical, 8000000ull * 1024);
    win32::MemoryFigures g;
    // The first value is not a number and the second has more digits than 64 bits can hold, so
    // both fields must keep their initial zero. The last line has neither a colon nor a line end.
    EXPECT_FALSE(win32::ParseMemInfo("MemTotal: lots\nMemAvailable: 99999999999999999999999 kB\ngarbage", g));
    EXPECT_EQ(g.TotalPhysical, 0u);
    EXPECT_EQ(g.AvailablePhysical, 0u);
    EXPECT_FALSE(win32::ParseMemInfo("", g));
}

TEST_F(SystemTest, MemoryAndTrimCanBeReplaced) {
    MEMORYSTATUS real;
    GlobalMemoryStatus(&real);
    EXPECT_GT(real.dwTotalPhys, 0u); // read from this machine
    EXPECT_LE(real.dwAvailPhys, real.dwTotalPhys);

    int trims = 0;
    win32::Services().Memory = [] { return win32::MemoryFigures{1000, 250}; };
    // The lambda refers to the local counter, so it must not be called once this test has
    // returned.
    win32::Services().TrimWorkingSet = [&] { ++trims; };
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwAvailPhys, 250u);
    // The load is the percentage in use: (1000 - 250) * 100 / 1000 = 75.
    EXPECT_EQ(s.dwMemoryLoad, 75u);
    EXPECT_TRUE(
        SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<size_t>(-1), static_cast<size_t>(-1)));
    EXPECT_TRUE(SetProcessWorkingSetSize(GetCurrentProcess(), 1 << 20, 1 << 24)); // sizes: no trim
    EXPECT_EQ(trims, 1);
    win32::ResetWindowSystem();
    EXPECT_FALSE(win32::Services().Memory);
}

TEST_F(SystemTest, ProgramPathIsThisProgramAndTruncatesSafely) {
    char buf[4096];
    const DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::strlen(buf), n);
    EXPECT_NE(std::strstr(buf, "platform_win32_tests"), nullptr);

    win32::Services().ProgramPath = [] { return std::string("/opt/viewer/bin/viewer"); };
    char small[8];
    // Eight bytes hold seven characters and the terminator. The call returns the buffer size, 8,
    // not the text length, 7, which is how a caller notices the truncation.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(small, "/opt/vi");
    EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), 22u);
    EXPECT_STREQ(buf, "/opt/viewer/bin/viewer");
}

} // namespace
