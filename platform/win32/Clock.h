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

namespace win32 {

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
