// The drawing chooser: its template, the list it fills and the choice it answers.
#include "fieldscope/view/SelectDrawingDlg.h"

#include <iterator>

#include "platform/mfc/Afx.h"
#include "platform/talmek/I18n.h"
#include "platform/zorvik/Assert.h"

namespace {

// Describes the dialog in dialog units. The list needs LBS_NOTIFY for its double-click message,
// and LBS_SORT means that a row number says nothing about the order the caller gave.
DLGTEMPLATE MakeTemplate() {
    DLGTEMPLATE t;
    t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 143;
    t.cy = 117;
    t.Caption = "Select Drawing";
    t.FontFace = "MS Sans Serif";
    t.PointSize = 8;
    auto add = [&](const char* cls, const char* text, int id, short x, short y, short cx, short cy,
                   DWORD style) { t.Items.push_back(win32::DialogItem(cls, text, id, x, y, cx, cy, style)); };
    add("STATIC", "Please select a drawing for animation:", 0xFFFF, 7, 7, 129, 8, SS_LEFT);
    add("LISTBOX", "", IDC_SELECT_DRAWING_LIST, 7, 19, 129, 70,
        WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY);
    add("BUTTON", "OK", IDOK, 23, 96, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
    add("BUTTON", "Cancel", IDCANCEL, 79, 96, 50, 14, WS_TABSTOP | BS_PUSHBUTTON);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(CSelectDrawingDlg, CDialog)
ON_CONTROL(LBN_DBLCLK, IDC_SELECT_DRAWING_LIST, OnDblclkList)
END_MESSAGE_MAP()

void CSelectDrawingDlg::RegisterTemplate() {
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_SELECT_DRAWING, MakeTemplate());
}

// The template must be registered before DoModal looks it up by its id.
CSelectDrawingDlg::CSelectDrawingDlg(CWnd* pParent) : CDialog(IDD_SELECT_DRAWING, pParent) {
    RegisterTemplate();
}

// Must run before DoModal, since OnInitDialog fills the list from what is kept here. Drawings
// without frames are left out, so an index counts kept drawings, not the caller's. Repeated calls
// append. The pointers are stored, so the drawings must outlive their use here.
void CSelectDrawingDlg::SetDrawings(const std::list<const IDrawing3D*>& drawings) {
    for (const IDrawing3D* drawing : drawings) {
        const auto* nameddrawing = dynamic_cast<const INamedDrawing3D*>(drawing);
        CORE_ASSERT_IN("SelectDrawingDlg", nameddrawing);
        if (nameddrawing && nameddrawing->HasFrames()) m_DrawingsList.push_back(nameddrawing);
    }
}

void CSelectDrawingDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECT_DRAWING_LIST, m_list);
}

BOOL CSelectDrawingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    int i = 0;
    for (const INamedDrawing3D* drawing : m_DrawingsList) {
        const int at = m_list.AddString(i18n::CStr(drawing->GetName()));
        // The row carries the drawing's index with it when later names are sorted in before it.
        // Given Wing and then Body, Body ends in row 0 with data 1 and Wing in row 1 with data 0,
        // so row 1 is preselected.
        if (at >= 0) m_list.SetItemData(at, DWORD_PTR(i));
        // Counted even if a name could not be added, so that the numbers keep matching positions
        // in m_DrawingsList.
        ++i;
    }
    // The first drawing the caller gave is preselected, wherever the sorting put it.
    for (int row = 0; row < m_list.GetCount(); ++row)
        if (m_list.GetItemData(row) == 0) {
            m_list.SetCurSel(row);
            break;
        }
    return TRUE;
}

void CSelectDrawingDlg::OnOK() {
    // With nothing selected the index stays as it was, so it always names a kept drawing.
    if (!m_DrawingsList.empty())
        if (const int row = m_list.GetCurSel(); row != LB_ERR) m_SelectedIndex = int(m_list.GetItemData(row));
    // The base class ends the dialog, so the selection is read from the list box before this call.
    CDialog::OnOK();
}

const INamedDrawing3D* CSelectDrawingDlg::GetSelectedDrawing() const {
    CORE_ASSERT_IN("SelectDrawingDlg", m_SelectedIndex >= 0 && m_SelectedIndex < GetNumDrawings());
    // An index outside the kept drawings gives nullptr, so callers must be ready for no drawing.
    if (m_SelectedIndex < 0 || m_SelectedIndex >= GetNumDrawings()) return nullptr;
    return *std::next(m_DrawingsList.begin(), m_SelectedIndex);
}
