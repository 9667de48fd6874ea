/*
 * Keeps a property sheet's tab strip and pages fitted to the sheet as it changes size.
 * OnInitDialog measures the strip's distances to the client edges, and SetPageRect stores the page
 * rectangle together with the client size it belongs to. OnSize then has LayOut place both from
 * these records; until OnInitDialog has found a tab control, it moves nothing.
 */
#include "platform/talmek/ResizablePropertySheet.h"

IMPLEMENT_DYNAMIC(CResizablePropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CResizablePropertySheet, CPropertySheet)
ON_WM_SIZE()
END_MESSAGE_MAP()

CResizablePropertySheet::CResizablePropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CResizablePropertySheet::~CResizablePropertySheet() = default;

BOOL CResizablePropertySheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    if (CTabCtrl* tab = GetTabControl()) {
        CRect client, strip;
        GetClientRect(&client);
        tab->GetWindowRect(&strip);
        ScreenToClient(&strip);
        // Four distances held in a CRect. In a client 300 wide, a strip from 7 to 293 gives 7 and
        // 7; at 370 LayOut makes it 356 wide.
        m_tabMargins = CRect(strip.left, strip.top, client.right - strip.right, client.bottom - strip.bottom);
        m_initialized = true;
    }
    m_hasPageRect = false;
    return result;
}

void CResizablePropertySheet::SetPageRect(const CRect& rect) {
    CRect client;
    GetClientRect(&client);
    m_pageRect = rect;
    m_pageClient = CSize(client.Width(), client.Height());
    m_hasPageRect = true;
}

CRect CResizablePropertySheet::GetPageRectNow() const {
    CRect client;
    GetClientRect(&client);
    if (m_hasPageRect) {
        CRect r = m_pageRect;
        // Growth is taken from the recorded size and not from the last one, so repeated resizing
        // does not add up errors.
        r.right += client.Width() - m_pageClient.cx;
        r.bottom += client.Height() - m_pageClient.cy;
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        return r;
    }
    CTabCtrl* tab = const_cast<CResizablePropertySheet*>(this)->GetTabControl();
    if (!tab) return client;
    CRect area;
    tab->GetClientRect(&area);
    // Cuts the tabs off the strip's rectangle, leaving the page area, still in the strip's
    // coordinates until it is mapped to the sheet's.
    tab->AdjustRect(FALSE, &area);
    tab->MapWindowPoints(const_cast<CResizablePropertySheet*>(this), &area);
    return area;
}

void CResizablePropertySheet::LayOut() {
    CTabCtrl* tab = GetTabControl();
    if (!m_initialized || !tab) return;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width() - m_tabMargins.left - m_tabMargins.right;
    const int height = client.Height() - m_tabMargins.top - m_tabMargins.bottom;
    tab->MoveWindow(m_tabMargins.left, m_tabMargins.top, width > 0 ? width : 0, height > 0 ? height : 0);
    const CRect pages = GetPageRectNow();
    // Pages that are not showing are placed too, so they fit when activated.
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = GetPage(i); page && page->m_hWnd)
            page->MoveWindow(pages.left, pages.top, pages.Width(), pages.Height());
}

void CResizablePropertySheet::OnSize(UINT nType, int cx, int cy) {
    CPropertySheet::OnSize(nType, cx, cy);
    // A minimized sheet has no client area to fit into.
    if (nType != SIZE_MINIMIZED) LayOut();
}
