// CWnd: a C++ object bound to a window of the window system. Messages for the window come to the object's
// WindowProc, which hands them to OnWndMsg: commands go to OnCommand and OnCmdMsg, notifications to OnNotify,
// everything else to the message map; what the map does not take goes to DefWindowProc (the window's
// former procedure when the object subclassed an existing window).
//
// The handle map ties handles to objects. A window created through Create or CreateEx, attached or
// subclassed has its object there for its whole life; FromHandle makes a temporary object for any other
// window, which lives until that window is destroyed.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Geometry.h"
#include "platform/win32/Menu.h"
#include "platform/win32/Message.h"
#include "platform/win32/WinNotify.h"
#include "platform/win32/Window.h"

using LPCREATESTRUCT = CREATESTRUCT*;

class CDC;
class CFont;
class CFrameWnd;
class CMenu;
struct CCreateContext;

// Ids the class library gives the windows it makes.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // ---- The handle map
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Takes over an existing window: its messages come to this object; what the map does not handle goes
    // to the procedure the window had.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // ---- Creation
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // May change the class, styles, position and name before the window is made; false stops creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after the window's last message (WM_NCDESTROY), when the object no longer has a window. Objects
    // made with new that should go with their window delete themselves here.
    virtual void PostNcDestroy();

    // ---- Messages
    // Called by the application's pump for each message of this window or its children before dispatch;
    // true means it was handled (an accelerator, a dialog key).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // From the window of pMsg up to hWndStop, each object's PreTranslateMessage until one takes it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Commands from menus and accelerators (lParam 0) are dropped when their item's update says disabled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Default handling of the message being handled now.
    LRESULT Default();
    const MSG* GetCurrentMessage() const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

    // ---- Window operations
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;

    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Answer whether the style changed; nFlags other than 0 are passed to SetWindowPos to redraw the frame.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);

    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    // The nearest frame among the window's ancestors; null when there is none.
    CFrameWnd* GetParentFrame() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    CWnd* ChildWindowFromPoint(POINT point) const;
    BOOL IsChild(const CWnd* pWnd) const;
    static CWnd* GetDesktopWindow();
    static CWnd* GetActiveWindow();
    static CWnd* GetFocus();
    static CWnd* GetCapture();
    static CWnd* WindowFromPoint(POINT point);
    CWnd* SetFocus();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    CWnd* SetCapture();

    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    void SetRedraw(BOOL bRedraw = TRUE);

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    BOOL OpenClipboard();
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // ---- Handlers of the message map (each does the window's default handling)
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    // pt is in screen coordinates.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    // nCtlColor: CTLCOLOR_MSGBOX ... CTLCOLOR_STATIC.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    // Updates each item of the popup through the command routing (CCmdUI) before it is shown.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    DECLARE_MESSAGE_MAP()

    friend LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

protected:
    // The procedure the window had before this object subclassed it; empty for the class library's own
    // window classes.
    WNDPROC m_pfnSuper;
};

constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// The procedure of the class library's window classes.
LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// A window class with the class library's procedure and these looks; the same name for the same looks.
// The name stays valid for the life of the program.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);

namespace afx {
CWnd* WndOf(HWND hWnd);
CDC* DcOf(HDC hDC);
CMenu* MenuOf(HMENU hMenu);
} // namespace afx

// ---- Window-message entries -------------------------------------------------------------------------
#define AFX_POINT_ARG CPoint(c.lParam)
#define AFX_MOUSE_ENTRY(msg, fn)                                                                             \
    AFX_MSG_ENTRY(msg, p->fn(static_cast<UINT>(c.wParam), AFX_POINT_ARG); return 0;)
#define AFX_KEY_ENTRY(msg, fn)                                                                               \
    AFX_MSG_ENTRY(msg, p->fn(static_cast<UINT>(c.wParam), LOWORD(static_cast<uintptr_t>(c.lParam)),          \
                             HIWORD(static_cast<uintptr_t>(c.lParam)));                                      \
                  return 0;)

#define ON_WM_CREATE()                                                                                       \
    AFX_MSG_ENTRY(WM_CREATE, return p->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam));)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, p->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, p->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, p->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, p->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()                                                                                   \
    AFX_MSG_ENTRY(WM_ERASEBKGND, return p->OnEraseBkgnd(afx::DcOf(reinterpret_cast<HDC>(c.wParam)));)
#define ON_WM_SIZE()                                                                                         \
    AFX_MSG_ENTRY(WM_SIZE, p->OnSize(static_cast<UINT>(c.wParam), static_cast<SHORT>(LOWORD(c.lParam)),      \
                                     static_cast<SHORT>(HIWORD(c.lParam)));                                  \
                  return 0;)
#define ON_WM_MOVE()                                                                                         \
    AFX_MSG_ENTRY(WM_MOVE, p->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)); return 0;)
#define ON_WM_SHOWWINDOW()                                                                                   \
    AFX_MSG_ENTRY(WM_SHOWWINDOW, p->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));  \
                  return 0;)
#define ON_WM_ACTIVATE()                                                                                     \
    AFX_MSG_ENTRY(WM_ACTIVATE, p->OnActivate(LOWORD(c.wParam), afx::WndOf(reinterpret_cast<HWND>(c.lParam)), \
                                             HIWORD(c.wParam));                                              \
                  return 0;)
#define ON_WM_MOUSEACTIVATE()                                                                                \
    AFX_MSG_ENTRY(WM_MOUSEACTIVATE, return p->OnMouseActivate(afx::WndOf(reinterpret_cast<HWND>(c.wParam)),  \
                                                              LOWORD(c.lParam), HIWORD(c.lParam));)
#define ON_WM_SETFOCUS()                                                                                     \
    AFX_MSG_ENTRY(WM_SETFOCUS, p->OnSetFocus(afx::WndOf(reinterpret_cast<HWND>(c.wParam))); return 0;)
#define ON_WM_KILLFOCUS()                                                                                    \
    AFX_MSG_ENTRY(WM_KILLFOCUS, p->OnKillFocus(afx::WndOf(reinterpret_cast<HWND>(c.wParam))); return 0;)
#define ON_WM_GETMINMAXINFO()                                                                                \
    AFX_MSG_ENTRY(WM_GETMINMAXINFO, p->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)); return 0;)
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, p->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam));        \
                  return 0;)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL()                                                                                   \
    AFX_MSG_ENTRY(WM_MOUSEWHEEL, return p->OnMouseWheel(GET_KEYSTATE_WPARAM(c.wParam),                       \
                                                        GET_WHEEL_DELTA_WPARAM(c.wParam), AFX_POINT_ARG);)
#define ON_WM_CAPTURECHANGED()                                                                               \
    AFX_MSG_ENTRY(WM_CAPTURECHANGED, p->OnCaptureChanged(afx::WndOf(reinterpret_cast<HWND>(c.lParam)));      \
                  return 0;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, p->OnTimer(static_cast<UINT_PTR>(c.wParam)); return 0;)
#define ON_WM_CONTEXTMENU()                                                                                  \
    AFX_MSG_ENTRY(WM_CONTEXTMENU,                                                                            \
                  p->OnContextMenu(afx::WndOf(reinterpret_cast<HWND>(c.wParam)), AFX_POINT_ARG);             \
                  return 0;)
#define ON_WM_SETCURSOR()                                                                                    \
    AFX_MSG_ENTRY(WM_SETCURSOR, return p->OnSetCursor(afx::WndOf(reinterpret_cast<HWND>(c.wParam)),          \
                                                      LOWORD(c.lParam), HIWORD(c.lParam));)
#define ON_WM_HSCROLL()                                                                                      \
    AFX_MSG_ENTRY(WM_HSCROLL, p->OnHScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam)),           \
                                           afx::WndOf(reinterpret_cast<HWND>(c.lParam)));                    \
                  return 0;)
#define ON_WM_VSCROLL()                                                                                      \
    AFX_MSG_ENTRY(WM_VSCROLL, p->OnVScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam)),           \
                                           afx::WndOf(reinterpret_cast<HWND>(c.lParam)));                    \
                  return 0;)
// Every WM_CTLCOLOR... message; the handler learns which from nCtlColor.
#define ON_WM_CTLCOLOR()                                                                                     \
    afx::Entry<ThisClass>(                                                                                   \
        AfxEntryKind::Message, WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, nullptr,                          \
        AFX_THUNK(return reinterpret_cast<LRESULT>(p->OnCtlColor(                                            \
            afx::DcOf(reinterpret_cast<HDC>(c.wParam)), afx::WndOf(reinterpret_cast<HWND>(c.lParam)),        \
            c.message - WM_CTLCOLORMSGBOX));)),
#define ON_WM_INITMENUPOPUP()                                                                                \
    AFX_MSG_ENTRY(WM_INITMENUPOPUP, p->OnInitMenuPopup(afx::MenuOf(reinterpret_cast<HMENU>(c.wParam)),       \
                                                       LOWORD(c.lParam), HIWORD(c.lParam));                  \
                  return 0;)
