// Window device contexts as far as OpenGL needs them: a handle that names its window. The drawing half
// replaces this with its full device contexts, which keep these three signatures.
#pragma once

#include "platform/win32/WinTypes.h"

// The client area of a window; null for an invalid window.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// The window a window DC belongs to; null for bad handles.
HWND WindowFromDC(HDC hdc);
