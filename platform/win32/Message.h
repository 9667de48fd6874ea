// The message queue of the user-interface thread and its timers.
//
// SendMessage calls the window procedure at once and returns its answer. PostMessage, PostThreadMessage and
// injected input wait in one queue in the order they arrived. Reading the queue (PeekMessage, GetMessage)
// returns, by priority: posted and input messages, then WM_QUIT once PostQuitMessage was called, then a
// WM_PAINT for the first visible window (parents before children) whose update region is not empty, then a
// WM_TIMER for the timer that is most overdue. WM_PAINT and WM_TIMER are never stored: they are made from
// the invalid regions and the timers when the queue is read.
#pragma once

#include <cstddef>

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// A null window reads everything; (HWND)-1 only messages posted to the thread; otherwise that window's.
// min = max = 0 takes every message id, else ids in [min, max].
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeFlags);
// Waits for a message (on the virtual clock, waiting moves time to the next timer). Returns FALSE for
// WM_QUIT. Throws win32::WatchdogError when nothing is queued, nothing needs painting and no timer runs:
// on one thread nothing could ever arrive.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax);
BOOL WaitMessage();
// Calls the procedure of msg->hwnd (or the timer procedure of a WM_TIMER that has one).
LRESULT DispatchMessage(const MSG* msg);
// Puts the WM_CHAR (WM_SYSCHAR) of a WM_KEYDOWN (WM_SYSKEYDOWN) at the head of the queue, using the key
// state of that message and a US keyboard layout. Returns TRUE when a character was made.
BOOL TranslateMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
// Time and cursor position of the last message read from the queue.
LONG GetMessageTime();
DWORD GetMessagePos();
// High word: kinds of message waiting (QS_*); low word: kinds added since the last read of the queue.
DWORD GetQueueStatus(UINT flags);
BOOL InSendMessage();
// Ids from 0xC000 on, the same id for the same name (compared without ASCII case).
UINT RegisterWindowMessage(LPCSTR name);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// ---- Timers ----------------------------------------------------------------------------------------------
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Setting an existing (window, id) timer again restarts it with the new period. Periods below
// USER_TIMER_MINIMUM are raised to it. A timer is due `elapse` ms after it was set or last delivered; a
// timer that fell behind delivers one WM_TIMER, not one per missed period.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace win32 {

// Dispatches everything that is ready now (posted and input messages, paints, due timers) without waiting.
// Returns false when WM_QUIT came up; it is posted again for the loop that owns it.
bool ProcessMessages();

// Number of messages waiting in the queue (posted and input; paints and timers are not stored).
size_t QueuedMessageCount();

} // namespace win32
