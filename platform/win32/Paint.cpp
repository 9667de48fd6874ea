// Update regions and the paint cycle. The device-context side of painting (the DC BeginPaint returns and
// the background erase) is in WindowDC.cpp.
#include "platform/win32/Paint.h"

#include <algorithm>

#include "platform/win32/Gdi.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;

namespace {

// Tracks what each window still has to paint and runs the paint cycle over it. InvalidateRect,
// ValidateRect and RedrawWindow all change the update region and its flags through Apply, which
// cuts rectangles to the client area with Clip. UpdateWindow sends the paint when something is
// due; BeginPaint then moves the update region into PaintRegion, where it stays until EndPaint.
// Handlers run by a sent message may destroy the window, so a Window pointer has to be fetched
// again with Find before it is used after a send.
RECT Clip(const Window& w, const RECT* rect) {
    const RECT client = ClientRectOf(w);
    if (!rect) return client;
    return {std::max(rect->left, client.left), std::max(rect->top, client.top),
            std::min(rect->right, client.right), std::min(rect->bottom, client.bottom)};
}

// Invalidation comes before validation, so when flags hold both, the validated area ends up clean.
// The desktop keeps no region of its own and only passes the call down to its children.
void Apply(HWND hwnd, const RECT* rect, UINT flags, bool recurse) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (!w->IsDesktop) {
        const RECT r = Clip(*w, rect);
        if (flags & RDW_INVALIDATE) {
            w->Update.Unite(r);
            if (flags & RDW_ERASE) w->ErasePending = true;
        }
        if (flags & RDW_INTERNALPAINT) w->InternalPaint = true;
        if (flags & RDW_VALIDATE) {
            if (rect)
                w->Update.Subtract(r);
            else
                w->Update.Clear();
            if (flags & RDW_NOERASE) w->ErasePending = false;
            // Once nothing is left to paint, a pending erase has no area to act on, so it is
            // dropped even without RDW_NOERASE.
            if (w->Update.IsEmpty()) w->ErasePending = false;
        }
        if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
    }
    if (!recurse) return;
    const std::vector<HWND> children = w->Children;
    for (HWND c : children) {
        Window* cw = Find(c);
        if (!cw) continue;
        // Under the desktop a rectangle is not passed on: each top-level window is taken whole.
        if (!rect || w->IsDesktop) {
            Apply(c, nullptr, flags, true);
            continue;
        }
        // The child's client coordinates are the parent's shifted by the child's client origin.
        const int dx = cw->Rect.left + cw->Client.left, dy = cw->Rect.top + cw->Client.top;
        // With the child's Rect.left at 50 and Client.left at 3, dx is 53, so a parent span of 60
        // to 100 becomes 7 to 47 in the child.
        const RECT inChild{rect->left - dx, rect->top - dy, rect->right - dx, rect->bottom - dy};
        const RECT clipped = Clip(*cw, &inChild);
        // Clip gives right <= left or bottom <= top when the two do not overlap, and such a child
        // is skipped with its whole subtree. The unclipped rectangle goes down, as Apply clips it
        // again.
        if (clipped.right > clipped.left && clipped.bottom > clipped.top) Apply(c, &inChild, flags, true);
    }
}

void UpdateTree(HWND hwnd, bool recurse) {
    UpdateWindow(hwnd);
    if (!recurse) return;
    Window* w = Find(hwnd);
    if (!w) return;
    // The parent paints before its children. Their list is copied because a paint handler may add
    // or destroy windows during the loop; a child gone by then fails its own Find.
    const std::vector<HWND> children = w->Children;
    for (HWND c : children)
        UpdateTree(c, true);
}

void EraseNow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->ErasePending || w->Update.IsEmpty() || !Visible(*w)) return;
    const HDC dc = OpenPaintDC(hwnd);
    const LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ClosePaintDC(hwnd, dc);
    // A zero answer leaves the erase pending, so BeginPaint will ask again. The update region is
    // untouched, and WM_PAINT is still due.
    if (Window* after = Find(hwnd); after && erased) after->ErasePending = false;
}

} // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // Without a window, rect and erase are ignored: every top-level window and its children are
    // invalidated whole, with an erase.
    if (!hwnd) return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Apply(hwnd, rect, RDW_INVALIDATE | (erase ? RDW_ERASE : 0), false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->PaintHandled = true;
    // Only a full validation also cancels a requested internal paint; after a partial one
    // UpdateWindow may still send WM_PAINT.
    Apply(hwnd, rect, RDW_VALIDATE | (rect ? 0 : RDW_NOINTERNALPAINT | RDW_NOERASE), false);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // InternalPaint lets a paint go out with an empty update region. The answer is TRUE even when
    // nothing was sent.
    if (!w->IsDesktop && Visible(*w) && (!w->Update.IsEmpty() || w->InternalPaint)) SendPaint(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    if (region && GetObjectType(region) != OBJ_REGION) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!hwnd) hwnd = GetDesktopWindow();
    if (!Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // RDW_NOCHILDREN wins when both flags are given.
    const bool children = (flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN);
    if (region) {
        // A region is the union of its rectangles; an empty one touches nothing.
        for (const RECT& r : win32::RegionOf(region).Rects())
            Apply(hwnd, &r, flags, children);
    } else {
        Apply(hwnd, rect, flags, children);
    }
    // Erasing comes first, so a background the handler has erased is not asked for again by
    // BeginPaint. It covers this window alone, whereas the update below may go through its
    // children.
    if (flags & RDW_ERASENOW) EraseNow(hwnd);
    if (flags & RDW_UPDATENOW) UpdateTree(hwnd, children);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (erase) EraseNow(hwnd);
    w = Find(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->Update.Bounds();
    return w->Update.IsEmpty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = Find(hwnd);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    w->PaintHandled = true;
    w->Painting = true;
    // The region is saved before it is cleared and before the DC is opened, since drawing is
    // clipped to PaintRegion.
    w->PaintRegion = w->Update;
    ps->rcPaint = w->Update.Bounds();
    const bool erase = w->ErasePending;
    // Cleared before WM_ERASEBKGND is sent, so an area invalidated by the erase handler survives
    // for the next paint.
    w->Update.Clear();
    w->ErasePending = false;
    w->InternalPaint = false;
    ps->hdc = OpenPaintDC(hwnd);
    if (erase)
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    ClosePaintDC(hwnd, ps ? ps->hdc : nullptr);
    w->Painting = false;
    w->PaintRegion.Clear();
    return TRUE;
}

namespace win32 {

Region GetUpdateRegion(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->Update : Region();
}

Region GetPaintRegion(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->Painting ? w->PaintRegion : Region();
}

} // namespace win32
