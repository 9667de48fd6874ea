/*
 * Passes view activation on to a hook with typed views, prints on a registered message, and saves
 * and restores where a view's frame stands. Writing and reading mirror each other: show state,
 * left, top, right and bottom go into a nested block in that order, in the coordinates of the
 * frame's parent. Reading checks the whole placement before it touches the window, so damaged data
 * changes nothing.
 */
#include "platform/talmek/VantrelView.h"

IMPLEMENT_DYNAMIC(CVantrelView, CView)
IMPLEMENT_DYNCREATE(CMDIVantrelChildWnd, CMDIChildWnd)

namespace {

// Larger than any desktop: a placement beyond it is damage, not a window position.
constexpr int32_t kMaxCoordinate = 1 << 20;

} // namespace

namespace {
// Registered again whenever it is asked for: a fresh window system forgets its registered messages.
UINT g_printMessage = 0;
} // namespace

BEGIN_MESSAGE_MAP(CVantrelView, CView)
ON_REGISTERED_MESSAGE(g_printMessage, OnPrintMsg)
END_MESSAGE_MAP()

UINT CVantrelView::PrintMessage() {
    // The message map refers to this variable, so the message reaches OnPrintMsg only after this
    // has run and stored the number; Windows gives the same number for the same string.
    g_printMessage = ::RegisterWindowMessage("VantrelPrint");
    return g_printMessage;
}

LRESULT CVantrelView::OnPrintMsg(WPARAM wParam, LPARAM) {
    DoFilePrint(wParam == 1);
    return 0;
}

void CVantrelView::OnActivateVantrelView(BOOL, CVantrelView*, CVantrelView*) {}

void CVantrelView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    // The casts give null for a view of another kind and for a null pointer, so an override of the
    // hook must accept null.
    OnActivateVantrelView(bActivate, dynamic_cast<CVantrelView*>(pActivateView),
                          dynamic_cast<CVantrelView*>(pDeactiveView));
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CVantrelView::WriteWindowPosition(io::CBlock_func& parent) const {
    CFrameWnd* frame = GetParentFrame();
    CWnd* wnd = frame ? static_cast<CWnd*>(frame) : const_cast<CVantrelView*>(this);
    if (!wnd->m_hWnd) return;
    CRect rect;
    wnd->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while MoveWindow takes a child's position in
    // its parent's client area.
    if (HWND parentWnd = ::GetParent(wnd->m_hWnd))
        ::MapWindowPoints(nullptr, parentWnd, reinterpret_cast<POINT*>(&rect), 2);
    const int32_t show =
        wnd->IsIconic() ? SW_SHOWMINIMIZED : (wnd->IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    io::CBlock_func placement(kPlacementName);
    placement << show << static_cast<int32_t>(rect.left) << static_cast<int32_t>(rect.top)
              << static_cast<int32_t>(rect.right) << static_cast<int32_t>(rect.bottom);
    parent << placement;
}

void CVantrelView::ReadWindowPosition(const io::CBlock_func& parent) {
    io::CBlock_func placement(kPlacementName);
    parent.Rewind();
    parent >> placement;
    if (!parent.GetStatus()) return;
    int32_t values[5] = {};
    placement.Rewind();
    for (int32_t& v : values) {
        placement >> v;
        if (!placement.GetStatus()) return;
    }
    const int32_t show = values[0], left = values[1], top = values[2], right = values[3], bottom = values[4];
    // With the edges all within 1048576 of zero, right - left and bottom - top cannot overflow.
    const bool sane = show >= SW_SHOWNORMAL && show <= SW_SHOWMAXIMIZED && right > left && bottom > top &&
                      left > -kMaxCoordinate && top > -kMaxCoordinate && right < kMaxCoordinate &&
                      bottom < kMaxCoordinate;
    if (!sane) return;
    CFrameWnd* frame = GetParentFrame();
    CWnd* wnd = frame ? static_cast<CWnd*>(frame) : this;
    if (!wnd->m_hWnd) return;
    // Restored first, so that the rectangle is given to a normal window; the saved show state
    // follows the move.
    if (wnd->IsZoomed() || wnd->IsIconic()) wnd->ShowWindow(SW_RESTORE);
    wnd->MoveWindow(left, top, right - left, bottom - top, TRUE);
    if (show != SW_SHOWNORMAL) wnd->ShowWindow(show);
}
