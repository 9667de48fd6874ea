// Pictures of windows: what a user would see of a window, read out of the pixel surface of its top-level
// window. Tests and tools look at what the system draws through these.
#pragma once

#include "platform/win32/Picture.h"
#include "platform/win32/WinTypes.h"

namespace win32 {

// The pixels of hwnd's window rectangle. A child's picture is its part of its top-level window's surface;
// where it reaches beyond that surface the picture is black. The desktop's picture is every visible
// top-level window in z-order over the desktop colour. Empty for an invalid handle.
Picture CaptureWindow(HWND hwnd);
// The pixels of hwnd's client area, the same way.
Picture CaptureClient(HWND hwnd);

} // namespace win32
