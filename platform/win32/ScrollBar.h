// The scroll bars a window has of its own (WS_HSCROLL, WS_VSCROLL): a range, a page, a position and, while
// the thumb is dragged, a track position. A bar shows while its style bit is set; giving it a range of one
// value hides it (the bit is cleared) and a larger range shows it again, and either change moves the
// client-area edge, so the window hears WM_SIZE. Bars are drawn in the strip beside the client area, with
// arrows, track and thumb.
//
// A press on a bar is followed by the window system until the button is released, the way a user works a
// bar: an arrow sends SB_LINEUP / SB_LINEDOWN at once and again while it is held (first after 400 ms, then
// every 50 ms); the track beside the thumb sends SB_PAGEUP / SB_PAGEDOWN the same way while the thumb has
// not reached the mouse; the thumb sends SB_THUMBTRACK at the position under the mouse on every move and
// SB_THUMBPOSITION on release. Every release ends with SB_ENDSCROLL. The messages are WM_VSCROLL and
// WM_HSCROLL, sent to the window with a zero lParam.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// The page is clamped to the range's size and the position to [min, max - max(page - 1, 0)]. Returns the
// position. Only SB_HORZ and SB_VERT exist (a bar control is not a window of its own here).
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
// SIF_TRACKPOS reads the thumb's position while it is dragged, the position otherwise.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// Returns the previous position.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
// SB_BOTH shows or hides both bars.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

namespace win32 {

// Where a bar and its parts lie, in window coordinates (the window rectangle's top-left corner is 0, 0);
// all empty when the bar does not show. The thumb is empty when the track is too short for it.
struct ScrollBarLayout {
    RECT Bar;
    RECT ArrowUp;   // up or left
    RECT ArrowDown; // down or right
    RECT Thumb;
};

ScrollBarLayout GetScrollBarLayout(HWND hwnd, int bar);

} // namespace win32
