// The real and the virtual clock, and the virtual clock's way of letting time pass.
#include "platform/win32/Clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/win32/Errors.h"
#include "platform/win32/Message.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Tells the time from one of two sources: the machine's clocks, or a microsecond counter that
// stands still until it is moved. Tick counts and the performance counter all read
// NowMicroseconds, while the virtual calendar time is DateStartMs plus the virtual time passed
// since DateSetAtUs. Advance moves the counter from one due timer to the next and runs the message
// queue at each stop. WaitForWork jumps to the next due timer and leaves the messages to its
// caller, and Sleep moves the counter without looking at timers.
bool VirtualMode = false;
int64_t VirtualUs = 0;

// The virtual local time: milliseconds since 1970-01-01 00:00 at the virtual moment DateSetAtUs.
int64_t DateStartMs = 946684800000; // 2000-01-01
int64_t DateSetAtUs = 0;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1 and year 399 of that era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0 for
    // March, 31 for April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 2000-01-01 is year 1999 here: era 4, day 146037 of it, so 584388 + 146037 - 719468 = 10957
    // days, which is the default DateStartMs in days.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term keeps the final day of an era,
    // 146096, in year 399; without it the result would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months 0 to 9 are March to December; 10 and 11 are January and February, which the next line
    // moves into the following year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

int64_t RealUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

namespace win32 {

void UseVirtualClock(uint64_t startMs) {
    VirtualMode = true;
    VirtualUs = static_cast<int64_t>(startMs) * 1000;
    // Ties the date to the new start; otherwise a start at 10000 ms could already show as ten
    // seconds on the calendar.
    DateSetAtUs = VirtualUs;
}

void UseRealClock() {
    VirtualMode = false;
}

bool IsVirtualClock() {
    return VirtualMode;
}

int64_t NowMicroseconds() {
    return VirtualMode ? VirtualUs : RealUs();
}

void Advance(uint32_t ms) {
    if (!VirtualMode) throw Error("Advance needs the virtual clock: the real clock cannot be moved");
    const int64_t target = VirtualUs + static_cast<int64_t>(ms) * 1000;
    // With a 30 ms timer, Advance(99) stops at 30, 60 and 90 and then at 99. Each pass counts on
    // ProcessMessages to move a fired timer on; one left at its old due moment would keep the loop
    // going.
    for (;;) {
        // Once the program has asked to quit, the loop that owns the queue ends it; no timer runs on.
        if (!ProcessMessages()) {
            VirtualUs = target;
            return;
        }
        // Asked again on each pass, because the messages just handled may have set or killed
        // timers.
        const int64_t due = detail::NextTimerDue();
        if (due < 0 || due > target) break;
        // A timer that is already overdue does not pull the clock back.
        if (due > VirtualUs) VirtualUs = due;
    }
    VirtualUs = target;
    ProcessMessages();
}

void SetVirtualLocalTime(const SYSTEMTIME& start) {
    // The month is clamped, but a day past the month's end carries over: April 31 becomes May 1.
    const unsigned month = std::clamp<unsigned>(start.wMonth, 1, 12);
    const int64_t days = DaysFromCivil(start.wYear, month, std::max<unsigned>(start.wDay, 1));
    DateStartMs = days * 86400000 + int64_t{start.wHour} * 3600000 + int64_t{start.wMinute} * 60000 +
                  int64_t{start.wSecond} * 1000 + start.wMilliseconds;
    DateSetAtUs = VirtualUs;
}

} // namespace win32

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    int64_t ms;
    if (VirtualMode) {
        ms = DateStartMs + (VirtualUs - DateSetAtUs) / 1000;
    } else {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        // Adding the zone's offset makes the count split into local fields by the same arithmetic
        // as the virtual time.
        ms = (static_cast<int64_t>(t) + local.tm_gmtoff) * 1000 +
             duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    }
    // Rounds down before 1970 as well: -1 ms is day -1 with 86399999 ms left over, so the time of
    // day is not negative.
    const int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    int64_t rest = ms - days * 86400000;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    time->wYear = static_cast<WORD>(y);
    time->wMonth = static_cast<WORD>(m);
    time->wDay = static_cast<WORD>(d);
    // Day 0 gives 11 % 7 = 4, Thursday. Adding 11 also keeps the sum positive for days before
    // 1970, whose remainder can be as low as -6.
    time->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    time->wHour = static_cast<WORD>(rest / 3600000);
    rest %= 3600000;
    time->wMinute = static_cast<WORD>(rest / 60000);
    rest %= 60000;
    time->wSecond = static_cast<WORD>(rest / 1000);
    time->wMilliseconds = static_cast<WORD>(rest % 1000);
}

__time64_t _time64(__time64_t* time) {
    __time64_t now;
    if (VirtualMode) {
        const int64_t ms = DateStartMs + (VirtualUs - DateSetAtUs) / 1000;
        now = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    } else {
        now = static_cast<__time64_t>(std::time(nullptr));
    }
    if (time) *time = now;
    return now;
}

struct tm* _localtime64(const __time64_t* time) {
    thread_local std::tm result;
    if (!time) return nullptr;
    const std::time_t t = static_cast<std::time_t>(*time);
    // The virtual clock's value is local time already.
    const bool ok = VirtualMode ? gmtime_r(&t, &result) != nullptr : localtime_r(&t, &result) != nullptr;
    return ok ? &result : nullptr;
}

namespace win32::detail {

void ResetClock() {
    // VirtualUs can keep its value, as UseVirtualClock sets it anew.
    VirtualMode = false;
    DateStartMs = 946684800000;
    DateSetAtUs = 0;
}

bool WaitForWork() {
    const int64_t due = NextTimerDue();
    // Without a timer there is no moment to wait for, so the caller is told at once instead of
    // being blocked.
    if (due < 0) return false;
    if (VirtualMode) {
        if (due > VirtualUs) VirtualUs = due;
    } else {
        const int64_t now = RealUs();
        if (due > now) std::this_thread::sleep_for(std::chrono::microseconds(due - now));
    }
    return true;
}

} // namespace win32::detail

DWORD GetTickCount() {
    return static_cast<DWORD>(win32::NowMicroseconds() / 1000);
}

ULONGLONG GetTickCount64() {
    return static_cast<ULONGLONG>(win32::NowMicroseconds() / 1000);
}

DWORD timeGetTime() {
    return GetTickCount();
}

BOOL QueryPerformanceCounter(int64_t* count) {
    if (!count) return FALSE;
    *count = win32::NowMicroseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(int64_t* frequency) {
    if (!frequency) return FALSE;
    *frequency = 1000000;
    return TRUE;
}

void Sleep(DWORD ms) {
    if (VirtualMode)
        VirtualUs += static_cast<int64_t>(ms) * 1000;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
