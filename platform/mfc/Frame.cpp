/*
 * Creates frame windows, keeps a pane fitted to their client area and passes activation, commands
 * and accelerator keys to the view in use. A CCreateContext given at creation travels to OnCreate,
 * which builds the view as the first pane; InitialUpdateFrame is called afterwards to choose the
 * active view, send the first update and show the frame. In an MDI frame the pane is a client
 * window holding child frames, and m_pActiveChild decides which child gets commands. MDIActivate
 * sets that pointer and a dying child's OnDestroy clears it, so both sides depend on it being
 * current.
 */
#include "platform/mfc/Frame.h"
#include "platform/win32/Input.h"

#include <algorithm>

#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/ModuleResources.h"

// ---- CWnd::GetParentFrame --------------------------------------------------------------------------------

CFrameWnd* CWnd::GetParentFrame() const {
    if (!m_hWnd) return nullptr;
    // The walk starts above this window, so a frame never answers itself: from an MDI child it
    // passes the client window, a plain CWnd, and ends at the MDI frame.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h))) return frame;
    return nullptr;
}

// ---- CFrameWnd -------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::~CFrameWnd() {
    if (m_hMenuOwned) ::DestroyMenu(m_hMenuOwned);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Only a missing class name is filled in, as when LoadFrame passes null. A class brush may be
    // given as a system colour index plus one, which keeps index 0 apart from a null brush.
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1)));
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, CCreateContext* pContext) {
    // The default rectangle is a marker, not coordinates.
    const bool byDefault = rect.left == CW_USEDEFAULT;
    const int x = byDefault ? 0 : rect.left, y = byDefault ? 0 : rect.top;
    const int cx = byDefault ? 640 : rect.right - rect.left, cy = byDefault ? 480 : rect.bottom - rect.top;
    // FWS_ADDTOTITLE means something to the class library only, so it is masked out before the
    // style reaches the window. The menu name parameter is ignored; LoadFrame attaches the menu
    // once the window exists.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~FWS_ADDTOTITLE, x, y, cx, cy,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

BOOL CFrameWnd::LoadAccelTable(UINT nIDResource) {
    LPCSTR name = MAKEINTRESOURCE(static_cast<WORD>(nIDResource));
    m_hAccelTable = ::LoadAccelerators(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString title;
    title.LoadString(nIDResource);
    // Nothing of this object is touched after a failed Create, because PostNcDestroy may already
    // have deleted it.
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext)) return FALSE;
    LPCSTR name = MAKEINTRESOURCE(static_cast<WORD>(nIDResource));
    // Menu and accelerators are both optional: a resource id without them still gives a working
    // frame and TRUE.
    if (HMENU menu = ::LoadMenu(AfxFindResourceHandle(name, RT_MENU), name)) {
        m_hMenuOwned = m_hMenuDefault = menu;
        ::SetMenu(m_hWnd, menu);
    }
    LoadAccelTable(nIDResource);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    // The context given to CreateEx as its last argument arrives here as lpCreateParams; it is
    // null for a frame created without one.
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    // Returning -1 makes the system abandon the window, so a frame whose view cannot be made fails
    // as a whole.
    if (!OnCreateClient(lpcs, context)) return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass) return nullptr;
    auto* view = afx::CreateObjectAs<CWnd>(pContext->m_pNewViewClass);
    if (!view) return nullptr;
    CRect client;
    // Without a window the rectangle stays as constructed; RecalcLayout gives the pane its real
    // size later.
    if (m_hWnd) GetClientRect(&client);
    // A view that fails to create has deleted itself (its PostNcDestroy).
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, client, this, nID, pContext)) return nullptr;
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (old == pViewNew) return;
    // The pointer changes before anyone is told, so a handler asking GetActiveView sees the new
    // view, and a nested call with the same view returns at once. The old view hears first, then
    // the new one.
    m_pViewActive = pViewNew;
    if (!bNotify) return;
    if (old) old->OnActivateView(FALSE, pViewNew, old);
    if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    m_bShown = true;
    // Raising and activating through the system suits top-level windows; an MDI child overrides
    // this method and uses MDIActivate instead.
    if (!(GetStyle() & WS_CHILD)) {
        BringWindowToTop();
        ::SetActiveWindow(m_hWnd);
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    CView* view = GetActiveView();
    if (!view) {
        // Only a direct child with the first pane's id that is itself a CView qualifies. With a
        // splitter as the pane the cast gives null and no view is chosen here.
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h && !view; h = ::GetWindow(h, GW_HWNDNEXT))
            if (::GetDlgCtrlID(h) == static_cast<int>(AFX_IDW_PANE_FIRST))
                view = dynamic_cast<CView*>(FromHandlePermanent(h));
        // No notification yet: the view is to get WM_INITIALUPDATE first and hears of its
        // activation at the end, once the frame is shown.
        if (view) SetActiveView(view, FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    // Has to come after the active view is set, since the title is taken from that view's
    // document.
    OnUpdateFrameTitle(TRUE);
    if (pDoc) pDoc->UpdateFrameCounts();
    RecalcLayout();
    if (bMakeVisible) {
        ActivateFrame(-1);
        if (CView* active = GetActiveView()) active->OnActivateView(TRUE, active, active);
    }
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    // The pane is looked up by id on each call, so whatever window holds that id is fitted, be it
    // a view or a splitter.
    if (HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST)))
        ::MoveWindow(pane, 0, 0, client.Width(), client.Height(), TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!bAddToTitle || !m_hWnd) return;
    CDocument* doc = GetActiveDocument();
    // Without a document the caption loaded by LoadFrame stays. Otherwise document "Letter" in
    // application "Edit" gives "Letter - Edit".
    if (!doc) return;
    CString app(AfxGetAppName());
    SetWindowText(app.IsEmpty() ? doc->GetTitle() : doc->GetTitle() + " - " + app);
}

HACCEL CFrameWnd::GetDefaultAccelerator() {
    // A document's own table replaces the frame's entirely; the two are not merged.
    if (CDocument* doc = GetActiveDocument())
        if (HACCEL accel = doc->GetDefaultAccelerator()) return accel;
    return m_hAccelTable;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL accel = GetDefaultAccelerator();
        // A translated key has already been sent as a command to this window. TRUE keeps the
        // message from being dispatched as well, which would make the key act twice.
        if (accel && ::TranslateAccelerator(m_hWnd, accel, pMsg)) return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::PostNcDestroy() {
    // Frames own themselves, so they must be created with new, and no member may be used once this
    // has run.
    delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CView* view = GetActiveView())
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimized window has an empty client area, and fitting the pane to it would shrink the
    // pane to nothing.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() {
    // The last frame of a document closes the document (and all its windows); another frame goes alone.
    CDocument* doc = GetActiveDocument();
    if (doc && doc->GetFrames().size() <= 1 && doc->m_bAutoDelete) {
        doc->OnCloseDocument();
        return;
    }
    // An MDI main frame has no active view of its own, so doc is null and it gets here; the
    // application's documents are closed while the main window still exists.
    if (AfxGetMainWnd() == this) {
        if (CWinApp* app = AfxGetApp()) app->CloseAllDocuments();
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // WM_DESTROY reaches a parent before its children, so the pointer is dropped while the view
    // still exists and no later command is routed to a dying view.
    m_pViewActive = nullptr;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        // Ends the message loop, and with it the application, when the main window goes.
        PostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
    return CWnd::OnEraseBkgnd(pDC);
}

// ---- CMDIFrameWnd ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
END_MESSAGE_MAP()

CMDIFrameWnd::~CMDIFrameWnd() {
    // Lets go of the handle so that the member's destructor has no window left to act on.
    m_wndMDIClient.Detach();
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    CRect client;
    GetClientRect(&client);
    // The client window takes the id that a view has in a plain frame. It is of an ordinary
    // registered class, not the system's MDI client class, so activation and stacking of the
    // children are handled in this file. The create context is unused because views belong to the
    // child frames.
    const BOOL made = m_wndMDIClient.CreateEx(
        WS_EX_CLIENTEDGE,
        AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1))),
        nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, this, AFX_IDW_PANE_FIRST);
    m_hWndMDIClient = m_wndMDIClient.m_hWnd;
    return made;
}

void CMDIFrameWnd::RecalcLayout(BOOL) {
    // Size messages can arrive before OnCreateClient has made the client window.
    if (!m_hWnd || !m_hWndMDIClient) return;
    CRect client;
    GetClientRect(&client);
    ::MoveWindow(m_hWndMDIClient, 0, 0, client.Width(), client.Height(), TRUE);
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
    std::vector<CMDIChildWnd*> children;
    // Siblings are walked from the top of the stacking order down, so the child raised last comes
    // first.
    for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (auto* child = dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(h))) children.push_back(child);
    return children;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    if (pbMaximized) *pbMaximized = m_pActiveChild && m_pActiveChild->IsZoomed();
    return m_pActiveChild;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    return m_pActiveChild ? static_cast<CFrameWnd*>(m_pActiveChild) : this;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    auto* child = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    CMDIChildWnd* old = m_pActiveChild;
    if (child == old) return;
    // Set before the callbacks so that they see the new state and a repeated call ends at the
    // check above. Null, or a window that is no MDI child, leaves no child active; the old one is
    // still told.
    m_pActiveChild = child;
    if (old) old->OnMDIActivate(FALSE, child, old);
    if (child) {
        ::SetWindowPos(child->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        child->OnMDIActivate(TRUE, child, old);
    }
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The child's own routing goes on to the application, so with a child active an application
    // handler is tried before this frame's handlers.
    if (m_pActiveChild && m_pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnWindowNew() {
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    // Without an active child, a document or a template there is nothing to copy, and the command
    // does nothing.
    if (!tmpl) return;
    CFrameWnd* frame = tmpl->CreateNewFrame(doc, active);
    if (frame) tmpl->InitialUpdateFrame(frame, doc, TRUE);
}

// ---- CMDIChildWnd ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_DESTROY()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
    if (!pParentWnd) pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // The client window is the real parent, so the MDI frame must already have been created.
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient) return FALSE;
    m_pMDIFrame = pParentWnd;
    int x = rect.left, y = rect.top, cx = 0, cy = 0;
    if (rect.left != CW_USEDEFAULT) {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    } else {
        // New children cascade from the client's corner, each a caption's height further in.
        const int n = static_cast<int>(pParentWnd->GetChildFrames().size()) % 8;
        CRect client;
        ::GetClientRect(pParentWnd->m_hWndMDIClient, &client);
        // The count does not include this child yet. With ten children open n is 2, so the corner
        // is at 40, 40, and a client of 1000 by 600 gives a size of 750 by 450; every eighth child
        // starts at the corner again.
        x = y = n * 20;
        cx = std::max(client.Width() * 3 / 4, 100);
        cy = std::max(client.Height() * 3 / 4, 80);
    }
    // WS_POPUP cannot be combined with WS_CHILD, so it is removed whatever the caller passed.
    const DWORD style = (dwStyle & ~(FWS_ADDTOTITLE | WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS;
    return CreateEx(WS_EX_MDICHILD, lpszClassName, lpszWindowName, style, x, y, cx, cy,
                    pParentWnd->m_hWndMDIClient, nullptr, pContext);
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                             CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    // A parent that is not an MDI frame becomes null here, and Create then falls back to the main
    // window. No menu is loaded and no caption set; the caption comes from OnUpdateFrameTitle.
    auto* parent = dynamic_cast<CMDIFrameWnd*>(pParentWnd);
    if (!Create(nullptr, nullptr, dwDefaultStyle, rectDefault, parent, pContext)) return FALSE;
    LoadAccelTable(nIDResource);
    return TRUE;
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame) m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy() {
    DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    m_bShown = true;
    MDIActivate();
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) {
    auto* gaining = dynamic_cast<CFrameWnd*>(pActivateWnd);
    auto* losing = dynamic_cast<CFrameWnd*>(pDeactivateWnd);
    CView* newView = gaining ? gaining->GetActiveView() : nullptr;
    CView* oldView = losing ? losing->GetActiveView() : nullptr;
    CView* mine = GetActiveView();
    // A child without an active view changes nothing, not even the main frame's menu.
    if (!mine) return;
    if (bActivate) {
        mine->OnActivateView(TRUE, mine, oldView);
        // The main frame shows the menu of the active child's kind of window.
        if (m_pMDIFrame && m_hMenuDefault) ::SetMenu(m_pMDIFrame->m_hWnd, m_hMenuDefault);
    } else {
        mine->OnActivateView(FALSE, newView, mine);
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!bAddToTitle || !m_hWnd) return;
    CDocument* doc = GetActiveDocument();
    if (!doc) return;
    CString title = doc->GetTitle();
    const std::vector<CFrameWnd*> frames = doc->GetFrames();
    // The number appears only when the document has several frames: "Plan" alone, but "Plan:1" and
    // "Plan:2" for two, counted in the order of the document's frame list.
    if (frames.size() > 1) {
        const auto it = std::find(frames.begin(), frames.end(), this);
        if (it != frames.end()) title.AppendFormat(":%d", static_cast<int>(it - frames.begin()) + 1);
    }
    SetWindowText(title);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
    // Accelerators of the child's kind of window send their commands to the main frame, which routes them
    // to the active child and its view.
    if (m_pMDIFrame && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL accel = GetDefaultAccelerator();
        if (accel && ::TranslateAccelerator(m_pMDIFrame->m_hWnd, accel, pMsg)) return TRUE;
    }
    // Skips CFrameWnd's version on purpose, since that would try the same table again with this
    // child as the target.
    return CWnd::PreTranslateMessage(pMsg);
}

void CMDIChildWnd::OnDestroy() {
    if (m_pMDIFrame && m_pMDIFrame->m_pActiveChild == this) {
        CView* view = GetActiveView();
        // The view is told first because the base OnDestroy clears the active view.
        if (view) view->OnActivateView(FALSE, nullptr, view);
        // Cleared before another child is activated, so that MDIActivate finds no old child and
        // does not send this one a second deactivation.
        m_pMDIFrame->m_pActiveChild = nullptr;
        CMDIFrameWnd* frame = m_pMDIFrame;
        CFrameWnd::OnDestroy();
        // This window can still be among the client's children during WM_DESTROY, hence the test;
        // the topmost of the others takes over.
        for (CMDIChildWnd* next : frame->GetChildFrames())
            if (next != this) {
                frame->MDIActivate(next);
                break;
            }
        return;
    }
    CFrameWnd::OnDestroy();
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    const int result = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // By default a click inside the view also sends this message up to its parent, so clicking
    // anywhere in the child activates it. The base result, which decides what becomes of the
    // click, is passed on unchanged.
    MDIActivate();
    return result;
}
