/*
 * Keeps documents and views linked in both directions and decides when each is freed. A view joins
 * its document in OnCreate, from the creation context, and leaves it in its destructor, which
 * PostNcDestroy runs once the window is gone. The last view to leave a document with m_bAutoDelete
 * sets off OnCloseDocument, which destroys the frames still there and then deletes the document;
 * m_bClosing keeps that from starting twice. Commands a view doesn't handle pass to the document
 * and then to its template.
 */
#include "platform/mfc/DocView.h"
#include "platform/win32/Input.h"

#include <algorithm>

#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"

// ---- CDocument -------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // Views that outlive their document must not point at it.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    // Cleared directly and not through RemoveView, which with m_bAutoDelete set would reach
    // OnCloseDocument and a second delete.
    m_viewList.clear();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle;
    UpdateFrameCounts();
}

void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
    // Leaving the old document may close and delete it, if this was its last view.
    if (pView->m_pDocument && pView->m_pDocument != this) pView->m_pDocument->RemoveView(pView);
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    // This may delete the document, so it comes last and no member is touched after it.
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    // While OnCloseDocument destroys the frames, their views leave and the list runs empty here;
    // without m_bClosing that would close and delete the document a second time.
    if (m_viewList.empty() && m_bAutoDelete && !m_bClosing) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

POSITION CDocument::GetFirstViewPosition() const {
    return afx::FirstOf(m_viewList);
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
    return afx::NextAt(m_viewList, rPosition);
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A copy is walked, as an OnUpdate that adds or removes views would upset the iteration over
    // m_viewList. A null sender leaves no view out.
    const std::vector<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
}

std::vector<CFrameWnd*> CDocument::GetFrames() const {
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_viewList) {
        CFrameWnd* frame = view->GetParentFrame();
        // A view in a splitter has the splitter's frame.
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    }
    return frames;
}

void CDocument::UpdateFrameCounts() {
    for (CFrameWnd* frame : GetFrames())
        frame->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // The frames go first; each takes its views with it. The document must not go while they do.
    const bool autoDelete = m_bAutoDelete;
    m_bClosing = true;
    for (CFrameWnd* frame : GetFrames())
        if (frame->m_hWnd) frame->DestroyWindow();
    // Views that are no frame's (made by hand) leave the document here.
    const std::vector<CView*> left = m_viewList;
    // A view deleted with its window erases itself from m_viewList, hence the copy.
    for (CView* view : left)
        if (view->m_hWnd) view->DestroyWindow();
    DeleteContents();
    // Without m_bAutoDelete the document lives on, so the flag is reset for its next close.
    m_bClosing = false;
    if (autoDelete) delete this;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---- CView -----------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
    return CWnd::PreCreateWindow(cs);
}

void CView::PostNcDestroy() {
    delete this;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    // The cast is unchecked: whoever creates the view's window has to pass a CCreateContext or
    // null as the creation parameter. Without a document in it the view starts unattached.
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // The frame would otherwise keep a pointer to a view that PostNcDestroy is about to delete.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A click into a view makes it its frame's active view.
    if (CFrameWnd* frame = GetParentFrame()) {
        // IsMDIChild is what makes the cast valid. The child window is activated first, then the
        // clicked view becomes active in it, which in a splitter may be another pane than before.
        if (frame->IsMDIChild()) static_cast<CMDIChildWnd*>(frame)->MDIActivate();
        frame->SetActiveView(this);
    }
    return result;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    // Only the view gaining activation takes the focus, and not while it is hidden.
    if (bActivate && pActivateView == this && m_hWnd && ::IsWindowVisible(m_hWnd)) SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
