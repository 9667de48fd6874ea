/*
 * Keeps one process-wide list of windows that asked for session changes and posts each injected
 * change to them. Each entry point first drops the handles of windows that are gone, so destroying
 * a window needs no unregistering.
 */
#include "platform/win32/Session.h"

#include <algorithm>
#include <vector>

#include "platform/win32/Message.h"
#include "platform/win32/Window.h"

namespace {

std::vector<HWND>& Registered() {
    static std::vector<HWND> windows;
    return windows;
}

// Windows that went (or were forgotten by a reset) leave the list.
void Prune() {
    auto& list = Registered();
    list.erase(std::remove_if(list.begin(), list.end(), [](HWND h) { return !IsWindow(h); }), list.end());
}

} // namespace

BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD) {
    Prune();
    if (!IsWindow(hwnd)) return FALSE;
    auto& list = Registered();
    // A second registration keeps the window's first place in the posting order.
    if (std::find(list.begin(), list.end(), hwnd) == list.end()) list.push_back(hwnd);
    return TRUE;
}

BOOL WTSUnRegisterSessionNotification(HWND hwnd) {
    Prune();
    auto& list = Registered();
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return FALSE;
    list.erase(it);
    return TRUE;
}

namespace win32 {

int InjectSessionChange(WPARAM event, DWORD sessionId) {
    if (event < WTS_CONSOLE_CONNECT || event > WTS_REMOTE_DISCONNECT) return 0;
    Prune();
    int n = 0;
    for (HWND h : Registered())
        if (PostMessage(h, WM_WTSSESSION_CHANGE, event, static_cast<LPARAM>(sessionId))) ++n;
    return n;
}

} // namespace win32
