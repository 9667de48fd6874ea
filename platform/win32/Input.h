// Input: keyboard focus, activation, mouse capture, key state, the cursor, and the functions that inject
// mouse and key input the way a user makes it.
//
// Injected input is routed like hardware input: a mouse event goes to the capture window, else to the
// window under the point; a key goes to the focus window (to the active window as WM_SYSKEY* when nothing
// has focus). The event waits in the queue; GetKeyState reports the state as of the last input message read
// from the queue, GetAsyncKeyState the state right now.
#pragma once

#include <string>

#include "platform/win32/Gdi.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// Sends WM_KILLFOCUS (with the new window) to the old focus and WM_SETFOCUS (with the old one) to the new,
// activating the new window's top-level window first. Returns the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// The capture window gets every mouse message, in its client coordinates, until it releases it.
// WM_CAPTURECHANGED tells the window that loses it.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// High bit set: the key is down; low bit: toggled (caps lock and the like).
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state256);
UINT MapVirtualKey(UINT code, UINT mapType);

BOOL GetCursorPos(POINT* point);
// Moves the cursor like the user would: the window under it gets a WM_MOUSEMOVE.
BOOL SetCursorPos(int x, int y);
// System cursors (IDC_*) with a null instance; other names give a cursor of that name. With a module
// handle the cursor is the process's cursor resource of that name (RT_CURSOR, see Resource.h), loaded
// once and shared; null when there is none or its bytes are not a cursor.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
// A cursor from one-bit masks: rows of width bits, each row padded to 16 bits, top row first; an AND bit
// of 1 leaves the screen pixel as it is, a XOR bit of 1 then inverts it (AND 0 with XOR 0 is black, AND 0
// with XOR 1 white). Null for a size outside 1..256 or missing masks.
HCURSOR CreateCursor(HINSTANCE instance, int xHotSpot, int yHotSpot, int width, int height,
                     const void* andPlane, const void* xorPlane);
// Only cursors made by CreateCursor can be destroyed; shared cursors (loaded) stay.
BOOL DestroyCursor(HCURSOR cursor);

struct ICONINFO {
    BOOL fIcon = FALSE;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = nullptr;
    HBITMAP hbmColor = nullptr;
};
// A monochrome cursor's information: hbmMask is a new one-bit bitmap of width x (2 x height), the AND
// mask above the XOR mask, and hbmColor is null; the caller deletes the bitmaps. FALSE for a cursor
// without an image (the system cursors other than the arrow, names without a resource).
BOOL GetIconInfo(HICON icon, ICONINFO* info);
inline BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info) {
    return GetIconInfo(reinterpret_cast<HICON>(cursor), info);
}

// TME_LEAVE: WM_MOUSELEAVE is posted when the cursor leaves the window.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* event);

UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL MessageBeep(UINT type);

namespace win32 {

enum class MouseButton { Left, Right, Middle };

// Mouse input at a point in `hwnd`'s client coordinates, as the user would make it there. A press on a
// window of a class with CS_DBLCLKS that follows a press of the same button on the same window within the
// double-click time and the double-click rectangle arrives as WM_*BUTTONDBLCLK.
void MouseMove(HWND hwnd, int x, int y);
void MouseDown(HWND hwnd, MouseButton button, int x, int y);
void MouseUp(HWND hwnd, MouseButton button, int x, int y);
void Click(HWND hwnd, MouseButton button, int x, int y);
void DoubleClick(HWND hwnd, MouseButton button, int x, int y);
// `delta` in WHEEL_DELTA units per notch; the message goes to the focus window.
void MouseWheel(HWND hwnd, int delta, int x, int y);
// Same at screen points.
void MouseMoveScreen(int x, int y);
void MouseButtonScreen(MouseButton button, bool down, int x, int y);

void KeyDown(int vk);
void KeyUp(int vk);
// Down and up.
void KeyPress(int vk);
// Presses the keys that type each ASCII character (with Shift where the US layout needs it).
void TypeText(const std::string& ascii);

// Posts to the focus window the WM_CHARs an input method gives an ANSI window for text in the system code
// page (GBK): one per byte, a double-byte character's lead byte before its trail byte.
void TypeCodePageText(const std::string& bytes);

// How many times MessageBeep was called since the window system was reset.
int MessageBeepCount();

// Sets a key's state at once, without messages (for code that only reads the state).
void SetKeyState(int vk, bool down);

// The cursor that SetCursor set last, and the name it was loaded by ("IDC_ARROW", or the given name).
HCURSOR CurrentCursor();
std::string CursorName(HCURSOR cursor);

} // namespace win32
