// Device contexts of windows: where a window's pixels are in its top-level surface and what part of them a
// DC may touch, the DC that BeginPaint hands out (clipped to the region being painted) and the default
// background erase with the class brush.
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Paint.h"
#include "platform/win32/WindowSystem.h"

namespace win32::detail {

namespace {

RECT Moved(RECT r, POINT by) {
    return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

} // namespace

bool SolidBrushColour(HBRUSH brush, COLORREF& colour) {
    ObjectPtr b = BrushFromHandle(brush);
    if (!b || b->Brush.Style != BS_SOLID || b->Brush.DcBrush) return false;
    colour = b->Brush.Colour;
    return true;
}

bool WindowSurface(DeviceContext& dc, Canvas& canvas) {
    Window* w = Find(dc.Hwnd);
    if (!w || w->IsDesktop || !Visible(*w)) return false;
    POINT origin;
    Picture* surface = SurfaceOf(dc.Hwnd, origin);
    if (!surface || surface->Empty()) return false;
    canvas.Top = surface->Pixels.data();
    canvas.Stride = surface->Width;
    canvas.Width = surface->Width;
    canvas.Height = surface->Height;
    Region clip(VisibleRectInSurface(dc.Hwnd));
    const POINT client{origin.x + w->Client.left, origin.y + w->Client.top};
    if (dc.WholeWindow) {
        canvas.Origin = origin;
    } else {
        canvas.Origin = client;
        clip.Intersect(
            Moved(RECT{0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top}, client));
    }
    if (dc.PaintClip) {
        Region paint = *dc.PaintClip;
        paint.Offset(client.x, client.y);
        clip.Intersect(paint);
    }
    // Children cover their parent where the parent asks for it, siblings above cover a child likewise.
    if (w->Style & WS_CLIPCHILDREN)
        for (HWND c : w->Children)
            if (Window* cw = Find(c); cw && Visible(*cw)) clip.Subtract(VisibleRectInSurface(c));
    if ((w->Style & WS_CLIPSIBLINGS) && w->IsChild())
        if (Window* parent = Find(w->Parent))
            for (HWND s : parent->Children) {
                if (s == dc.Hwnd) break;
                if (Window* sw = Find(s); sw && Visible(*sw)) clip.Subtract(VisibleRectInSurface(s));
            }
    canvas.Clip = std::move(clip);
    return true;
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
