// Windows of the window system: classes with a C++ window procedure, creation and destruction, the
// parent/child tree and z-order, visibility, rectangles and coordinate mapping. Every window lives in one
// in-process table; nothing is shown on a screen, but everything a screen would show can be read back.
//
// All functions belong to the one user-interface thread.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

// A window procedure may be any callable, so a class library can bind a window to its object.
using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct WNDCLASSEX {
    UINT cbSize = sizeof(WNDCLASSEX);
    UINT style = 0;
    WNDPROC lpfnWndProc;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// lParam of WM_WINDOWPOSCHANGING (which may change it) and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

// lParam of WM_STYLECHANGING / WM_STYLECHANGED.
struct STYLESTRUCT {
    DWORD styleOld = 0;
    DWORD styleNew = 0;
};

// ---- Classes ---------------------------------------------------------------------------------------------
// Class names compare without regard to ASCII case.
ATOM RegisterClassEx(const WNDCLASSEX* wc);
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, WNDCLASSEX* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount);

// ---- Creation and the tree -------------------------------------------------------------------------------
// Sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE, then shows the window when WS_VISIBLE is
// given. A child (WS_CHILD) is placed at the bottom of its siblings' z-order, a top-level window at the top.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys the owned windows first, then sends WM_DESTROY to the window, destroys its children (each
// getting WM_DESTROY ... WM_NCDESTROY) and ends with WM_NCDESTROY to the window. Focus, capture, activation
// and timers of the destroyed windows go away with them.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// The parent of a child window, the owner of a top-level one.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
HWND FindWindow(LPCSTR className, LPCSTR windowName);

// ---- State -----------------------------------------------------------------------------------------------
BOOL ShowWindow(HWND hwnd, int cmd);
// Visible means the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
// Wide text goes through the system code page that windows keep their text in.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

// ---- Geometry --------------------------------------------------------------------------------------------
// Window rectangles are in screen coordinates; client rectangles start at (0, 0).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
// x, y are in the parent's client coordinates for a child, screen coordinates otherwise.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
// Grows a client rectangle by the frame that the styles add around it.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Returns the offset (low word x, high word y) added to each point; a null window means the screen.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The deepest visible, enabled window under a screen point, skipping windows that answer HTTRANSPARENT.
HWND WindowFromPoint(POINT point);
// The child of `parent` under a point in the parent's client coordinates (hidden ones too), else parent.
HWND ChildWindowFromPoint(HWND parent, POINT point);

// ---- Procedures ------------------------------------------------------------------------------------------
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace win32 {

// Replaces the procedure of one window (subclassing) and returns the one it had.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);

std::string GetWindowText(HWND hwnd);
std::string GetClassName(HWND hwnd);

// The desktop is the screen: its size is the screen size of the system metrics. Default 1280 x 1024.
void SetDesktopSize(int width, int height);

// Forgets every window, class, queued message, timer, focus, capture, key state, cursor, responder answer
// and replaced system service, and puts the clock back on real time. Windows are dropped without messages
// (their owners may be gone already); handles issued before stay invalid for good.
void ResetWindowSystem();

} // namespace win32
