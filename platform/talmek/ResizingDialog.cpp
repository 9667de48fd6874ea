/*
 * Lets the user resize a dialog by dragging its frame, and places the registered controls for
 * every new size. AllowSizing has to come first: it fixes the smallest window and the starting
 * client size, and AddControl records a control's rectangle against that size. A press on the
 * frame starts a drag in OnNcLButtonDownMessage, and Track turns mouse positions into a window
 * rectangle. Setting that rectangle brings OnSize, which lays out the controls. m_dragHit is
 * nonzero while a drag runs.
 */
#include "platform/talmek/ResizingDialog.h"

#include <algorithm>

#include "platform/mfc/WinApp.h"
#include "platform/win32/Input.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Window.h"

IMPLEMENT_DYNAMIC(CResizingDialog, CDialog)

BEGIN_MESSAGE_MAP(CResizingDialog, CDialog)
ON_WM_SIZE()
ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDownMessage)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {

// One axis of a control for a growth of the dialog's client area.
void PlaceAxis(LONG& low, LONG& high, int type, int grow) {
    // For a control from 110 to 150 and a growth of 60, moving gives 170 to 210 and stretching
    // gives 110 to 210.
    if (type == CResizingDialog::kSizeMove) low += grow;
    if (type == CResizingDialog::kSizeMove || type == CResizingDialog::kSizeResize) high += grow;
    // Stretching 20 to 60 by -50 would end at 10; the far edge stops at 20, an empty control and
    // not an inverted one.
    high = std::max(high, low);
}

bool MovesLeft(LRESULT hit) {
    return hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
}
bool MovesRight(LRESULT hit) {
    return hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
}
bool MovesTop(LRESULT hit) {
    return hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
}
bool MovesBottom(LRESULT hit) {
    return hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
}

} // namespace

CResizingDialog::CResizingDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CResizingDialog::~CResizingDialog() = default;

void CResizingDialog::AllowSizing(int horizontal, int vertical) {
    if (!m_hWnd) return;
    m_sizableX = horizontal == kSizeResize;
    m_sizableY = vertical == kSizeResize;
    CRect window, client;
    GetClientRect(&client);
    // The frame gets its sizing borders first, the window growing by them so that the controls keep their
    // room: the smallest size is the window with them.
    if ((m_sizableX || m_sizableY) && !(GetStyle() & WS_THICKFRAME)) {
        ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
        CRect thinner;
        GetClientRect(&thinner);
        GetWindowRect(&window);
        // If the borders cut the client width from 300 to 292, the window is made 8 wider. The
        // zeros are ignored because of SWP_NOMOVE.
        SetWindowPos(nullptr, 0, 0, window.Width() + client.Width() - thinner.Width(),
                     window.Height() + client.Height() - thinner.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(&client);
    }
    GetWindowRect(&window);
    // Track compares window rectangles, so the minimum is the outer size; the controls are
    // measured against the client size.
    m_minimum = CSize(window.Width(), window.Height());
    m_startClient = CSize(client.Width(), client.Height());
    // Set last, so that on a first call the resize above does not lay anything out against an
    // unset starting size.
    m_sizingInitialized = true;
}

bool CResizingDialog::AddControl(int id, int horizontal, int vertical, bool repaint) {
    if (!m_sizingInitialized || !m_hWnd) return false;
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control) return false;
    Control c;
    c.id = id;
    c.horizontal = horizontal;
    c.vertical = vertical;
    c.repaint = repaint;
    ::GetWindowRect(control, &c.start);
    ScreenToClient(&c.start);
    m_controls.push_back(c);
    return true;
}

void CResizingDialog::SetDialogIcon(HICON icon) {
    if (!icon)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
            WNDCLASSEX wc;
            if (::GetClassInfoEx(nullptr, win32::GetClassName(main->m_hWnd).c_str(), &wc)) icon = wc.hIcon;
        }
    // With no icon given and no main window to take one from, this stores null.
    m_hIcon = icon;
}

CRect CResizingDialog::PlaceFor(int id, int clientWidth, int clientHeight) const {
    for (const Control& c : m_controls)
        if (c.id == id) {
            // Worked out from the starting rectangle and not from the present one, so a control
            // returns exactly to its place when the dialog does. If an id was registered twice,
            // the first entry counts.
            CRect r = c.start;
            PlaceAxis(r.left, r.right, c.horizontal, clientWidth - m_startClient.cx);
            PlaceAxis(r.top, r.bottom, c.vertical, clientHeight - m_startClient.cy);
            return r;
        }
    return CRect();
}

void CResizingDialog::LayOut() {
    CRect client;
    GetClientRect(&client);
    for (const Control& c : m_controls)
        if (HWND control = ::GetDlgItem(m_hWnd, c.id)) {
            const CRect r = PlaceFor(c.id, client.Width(), client.Height());
            ::MoveWindow(control, r.left, r.top, r.Width(), r.Height(), c.repaint);
            if (c.repaint) ::InvalidateRect(control, nullptr, TRUE);
        }
}

void CResizingDialog::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (m_sizingInitialized && nType != SIZE_MINIMIZED) LayOut();
}

LRESULT CResizingDialog::OnNcLButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    const auto hit = static_cast<LRESULT>(wParam);
    const bool horizontal = MovesLeft(hit) || MovesRight(hit), vertical = MovesTop(hit) || MovesBottom(hit);
    // An edge needs its own axis to be sizable; otherwise the press goes to the default handling.
    // A corner starts a drag regardless, and Track holds the fixed axis still.
    if (!m_sizingInitialized || (!horizontal && !vertical) || (horizontal && !m_sizableX && !vertical) ||
        (vertical && !m_sizableY && !horizontal))
        return Default();
    m_dragHit = hit;
    // A non-client press reports screen coordinates, which is why the mouse handlers convert their
    // points before calling Track.
    m_dragStart = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    GetWindowRect(&m_dragRect);
    // Keeps mouse moves coming once the pointer leaves the dialog. Returning without Default keeps
    // the system's own sizing loop from starting as well.
    SetCapture();
    return 0;
}

void CResizingDialog::Track(CPoint screen) {
    // Offsets run from the press and apply to the rectangle of that moment, so successive moves do
    // not add up.
    const int dx = m_sizableX ? screen.x - m_dragStart.x : 0, dy = m_sizableY ? screen.y - m_dragStart.y : 0;
    CRect r = m_dragRect;
    // The opposite edge stays put at the limit. With 100 to 400 and a minimum of 200, dragging the
    // left edge by 250 stops it at 200; dragging the right edge by -250 stops it at 300.
    if (MovesLeft(m_dragHit)) r.left = std::min(r.left + dx, r.right - m_minimum.cx);
    if (MovesRight(m_dragHit)) r.right = std::max(r.right + dx, r.left + m_minimum.cx);
    if (MovesTop(m_dragHit)) r.top = std::min(r.top + dy, r.bottom - m_minimum.cy);
    if (MovesBottom(m_dragHit)) r.bottom = std::max(r.bottom + dy, r.top + m_minimum.cy);
    // A top-level dialog is placed in screen coordinates, a child one in its parent's.
    if (HWND parent = ::GetParent(m_hWnd); parent && (GetStyle() & WS_CHILD)) {
        // GetParent also returns the owner of a popup, hence the test for WS_CHILD.
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ::ScreenToClient(parent, &corners[0]);
        ::ScreenToClient(parent, &corners[1]);
        r = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CResizingDialog::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_dragHit || ::GetCapture() != m_hWnd) return CDialog::OnMouseMove(nFlags, point);
    ClientToScreen(&point);
    Track(point);
}

void CResizingDialog::OnLButtonUp(UINT nFlags, CPoint point) {
    if (!m_dragHit || ::GetCapture() != m_hWnd) return CDialog::OnLButtonUp(nFlags, point);
    ClientToScreen(&point);
    // The button may come up at a point that no move reported, so the final position is applied
    // too.
    Track(point);
    // ReleaseCapture sends WM_CAPTURECHANGED, so OnCaptureChanged runs inside that call, with the
    // drag already over.
    m_dragHit = 0;
    ::ReleaseCapture();
}

void CResizingDialog::OnCaptureChanged(CWnd* pWnd) {
    // Losing the capture in mid-drag ends the drag, and the dialog keeps the size it last had.
    m_dragHit = 0;
    CDialog::OnCaptureChanged(pWnd);
}
