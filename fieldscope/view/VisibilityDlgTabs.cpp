// The pages of the visibility dialog: their templates, filling their grids from a view, and the ticks and
// buttons that show and hide drawings and colour keys in it.
#include "fieldscope/view/VisibilityDlgTabs.h"

#include <algorithm>

#include "fieldscope/render/HostInterfaces.h"
#include "fieldscope/view/BasicDocBased3DView.h"
#include "platform/mfc/Module.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/ControlMessages.h"
#include "platform/zorvik/Assert.h"

namespace {

// The share of the page's growth each edge of a control follows: all of it.
const CRect kFullShares(100, 100, 100, 100);
// The name column takes this many times the width of the check column before the columns fill the grid.
constexpr int kNameColumnWeight = 4;

// Sizes are dialog units, scaled by the font that DS_SETFONT makes the dialog use. WS_CHILD lets
// the page sit inside the sheet, and DS_CONTROL lets the keyboard move between its controls and
// those of the window around it.
DLGTEMPLATE PageTemplate(const char* caption, short cx, short cy) {
    DLGTEMPLATE t;
    t.Style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.cx = cx;
    t.cy = cy;
    t.Caption = caption;
    t.FontFace = "MS Sans Serif";
    t.PointSize = 8;
    return t;
}

// Called from the page base constructor, so both templates are registered before a page's window
// can be made from them. Both pages are 266 by 160 with a margin of 7 units.
void RegisterPageTemplates() {
    const DWORD visible = WS_VISIBLE;
    DLGTEMPLATE drawings = PageTemplate("3D Drawings", 266, 160);
    // The grid spans x 7 to 259 (7 + 252), which leaves the margin of 7 at the right; it ends at y
    // 119, above the row of the pattern field.
    drawings.Items.push_back({CVantrelGrid::kClassName, "", IDC_VISIBILITY_GRID, 7, 7, 252, 112,
                              visible | WS_TABSTOP | WS_BORDER});
    drawings.Items.push_back({"STATIC", "Name", IDC_VISIBILITY_NAME_LABEL, 7, 128, 24, 8, visible | SS_LEFT});
    // The field runs from x 34 to 152, Show from 158 to 206 and Hide from 211 to 259, so Hide ends
    // flush with the grid's right edge.
    drawings.Items.push_back({"EDIT", "", IDC_VISIBILITY_PATTERN, 34, 126, 118, 12,
                              visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL});
    drawings.Items.push_back(
        {"BUTTON", "&Show", IDC_VISIBILITY_SHOW, 158, 125, 48, 14, visible | WS_TABSTOP | BS_PUSHBUTTON});
    drawings.Items.push_back(
        {"BUTTON", "&Hide", IDC_VISIBILITY_HIDE, 211, 125, 48, 14, visible | WS_TABSTOP | BS_PUSHBUTTON});
    // The template keeps the note hidden: whether a selection shows whatever the ticks say is the user's
    // option.
    drawings.Items.push_back({"STATIC",
                              "(NOTE: Selection is always displayed, irrespective of Visibility settings)",
                              IDC_VISIBILITY_NOTE, 7, 146, 252, 8, SS_LEFT});
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_VISIBILITY_DRAWINGS, drawings);

    DLGTEMPLATE keys = PageTemplate("Color Keys", 266, 160);
    keys.Items.push_back({CVantrelGrid::kClassName, "", IDC_VISIBILITY_COLORKEY_GRID, 7, 7, 252, 146,
                          visible | WS_TABSTOP | WS_BORDER});
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_VISIBILITY_COLORKEYS, keys);
}

// A row per item with its name and an unchecked box whose cell data is the item, no row highlighted; then
// each box ticked as `shown` says, on the row of its item wherever the grid's order put that row; sorted by
// name the first time only.
template <class Item, class Shown>
void FillGrid(CVantrelSortableGridCtrl& grid, const std::vector<Item*>& items, Shown shown,
              bool& sortedOnce) {
    // Rows are added, not replaced, so the old ones must go first or a refill would list items
    // twice.
    grid.DeleteAllRows();
    int last = 0;
    for (Item* item : items) {
        last = grid.AddRowWithText(kVisibilityNameColumn, item->GetName());
        grid.SetCellCheck(last, kVisibilityCheckColumn, false);
        grid.SetCellData(last, kVisibilityCheckColumn, item);
    }
    grid.ClearHighlight(last);
    // A second pass looks each row up by its cell data: a grid sorted earlier may have moved rows
    // since they were added, and a row number from the first pass could then tick another item's
    // box.
    for (Item* item : items)
        grid.SetCellCheck(grid.FindRowByData(kVisibilityCheckColumn, item), kVisibilityCheckColumn,
                          shown(item));
    // The flag is the page's own and is taken by reference. Later refills leave the order alone,
    // so one the user chose by the heading survives a change of view; a newly made page starts
    // unsorted and is sorted again.
    if (!sortedOnce) {
        grid.SortByColumn(kVisibilityNameColumn, true);
        sortedOnce = true;
    }
}

// Gives null for a null view as well as for a view of another type; both SetView methods return on
// null and keep what they show.
BasicDocBased3DView* DocBasedView(CView* view) {
    return dynamic_cast<BasicDocBased3DView*>(view);
}

} // namespace

// ---- What both pages share
// ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CVisibilityTab, CPropertyPage)

BEGIN_MESSAGE_MAP(CVisibilityTab, CPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CVisibilityTab::CVisibilityTab(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {
    // The templates and the grid's window class must exist before the page's window is created,
    // because the drawing and colour-key templates name that class for their grids.
    RegisterPageTemplates();
    CVantrelGrid::RegisterWindowClass();
}

// The body runs before the grid and resizer members are destroyed. The handle is tested because
// the page may have no window yet, or a derived destructor may have closed it already.
CVisibilityTab::~CVisibilityTab() {
    // The controls are bound to the page's items: the window goes while they still exist.
    if (m_hWnd) DestroyWindow();
}

// Needs a bound grid, so the pages call it after the base OnInitDialog, which runs the data
// exchange that attaches the control.
void CVisibilityTab::SetUpGrid() {
    m_grid.SetNumColumns(2);
    m_grid.SetColumnHeading(kVisibilityNameColumn, AString(L"Name"));
    m_grid.SetColumnHeading(kVisibilityCheckColumn, AString(L"Visible"));
    // Starting widths are 4 * 50 = 200 and 50, a ratio of 4 to 1, before the columns are fitted to
    // the grid.
    m_grid.SetColumnWidth(kVisibilityNameColumn, kNameColumnWeight * 50);
    m_grid.SetColumnWidth(kVisibilityCheckColumn, 50);
    m_grid.FitColumnsInClientRect(2, 50);
    // The name is read-only; the tick does not sort.
    m_grid.EnableColumn(kVisibilityNameColumn, false);
    m_grid.SetColumnSortable(kVisibilityCheckColumn, false);
    // The handlers capture the page itself; that holds because the grid is a member and does not
    // outlive it. The heading event passes the column as its first number, unlike the cell event,
    // which passes the row first.
    m_grid.SetEventHandler(kGridEventCellChanged,
                           [this](int32_t row, int32_t column) { OnGridCheckChanged(row, column); });
    m_grid.SetEventHandler(kGridEventHeadingClicked,
                           [this](int32_t column, int32_t) { m_grid.SortByColumn(column); });
}

// WM_SIZE can arrive while the window is still being created, before the data exchange has
// attached the grid, hence the separate test of the grid's handle.
void CVisibilityTab::OnSize(UINT nType, int cx, int cy) {
    CPropertyPage::OnSize(nType, cx, cy);
    if (!m_hWnd) return;
    m_resizer.Resize();
    // The columns fill the grid's new width.
    if (m_grid.m_hWnd) m_grid.FitColumnsInClientRect(2, 50);
}

// Invalidate just marks the page; UpdateWindow has it painted now instead of when the message
// queue runs dry.
void CVisibilityTab::Repaint() {
    Invalidate(TRUE);
    UpdateWindow();
}

// Does nothing unless the view is the one shown, so another view's closing leaves the page as it
// is. The grid is emptied along with the lists because its cell data holds bare pointers to the
// items.
void CVisibilityTab::OnViewDestroyed(CView* view) {
    if (!m_pView || !view || static_cast<CView*>(m_pView) != view) return;
    m_pView = nullptr;
    ClearLists();
    if (m_grid.m_hWnd) m_grid.DeleteAllRows();
}

// ---- The drawing page
// --------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawingVisibilityTab, CVisibilityTab)

BEGIN_MESSAGE_MAP(CDrawingVisibilityTab, CVisibilityTab)
ON_COMMAND(IDC_VISIBILITY_SHOW, OnShow)
ON_COMMAND(IDC_VISIBILITY_HIDE, OnHide)
END_MESSAGE_MAP()

CDrawingVisibilityTab::CDrawingVisibilityTab() : CDrawingVisibilityTab(std::string(), false) {}

// The title points into the m_category member, not at a copy made here, so that string must stay
// unchanged while the page exists. m_categoryText holds the same name in the type that drawings
// report, for the comparison in BelongsOnPage.
CDrawingVisibilityTab::CDrawingVisibilityTab(const std::string& category, bool isDefaultPage)
    : CVisibilityTab(IDD_VISIBILITY_DRAWINGS), m_category(category),
      m_categoryText(i18n::AStr(CString(category.c_str()))), m_isDefaultPage(isDefaultPage) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_category.c_str();
}

// The pattern field is a member of this class and is destroyed before the base destructor runs, so
// closing the window there would be too late for it.
CDrawingVisibilityTab::~CDrawingVisibilityTab() {
    // The pattern field is bound to an item too.
    if (m_hWnd) DestroyWindow();
}

void CDrawingVisibilityTab::DoDataExchange(CDataExchange* pDX) {
    CVisibilityTab::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VISIBILITY_PATTERN, m_nameEdit);
    DDX_Control(pDX, IDC_VISIBILITY_GRID, m_grid);
}

BOOL CDrawingVisibilityTab::OnInitDialog() {
    CVisibilityTab::OnInitDialog();
    SetUpGrid();
    // Opposite anchors stretch a control, a single one moves it. When the page grows by 90 by 70,
    // the grid grows by both, the pattern field widens by 90 and drops by 70, and the buttons keep
    // their size and move by both.
    const unsigned stretch = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
    m_resizer.Add(this, "Grid Control", IDC_VISIBILITY_GRID, stretch, kFullShares);
    m_resizer.Add(this, "Label1", IDC_VISIBILITY_NAME_LABEL, kAnchorLeft | kAnchorBottom, kFullShares);
    m_resizer.Add(this, "Label2", IDC_VISIBILITY_NOTE, kAnchorLeft | kAnchorBottom, kFullShares);
    m_resizer.Add(this, "Drawing Name", IDC_VISIBILITY_PATTERN, kAnchorLeft | kAnchorRight | kAnchorBottom,
                  kFullShares);
    m_resizer.Add(this, "Show Button", IDC_VISIBILITY_SHOW, kAnchorRight | kAnchorBottom, kFullShares);
    m_resizer.Add(this, "Hide Button", IDC_VISIBILITY_HIDE, kAnchorRight | kAnchorBottom, kFullShares);
    // A view handed over before the window existed fills the page now.
    if (m_pView) Fill();
    return TRUE;
}

// On a default page "Meshes", a drawing of "Loads" is refused, while one with an empty category
// passes on to the context test. On a page that is not the default, an empty category does not
// match the page's name.
bool CDrawingVisibilityTab::BelongsOnPage(const INamedDrawing3D& drawing,
                                          const BasicDocBased3DView& view) const {
    if (!drawing.CanChangeVisibility()) return false;
    const AString category = drawing.GetCategory();
    if (category.Compare(m_categoryText) != 0 && !(m_isDefaultPage && category.empty())) return false;
    return drawing.IsInContext(view.GetContext());
}

// A show or hide made by this page can refresh the view, and the refresh can come back here; the
// flag stops a refill from deleting the rows still being worked on. Without a window the view is
// just kept, and OnInitDialog fills the page.
void CDrawingVisibilityTab::SetView(CView* view) {
    BasicDocBased3DView* docView = DocBasedView(view);
    if (!docView || m_inGridUpdate) return;
    m_pView = docView;
    if (m_hWnd) Fill();
}

// Needs a view and a window, which both callers check. m_drawings keeps the view's whole list; the
// grid gets the non-null drawings that belong on this page.
void CDrawingVisibilityTab::Fill() {
    m_drawings.clear();
    m_pView->GetAllDrawings(m_drawings);
    std::vector<INamedDrawing3D*> listed;
    for (INamedDrawing3D* drawing : m_drawings)
        if (drawing && BelongsOnPage(*drawing, *m_pView)) listed.push_back(drawing);
    FillGrid(
        m_grid, listed, [this](const INamedDrawing3D* d) { return m_pView->IsDrawingVisible(*d); },
        m_sortedOnce);
    Repaint();
}

// The box already has its new state when this runs, so the check read from the cell says what to
// do. The flag is raised around the calls on the view to keep SetView from refilling meanwhile.
void CDrawingVisibilityTab::OnGridCheckChanged(int32_t row, int32_t column) {
    if (column != kVisibilityCheckColumn || !m_pView) return;
    auto* drawing = static_cast<INamedDrawing3D*>(m_grid.GetCellData(row, column));
    CORE_ASSERT(drawing);
    if (!drawing) return;
    m_inGridUpdate = true;
    if (m_grid.GetCellCheck(row, column)) {
        m_pView->ShowDrawing(drawing);
    } else {
        m_pView->HideDrawing(drawing);
        // A hidden drawing must not stay in sight as a selection.
        drawing->Deselect();
    }
    if (m_pView->m_hWnd) m_pView->Invalidate(TRUE);
    m_inGridUpdate = false;
}

// Goes through the grid's rows, so drawings on other pages are untouched even when their names
// match. Matches are gathered first and handed to the view in one call, so it is updated once and
// not per drawing.
void CDrawingVisibilityTab::ShowOrHideByPattern(bool show) {
    m_inGridUpdate = true;
    CString text;
    m_nameEdit.GetWindowText(text);
    const AString pattern = i18n::AStr(text);
    std::vector<const INamedDrawing3D*> matched;
    for (int row = 0; row < m_grid.GetNumRows(); ++row) {
        // The whole name is matched without regard to case: "R*" takes "Red" and "reddish" but not
        // "green".
        if (!m_grid.GetCellText(row, kVisibilityNameColumn).MatchNoCase(pattern)) continue;
        auto* drawing = static_cast<INamedDrawing3D*>(m_grid.GetCellData(row, kVisibilityCheckColumn));
        CORE_ASSERT(drawing);
        if (!drawing) continue;
        matched.push_back(drawing);
        m_grid.SetCellCheck(row, kVisibilityCheckColumn, show);
        if (!show) drawing->Deselect();
    }
    if (m_pView) {
        if (show)
            m_pView->ShowDrawing(matched);
        else
            m_pView->HideDrawing(matched);
        if (m_pView->m_hWnd) m_pView->Invalidate(TRUE);
    }
    // Focus returns to the field with its text selected, so the next pattern typed replaces the
    // old one.
    m_nameEdit.SetFocus();
    m_nameEdit.SetSel(0, -1);
    m_nameEdit.SendMessage(EM_SCROLLCARET, 0, 0);
    m_inGridUpdate = false;
}

void CDrawingVisibilityTab::OnShow() {
    ShowOrHideByPattern(true);
}

void CDrawingVisibilityTab::OnHide() {
    ShowOrHideByPattern(false);
}

// ---- The colour-key page
// -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CColorkeyVisibilityTab, CVisibilityTab)

CColorkeyVisibilityTab::CColorkeyVisibilityTab() : CVisibilityTab(IDD_VISIBILITY_COLORKEYS) {}

// Nothing to close here: the one bound control is the grid, a member of the base, whose destructor
// closes the window before that member goes.
CColorkeyVisibilityTab::~CColorkeyVisibilityTab() = default;

void CColorkeyVisibilityTab::DoDataExchange(CDataExchange* pDX) {
    CVisibilityTab::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VISIBILITY_COLORKEY_GRID, m_grid);
}

// The flag must be set before SetView, which otherwise returns without filling the grid. A page
// that has no view yet passes null, and SetView ignores it.
BOOL CColorkeyVisibilityTab::OnInitDialog() {
    CVisibilityTab::OnInitDialog();
    SetUpGrid();
    m_initialized = true;
    SetView(m_pView);
    m_resizer.Add(this, "CKeyGridControl", IDC_VISIBILITY_COLORKEY_GRID,
                  kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom, kFullShares);
    return TRUE;
}

// The view is kept even when the page is not ready, for OnInitDialog to use. Keys that are null or
// not displayable get no row; a box is ticked when its key is in the view's list of visible keys,
// searched once per row.
void CColorkeyVisibilityTab::SetView(CView* view) {
    BasicDocBased3DView* docView = DocBasedView(view);
    if (!docView) return;
    m_pView = docView;
    if (!m_initialized || !m_hWnd) return;
    m_colorKeys.clear();
    docView->GetAllColorKeys(m_colorKeys);
    std::vector<IColorKey*> listed;
    for (IColorKey* key : m_colorKeys)
        if (key && key->IsDisplayable()) listed.push_back(key);
    std::list<IColorKey*> visible;
    docView->GetVisibleColorKeys(visible);
    FillGrid(
        m_grid, listed,
        [&visible](const IColorKey* key) {
            return std::find(visible.begin(), visible.end(), key) != visible.end();
        },
        m_sortedOnce);
    Repaint();
}

// The view takes the key by reference, so the pointer must be tested before it is used.
void CColorkeyVisibilityTab::OnGridCheckChanged(int32_t row, int32_t column) {
    if (column != kVisibilityCheckColumn || !m_pView) return;
    auto* colorkey = static_cast<IColorKey*>(m_grid.GetCellData(row, column));
    CORE_ASSERT(colorkey);
    if (!colorkey) return;
    if (m_grid.GetCellCheck(row, column))
        m_pView->ShowColorKey(*colorkey);
    else
        m_pView->HideColorKey(*colorkey);
    if (m_pView->m_hWnd) m_pView->Invalidate(TRUE);
}
