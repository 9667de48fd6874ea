// The colour button: its painting, its clicks and the colour dialog behind them.
#include "platform/talmek/ColorPickerBtn.h"

#include "platform/mfc/Dc.h"
#include "platform/win32/ColorDlg.h"
#include "platform/win32/Controls.h"
#include "platform/win32/Input.h"

// Paints a button with a colour swatch and turns clicks, Space and BM_CLICK into one call of
// PickColour, which runs the colour dialog and tells the parent. The mouse handlers share
// m_pressed, which lasts from press to release and also decides whether the button is drawn
// sunken. State changes only invalidate the control, and OnPaint redraws all of it from the
// current colour, press, focus and enabled state.
IMPLEMENT_DYNAMIC(CColorPickerBtn, CWnd)

BEGIN_MESSAGE_MAP(CColorPickerBtn, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KEYUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
ON_MESSAGE(BM_CLICK, OnClickMessage)
END_MESSAGE_MAP()

bool CColorPickerBtn::RegisterWindowClass() {
    WNDCLASSEX existing;
    // Registering the same name twice would fail, so a class that already exists counts as success
    // and the call can be repeated.
    if (GetClassInfoEx(nullptr, kClassName, &existing)) return true;
    WNDCLASSEX wc;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.lpszClassName = kClassName;
    return RegisterClassEx(&wc) != 0;
}

BOOL CColorPickerBtn::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!RegisterWindowClass()) return FALSE;
    return CWnd::Create(kClassName, "", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

void CColorPickerBtn::SetCurrentColor(COLORREF colour) {
    // Only the three colour bytes are kept, so 0x010000FF and 0x0000FF count as the same colour in
    // the comparison below.
    colour &= 0xFFFFFF;
    if (colour == m_colour) return;
    m_colour = colour;
    if (m_hWnd) Invalidate(FALSE);
}

bool CColorPickerBtn::PickColour() {
    if (!m_hWnd || !IsWindowEnabled()) return false;
    CHOOSECOLOR cc;
    HWND parent = ::GetParent(m_hWnd);
    // The dialog belongs to the parent when there is one, so that window is the one blocked while
    // it is open.
    cc.hwndOwner = parent ? parent : m_hWnd;
    cc.rgbResult = m_colour;
    cc.Flags = CC_RGBINIT | CC_ANYCOLOR | (m_customOpen ? CC_FULLOPEN : 0);
    if (!::ChooseColor(&cc)) return false;
    m_colour = cc.rgbResult & 0xFFFFFF;
    Invalidate(FALSE);
    // Paints the new colour at once, before the parent's handler runs; that handler may itself
    // take long or open a window.
    UpdateWindow();
    if (parent)
        ::SendMessage(parent, kColourChangedMessage, static_cast<WPARAM>(m_colour),
                      reinterpret_cast<LPARAM>(this));
    return true;
}

// ---- Painting --------------------------------------------------------------------------------------------

BOOL CColorPickerBtn::OnEraseBkgnd(CDC*) {
    // The paint covers the whole control.
    return TRUE;
}

void CColorPickerBtn::OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, kFaceColor);
    // Raised when up, sunken while pressed.
    const COLORREF light = RGB(255, 255, 255), dark = RGB(64, 64, 64);
    if (m_pressed)
        dc.Draw3dRect(&r, dark, light);
    else
        dc.Draw3dRect(&r, light, dark);
    const bool enabled = IsWindowEnabled() != FALSE;
    CRect swatch = r;
    swatch.DeflateRect(kSwatchInset, kSwatchInset);
    // The swatch moves one pixel right and down while pressed, in step with the sunken edge.
    if (m_pressed) swatch.OffsetRect(1, 1);
    if (swatch.Width() > 0 && swatch.Height() > 0) {
        const COLORREF frame = enabled ? kSwatchFrameColor : kDisabledFrameColor;
        dc.Draw3dRect(&swatch, frame, frame);
        CRect inside = swatch;
        inside.DeflateRect(1, 1);
        // A very small control can leave room for the border but not for a filling, so both sizes
        // are tested.
        if (inside.Width() > 0 && inside.Height() > 0)
            dc.FillSolidRect(&inside, enabled ? m_colour : kFaceColor);
    }
    if (::GetFocus() == m_hWnd) {
        CRect focus = r;
        focus.DeflateRect(2, 2);
        dc.DrawFocusRect(&focus);
    }
}

// ---- Input -----------------------------------------------------------------------------------------------

void CColorPickerBtn::OnLButtonDown(UINT, CPoint) {
    if (!IsWindowEnabled()) return;
    SetFocus();
    // With the capture the release arrives here even when the pointer has left the button;
    // otherwise m_pressed would stay set.
    SetCapture();
    m_pressed = true;
    Invalidate(FALSE);
}

void CColorPickerBtn::OnLButtonUp(UINT, CPoint point) {
    // A release whose press began elsewhere is no click.
    if (!m_pressed) return;
    m_pressed = false;
    // The capture is given up before PickColour, since the dialog needs the mouse.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    Invalidate(FALSE);
    CRect r;
    GetClientRect(&r);
    // Released outside, the press is taken back.
    if (r.PtInRect(point)) PickColour();
}

// Acts on the release of the key, so a held Space with its repeated key-down messages opens the
// dialog once.
void CColorPickerBtn::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SPACE) {
        PickColour();
        return;
    }
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CColorPickerBtn::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
}

void CColorPickerBtn::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

// Tells the dialog manager that this is a push button, and not the default one.
LRESULT CColorPickerBtn::OnGetDlgCode(WPARAM, LPARAM) {
    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
}

LRESULT CColorPickerBtn::OnClickMessage(WPARAM, LPARAM) {
    PickColour();
    return 0;
}
