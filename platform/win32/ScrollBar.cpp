// A window's own scroll bars: their state, their place beside the client area, their faces, and the
// following of a press on them.
#include "platform/win32/ScrollBar.h"

#include <algorithm>

#include "platform/win32/Controls.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;

namespace {

// Keeps the state of a window's own scroll bars and turns mouse presses on them into WM_HSCROLL
// and WM_VSCROLL. SetScrollInfo stores range, page and position in the window, normalises them and
// shows or hides the bar. Painting and hit testing both derive their geometry from AxisOf, so what
// is drawn and what is hit agree. StartScrollTrack records a press in the shared S().Track and
// captures the mouse; RouteToScrollTrack and the Repeat timer then drive it until EndTrack clears
// it. The notified window moves the position itself by setting it.
enum Part { NoPart = 0, ArrowUp, ArrowDown, PageUp, PageDown, Thumb };

// Milliseconds: a held part waits 400 before its first repeat and then steps every 50.
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 50;
// Least length in pixels of a proportional thumb, so a tiny page in a huge range can still be
// grabbed.
constexpr int kMinThumb = 8;

bool IsVertical(int bar) {
    return bar == SB_VERT;
}

// Null for a missing window, the desktop, and any bar other than SB_VERT or SB_HORZ; callers treat
// that as an invalid parameter.
ScrollBarState* StateOf(Window* w, int bar) {
    if (!w || w->IsDesktop) return nullptr;
    if (bar == SB_VERT) return &w->VScroll;
    if (bar == SB_HORZ) return &w->HScroll;
    return nullptr;
}

DWORD StyleBit(bool vertical) {
    return vertical ? WS_VSCROLL : WS_HSCROLL;
}

// The highest position that still shows a full page: range 0 to 99 with page 10 gives 90. Pages 0
// and 1 both give Max, and the result is not below Min.
int LastPos(const ScrollBarState& st) {
    return std::max(st.Min, st.Max - std::max(static_cast<int>(st.Page) - 1, 0));
}

// The size is computed in 64 bits because a range across all of int would overflow. The page must
// be capped before the positions are clamped, since LastPos depends on it: range 0 to 99 with page
// 200 becomes page 100, which leaves 0 as the only position.
void Normalise(ScrollBarState& st) {
    const int64_t size = int64_t{st.Max} - st.Min + 1;
    if (size <= 0)
        st.Page = 0;
    else if (st.Page > size)
        st.Page = static_cast<UINT>(size);
    st.Pos = std::clamp(st.Pos, st.Min, LastPos(st));
    st.TrackPos = std::clamp(st.TrackPos, st.Min, LastPos(st));
}

bool Shows(const Window& w, bool vertical) {
    return (w.Style & StyleBit(vertical)) != 0;
}

// Shows or hides a bar; the client area follows and the window hears WM_SIZE.
void SetShown(HWND hwnd, bool vertical, bool show) {
    Window* w = Find(hwnd);
    // Leaving when nothing changes avoids a needless frame change and the messages it brings.
    if (!w || Shows(*w, vertical) == show) return;
    if (show)
        w->Style |= StyleBit(vertical);
    else
        w->Style &= ~StyleBit(vertical);
    // Neither moves nor sizes the window; SWP_FRAMECHANGED alone has the client area worked out
    // anew for the changed style. Window code can run during this call.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Along the bar's axis: a bar lies from Start to End with its track between the arrows.
struct Axis {
    int Start = 0, End = 0;
    int TrackStart = 0, TrackEnd = 0;
    int ThumbStart = 0, ThumbLength = 0; // 0 length: no thumb
};

// In window coordinates, like Client itself. The bar lies just outside the client area, to its
// right or below it.
RECT BarRect(const Window& w, bool vertical) {
    const RECT c = w.Client;
    if (vertical) return {c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    return {c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

// Example: a vertical bar 200 pixels long with 16-pixel arrows has a track of 168. With range 0 to
// 99, page 25 and position 50, the thumb is 168 * 25 / 100 = 42 long, the last position is 75, and
// the thumb starts at 16 + 126 * 50 / 75 = 100.
Axis AxisOf(const Window& w, bool vertical) {
    const ScrollBarState& st = vertical ? w.VScroll : w.HScroll;
    const RECT r = BarRect(w, vertical);
    Axis a;
    a.Start = vertical ? r.top : r.left;
    a.End = vertical ? r.bottom : r.right;
    const int length = a.End - a.Start;
    // On a bar too short for both arrows each gets half, so they do not overlap.
    const int arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
    a.TrackStart = a.Start + arrow;
    a.TrackEnd = a.End - arrow;
    const int track = a.TrackEnd - a.TrackStart;
    const int last = LastPos(st);
    // This exit also keeps the division for ThumbStart below from dividing by zero.
    if (last <= st.Min || track <= 0) return a; // nothing to scroll: no thumb
    int thumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    // Without a page the thumb has the system's fixed size; with one its share of the track equals
    // the page's share of the range.
    if (st.Page > 0) {
        const int64_t size = int64_t{st.Max} - st.Min + 1;
        thumb = std::max(kMinThumb, static_cast<int>(int64_t{track} * st.Page / size));
    }
    if (thumb >= track) return a;
    // During a drag the thumb follows TrackPos, while Pos keeps its value until the window sets
    // it.
    const int pos = st.Tracking ? st.TrackPos : st.Pos;
    a.ThumbLength = thumb;
    a.ThumbStart =
        a.TrackStart + static_cast<int>(int64_t{track - thumb} * (pos - st.Min) / (int64_t{last} - st.Min));
    return a;
}

RECT Span(const RECT& bar, bool vertical, int from, int to) {
    if (vertical) return {bar.left, from, bar.right, to};
    return {from, bar.top, to, bar.bottom};
}

win32::ScrollBarLayout LayoutOf(const Window& w, bool vertical) {
    win32::ScrollBarLayout l{};
    // A hidden bar yields empty rectangles, and callers take an empty Bar to mean there is nothing
    // to draw.
    if (!Shows(w, vertical)) return l;
    const Axis a = AxisOf(w, vertical);
    l.Bar = BarRect(w, vertical);
    l.ArrowUp = Span(l.Bar, vertical, a.Start, a.TrackStart);
    l.ArrowDown = Span(l.Bar, vertical, a.TrackEnd, a.End);
    if (a.ThumbLength > 0) l.Thumb = Span(l.Bar, vertical, a.ThumbStart, a.ThumbStart + a.ThumbLength);
    return l;
}

bool Inside(const RECT& r, POINT p) {
    // Right and bottom edges are exclusive, so adjoining parts do not both claim a pixel.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The part of a bar under a point in window coordinates.
Part PartAt(const Window& w, bool vertical, POINT p) {
    if (!Shows(w, vertical)) return NoPart;
    const RECT bar = BarRect(w, vertical);
    if (!Inside(bar, p)) return NoPart;
    const Axis a = AxisOf(w, vertical);
    const int v = vertical ? p.y : p.x;
    if (v < a.TrackStart) return ArrowUp;
    if (v >= a.TrackEnd) return ArrowDown;
    // Without a thumb the track does not react, though the arrows still do.
    if (a.ThumbLength == 0) return NoPart;
    if (v < a.ThumbStart) return PageUp;
    if (v >= a.ThumbStart + a.ThumbLength) return PageDown;
    return Thumb;
}

// Serves both directions, because the horizontal codes have the same values as the vertical ones.
// Meant for arrows and track parts; the thumb has codes of its own.
WORD CodeOf(Part part) {
    switch (part) {
    case ArrowUp:
        return SB_LINEUP;
    case ArrowDown:
        return SB_LINEDOWN;
    case PageUp:
        return SB_PAGEUP;
    default:
        return SB_PAGEDOWN;
    }
}

void Notify(HWND hwnd, bool vertical, WORD code, int pos = 0) {
    // The message carries only 16 bits of the position: 70000 arrives as 4464, so a window with a
    // larger range must read SIF_TRACKPOS from GetScrollInfo. An lParam of 0 marks a window's own
    // bar as opposed to a control. The call is synchronous, so the handler may change or destroy
    // the window before it returns.
    SendMessage(hwnd, vertical ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(code, static_cast<WORD>(static_cast<SHORT>(pos))), 0);
}

HBRUSH TrackBrush() {
    // The classic track: face and highlight colours in a one-pixel checker.
    const uint32_t face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    auto pixel = [](COLORREF c) { return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c)); };
    const uint32_t bits[4] = {pixel(light), pixel(face), pixel(face), pixel(light)};
    const HBITMAP pattern = CreateBitmap(2, 2, 1, 32, bits);
    const HBRUSH brush = CreatePatternBrush(pattern);
    // The brush does not depend on the bitmap after its creation. The brush itself belongs to the
    // caller, who must delete it.
    DeleteObject(pattern);
    return brush;
}

void PaintBar(HDC dc, const Window& w, bool vertical) {
    const win32::ScrollBarLayout l = LayoutOf(w, vertical);
    if (l.Bar.right <= l.Bar.left || l.Bar.bottom <= l.Bar.top) return;
    const ScrollTrack& t = S().Track;
    const bool mine = t.Hwnd == w.Handle && t.Vertical == vertical;
    // The part looks pressed only while the mouse is over it; dragging off releases the look
    // without ending the press.
    const bool held = mine && PartAt(w, vertical, t.Mouse) == t.Part;
    const ScrollBarState& st = vertical ? w.VScroll : w.HScroll;
    // A bar can be visible with nothing to scroll, for instance when the page covers the whole
    // range. Its arrows are then drawn inactive.
    const bool scrolls = LastPos(st) > st.Min;

    auto arrow = [&](RECT r, UINT dir, Part part) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        const bool pushed = held && t.Part == part;
        DrawFrameControl(dc, &r, DFC_SCROLL,
                         dir | (pushed ? DFCS_PUSHED | DFCS_FLAT : 0u) | (scrolls ? 0u : DFCS_INACTIVE));
    };
    arrow(l.ArrowUp, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, ArrowUp);
    arrow(l.ArrowDown, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, ArrowDown);

    const Axis a = AxisOf(w, vertical);
    const RECT track = Span(l.Bar, vertical, a.TrackStart, a.TrackEnd);
    if (track.right > track.left && track.bottom > track.top) {
        const HBRUSH brush = TrackBrush();
        FillRect(dc, &track, brush);
        DeleteObject(brush);
    }
    if (a.ThumbLength > 0) {
        // Darkens the stretch of track between the arrow and the thumb on the side being held.
        if (held && (t.Part == PageUp || t.Part == PageDown)) {
            const RECT pressed = t.Part == PageUp
                                     ? Span(l.Bar, vertical, a.TrackStart, a.ThumbStart)
                                     : Span(l.Bar, vertical, a.ThumbStart + a.ThumbLength, a.TrackEnd);
            FillRect(dc, &pressed, GetSysColorBrush(COLOR_3DDKSHADOW));
        }
        RECT thumb = l.Thumb;
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

// Pass release as false when the capture has already gone elsewhere or the window is missing.
void EndTrack(bool release) {
    auto& s = S();
    ScrollTrack t = s.Track;
    // Cleared before the capture is released, because ReleaseCapture makes the window hear
    // WM_CAPTURECHANGED, and code run from there must find no press in progress.
    s.Track = ScrollTrack{};
    if (t.Timer) KillTimer(nullptr, t.Timer);
    Window* w = Find(t.Hwnd);
    // From here the thumb is drawn at Pos again, so it jumps back if the window did not adopt the
    // dragged position.
    if (w) (t.Vertical ? w->VScroll : w->HScroll).Tracking = false;
    if (release && GetCapture() == t.Hwnd) ReleaseCapture();
    if (w) PaintScrollBars(t.Hwnd);
}

// Repeats the step of a held arrow or track part while the mouse stays on that part.
void Repeat(HWND, UINT, UINT_PTR, DWORD) {
    ScrollTrack& t = S().Track;
    Window* w = Find(t.Hwnd);
    if (!w || GetCapture() != t.Hwnd) {
        EndTrack(false);
        return;
    }
    // Setting the same timer id again replaces its interval, which turns the long first delay into
    // the short one.
    SetTimer(nullptr, t.Timer, kRepeat, &Repeat);
    // The timer keeps running while the mouse is elsewhere, so stepping resumes when it comes back
    // to the part.
    if (PartAt(*w, t.Vertical, t.Mouse) != t.Part) return;
    // Copied because the handler may end the press, which resets the track that t refers to.
    const HWND hwnd = t.Hwnd;
    const bool vertical = t.Vertical;
    Notify(hwnd, vertical, CodeOf(static_cast<Part>(t.Part)));
    PaintScrollBars(hwnd);
}

int AlongAxis(POINT p, bool vertical) {
    return vertical ? p.y : p.x;
}

// The position the thumb stands for when its start lies at `thumbStart` along the bar.
int PosForThumb(const Window& w, bool vertical, int thumbStart) {
    const ScrollBarState& st = vertical ? w.VScroll : w.HScroll;
    const Axis a = AxisOf(w, vertical);
    // The inverse of the thumb placement in AxisOf. With 126 pixels of room and positions 0 to 75,
    // an offset of 84 gives (84 * 75 + 63) / 126 = 50; adding half the room rounds to the nearest
    // position.
    const int room = a.TrackEnd - a.TrackStart - a.ThumbLength;
    if (room <= 0) return st.Pos;
    const int offset = std::clamp(thumbStart - a.TrackStart, 0, room);
    return st.Min + static_cast<int>((int64_t{offset} * (int64_t{LastPos(st)} - st.Min) + room / 2) / room);
}

} // namespace

namespace win32::detail {

void PaintScrollBars(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->IsDesktop || !Visible(*w)) return;
    const bool v = Shows(*w, true), h = Shows(*w, false);
    if (!v && !h) return;
    // The bars lie outside the client area, so a client DC could not reach them.
    const HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    if (v) PaintBar(dc, *w, true);
    if (h) PaintBar(dc, *w, false);
    // With both bars showing, the square where they meet belongs to neither and is filled
    // separately.
    if (v && h) {
        const RECT vr = BarRect(*w, true), hr = BarRect(*w, false);
        const RECT corner{vr.left, hr.top, vr.right, hr.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(hwnd, dc);
}

void StartScrollTrack(HWND hwnd, bool vertical, POINT screen) {
    Window* w = Find(hwnd);
    if (!w) return;
    // A press that is still recorded is ended first, so that its timer and Tracking flag do not
    // linger.
    if (S().Track.Hwnd) EndTrack(true);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // From screen to window coordinates, the system in which the bars are laid out.
    const POINT p{screen.x - wr.left, screen.y - wr.top};
    const Part part = PartAt(*w, vertical, p);
    if (part == NoPart) return;
    ScrollTrack t;
    t.Hwnd = hwnd;
    t.Vertical = vertical;
    t.Part = part;
    t.Mouse = p;
    ScrollBarState& st = vertical ? w->VScroll : w->HScroll;
    if (part == Thumb) {
        // Remembers how far into the thumb the press landed. Without it the thumb's start would
        // jump to the mouse at the first move.
        t.ThumbGrab = AlongAxis(p, vertical) - AxisOf(*w, vertical).ThumbStart;
        st.TrackPos = st.Pos;
        st.Tracking = true;
    }
    // The press is stored and the mouse captured before the first notification, since the handler
    // may run code that looks at either, and Repeat gives up without the capture.
    S().Track = t;
    SetCapture(hwnd);
    if (part != Thumb) {
        // The timer belongs to no window, so its generated id must be kept for EndTrack to stop
        // it.
        S().Track.Timer = SetTimer(nullptr, 0, kFirstRepeat, &Repeat);
        Notify(hwnd, vertical, CodeOf(part));
    }
    PaintScrollBars(hwnd);
}

// True means the bar has used the message and it should go no further. Wheel messages and
// everything outside the mouse range are left to the window.
bool RouteToScrollTrack(const MSG& msg) {
    ScrollTrack& t = S().Track;
    if (!t.Hwnd) return false;
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST || msg.message == WM_MOUSEWHEEL)
        return false;
    Window* w = Find(t.Hwnd);
    // The window has gone or something else took the capture: the press is dropped without
    // releasing a capture that is no longer its own.
    if (!w || msg.hwnd != t.Hwnd || GetCapture() != t.Hwnd) {
        EndTrack(false);
        return false;
    }
    // Captured mouse messages come in client coordinates.
    t.Mouse = {GET_X_LPARAM(msg.lParam) + w->Client.left, GET_Y_LPARAM(msg.lParam) + w->Client.top};
    const HWND hwnd = t.Hwnd;
    const bool vertical = t.Vertical;
    ScrollBarState& st = vertical ? w->VScroll : w->HScroll;
    if (msg.message == WM_MOUSEMOVE) {
        if (t.Part == Thumb) {
            const int pos = PosForThumb(*w, vertical, AlongAxis(t.Mouse, vertical) - t.ThumbGrab);
            // Several pixels may stand for one position, so the window is told only when the
            // position really changes.
            if (pos != st.TrackPos) {
                st.TrackPos = pos;
                PaintScrollBars(hwnd);
                Notify(hwnd, vertical, SB_THUMBTRACK, pos);
            }
        } else {
            // Repainting lets the part show as pressed or released when the mouse crosses its
            // edge.
            PaintScrollBars(hwnd);
        }
        return true;
    }
    if (msg.message == WM_LBUTTONUP) {
        // Sent while Tracking is still set, so a handler asking for SIF_TRACKPOS gets the dragged
        // position.
        if (t.Part == Thumb) Notify(hwnd, vertical, SB_THUMBPOSITION, st.TrackPos);
        EndTrack(true);
        // Comes last, when the press is already cleared. It uses the copies of handle and
        // direction, since EndTrack has reset t.
        Notify(hwnd, vertical, SB_ENDSCROLL);
        return true;
    }
    return true; // other buttons wait until the bar lets go
}

} // namespace win32::detail

// A scroll-bar control answers for SB_CTL itself.
static bool IsBarControl(HWND hwnd, int bar) {
    return bar == SB_CTL && win32::GetClassName(hwnd) == "SCROLLBAR";
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    if (IsBarControl(hwnd, bar))
        return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    Window* w = Find(hwnd);
    ScrollBarState* st = StateOf(w, bar);
    if (!st || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool vertical = IsVertical(bar);
    if (info->fMask & SIF_RANGE) {
        st->Min = info->nMin;
        // A maximum below the minimum is raised to it, which leaves a range of one position.
        st->Max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) st->Page = info->nPage;
    if (info->fMask & SIF_POS) st->Pos = info->nPos;
    // Runs after all masked fields are stored, so the order of the mask bits does not matter.
    // Asking for position 95 in 0 to 99 with page 10 stores and returns 90.
    Normalise(*st);
    // Read now because showing or hiding the bar sends messages whose handlers may alter this
    // state.
    const int pos = st->Pos;
    if (info->fMask & SIF_RANGE) {
        // Only a call that sets the range changes visibility. An empty range hides the bar unless
        // SIF_DISABLENOSCROLL asks to keep it.
        const bool wanted = st->Max > st->Min || (info->fMask & SIF_DISABLENOSCROLL);
        if (wanted != Shows(*w, vertical)) {
            SetShown(hwnd, vertical, wanted);
            return pos;
        }
    }
    if (redraw) PaintScrollBars(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    if (IsBarControl(hwnd, bar))
        return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    ScrollBarState* st = StateOf(Find(hwnd), bar);
    if (!st || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->fMask & SIF_RANGE) {
        info->nMin = st->Min;
        info->nMax = st->Max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = st->Page;
    if (info->fMask & SIF_POS) info->nPos = st->Pos;
    // Outside a drag the track position reads the same as the position.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = st->Tracking ? st->TrackPos : st->Pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (IsBarControl(hwnd, bar))
        return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    ScrollBarState* st = StateOf(Find(hwnd), bar);
    if (!st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Returns the position before the change, unlike SetScrollInfo, which returns the resulting
    // one.
    const int old = st->Pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (IsBarControl(hwnd, bar)) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    ScrollBarState* st = StateOf(Find(hwnd), bar);
    // 0 can mean position 0 or an invalid window or bar; no error is set to tell them apart.
    return st ? st->Pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    if (!StateOf(Find(hwnd), bar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SCROLLINFO si;
    // Page and position are not in the mask, but normalising still fits both to the new range, and
    // the bar may appear or vanish.
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    ScrollBarState* st = StateOf(Find(hwnd), bar);
    if (!st || !minPos || !maxPos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *minPos = st->Min;
    *maxPos = st->Max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    // SB_HORZ is 0, SB_VERT 1, SB_CTL 2 and SB_BOTH 3, so the bounds together with the SB_CTL test
    // leave three valid values.
    if (!Find(hwnd) || bar == SB_CTL || bar < 0 || bar > SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // SetShown looks the window up anew each time, so the second call does nothing if handlers of
    // the first destroyed it.
    if (bar == SB_HORZ || bar == SB_BOTH) SetShown(hwnd, false, show != FALSE);
    if (bar == SB_VERT || bar == SB_BOTH) SetShown(hwnd, true, show != FALSE);
    return TRUE;
}

namespace win32 {

ScrollBarLayout GetScrollBarLayout(HWND hwnd, int bar) {
    Window* w = Find(hwnd);
    // Also covers a missing window, so the dereference below has a valid pointer. The result is
    // then a layout of empty rectangles, as for a hidden bar.
    if (!StateOf(w, bar)) return {};
    return LayoutOf(*w, IsVertical(bar));
}

} // namespace win32
