// The orientations dialog: its template, the exchange of its fields, and the handlers of its buttons,
// radios and grid.
#include "fieldscope/view/OrientationsDlg.h"

#include <cmath>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "platform/mfc/Afx.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Dialog.h"
#include "platform/win32/Responder.h"

namespace {

// The values of the fields: wide enough for any direction a user types, narrow enough to stay exact.
constexpr float kValueBound = 9999.0f;
// The limit applies to the name as typed, before OnAddEdit trims it, so blanks at either end
// count: 24 letters with two blanks in front make 26 characters and are refused.
constexpr int kNameChars = 25;
constexpr COLORREF kNameColumnColor = RGB(230, 255, 255);
constexpr COLORREF kAngleColumnColor = RGB(255, 230, 220);
constexpr COLORREF kVectorColumnColor = RGB(220, 230, 255);

CString Text(int id) {
    return i18n::CStr(i18n::LoadAString(id));
}

// Builds the dialog in memory, in dialog units. The order of the items matters: it sets the tab
// order, the extent of the radio group and which control lies on top. The dialog's own style
// leaves out WS_VISIBLE, so the window is made hidden and its owner has to show it.
DLGTEMPLATE MakeTemplate() {
    DLGTEMPLATE t;
    t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 251;
    t.cy = 303;
    t.Caption = "Select Viewing Direction from the List";
    t.FontFace = "MS Sans Serif";
    t.PointSize = 9;
    const DWORD visible = WS_VISIBLE;
    const DWORD button = visible | WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD edit = visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD label = visible | SS_LEFT;
    auto add = [&](const char* cls, const char* text, int id, short x, short y, short cx, short cy,
                   DWORD style) { t.Items.push_back(win32::DialogItem(cls, text, id, x, y, cx, cy, style)); };
    const WORD none = 0xFFFF;
    add(CVantrelGrid::kClassName, "", IDC_ORIENTATION_GRID, 14, 18, 223, 108,
        visible | WS_TABSTOP | WS_BORDER);
    add("BUTTON", "&Apply", IDC_ORIENTATION_APPLY, 14, 133, 50, 14, button);
    add("BUTTON", "&Reset", IDC_ORIENTATION_RESET, 68, 133, 50, 14, button);
    add("BUTTON", "&Remove >>", IDC_ORIENTATION_REMOVE, 122, 133, 54, 14, button);
    add("BUTTON", "Make &Default", IDC_ORIENTATION_DEFAULT, 180, 133, 57, 14, button);
    // WS_GROUP opens the radio group here, and the name field, the next item with WS_GROUP, ends
    // it. The angles button in between carries none, so checking one of the two radios clears the
    // other.
    add("BUTTON", "Input vector components", IDC_ORIENTATION_VECTOR, 14, 174, 100, 10,
        visible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    add("BUTTON", "Input angles", IDC_ORIENTATION_ANGLES, 124, 174, 60, 10, visible | BS_AUTORADIOBUTTON);
    add("STATIC", "f,q", IDC_ORIENTATION_SYMBOLS, 186, 174, 30, 10, label);
    add("STATIC", "&Name", IDC_ORIENTATION_NAMELABEL, 14, 194, 30, 8, label);
    add("EDIT", "", IDC_ORIENTATION_NAME, 48, 192, 130, 12, edit | WS_GROUP);
    add("STATIC", "", IDC_ORIENTATION_LABEL1, 14, 216, 14, 8, label);
    add("EDIT", "", IDC_ORIENTATION_VALUE1, 30, 214, 50, 12, edit);
    add("STATIC", "", IDC_ORIENTATION_LABEL2, 88, 216, 14, 8, label);
    add("EDIT", "", IDC_ORIENTATION_VALUE2, 104, 214, 50, 12, edit);
    add("STATIC", "", IDC_ORIENTATION_LABEL3, 162, 216, 14, 8, label);
    add("EDIT", "", IDC_ORIENTATION_VALUE3, 178, 214, 50, 12, edit);
    add("BUTTON", "&Add/Edit", IDC_ORIENTATION_ADDEDIT, 14, 240, 60, 14, button);
    add("BUTTON", "Get Current View Direction", IDC_ORIENTATION_CURRENT, 80, 240, 110, 14, button);
    add("BUTTON", "&Close", IDCANCEL, 187, 283, 57, 14, button);
    // The frames come last, under the controls they hold, so that clicks reach those.
    add("BUTTON", "Select Viewing Direction from the List ", none, 7, 5, 237, 150, visible | BS_GROUPBOX);
    add("BUTTON", "Add Orientation to List", none, 7, 160, 237, 116, visible | BS_GROUPBOX);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(OrientationsDlg, CDialog)
ON_COMMAND(IDC_ORIENTATION_ADDEDIT, OnAddEdit)
ON_COMMAND(IDC_ORIENTATION_APPLY, OnApply)
ON_COMMAND(IDC_ORIENTATION_REMOVE, OnRemove)
ON_COMMAND(IDC_ORIENTATION_RESET, OnReset)
ON_COMMAND(IDC_ORIENTATION_VECTOR, OnVectorMode)
ON_COMMAND(IDC_ORIENTATION_ANGLES, OnAnglesMode)
ON_COMMAND(IDC_ORIENTATION_DEFAULT, OnMakeDefault)
ON_COMMAND(IDC_ORIENTATION_CURRENT, OnGetCurrentViewDirection)
ON_WM_PAINT()
END_MESSAGE_MAP()

void OrientationsDlg::RegisterTemplate() {
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_ORIENTATIONS, MakeTemplate());
}

void OrientationsDlg::Plug() {
    ViewDialogHolder::Instance().Plug<OrientationsDlg>(ViewDialogHolder::Orientations);
}

// The unnamed +x direction is a placeholder until SetView reads the view's. m_currentOrientation
// is copied from m_resetOrientation, which works because the class declares it after that member;
// with the declarations swapped it would copy an object not yet constructed.
OrientationsDlg::OrientationsDlg()
    : m_resetOrientation(AString(), 1.0f, 0.0f, 0.0f, false), m_currentOrientation(m_resetOrientation) {
    RegisterTemplate();
    CVantrelGrid::RegisterWindowClass();
    // Create sends WM_INITDIALOG before it returns, so OnInitDialog has bound the controls and
    // filled the grid by the end of the constructor. The template and the grid's window class
    // therefore have to be registered first.
    Create(IDD_ORIENTATIONS, nullptr);
}

OrientationsDlg::~OrientationsDlg() {
    // The controls are bound to the dialog's items: the window goes while they still exist.
    if (m_hWnd) DestroyWindow();
}

// Runs in both directions: at startup it binds the controls and fills the fields, and under
// UpdateData(TRUE) in OnAddEdit it reads and checks them. Each DDV line directly follows the DDX
// line of its field, because a failed check acts on the control exchanged last and ends the
// exchange there.
void OrientationsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ORIENTATION_NAMELABEL, m_nameLabel);
    DDX_Control(pDX, IDC_ORIENTATION_DEFAULT, m_makeDefault);
    DDX_Control(pDX, IDC_ORIENTATION_LABEL3, m_thirdLabel);
    DDX_Control(pDX, IDC_ORIENTATION_LABEL2, m_secondLabel);
    DDX_Control(pDX, IDC_ORIENTATION_LABEL1, m_firstLabel);
    DDX_Control(pDX, IDC_ORIENTATION_NAME, m_nameField);
    DDX_Control(pDX, IDC_ORIENTATION_VALUE3, m_thirdField);
    DDX_Control(pDX, IDC_ORIENTATION_VALUE2, m_secondField);
    DDX_Control(pDX, IDC_ORIENTATION_VALUE1, m_firstField);
    DDX_Control(pDX, IDC_ORIENTATION_SYMBOLS, m_symbolsLabel);
    DDX_Control(pDX, IDCANCEL, m_close);
    DDX_Control(pDX, IDC_ORIENTATION_RESET, m_reset);
    DDX_Control(pDX, IDC_ORIENTATION_REMOVE, m_remove);
    DDX_Control(pDX, IDC_ORIENTATION_APPLY, m_apply);
    DDX_Control(pDX, IDC_ORIENTATION_ADDEDIT, m_addEdit);
    DDX_Control(pDX, IDC_ORIENTATION_GRID, m_grid);
    DDX_Text(pDX, IDC_ORIENTATION_VALUE1, m_values[0]);
    DDV_MinMaxFloat(pDX, m_values[0], m_minValues[0], m_maxValues[0]);
    DDX_Text(pDX, IDC_ORIENTATION_VALUE2, m_values[1]);
    DDV_MinMaxFloat(pDX, m_values[1], m_minValues[1], m_maxValues[1]);
    DDX_Text(pDX, IDC_ORIENTATION_NAME, m_nameText);
    DDV_MaxChars(pDX, m_nameText, kNameChars);
    // In angles mode the third field is empty and disabled, and an empty text would not parse as a
    // number, so it is passed over. m_values[2] then keeps its old number, which OnAddEdit does
    // not use in that mode.
    if (m_inputMode != IDC_ORIENTATION_ANGLES) {
        DDX_Text(pDX, IDC_ORIENTATION_VALUE3, m_values[2]);
        DDV_MinMaxFloat(pDX, m_values[2], m_minValues[2], m_maxValues[2]);
    }
}

BOOL OrientationsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_reset.EnableWindow(FALSE);
    // The grid calls the same handlers as the buttons, so Delete, Enter and a double click meet
    // the same checks and messages. The lambdas may hold this, since the grid is a member of the
    // dialog.
    m_grid.SetEventHandler(kGridEventRemoveRequest, [this](int32_t, int32_t) { OnRemove(); });
    m_grid.SetEventHandler(kGridEventApplyRequest, [this](int32_t, int32_t) { OnApply(); });
    m_grid.SetEventHandler(kGridEventSelectionChanged, [this](int32_t a, int32_t b) { OnRowSelected(a, b); });
    m_grid.MakeReadOnly(true);
    m_grid.SetNumColumns(6);
    const wchar_t* headings[] = {L"Name", L"", L"", L"Vx", L"Vy", L"Vz"};
    const COLORREF colours[] = {kNameColumnColor,   kAngleColumnColor,  kAngleColumnColor,
                                kVectorColumnColor, kVectorColumnColor, kVectorColumnColor};
    for (int c = 0; c < 6; ++c) {
        m_grid.SetColumnHeading(c, headings[c]);
        m_grid.SetColumnWidth(c, c == 0 ? 80 : 40);
        m_grid.SetColumnBkColor(c, colours[c]);
    }
    m_grid.FitColumnsInClientRect(1, 20);
    // In the Symbol font the letters f and q are drawn as the Greek phi and theta, which is why
    // the angle labels hold those letters.
    m_symbolFont.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
    FillGrid();
    m_grid.HighlightRow(0);
    m_grid.ScrollToTop();
    return TRUE;
}

// Destroys the window, since the EndDialog of the base class would merely hide a modeless dialog.
// The C++ object stays with its owner, and m_hWnd is null afterwards, which the destructor tests
// for.
void OrientationsDlg::OnCancel() {
    DestroyWindow();
}

// ---- Attaching a view ------------------------------------------------------------------------------------

void OrientationsDlg::ReadViewDirection(float direction[3]) const {
    // Without a screen device the view leaves the array as it is: start from the defaults' direction.
    CFieldscopeDefaults::GetDefaults().GetViewDirection(direction);
    if (m_pView) m_pView->GetVkiViewDirection(direction);
}

void OrientationsDlg::SetView(CFieldscope* view) {
    if (!view) return;
    Orientations& list = Orientations::GetInstance();
    // Renewed before the test for the same view, because the model may have changed size since the
    // last call. The limit lives in the shared list: a cube from -1 to 1 has the diagonal
    // sqrt(12), about 3.46, which gives 3.46e-11.
    list.m_minLength = static_cast<float>(1e-11 * view->GetBoundingBoxDiag());
    if (view == m_pView) return;
    m_pView = view;
    float direction[3];
    ReadViewDirection(direction);
    // The reset direction is fixed here and stays through later applies. A view looking close
    // enough to an entry takes that entry's name and vector; otherwise its own direction is kept.
    // The entry is copied, so later edits of the list do not reach it.
    if (const Orientation* found = list.FindByDirection(direction[0], direction[1], direction[2]))
        m_resetOrientation = *found;
    else
        m_resetOrientation = Orientation(L"FakeOrientation", direction[0], direction[1], direction[2], false);
    // No radio has the id -1, so OnVectorMode does not return early even when the dialog is in
    // vector mode already, and the labels, bounds and fields are set for the new view. The radio
    // is checked first because FillValueFields reads it and not m_inputMode.
    m_inputMode = -1;
    CheckRadioButton(IDC_ORIENTATION_VECTOR, IDC_ORIENTATION_ANGLES, IDC_ORIENTATION_VECTOR);
    OnVectorMode();
}

// m_pView is a bare pointer, so a view has to be reported here before it is deleted. The reset
// direction stays, and the handlers test for a null view.
void OrientationsDlg::OnViewDestroyed(CFieldscope* view) {
    if (view && view == m_pView) m_pView = nullptr;
}

// ---- The grid --------------------------------------------------------------------------------------------

void OrientationsDlg::FillGrid() {
    const Orientations& list = Orientations::GetInstance();
    m_grid.SetNumRows(static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
        FillGridRow(static_cast<int>(i), list[i]);
}

void OrientationsDlg::FillGridRow(int row, const Orientation& orientation) {
    AString azimuth, elevation;
    orientation.GetAngleTexts(azimuth, elevation);
    m_grid.SetCellText(row, 0, orientation.GetName());
    m_grid.SetCellText(row, 1, azimuth);
    m_grid.SetCellText(row, 2, elevation);
    m_grid.SetCellText(row, 3, orientation.GetXText());
    m_grid.SetCellText(row, 4, orientation.GetYText());
    m_grid.SetCellText(row, 5, orientation.GetZText());
}

int OrientationsDlg::FindRow(const AString& name) const {
    // Case is ignored because a row can differ from the stored name in case: after an edit typed
    // as SLANT the row reads SLANT while the list holds Slant.
    for (int row = 0; row < m_grid.GetNumRows(); ++row)
        if (m_grid.GetCellText(row, 0).CompareNoCase(name) == 0) return row;
    return -1;
}

void OrientationsDlg::ShowRow(int row) {
    m_grid.ScrollToRow(row);
    m_grid.HighlightRow(row);
    OnRowSelected(-1, m_grid.GetSelectedRow());
}

void OrientationsDlg::FillValueFields(const Orientation& orientation) {
    m_firstField.EnableWindow(TRUE);
    m_secondField.EnableWindow(TRUE);
    m_thirdField.EnableWindow(TRUE);
    // The radio button is asked, not m_inputMode. An auto radio button is already checked when its
    // click arrives, and SetView checks it before switching the mode, so the two agree by now.
    if (IsDlgButtonChecked(IDC_ORIENTATION_ANGLES) == BST_CHECKED) {
        AString azimuth, elevation;
        orientation.GetAngleTexts(azimuth, elevation);
        m_firstField.SetWindowText(i18n::CStr(azimuth));
        m_secondField.SetWindowText(i18n::CStr(elevation));
        m_thirdField.SetWindowText("");
        m_thirdField.EnableWindow(FALSE);
    } else {
        m_firstField.SetWindowText(i18n::CStr(orientation.GetXText()));
        m_secondField.SetWindowText(i18n::CStr(orientation.GetYText()));
        m_thirdField.SetWindowText(i18n::CStr(orientation.GetZText()));
    }
}

// Brings the fields and buttons in line with a row. For -1 the three buttons go off and the fields
// keep their text. Running it for a selected row also turns Apply back on after OnApply has
// switched it off.
void OrientationsDlg::OnRowSelected(int32_t, int32_t row) {
    if (row > -1) {
        if (row != m_grid.GetSelectedRow()) return;
        const Orientation* found = Orientations::GetInstance().FindByName(m_grid.GetCellText(row, 0));
        if (!found) return;
        m_currentOrientation = *found;
        FillValueFields(*found);
        m_nameField.SetWindowText(i18n::CStr(found->GetName()));
    }
    m_remove.EnableWindow(row > -1);
    m_makeDefault.EnableWindow(row > -1);
    m_apply.EnableWindow(row > -1);
}

// ---- Modes -----------------------------------------------------------------------------------------------

void OrientationsDlg::OnVectorMode() {
    // Without this a second press on the checked radio would refill the fields from the selected
    // row and wipe out what the user has typed.
    if (m_inputMode == IDC_ORIENTATION_VECTOR) return;
    m_inputMode = IDC_ORIENTATION_VECTOR;
    m_firstLabel.SetWindowText(Text(41036));
    m_secondLabel.SetWindowText(Text(41037));
    m_thirdLabel.SetWindowText(Text(41038));
    // Until a mode has been set all bounds are 0, and DoDataExchange would refuse any number but
    // 0.
    for (int i = 0; i < 3; ++i) {
        m_minValues[i] = -kValueBound;
        m_maxValues[i] = kValueBound;
    }
    // The third field was off in angles mode; it takes a component again.
    m_thirdField.EnableWindow(TRUE);
    Invalidate();
    OnRowSelected(-1, m_grid.GetSelectedRow());
}

void OrientationsDlg::OnAnglesMode() {
    if (m_inputMode == IDC_ORIENTATION_ANGLES) return;
    m_inputMode = IDC_ORIENTATION_ANGLES;
    m_firstLabel.SetWindowText("f");
    m_secondLabel.SetWindowText("q");
    m_thirdLabel.SetWindowText("");
    for (int i = 0; i < 3; ++i) {
        m_minValues[i] = -kValueBound;
        m_maxValues[i] = kValueBound;
    }
    m_thirdField.SetWindowText("");
    m_thirdField.EnableWindow(FALSE);
    OnRowSelected(-1, m_grid.GetSelectedRow());
    Invalidate();
}

// Hands out the label fonts during painting, chosen by m_inputMode; the mode handlers call
// Invalidate to get here. A label that already has its font is left alone, since setting it on
// each paint would make the label redraw again and again.
void OrientationsDlg::OnPaint() {
    CDialog::OnPaint();
    if (!m_symbolFont.GetSafeHandle()) return;
    auto give = [](CStatic& label, CFont* font) {
        if (font && label.m_hWnd && label.GetFont() != font) label.SetFont(font);
    };
    give(m_symbolsLabel, &m_symbolFont);
    // The name label is not given the symbol font, so its font serves as the ordinary one when the
    // labels return to vector mode.
    CFont* valueFont = m_inputMode == IDC_ORIENTATION_ANGLES ? &m_symbolFont : m_nameLabel.GetFont();
    give(m_firstLabel, valueFont);
    give(m_secondLabel, valueFont);
}

// ---- Messages --------------------------------------------------------------------------------------------

int OrientationsDlg::ShowText(const AString& text, unsigned style) {
    // The host's message service comes first; without a desktop or a service the box belongs to
    // the dialog itself. Either way the result is the pressed button, which OnRemove compares with
    // kIdYes.
    if (IDesktop* desktop = GetFactoryDesktop())
        if (MessageService* messages = desktop->GetMessageService())
            return messages->ShowMessageBox(text, style, 0, true);
    return MessageBoxW(m_hWnd, text.c_str(), L"Fieldscope", style);
}

int OrientationsDlg::ShowMessage(int id, unsigned style) {
    return ShowText(i18n::LoadAString(id), style);
}

// ---- Commands --------------------------------------------------------------------------------------------

void OrientationsDlg::OnApply() {
    const int row = m_grid.GetSelectedRow();
    if (row < 0) {
        ShowMessage(41039, kMbIconExclamation);
        return;
    }
    m_reset.EnableWindow(TRUE);
    const Orientation* found = Orientations::GetInstance().FindByName(m_grid.GetCellText(row, 0));
    if (!found) return;
    m_currentOrientation = *found;
    if (m_pView) {
        float direction[3] = {found->GetDirection()[0], found->GetDirection()[1], found->GetDirection()[2]};
        m_pView->SetViewDirection(direction);
    }
    m_apply.EnableWindow(FALSE);
}

void OrientationsDlg::OnReset() {
    if (m_pView) {
        const float* d = m_resetOrientation.GetDirection();
        float direction[3] = {d[0], d[1], d[2]};
        m_pView->SetViewDirection(direction);
    }
    // The view has turned away, so the selected row can be applied again: this turns Apply back
    // on, and also refills the fields from that row.
    const int row = m_grid.GetSelectedRow();
    if (row > -1) OnRowSelected(-1, row);
}

void OrientationsDlg::OnMakeDefault() {
    const int row = m_grid.GetSelectedRow();
    if (row < 0) {
        ShowMessage(41039, kMbIconExclamation);
        return;
    }
    const Orientation* found = Orientations::GetInstance().FindByName(m_grid.GetCellText(row, 0));
    if (!found) return;
    m_currentOrientation = *found;
    // The defaults save themselves when their direction is set; open views keep theirs.
    CFieldscopeDefaults::GetDefaults().SetViewDirection(found->GetDirection());
}

void OrientationsDlg::OnGetCurrentViewDirection() {
    if (!m_pView) return;
    float direction[3];
    ReadViewDirection(direction);
    if (const Orientation* found =
            Orientations::GetInstance().FindByDirection(direction[0], direction[1], direction[2])) {
        const Orientation entry = *found;
        FillValueFields(entry);
        m_nameField.SetWindowText(i18n::CStr(entry.GetName()));
        const int row = FindRow(entry.GetName());
        if (row >= 0) ShowRow(row);
        return;
    }
    // A nameless entry lets FillValueFields write the direction as components or as angles,
    // whichever radio is checked. The grid's selection stays where it was, so Apply still means
    // the selected row and not these fields.
    FillValueFields(Orientation(AString(), direction[0], direction[1], direction[2], false));
    m_nameField.SetWindowText("");
    m_nameField.SetFocus();
}

void OrientationsDlg::OnAddEdit() {
    if (!UpdateData(TRUE)) return;
    CString trimmed = m_nameText;
    trimmed.Trim();
    const AString name = i18n::AStr(trimmed);
    if (name.empty()) {
        ShowMessage(41040, kMbIconExclamation);
        m_nameField.SetSel(0, -1);
        m_nameField.SetFocus();
        return;
    }
    Orientations& list = Orientations::GetInstance();
    Orientation orientation(AString(), 1.0f, 0.0f, 0.0f, false);
    // The vector branch keeps the components as typed, without bringing them to unit length. In
    // angles mode the two fields are azimuth and elevation in degrees: 30 and 45 give a unit
    // vector with x = cos 30 * cos 45, about 0.612, and z = sin 45, about 0.707.
    if (m_inputMode == IDC_ORIENTATION_VECTOR)
        orientation = Orientation(name, m_values[0], m_values[1], m_values[2], false);
    else if (m_inputMode == IDC_ORIENTATION_ANGLES)
        orientation =
            Orientation(name, static_cast<double>(m_values[0]), static_cast<double>(m_values[1]), false);
    else
        return;
    if (!list.IsLongEnough(orientation)) {
        ShowMessage(41041, kMbIconError);
        m_firstField.SetSel(0, -1);
        m_firstField.SetFocus();
        return;
    }
    const float* v = orientation.GetDirection();
    AString message;
    // A name that exists, whatever its case, means an edit; a new name means an addition. The
    // lookup returns a pointer into the list, so the stored name is copied before
    // ReplaceOrientation changes the entry.
    if (const Orientation* found = list.FindByName(name)) {
        const AString storedName = found->GetName();
        const int row = FindRow(storedName);
        if (found->IsDefault()) {
            ShowMessage(41046, kMbIconError);
            if (row >= 0) ShowRow(row);
            return;
        }
        // The entry being edited counts as well: with Slant at (1, 1, 0), typing 2, 2, 0 under its
        // name is refused, since the direction is the same and length does not matter.
        if (const Orientation* taken = list.FindByDirection(v[0], v[1], v[2])) {
            AString text;
            i18n::Format(text, 41023, taken->GetName());
            ShowText(text, kMbIconError);
            return;
        }
        // The entry changes where it stands and the store is written once: a refusal loses nothing.
        if (!list.ReplaceOrientation(storedName, v[0], v[1], v[2], message)) {
            ShowText(message, kMbIconError);
            return;
        }
        if (row >= 0) {
            FillGridRow(row, orientation);
            ShowRow(row);
        }
        return;
    }
    if (!list.AddOrientation(name, v[0], v[1], v[2], message)) {
        ShowText(message, kMbIconError);
        m_nameField.SetFocus();
        return;
    }
    // The new entry need not be last in the list, so the whole grid is filled again and the row is
    // looked up by name.
    FillGrid();
    const int row = FindRow(name);
    if (row >= 0) ShowRow(row);
}

void OrientationsDlg::OnRemove() {
    const int row = m_grid.GetSelectedRow();
    if (row < 0) {
        ShowMessage(41035, kMbIconExclamation);
        return;
    }
    const AString name = m_grid.GetCellText(row, 0);
    Orientations& list = Orientations::GetInstance();
    const Orientation* found = list.FindByName(name);
    if (found && found->IsDefault()) {
        ShowMessage(41024, kMbIconQuestion);
        return;
    }
    if (ShowMessage(41043, kMbYesNoQuestion) != kIdYes) return;
    AString message;
    if (!list.RemoveOrientation(name, message)) {
        ShowText(message, kMbIconError);
        return;
    }
    FillGrid();
    // The selection now rests on another entry or on none, so the fields and buttons are set anew;
    // with no row selected the buttons go off.
    OnRowSelected(-1, m_grid.GetSelectedRow());
}
