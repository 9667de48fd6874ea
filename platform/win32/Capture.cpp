// Window surfaces and pictures of windows. Each top-level window keeps the pixels of its whole window
// rectangle; children are mapped onto their part of it, so the drawing and GL layers only ever write into
// one picture per top-level window and a capture is a copy out of it.
#include "platform/win32/Capture.h"

#include <algorithm>

#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;

namespace {

bool OwnsSurface(const Window& w) {
    if (w.IsDesktop) return false;
    const Window* p = Find(w.Parent);
    return p && p->IsDesktop;
}

uint32_t PixelOf(COLORREF c) {
    return PixelRGB(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16));
}

// Where w's window rectangle starts in its top-level window, and that window; root is null when the chain
// of parents is broken.
POINT OriginInRoot(const Window& w, Window*& root) {
    root = nullptr;
    if (w.IsDesktop) return {0, 0};
    Window* p = Find(w.Parent);
    if (!p) return {0, 0};
    if (p->IsDesktop) {
        root = const_cast<Window*>(&w);
        return {0, 0};
    }
    const POINT o = OriginInRoot(*p, root);
    return {o.x + p->Client.left + w.Rect.left, o.y + p->Client.top + w.Rect.top};
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return {0, 0, 0, 0};
    return r;
}

// Copies the rectangle `from` of src into dst with from's top-left corner at `at`; whatever lies outside
// either picture is skipped.
void Blit(Picture& dst, POINT at, const Picture& src, const RECT& from) {
    const RECT in = Intersect(from, RECT{0, 0, src.Width, src.Height});
    const int dx = at.x - from.left, dy = at.y - from.top; // source to destination
    const RECT out = Intersect(RECT{in.left + dx, in.top + dy, in.right + dx, in.bottom + dy},
                               RECT{0, 0, dst.Width, dst.Height});
    for (int y = out.top; y < out.bottom; ++y)
        std::copy(src.Row(y - dy) + (out.left - dx), src.Row(y - dy) + (out.right - dx),
                  dst.Row(y) + out.left);
}

Picture CaptureRect(HWND hwnd, bool client) {
    POINT origin;
    Picture* surface = SurfaceOf(hwnd, origin);
    Window* w = Find(hwnd);
    if (!surface || !w) return {};
    RECT r = client ? w->Client : RECT{0, 0, w->Rect.right - w->Rect.left, w->Rect.bottom - w->Rect.top};
    r = {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
    Picture out(std::max(0, static_cast<int>(r.right - r.left)),
                std::max(0, static_cast<int>(r.bottom - r.top)));
    Blit(out, {0, 0}, *surface, r);
    return out;
}

Picture CaptureDesktop() {
    Window* d = Find(S().Desktop);
    Picture out(d->Rect.right - d->Rect.left, d->Rect.bottom - d->Rect.top,
                PixelOf(GetSysColor(COLOR_DESKTOP)));
    const std::vector<HWND> tops = d->Children;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = Find(*it);
        if (!w || !Visible(*w)) continue;
        POINT origin;
        const Picture* surface = SurfaceOf(*it, origin);
        if (!surface) continue;
        Blit(out, {w->Rect.left, w->Rect.top}, *surface, RECT{0, 0, surface->Width, surface->Height});
    }
    return out;
}

} // namespace

namespace win32::detail {

uint32_t SurfaceBackground(const Window& w) {
    const HBRUSH brush = w.Class ? w.Class->Background : nullptr;
    const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    // A class background may name a system colour as its index + 1.
    if (value >= 1 && value <= COLOR_MENUBAR + 1) return PixelOf(GetSysColor(static_cast<int>(value - 1)));
    COLORREF colour = 0;
    if (brush && SolidBrushColour(brush, colour)) return PixelOf(colour);
    return PixelRGB(255, 255, 255);
}

void SyncSurface(Window& w) {
    if (!OwnsSurface(w)) {
        if (!w.Surface.Pixels.empty() || w.Surface.Width || w.Surface.Height) w.Surface = Picture();
        return;
    }
    const int width = std::max(0, static_cast<int>(w.Rect.right - w.Rect.left));
    const int height = std::max(0, static_cast<int>(w.Rect.bottom - w.Rect.top));
    if (w.Surface.Width == width && w.Surface.Height == height &&
        w.Surface.Pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    Picture next(width, height, SurfaceBackground(w));
    Blit(next, {0, 0}, w.Surface, RECT{0, 0, w.Surface.Width, w.Surface.Height});
    w.Surface = std::move(next);
}

Picture* SurfaceOf(HWND hwnd, POINT& originInSurface) {
    originInSurface = {0, 0};
    Window* w = Find(hwnd);
    if (!w || w->IsDesktop) return nullptr;
    Window* root = nullptr;
    const POINT o = OriginInRoot(*w, root);
    if (!root) return nullptr;
    SyncSurface(*root);
    originInSurface = o;
    return &root->Surface;
}

RECT VisibleRectInSurface(HWND hwnd) {
    POINT origin;
    Picture* surface = SurfaceOf(hwnd, origin);
    Window* w = Find(hwnd);
    if (!surface || !w) return {0, 0, 0, 0};
    RECT r{origin.x, origin.y, origin.x + (w->Rect.right - w->Rect.left),
           origin.y + (w->Rect.bottom - w->Rect.top)};
    r = Intersect(r, RECT{0, 0, surface->Width, surface->Height});
    for (Window* p = Find(w->Parent); p && !p->IsDesktop; p = Find(p->Parent)) {
        POINT po;
        SurfaceOf(p->Handle, po);
        r = Intersect(r, RECT{po.x + p->Client.left, po.y + p->Client.top, po.x + p->Client.right,
                              po.y + p->Client.bottom});
    }
    return r;
}

} // namespace win32::detail

namespace win32 {

Picture CaptureWindow(HWND hwnd) {
    if (hwnd == S().Desktop) return CaptureDesktop();
    return CaptureRect(hwnd, false);
}

Picture CaptureClient(HWND hwnd) {
    if (hwnd == S().Desktop) return CaptureDesktop();
    return CaptureRect(hwnd, true);
}

} // namespace win32
