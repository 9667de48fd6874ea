// Timers and the clock: due order on the virtual clock, restarts, missed periods, timer procedures.
#include "platform/win32/Clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/Errors.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;
using win32::testing::HeadlessTest;
using win32::testing::RecordingClass;

namespace {

// Checks timers and clock readings by moving the virtual clock and comparing what fired, and when.
// Record hooks a window class so that each WM_TIMER is logged with its distance from Start, which
// makes the expected values independent of where the clock began. It has to run before time moves,
// since it takes Start at that moment. Tests that also look at the real clock switch to it as
// their last part, because Advance throws from then on.
class ClockTest : public HeadlessTest {
protected:
    // "id@ms" for each WM_TIMER, ms since the test's start.
    std::vector<std::string> Fired;
    DWORD Start = 0;

    void Record(RecordingClass& rc) {
        Start = GetTickCount();
        // The handler holds a pointer to the fixture, which outlives the RecordingClass local to a
        // test's body.
        rc.OnMessage = [this](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_TIMER)
                Fired.push_back(std::to_string(wp) + "@" + std::to_string(GetTickCount() - Start));
            return std::nullopt;
        };
    }
};

TEST_F(ClockTest, AdvanceFiresDueTimersInOrderOfDueTime) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    Record(rc);
    SetTimer(w, 1, 100, nullptr);
    SetTimer(w, 2, 30, nullptr);
    SetTimer(w, 3, 60, nullptr);
    win32::Advance(99);
    // Timers 2 and 3 are both due at 60. Timer 3 is expected first there and again at 120; in both
    // cases its period began before that of timer 2.
    EXPECT_THAT(Fired, ElementsAre("2@30", "3@60", "2@60", "2@90"));
    Fired.clear();
    // 99 + 21 ends exactly at 120, so this also checks that a timer due at the very end of an
    // Advance still fires.
    win32::Advance(21);
    EXPECT_THAT(Fired, ElementsAre("1@100", "3@120", "2@120"));
    EXPECT_EQ(GetTickCount() - Start, 120u);
}

TEST_F(ClockTest, SettingATimerAgainRestartsItAndKillingStopsIt) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    Record(rc);
    SetTimer(w, 7, 50, nullptr);
    win32::Advance(40);
    SetTimer(w, 7, 50, nullptr); // restarted at 40
    // The first setting would have fired at 50. Restarted at 40, the timer is due at 90, just
    // where this step ends.
    win32::Advance(50);
    EXPECT_THAT(Fired, ElementsAre("7@90"));
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    win32::Advance(500);
    EXPECT_THAT(Fired, ElementsAre("7@90"));
    SetTimer(w, 8, 1, nullptr); // raised to the minimum period
    // The clock stands at 40 + 50 + 500 = 590. Fires at 600 and 610 show a period of 10 ms in
    // place of the 1 ms asked for, and the step ends at 615.
    win32::Advance(25);
    EXPECT_THAT(Fired, ElementsAre("7@90", "8@600", "8@610"));
}

TEST_F(ClockTest, ATimerThatFellBehindDeliversOneMessage) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    Record(rc);
    SetTimer(w, 1, 10, nullptr);
    Sleep(1000); // time passes while nothing reads the queue
    win32::ProcessMessages();
    // A hundred periods have passed, yet one message comes, stamped with the time it was read. The
    // next follows at 1010, so no backlog is worked off.
    EXPECT_THAT(Fired, ElementsAre("1@1000"));
    win32::Advance(10);
    EXPECT_THAT(Fired, ElementsAre("1@1000", "1@1010"));
}

TEST_F(ClockTest, TimersDieWithTheirWindow) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    Record(rc);
    SetTimer(w, 1, 10, nullptr);
    DestroyWindow(w);
    win32::Advance(100);
    EXPECT_TRUE(Fired.empty());
    // A destroyed window's handle can take no new timer either; 0 means that none was set.
    EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
}

// A timer procedure is a plain function with no pointer of its own to pass along, so it reaches
// the test's local log through this global. It must be set before a timer can fire.
std::vector<std::string>* ProcLog = nullptr;

void CALLBACK_Proc(HWND, UINT msg, UINT_PTR id, DWORD time) {
    ProcLog->push_back(std::to_string(msg) + ":" + std::to_string(id) + ":" + std::to_string(time));
}

TEST_F(ClockTest, ThreadTimersCallTheirProcedure) {
    std::vector<std::string> log;
    ProcLog = &log;
    const DWORD t0 = GetTickCount();
    // Without a window the id passed in is not used; the returned one names the timer, and the
    // procedure gets it too.
    const UINT_PTR a = SetTimer(nullptr, 0, 20, CALLBACK_Proc);
    const UINT_PTR b = SetTimer(nullptr, 0, 30, CALLBACK_Proc);
    EXPECT_NE(a, b);
    win32::Advance(40);
    // 275 is the value of WM_TIMER. The first timer fires at 20 and 40, the second at 30, each
    // with the tick count of its due moment.
    EXPECT_THAT(log, ElementsAre("275:" + std::to_string(a) + ":" + std::to_string(t0 + 20),
                                 "275:" + std::to_string(b) + ":" + std::to_string(t0 + 30),
                                 "275:" + std::to_string(a) + ":" + std::to_string(t0 + 40)));
    KillTimer(nullptr, a);
    KillTimer(nullptr, b);
    ProcLog = nullptr;
}

TEST_F(ClockTest, TheVirtualClockMovesOnlyWhenTold) {
    const DWORD t0 = GetTickCount();
    EXPECT_EQ(t0, 10000u);
    EXPECT_EQ(GetTickCount(), t0);
    Sleep(250);
    EXPECT_EQ(GetTickCount(), t0 + 250);
    int64_t count = 0, freq = 0;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&count);
    // The frequency is per second, so a thousandth of it is counts per millisecond: 1000000 / 1000
    // = 1000.
    EXPECT_EQ(count / (freq / 1000), static_cast<int64_t>(t0 + 250));
    win32::UseRealClock();
    EXPECT_THROW(win32::Advance(1), win32::Error);
    const DWORD r0 = GetTickCount();
    Sleep(20);
    // Only a lower bound holds here, since a real sleep may last longer than asked.
    EXPECT_GE(GetTickCount() - r0, 20u);
}

TEST_F(ClockTest, GetMessageWaitsForTheNextTimerOnTheVirtualClock) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 5000, nullptr);
    const DWORD t0 = GetTickCount();
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    // The whole 5000 ms pass on the virtual clock, not in real waiting.
    EXPECT_EQ(GetTickCount() - t0, 5000u);
}

} // namespace

namespace {

std::string Formatted(const char* format) {
    const __time64_t now = _time64(nullptr);
    const struct tm* local = _localtime64(&now);
    if (!local) return "(none)";
    char text[128];
    // strftime returns 0 when the text does not fit, and the buffer is then not to be read.
    return strftime(text, sizeof text, format, local) ? std::string(text) : std::string();
}

TEST_F(ClockTest, CalendarTimeFollowsTheVirtualLocalTimeAndFormatsInEnglish) {
    SYSTEMTIME start;
    // One minute before midnight, so that advancing by a minute has to change the date and the
    // weekday too.
    start.wYear = 2027, start.wMonth = 3, start.wDay = 5, start.wHour = 23, start.wMinute = 59;
    win32::SetVirtualLocalTime(start);
    EXPECT_EQ(Formatted("%A, %B %d, %Y"), "Friday, March 05, 2027");
    EXPECT_EQ(Formatted("%H:%M:%S"), "23:59:00");
    __time64_t stored = 0;
    EXPECT_EQ(_time64(&stored), stored);
    win32::Advance(60 * 1000);
    EXPECT_EQ(Formatted("%A, %B %d, %Y"), "Saturday, March 06, 2027");
    EXPECT_EQ(_time64(nullptr) - stored, 60);
    EXPECT_EQ(_localtime64(nullptr), nullptr);
    const __time64_t far = INT64_MAX;
    EXPECT_EQ(_localtime64(&far), nullptr) << "beyond what a calendar year holds";

    win32::UseRealClock();
    const __time64_t real = _time64(nullptr);
    // The two readings are taken one after the other, so a small difference is allowed.
    EXPECT_LE(std::llabs(real - static_cast<__time64_t>(std::time(nullptr))), 2);
    EXPECT_NE(_localtime64(&real), nullptr);
}

} // namespace
