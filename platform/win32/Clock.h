// The clock of the window system. It runs on real time by default; tests switch it to a virtual clock that
// only moves when told to, so timers, cadencers and time-outs happen at exact, repeatable moments.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

// Milliseconds since the window system's clock started (wraps after 49.7 days, as callers expect).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
// Microsecond counter of the same clock; the frequency is 1 000 000 per second.
BOOL QueryPerformanceCounter(int64_t* count);
BOOL QueryPerformanceFrequency(int64_t* frequency);
// On the virtual clock time moves on by `ms` without running anything; on the real clock the thread sleeps.
void Sleep(DWORD ms);

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;     // 1 .. 12
    WORD wDayOfWeek = 0; // 0 Sunday .. 6 Saturday
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// The local date and time: the machine's on the real clock; on the virtual clock the start date a test set
// (SetVirtualLocalTime, else 2000-01-01 00:00) plus the virtual time passed since.
void GetLocalTime(SYSTEMTIME* time);

// Calendar time in seconds, of the same clock: the machine's time on the real clock; on the virtual clock
// the virtual local time, counted as if no time zone applied, so that _localtime64 gives it back exactly.
using __time64_t = int64_t;
__time64_t _time64(__time64_t* time);
// The broken-down local time of a value of _time64 (a struct of the calling thread, overwritten by the
// next call); null when the value cannot be converted. Format it with the C library's strftime.
struct tm* _localtime64(const __time64_t* time);

namespace win32 {

// The virtual clock's local time is `start` now and moves on with the virtual clock. Fields out of range
// are taken as far as they go (the day of the week is computed).
void SetVirtualLocalTime(const SYSTEMTIME& start);

// Switches to a virtual clock that starts at `startMs` (a non-zero start keeps "time 0 means never" checks
// in callers honest).
void UseVirtualClock(uint64_t startMs = 10000);
void UseRealClock();
bool IsVirtualClock();

// Current time in microseconds of whichever clock runs.
int64_t NowMicroseconds();

// Lets `ms` of virtual time pass the way they pass for a running program: every timer fires at its due
// moment, in order of due time, and the message queue is drained at each of those moments and at the end.
// Only for the virtual clock (a real clock cannot be advanced: throws win32::Error).
void Advance(uint32_t ms);

} // namespace win32
