/*
 * Divides one child window into up to four panes, each made from a run-time class. Create makes
 * the splitter window and pane (0, 0); Split raises a row or column count and fills the new cells
 * through CreatePane and MakePane. The panes are not stored in the object: GetPane finds them by
 * control id within the current counts, so counts and ids must agree. RecalcLayout places the
 * panes from the stored split positions, after panes are added and on every resize.
 */
#include "platform/mfc/Splitter.h"
#include "platform/win32/Input.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin,
                          CCreateContext* pContext, DWORD dwStyle, UINT nID) {
    if (!pParentWnd || !pContext || !pContext->m_pNewViewClass || nMaxRows < 1 || nMaxCols < 1 ||
        nMaxRows > 2 || nMaxCols > 2)
        return FALSE;
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    m_sizeMin = sizeMin;
    m_pDynamicViewClass = pContext->m_pNewViewClass;
    CRect client;
    pParentWnd->GetClientRect(&client);
    // The splitter draws its own bars; scroll bars of the style are not drawn here.
    const DWORD style =
        (dwStyle & ~(SPLS_DYNAMIC_SPLIT | WS_HSCROLL | WS_VSCROLL)) | WS_CHILD | WS_CLIPCHILDREN;
    if (!CreateEx(0,
                  AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1))),
                  nullptr, style, client, pParentWnd, nID))
        return FALSE;
    // RecalcLayout finds panes within these counts alone. Until here they are 0, so a WM_SIZE that
    // arrives while the window is being created lays out nothing.
    m_nRows = m_nCols = 1;
    // A copy, because MakePane takes a non-const reference and hands its address to the new
    // window.
    CCreateContext first = *pContext;
    CWnd* pane = MakePane(0, 0, first);
    if (!pane) return FALSE;
    // A frame that already has an active view keeps it.
    if (CFrameWnd* frame = GetParentFrame())
        if (!frame->GetActiveView())
            if (auto* view = dynamic_cast<CView*>(pane)) frame->SetActiveView(view, FALSE);
    RecalcLayout();
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return nullptr;
    // Ids go up by 16 per row, so pane (1, 1) is AFX_IDW_PANE_FIRST + 17. Just a window with an
    // attached object counts; no temporary wrapper is made.
    return FromHandlePermanent(::GetDlgItem(m_hWnd, IdFromRowCol(row, col)));
}

CWnd* CSplitterWnd::MakePane(int row, int col, CCreateContext& context) {
    auto* pane = afx::CreateObjectAs<CWnd>(context.m_pNewViewClass);
    if (!pane) return nullptr;
    // A pane that fails to create has deleted itself (its PostNcDestroy).
    if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                      IdFromRowCol(row, col), &context))
        return nullptr;
    return pane;
}

CWnd* CSplitterWnd::CreatePane(int row, int col) {
    // When the first pane is not a view, the new pane gets neither a document nor a last view.
    auto* model = dynamic_cast<CView*>(GetPane(0, 0));
    CCreateContext context;
    context.m_pNewViewClass = m_pDynamicViewClass;
    context.m_pCurrentDoc = model ? model->GetDocument() : nullptr;
    context.m_pLastView = model;
    context.m_pCurrentFrame = GetParentFrame();
    CWnd* pane = MakePane(row, col, context);
    if (!pane) return nullptr;
    // Sent, not posted, so the pane has handled its initial update before Split lays it out.
    pane->SendMessage(WM_INITIALUPDATE);
    return pane;
}

BOOL CSplitterWnd::Split(bool bRow, int before) {
    CRect client;
    GetClientRect(&client);
    int& count = bRow ? m_nRows : m_nCols;
    const int maxCount = bRow ? m_nMaxRows : m_nMaxCols;
    const int minimum = bRow ? m_sizeMin.cy : m_sizeMin.cx;
    const int extent = bRow ? client.Height() : client.Width();
    // With a minimum of 50 and an extent of 200, before may run from 50 to 144: at 144 the far
    // side keeps 200 - 144 - 6 = 50, at 145 only 49.
    if (count >= maxCount || before < minimum || extent - before - kBarSize < minimum) return FALSE;
    (bRow ? m_splitY : m_splitX) = before;
    count = 2;
    const int across = bRow ? m_nCols : m_nRows;
    // One pane for each cell of the new row or column: a row split with two columns present makes
    // (1, 0) and (1, 1).
    for (int i = 0; i < across; ++i)
        if (!(bRow ? CreatePane(1, i) : CreatePane(i, 1))) {
            count = 1;
            return FALSE;
        }
    RecalcLayout();
    return TRUE;
}

BOOL CSplitterWnd::SplitRow(int cyBefore) {
    return Split(true, cyBefore);
}

BOOL CSplitterWnd::SplitColumn(int cxBefore) {
    return Split(false, cxBefore);
}

void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    // The first row and column keep their size while there is room; the second take the rest.
    const int top =
        m_nRows > 1 ? std::clamp(m_splitY, 0, std::max(client.Height() - kBarSize, 0)) : client.Height();
    // With m_splitX at 400 in a client 300 wide, left becomes 294 and the second column gets 0.
    // The member itself is not changed, so the old width comes back when the window grows.
    const int left =
        m_nCols > 1 ? std::clamp(m_splitX, 0, std::max(client.Width() - kBarSize, 0)) : client.Width();
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col) {
            CWnd* pane = GetPane(row, col);
            if (!pane) continue;
            const int y = row == 0 ? 0 : top + kBarSize;
            const int x = col == 0 ? 0 : left + kBarSize;
            const int h = row == 0 ? top : client.Height() - y;
            const int w = col == 0 ? left : client.Width() - x;
            // In a client narrower than the bar, left is 0 and x is 6, so the rest would be
            // negative without the max.
            pane->MoveWindow(x, y, std::max(w, 0), std::max(h, 0), TRUE);
        }
    Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CSplitterWnd::OnPaint() {
    // The bars are what the panes leave of the splitter's background.
    CPaintDC dc(this);
}
