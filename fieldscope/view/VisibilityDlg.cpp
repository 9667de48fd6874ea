// The visibility dialog and its sheet: the template, placing the sheet on the frame as the dialog changes
// size, following the active view and rebuilding the pages when the view's drawing categories differ.
#include "fieldscope/view/VisibilityDlg.h"

#include "fieldscope/view/BasicDocBased3DView.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "platform/mfc/Module.h"
#include "platform/talmek/I18n.h"
#include "platform/zorvik/Assert.h"

namespace {

// Positions are in dialog units. The button's right edge, 237 + 50 = 287, lines up with the
// frame's, 7 + 280 = 287, and the button starts 6 units below the frame's bottom at 185.
DLGTEMPLATE MakeTemplate() {
    DLGTEMPLATE t;
    t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 294;
    t.cy = 212;
    t.Caption = "Active View Visibility";
    t.FontFace = "MS Sans Serif";
    t.PointSize = 8;
    // With IDCANCEL as its id, the button and the Escape key both end in OnCancel.
    t.Items.push_back(
        {"BUTTON", "Done", IDCANCEL, 237, 191, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON});
    // Never shown: it only marks where the sheet goes.
    t.Items.push_back({"STATIC", "", IDC_VISIBILITY_FRAME, 7, 7, 280, 178, SS_LEFT});
    return t;
}

} // namespace

// ---- The sheet
// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CVisibilityDlgPropSheet, CResizablePropertySheet)

BEGIN_MESSAGE_MAP(CVisibilityDlgPropSheet, CResizablePropertySheet)
ON_WM_SIZE()
END_MESSAGE_MAP()

CVisibilityDlgPropSheet::CVisibilityDlgPropSheet() {
    // The sheet's window is made before a view has named its categories, so it starts with this
    // one page; RebuildPages replaces it.
    m_pColorKeyTab = new CColorkeyVisibilityTab;
    AddPage(m_pColorKeyTab);
}

CVisibilityDlgPropSheet::~CVisibilityDlgPropSheet() {
    // The pages' windows are the sheet's children: they go first, while their objects still exist.
    if (m_hWnd) DestroyWindow();
    // Null when the last view did not allow colour key changes; deleting null does nothing.
    delete m_pColorKeyTab;
    for (CDrawingVisibilityTab* tab : m_drawingTabs)
        delete tab;
}

BOOL CVisibilityDlgPropSheet::OnInitDialog() {
    CResizablePropertySheet::OnInitDialog();
    // A new window has not been measured yet, so the next rebuild must record the page rectangle
    // again.
    m_pageRectRecorded = false;
    ModifyStyle(WS_THICKFRAME, 0);
    return TRUE;
}

void CVisibilityDlgPropSheet::OnSize(UINT nType, int cx, int cy) {
    CResizablePropertySheet::OnSize(nType, cx, cy);
    // Taken off after the base class has run, so the sheet gets no sizing border of its own and
    // follows the frame instead.
    ModifyStyle(WS_THICKFRAME, 0);
}

// Each page leaves the sheet before it is deleted, so the sheet never lists a dead object. The
// sheet is then without pages until the caller adds some.
void CVisibilityDlgPropSheet::DeletePages() {
    if (m_pColorKeyTab) {
        RemovePage(m_pColorKeyTab);
        delete m_pColorKeyTab;
        m_pColorKeyTab = nullptr;
    }
    for (CDrawingVisibilityTab* tab : m_drawingTabs) {
        RemovePage(tab);
        delete tab;
    }
    m_drawingTabs.clear();
}

void CVisibilityDlgPropSheet::RebuildPages(BasicDocBased3DView* pView) {
    // Resource lookups must go to the application's module while pages are made.
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    CORE_ASSERT(pView);
    // Tested before DeletePages, so a null view leaves the old pages standing.
    if (!pView) return;
    DeletePages();
    AString category;
    std::vector<AString> more;
    pView->GetDrawingCategoryNames(category, more);
    auto addDrawingPage = [this](const AString& title, bool isDefault) {
        auto* tab = new CDrawingVisibilityTab(i18n::CStr(title).str(), isDefault);
        m_drawingTabs.push_back(tab);
        AddPage(tab);
        // A page gets its window when it is first activated, so activating each one in turn gives
        // them all windows before SetView reaches them.
        SetActivePage(tab);
    };
    addDrawingPage(category, true);
    if (pView->AllowColorKeyVisibilityChanges()) {
        m_pColorKeyTab = new CColorkeyVisibilityTab;
        AddPage(m_pColorKeyTab);
        SetActivePage(m_pColorKeyTab);
    }
    // With category A, further names B and C and the colour key allowed, the tabs read A, colour
    // key, B, C. A is always added, so front() below has an element.
    for (const AString& name : more)
        addDrawingPage(name, false);
    SetActivePage(m_drawingTabs.front());
    // These two styles let the keyboard move from the dialog into the sheet's controls and back,
    // as if they were the dialog's own.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ModifyStyle(0, DS_CONTROL);
    // Measured once for each sheet window. If the active page has no window yet, the flag stays
    // false and the next rebuild tries again.
    if (!m_pageRectRecorded) {
        CORE_ASSERT(GetPageCount() > 1);
        if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd) {
            CRect r;
            page->GetWindowRect(&r);
            ScreenToClient(&r);
            SetPageRect(r);
            m_pageRectRecorded = true;
        }
    }
}

void CVisibilityDlgPropSheet::SetView(CView* view) {
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    if (m_pColorKeyTab) m_pColorKeyTab->SetView(view);
    for (CDrawingVisibilityTab* tab : m_drawingTabs)
        tab->SetView(view);
}

void CVisibilityDlgPropSheet::OnViewDestroyed(CView* view) {
    if (m_pColorKeyTab) m_pColorKeyTab->OnViewDestroyed(view);
    for (CDrawingVisibilityTab* tab : m_drawingTabs)
        tab->OnViewDestroyed(view);
}

// ---- The dialog
// --------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVisibilityDlg, CResizingDialog)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

void CVisibilityDlg::RegisterTemplates() {
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_VISIBILITY, MakeTemplate());
}

// Must run before the holder is asked to show this slot, which answers null until then.
void CVisibilityDlg::Plug() {
    ViewDialogHolder::Instance().Plug<CVisibilityDlg>(ViewDialogHolder::Visibility);
}

// The sheet object is made in the initialiser list because Create sends WM_CREATE at once, and
// OnCreate already uses it. The template must be registered before Create looks it up.
CVisibilityDlg::CVisibilityDlg(CWnd* pParent)
    : CResizingDialog(IDD_VISIBILITY, pParent), m_pSheet(std::make_unique<CVisibilityDlgPropSheet>()) {
    RegisterTemplates();
    Create(IDD_VISIBILITY, pParent);
}

CVisibilityDlg::~CVisibilityDlg() {
    // The sheet is a child window bound to its object: the dialog's window goes while the sheet exists.
    if (m_hWnd) DestroyWindow();
}

int CVisibilityDlg::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CResizingDialog::OnCreate(lpCreateStruct) == -1) return -1;
    // Made here so that the sheet has its window by the time OnInitDialog places it.
    m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0);
    return 0;
}

void CVisibilityDlg::PlaceSheet() {
    CWnd* frame = GetDlgItem(IDC_VISIBILITY_FRAME);
    // Sizes can arrive before the controls or the sheet have windows; there is nothing to place
    // then.
    if (!frame || !m_pSheet->m_hWnd) return;
    CRect r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    m_pSheet->MoveWindow(&r);
}

BOOL CVisibilityDlg::OnInitDialog() {
    if (!CResizingDialog::OnInitDialog()) return FALSE;
    SetDialogIcon();
    AllowSizing(kSizeResize, kSizeResize);
    // Called directly, since OnSize places the sheet only once sizing is set up.
    PlaceSheet();
    m_pSheet->Invalidate(TRUE);
    AddControl(IDCANCEL, kSizeMove, kSizeMove, false);
    // The hidden frame stretches with the dialog, and PlaceSheet copies its rectangle to the
    // sheet.
    AddControl(IDC_VISIBILITY_FRAME, kSizeResize, kSizeResize, false);
    return TRUE;
}

void CVisibilityDlg::OnSize(UINT nType, int cx, int cy) {
    CResizingDialog::OnSize(nType, cx, cy);
    // The base class moves the frame first; placing the sheet earlier would use the old rectangle.
    if (IsSizingInitialized()) PlaceSheet();
}

void CVisibilityDlg::OnCancel() {
    // Modeless: the window goes, and the holder makes the dialog afresh when it is asked for again.
    DestroyWindow();
}

// Order counts: B, C against C, B asks for a rebuild, because the tabs follow the names. The sizes
// are compared first, so the loop stays within both lists.
bool CVisibilityDlg::NeedsPageRebuild(const AString& category, const std::vector<AString>& more) const {
    if (!m_hasCategories) return true;
    if (category.Compare(m_category) != 0 || more.size() != m_moreCategories.size()) return true;
    for (std::size_t i = 0; i < more.size(); ++i)
        if (more[i].Compare(m_moreCategories[i]) != 0) return true;
    return false;
}

void CVisibilityDlg::SetView(CView* view) {
    auto* docView = dynamic_cast<BasicDocBased3DView*>(view);
    // Null or another kind of view changes nothing: the dialog keeps the view it had.
    if (!docView) return;
    AString category;
    std::vector<AString> more;
    docView->GetDrawingCategoryNames(category, more);
    // Decided before the members are overwritten; afterwards the names would always match.
    const bool rebuild = NeedsPageRebuild(category, more);
    m_pView = docView;
    m_category = category;
    m_moreCategories = more;
    m_hasCategories = true;
    {
        AFX_MANAGE_STATE(AfxGetAppModuleState());
        // Set on every call, since two views with equal categories may still have different
        // titles.
        SetWindowText(i18n::CStr(docView->GetVisibilityDialogWindowTitle(i18n::LoadAString(41055))));
    }
    if (rebuild) m_pSheet->RebuildPages(docView);
    // Must follow the rebuild, as freshly made tabs have no view yet.
    m_pSheet->SetView(docView);
}

void CVisibilityDlg::OnViewDestroyed(CView* view) {
    if (m_pView && static_cast<CView*>(m_pView) == view) m_pView = nullptr;
    // Passed on even when the view is not the one kept here, since the tabs are handed views of
    // their own.
    m_pSheet->OnViewDestroyed(view);
}
