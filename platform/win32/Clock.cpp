// The real and the virtual clock, and the virtual clock's way of letting time pass.
#include "platform/win32/Clock.h"

#include <chrono>
#include <thread>

#include "platform/win32/Errors.h"
#include "platform/win32/Message.h"
#include "platform/win32/WindowSystem.h"

namespace {

bool VirtualMode = false;
int64_t VirtualUs = 0;

int64_t RealUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

namespace win32 {

void UseVirtualClock(uint64_t startMs) {
    VirtualMode = true;
    VirtualUs = static_cast<int64_t>(startMs) * 1000;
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
    for (;;) {
        // Once the program has asked to quit, the loop that owns the queue ends it; no timer runs on.
        if (!ProcessMessages()) {
            VirtualUs = target;
            return;
        }
        const int64_t due = detail::NextTimerDue();
        if (due < 0 || due > target) break;
        if (due > VirtualUs) VirtualUs = due;
    }
    VirtualUs = target;
    ProcessMessages();
}

} // namespace win32

namespace win32::detail {

void ResetClock() {
    VirtualMode = false;
}

bool WaitForWork() {
    const int64_t due = NextTimerDue();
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
