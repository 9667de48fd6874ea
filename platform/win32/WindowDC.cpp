// Device contexts of windows: where a window's pixels are, the DC that BeginPaint hands out (clipped to the
// region being painted) and the default background erase with the class brush.
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Paint.h"
#include "platform/win32/WindowSystem.h"

namespace win32::detail {

bool WindowSurface(DeviceContext&, Canvas&) {
    // Windows have no pixel surfaces yet: window DCs measure and report but draw nothing.
    return false;
}

HDC OpenPaintDC(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    // Outside BeginPaint (an early erase) the region still waiting to be painted is the limit.
    return NewWindowDC(hwnd, false, w->Painting ? w->PaintRegion : w->Update);
}

void ClosePaintDC(HWND, HDC dc) {
    if (DeviceContext* d = FindDC(dc); d && d->Kind == DcKind::Window) FreeDC(dc);
}

BOOL EraseBackground(HWND hwnd, HDC dc) {
    Window* w = Find(hwnd);
    if (!w || !w->Class || !w->Class->Background || !FindDC(dc)) return FALSE;
    RECT client{};
    GetClientRect(hwnd, &client);
    return FillRect(dc, &client, w->Class->Background) ? TRUE : FALSE;
}

} // namespace win32::detail
