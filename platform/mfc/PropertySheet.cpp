/*
 * Runs a dialog that shows one of several child dialogs at a time beneath a tab strip. The sheet
 * keeps plain pointers to pages owned by the caller, and tab item i stands for m_pages[i], so both
 * lists must change together. Page switches end in pvActivate, which makes a page's window on
 * first use and records it in m_nActive, where -1 means none. OK and Apply share pvApplyAll, which
 * checks the page shown and then applies the pages that have a window. While the sheet has no
 * window, m_psh.nStartPage stands in for the active index.
 */
#include "platform/mfc/PropertySheet.h"

#include <algorithm>

#include "platform/mfc/Module.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Input.h"

// ---- CPropertyPage ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CDialog(nIDTemplate), m_nIDCaption(nIDCaption) {
    m_psp.nIDTemplate = nIDTemplate;
    if (nIDCaption) m_strCaption.LoadString(nIDCaption);
}

// Later showings copy the members into the controls again, so changes made to them while the page
// was hidden become visible. RemovePage sets the flag back, because a page added again gets a new
// window and a new OnInitDialog.
BOOL CPropertyPage::OnSetActive() {
    // The first showing already loaded the controls in OnInitDialog.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Copies the controls into the members and validates them. FALSE makes pvActivate, OnTabChanging
// and pvApplyAll leave this page up.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

// Deliberately empty along with OnCancel: the CDialog versions end the dialog, but here just the
// sheet may close.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged) {
    m_bModified = bChanged != FALSE;
    if (m_pSheet) m_pSheet->PageModified();
}

// Inside a sheet the keys are left to the sheet, so that Enter and Escape reach its OK and Cancel
// and not those of the page dialog.
BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
    if (m_pSheet) return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}

CString CPropertyPage::GetTitle() const {
    if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle) return CString(m_psp.pszTitle);
    if (!m_strCaption.IsEmpty()) return m_strCaption;
    const DLGTEMPLATE* t = FindTemplate(m_nIDTemplate);
    // Template captions are ANSI while the strings here hold UTF-8. pvBuildTemplate converts the
    // other way for the sheet's own caption.
    return t ? CString(win32::AnsiToUtf8(t->Caption)) : CString();
}

// ---- CPropertySheet --------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, OnTabChanged)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
    m_strCaption.LoadString(nIDCaption);
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption) {
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd) DestroyWindow();
}

// A null page or one already in the sheet is ignored. On an open sheet the tab is added at once,
// and the page is shown if no other is active.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage || GetPageIndex(pPage) >= 0) return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    if (m_tab.m_hWnd) {
        m_tab.InsertItem(static_cast<int>(m_pages.size()) - 1, pPage->GetTitle());
        if (m_nActive < 0) pvActivate(0, false);
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
    RemovePage(GetPageIndex(pPage));
}

// Takes the page out without asking its OnKillActive, so unsaved edits in its controls are
// dropped. The window is destroyed, but the page object remains the caller's.
void CPropertySheet::RemovePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return;
    CPropertyPage* page = m_pages[static_cast<size_t>(nPage)];
    const bool wasActive = nPage == m_nActive;
    if (page->m_hWnd) page->DestroyWindow();
    page->m_pSheet = nullptr;
    page->m_bFirstSetActive = true;
    m_pages.erase(m_pages.begin() + nPage);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    if (m_tab.m_hWnd) m_tab.DeleteItem(nPage);
    // Pages behind the removed one move down by one: with page 2 active, removing page 0 makes the
    // active index 1.
    if (m_nActive > nPage) --m_nActive;
    if (wasActive) {
        // Must be reset before pvActivate. After removing active page 0 its neighbour is page 0
        // too, and pvActivate would take it for the page already shown and do nothing. Removing
        // the last of three pages activates min(2, 1) = 1.
        m_nActive = -1;
        if (!m_pages.empty() && m_hWnd) pvActivate(std::min(nPage, GetPageCount() - 1), false);
    }
}

// Before the sheet is open this just records the start page. On an open sheet the current page is
// asked first, and FALSE can mean that it refused.
BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return pvActivate(nPage, true);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
    return SetActivePage(GetPageIndex(pPage));
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    const int i = GetActiveIndex();
    return i >= 0 && i < GetPageCount() ? m_pages[static_cast<size_t>(i)] : nullptr;
}

// Before the window exists this is the start page, so GetActivePage can return a page that has no
// window yet. Callers here test m_hWnd before using it.
int CPropertySheet::GetActiveIndex() const {
    return m_hWnd ? m_nActive : static_cast<int>(m_psh.nStartPage);
}

int CPropertySheet::GetPageCount() const {
    return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    const auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void CPropertySheet::SetTitle(LPCTSTR lpszText) {
    m_strCaption = lpszText;
    if (m_hWnd) SetWindowText(lpszText);
}

// Lays out the sheet in dialog units. For pages of 160 x 80 the tab control is 168 x 104 and the
// sheet 176 x 112; with buttons these sit at y 114 and the height becomes 134.
DLGTEMPLATE CPropertySheet::pvBuildTemplate(DWORD style, DWORD exStyle, bool buttons) const {
    // As large as the largest page, in dialog units, with the tab strip above and the buttons below.
    short cx = 120, cy = 60;
    for (CPropertyPage* page : m_pages)
        if (const DLGTEMPLATE* t = FindTemplate(page->m_nIDTemplate)) {
            cx = std::max(cx, t->cx);
            cy = std::max(cy, t->cy);
        }
    constexpr short margin = 4, strip = 16, button = 14, gap = 6, width = 50;
    DLGTEMPLATE t;
    t.Style = style;
    t.ExStyle = exStyle;
    t.Caption = win32::Utf8ToAnsi(m_strCaption.str());
    t.Style |= DS_SETFONT;
    const short tabCx = static_cast<short>(cx + 2 * margin);
    const short tabCy = static_cast<short>(cy + strip + 2 * margin);
    win32::DialogItemTemplate tab;
    tab.ClassName = WC_TABCONTROL;
    tab.Id = AFX_IDC_TAB_CONTROL;
    tab.x = margin, tab.y = margin, tab.cx = tabCx, tab.cy = tabCy;
    // The pages lie on the strip: it leaves their part to them when it paints.
    tab.Style = WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
    t.Items.push_back(tab);
    t.cx = static_cast<short>(tabCx + 2 * margin);
    t.cy = static_cast<short>(tabCy + 2 * margin);
    if (buttons) {
        const short y = static_cast<short>(margin + tabCy + gap);
        std::vector<std::pair<const char*, UINT>> row{{"OK", IDOK}, {"Cancel", IDCANCEL}};
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) row.push_back({"&Apply", ID_APPLY_NOW});
        // The row is aligned to the right margin. At width 176 three buttons give x = 176 - 4 - 3
        // * 54 = 10, so they start at 14, 68 and 122 and the last one ends at 172.
        short x = static_cast<short>(t.cx - margin - static_cast<short>(row.size()) * (width + margin));
        for (const auto& [text, id] : row) {
            win32::DialogItemTemplate b;
            b.ClassName = WC_BUTTON;
            b.Text = text;
            b.Id = static_cast<WORD>(id);
            b.x = static_cast<short>(x + margin), b.y = y, b.cx = width, b.cy = button;
            b.Style = WS_VISIBLE | WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            // Nothing is modified when the sheet opens; PageModified enables the button later.
            if (id == ID_APPLY_NOW) b.Style |= WS_DISABLED;
            t.Items.push_back(b);
            x = static_cast<short>(x + width + margin);
        }
        t.cy = static_cast<short>(y + button + gap);
    }
    return t;
}

INT_PTR CPropertySheet::DoModal() {
    // An open sheet or one without pages is refused with -1, as when a dialog cannot be made.
    if (m_hWnd || m_pages.empty()) return -1;
    m_template =
        pvBuildTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_CONTROLPARENT, true);
    return DoModalIndirect(&m_template);
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    if (m_hWnd) return FALSE;
    if (dwStyle == static_cast<DWORD>(-1))
        dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    const bool child = (dwStyle & WS_CHILD) != 0;
    if (child) dwStyle |= DS_CONTROL;
    m_psh.dwFlags |= PSH_MODELESS;
    m_bModal = false;
    // WS_EX_CONTROLPARENT lets the Tab key walk into the sheet's children. A child sheet gets no
    // buttons, since the dialog around it has its own.
    m_template = pvBuildTemplate(dwStyle, dwExStyle | WS_EX_CONTROLPARENT, !child);
    return CreateIndirect(&m_template, pParentWnd);
}

BOOL CPropertySheet::OnInitDialog() {
    m_tab.SubclassDlgItem(AFX_IDC_TAB_CONTROL, this);
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_tab.InsertItem(static_cast<int>(i), m_pages[i]->GetTitle());
    // A sheet object can be opened again. An index left from the last time would make pvActivate
    // return early without making the page.
    m_nActive = -1;
    const int start = m_psh.nStartPage < m_pages.size() ? static_cast<int>(m_psh.nStartPage) : 0;
    if (!m_pages.empty()) pvActivate(start, false);
    // The page shown takes the focus at its first control.
    if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd && !(GetStyle() & WS_CHILD))
        if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE)) {
            ::SetFocus(first);
            // FALSE tells the dialog manager that the focus is already set; TRUE would let it
            // choose a control itself.
            return FALSE;
        }
    return TRUE;
}

// AdjustRect cuts the tab strip off the control's area. The result is mapped to the sheet's
// coordinates because the pages are children of the sheet, not of the tab control.
RECT CPropertySheet::pvPageRect() {
    CRect r;
    m_tab.GetClientRect(&r);
    m_tab.AdjustRect(FALSE, &r);
    m_tab.MapWindowPoints(this, &r);
    return r;
}

BOOL CPropertySheet::pvActivate(int nPage, bool askCurrent) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    if (nPage == m_nActive) return TRUE;
    CPropertyPage* current = GetActivePage();
    if (current && current->m_hWnd && m_nActive >= 0) {
        // The current page is asked before anything changes, so a refusal leaves selection,
        // windows and m_nActive as they were.
        if (askCurrent && !current->OnKillActive()) return FALSE;
        current->ShowWindow(SW_HIDE);
    }
    CPropertyPage* page = m_pages[static_cast<size_t>(nPage)];
    if (!page->m_hWnd) {
        const DLGTEMPLATE* t = FindTemplate(page->m_nIDTemplate);
        if (!t) return FALSE;
        // Works on a copy, because the registered template is shared. Frame and popup styles go so
        // that the page sits inside the sheet, and WS_VISIBLE goes so that it appears only once it
        // is sized and loaded.
        DLGTEMPLATE child = *t;
        child.Style = (child.Style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_BORDER |
                                       DS_MODALFRAME | WS_VISIBLE | DS_CENTER)) |
                      WS_CHILD | DS_CONTROL;
        child.ExStyle |= WS_EX_CONTROLPARENT;
        child.x = child.y = 0;
        if (!page->CreateIndirect(&child, this)) return FALSE;
        const RECT r = pvPageRect();
        page->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    m_nActive = nPage;
    // Needed when the switch did not come from a click on the tab. Setting the selection in code
    // sends no TCN notifications, so this does not call back into the handlers.
    if (m_tab.GetCurSel() != nPage) m_tab.SetCurSel(nPage);
    page->OnSetActive();
    // Above the tab strip it lies on, so that clicks on the page reach its controls.
    ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    page->ShowWindow(SW_SHOW);
    return TRUE;
}

void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* pResult) {
    // A page whose data does not pass keeps the tab where it is.
    CPropertyPage* current = GetActivePage();
    *pResult = current && current->m_hWnd && !current->OnKillActive() ? TRUE : FALSE;
}

// The page left was already asked in OnTabChanging; asking again would validate and save it twice.
void CPropertySheet::OnTabChanged(NMHDR*, LRESULT* pResult) {
    pvActivate(m_tab.GetCurSel(), false);
    *pResult = 0;
}

// Checking just the page shown is enough, since the others passed OnKillActive when they were
// left. Pages without a window were never shown and hold no edits. The first OnApply that returns
// FALSE stops the loop, with the pages before it already applied.
bool CPropertySheet::pvApplyAll() {
    if (CPropertyPage* current = GetActivePage(); current && current->m_hWnd && !current->OnKillActive())
        return false;
    for (CPropertyPage* page : m_pages) {
        if (!page->m_hWnd) continue;
        if (!page->OnApply()) return false;
        page->m_bModified = false;
    }
    PageModified();
    return true;
}

void CPropertySheet::OnOK() {
    if (!pvApplyAll()) return;
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd) page->OnCancel();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyNow() {
    pvApplyAll();
}

void CPropertySheet::PageModified() {
    if (!m_hWnd) return;
    const bool any = std::any_of(m_pages.begin(), m_pages.end(),
                                 [](CPropertyPage* p) { return p->m_hWnd && p->m_bModified; });
    // There is no such button on a child sheet or with PSH_NOAPPLYNOW.
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, any);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    // A sheet inside a dialog leaves the keys to that dialog.
    if (GetStyle() & WS_CHILD) return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}
