// Session-change notices: a window registers for them and then hears WM_WTSSESSION_CHANGE (wParam the event,
// lParam the session id) when the desktop's session is connected, disconnected or taken over remotely. There
// is no session manager here: tests and hosts inject the changes, and GetSystemMetrics(SM_REMOTESESSION)
// answers what SystemServices::RemoteSession says.
#pragma once

#include "platform/win32/WinTypes.h"

constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
constexpr DWORD NOTIFY_FOR_ALL_SESSIONS = 1;

constexpr WPARAM WTS_CONSOLE_CONNECT = 1;
constexpr WPARAM WTS_CONSOLE_DISCONNECT = 2;
constexpr WPARAM WTS_REMOTE_CONNECT = 3;
constexpr WPARAM WTS_REMOTE_DISCONNECT = 4;

// FALSE for a window that does not exist. Registering twice is one registration.
BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD flags);
BOOL WTSUnRegisterSessionNotification(HWND hwnd);

namespace win32 {

// Posts WM_WTSSESSION_CHANGE with the event (WTS_CONSOLE_CONNECT ... WTS_REMOTE_DISCONNECT) to every live
// registered window, in the order they registered; answers how many. Other events post nothing.
int InjectSessionChange(WPARAM event, DWORD sessionId = 1);

} // namespace win32
