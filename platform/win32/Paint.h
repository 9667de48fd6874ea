// Invalidation and painting. Each window keeps an update region in client coordinates; InvalidateRect adds
// to it, ValidateRect takes away, and the queue turns a non-empty region of a visible window into one
// WM_PAINT however many invalidations came before it. BeginPaint hands the region to the painter and
// empties it.
//
// Invalidating a window touches only that window; RedrawWindow with RDW_ALLCHILDREN reaches its children.
#pragma once

#include "platform/win32/Region.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

// A null rectangle means the whole client area. A null window means every top-level window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sends WM_PAINT at once when the window is visible and has something to paint.
BOOL UpdateWindow(HWND hwnd);
// A region (client coordinates) takes the place of the rectangle.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Bounds of the update region; TRUE when it is not empty. With `erase`, a pending erase is done now.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_ERASEBKGND when an erase is pending, fills `ps` and validates the window.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

namespace win32 {

// The update region of a window (empty for an unknown window).
Region GetUpdateRegion(HWND hwnd);
// The region being painted between BeginPaint and EndPaint, in client coordinates; the drawing half clips
// to it.
Region GetPaintRegion(HWND hwnd);

} // namespace win32
