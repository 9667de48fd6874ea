// Frames: the windows around views. A frame lays its pane (the view, or a splitter of views) over its
// client area, keeps its active view and routes commands to it first. The MDI frame holds child frames in
// its client window, keeps the active one and routes commands to it.
#pragma once

#include <vector>

#include "platform/mfc/DocView.h"

class CMDIChildWnd;

constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    static const CRect rectDefault;
    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Creates the frame with the menu and accelerators of the resource id where the module chain has them.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadAccelTable(UINT nIDResource);

    CView* GetActiveView() const { return m_pViewActive; }
    // Tells the former active view and the new one (OnActivateView) when bNotify.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual CDocument* GetActiveDocument();
    // -1 shows the frame the way it was last shown (SW_SHOW for a new one).
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Makes the first pane the active view if none is, sends WM_INITIALUPDATE to the descendants, then
    // shows the frame when bMakeVisible.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // The pane (AFX_IDW_PANE_FIRST) fills the client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    virtual HACCEL GetDefaultAccelerator();
    virtual BOOL IsMDIChild() const { return FALSE; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;
    // The active view (and its document), then the frame itself, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

protected:
    CView* m_pViewActive = nullptr;
    UINT m_nIDHelp = 0;
    bool m_bShown = false;
    // The menu this frame loaded for itself and destroys with itself.
    HMENU m_hMenuOwned = nullptr;
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;
    ~CMDIFrameWnd() override;

    // The client window that holds the child frames.
    CWnd m_wndMDIClient;
    HWND m_hWndMDIClient = nullptr;

    // Activates a child: the former active child's view hears it lost activation, the new child's view
    // that it gained it.
    void MDIActivate(CWnd* pWndActivate);
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    CFrameWnd* GetActiveFrame() override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    // The active child frame first.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // A second window of the active child's document through its template, copying the active child.
    afx_msg void OnWindowNew();
    DECLARE_MESSAGE_MAP()

protected:
    friend class CMDIChildWnd;
    CMDIChildWnd* m_pActiveChild = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd() = default;
    ~CMDIChildWnd() override;

    // Created inside the MDI frame's client window (the main window when pParentWnd is null).
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    void MDIActivate();
    void MDIDestroy();
    void ActivateFrame(int nCmdShow = -1) override;
    virtual void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    BOOL IsMDIChild() const override { return TRUE; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

protected:
    CMDIFrameWnd* m_pMDIFrame = nullptr;
};
