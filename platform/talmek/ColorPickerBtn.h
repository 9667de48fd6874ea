// The UI core's colour button: a push button that shows a swatch of its current colour. A click (or Space
// while it has the focus) opens the colour dialog on that colour; when the user picks one, the button takes
// it and sends kColourChangedMessage to its parent, the colour in wParam and the button object in lParam.
// Setting the colour from the program sends nothing. A disabled button shows an empty swatch and ignores
// clicks.
//
// A dialog names the window class kClassName in its template and binds the object with DDX_Control; the
// class is registered by RegisterWindowClass (Create does it too).
#pragma once

#include "platform/mfc/Wnd.h"
#include "platform/win32/WinUser.h"

class CColorPickerBtn : public CWnd {
    DECLARE_DYNAMIC(CColorPickerBtn)
public:
    static constexpr const char* kClassName = "VantrelColorPicker";
    static constexpr UINT kColourChangedMessage = WM_USER + 17;

    CColorPickerBtn() = default;

    static bool RegisterWindowClass();
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetCurrentColor(COLORREF colour);
    COLORREF GetCurrentColor() const { return m_colour; }
    // With the option on, the colour dialog opens with its part for mixing custom colours shown.
    void SetCustomColoursOpen(bool on) { m_customOpen = on; }
    bool GetCustomColoursOpen() const { return m_customOpen; }

    // What a click does: asks for a colour and reports a choice. Answers whether one was chosen.
    bool PickColour();

    // The colours of the frame and of the swatch's border it paints.
    static constexpr COLORREF kFaceColor = RGB(212, 208, 200);
    static constexpr COLORREF kSwatchFrameColor = RGB(0, 0, 0);
    static constexpr COLORREF kDisabledFrameColor = RGB(128, 128, 128);
    // Pixels between the control's edge and the swatch.
    static constexpr int kSwatchInset = 4;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    LRESULT OnClickMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_colour = RGB(0, 0, 0);
    bool m_customOpen = false;
    bool m_pressed = false;
};
