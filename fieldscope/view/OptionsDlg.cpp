// The options sheet and its page: the template, the exchange with the view defaults, the checks of the
// number fields and the stereo test.
#include "fieldscope/view/OptionsDlg.h"

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/view/ViewDialogSupport.h"
#include "platform/mfc/Afx.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Wgl.h"

namespace {

// The page is a snapshot of the view defaults: its constructor copies them into members,
// DoDataExchange moves them between members and controls, and OnOK writes them back. The rotation
// mode has no member; OnInitDialog reads it straight into the radio buttons and OnOK reads those
// again. The number fields are checked when they lose the focus and once more in OnApply, and each
// failed check ends in Refuse. Refuse raises m_warning, which holds off further checks until the
// message it posts reaches OnRefocus.
DLGTEMPLATE MakeTemplate() {
    DialogTemplateBuilder t("Options", 225, 191, 8, WS_CHILD | WS_CAPTION | DS_SETFONT);
    const DWORD visible = WS_VISIBLE;
    const DWORD check = visible | WS_TABSTOP | BS_AUTOCHECKBOX;
    const DWORD label = visible | SS_LEFT;
    const DWORD field = visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // The all-ones id is the usual one for labels and frames that no code looks up.
    const WORD none = 0xFFFF;
    t.Add("BUTTON", "Stereo mode", IDC_OPTIONS_STEREO, 10, 8, 56, 10, check);
    t.Add("STATIC", "(Affects only the newly created windows)", none, 70, 9, 150, 8, label);
    t.Add("BUTTON", "Drag Optimization", IDC_OPTIONS_DRAG_OPTIMIZATION, 10, 23, 100, 10, check);
    t.Add("BUTTON", "Show Vantrel logo in prints", IDC_OPTIONS_SHOW_LOGO, 10, 38, 120, 10, check);
    t.Add("STATIC", "Default Color Key height:", none, 10, 55, 88, 8, label);
    t.Add("EDIT", "", IDC_OPTIONS_KEY_HEIGHT, 100, 53, 30, 12, field);
    t.Add("STATIC", "(Maximum number of values displayed)", none, 10, 69, 150, 8, label);
    t.Add("BUTTON", "Set transparency of non-selected objects", IDC_OPTIONS_DEEMPHASIZE, 14, 94, 150, 10,
          check);
    t.Add("EDIT", "", IDC_OPTIONS_DEEMPHASIS, 170, 92, 42, 12, field);
    t.Add("BUTTON", "Selection always visible", IDC_OPTIONS_SELECTION_VISIBLE, 14, 109, 150, 10, check);
    t.Add("BUTTON", "Set transparency of selected objects", IDC_OPTIONS_HAS_SELECTION_TRANSPARENCY, 14, 124,
          150, 10, check);
    t.Add("EDIT", "", IDC_OPTIONS_SELECTION_TRANSPARENCY, 170, 122, 42, 12, field);
    // WS_GROUP starts the radio group here; the two buttons after it leave the style out, so the
    // three exclude each other.
    t.Add("BUTTON", "Screen Center", IDC_OPTIONS_ROTATE_SCREEN, 14, 162, 62, 10,
          visible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    t.Add("BUTTON", "Current Axis", IDC_OPTIONS_ROTATE_AXIS, 80, 162, 62, 10, visible | BS_AUTORADIOBUTTON);
    t.Add("BUTTON", "Model Center", IDC_OPTIONS_ROTATE_MODEL, 146, 162, 62, 10, visible | BS_AUTORADIOBUTTON);
    // The frames come last, under the controls they hold, so that clicks reach those.
    t.Add("BUTTON", "When there is a selection", none, 7, 82, 211, 58, visible | BS_GROUPBOX);
    t.Add("BUTTON", "Default Rotation About", none, 7, 148, 211, 32, visible | BS_GROUPBOX);
    return t.Template();
}

// PreTranslateMessage uses this to tell the fields that keep Enter and Escape for themselves.
bool IsNumberField(int id) {
    return id == IDC_OPTIONS_KEY_HEIGHT || id == IDC_OPTIONS_DEEMPHASIS ||
           id == IDC_OPTIONS_SELECTION_TRANSPARENCY;
}

} // namespace

// ---- The page --------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CUIOptionsPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CUIOptionsPage, CPropertyPage)
ON_CONTROL(BN_CLICKED, IDC_OPTIONS_DEEMPHASIZE, OnDeEmphasizeClicked)
ON_CONTROL(BN_CLICKED, IDC_OPTIONS_HAS_SELECTION_TRANSPARENCY, OnSelectionTransparencyClicked)
ON_CONTROL(EN_KILLFOCUS, IDC_OPTIONS_KEY_HEIGHT, OnColorKeyHeightKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_OPTIONS_DEEMPHASIS, OnDeEmphasisKillFocus)
ON_CONTROL(EN_KILLFOCUS, IDC_OPTIONS_SELECTION_TRANSPARENCY, OnSelectionTransparencyKillFocus)
ON_MESSAGE(kRefocusMessage, OnRefocus)
END_MESSAGE_MAP()

void CUIOptionsPage::RegisterTemplate() {
    // The template is built in code and registered under the same id that the constructor hands to
    // CPropertyPage.
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_UI_OPTIONS, MakeTemplate());
}

// Changes made to the defaults after this point do not show in the page, except for the rotation
// mode, which is read only when the window is set up.
CUIOptionsPage::CUIOptionsPage() : CPropertyPage(IDD_UI_OPTIONS) {
    RegisterTemplate();
    m_psp.dwFlags &= ~PSP_HASHELP;
    const CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    const CFieldscopeAttribs& attribs = defaults.Attribs();
    m_stereo = defaults.GetStereoMode() ? 1 : 0;
    m_dragOptimization = defaults.GetDragOptimization() ? 1 : 0;
    m_showLogo = attribs.GetShowLogoInPrint() ? 1 : 0;
    // The field shows one more than the stored level count: 15 levels appear as 16. OnOK takes the
    // one off again, so the two places must change together.
    m_colorKeyHeight = static_cast<unsigned>(defaults.GetDefaultNumLevels() + 1);
    m_deEmphasize = attribs.GetIsEmphasizedSelection() ? 1 : 0;
    m_deEmphasisTransparency = attribs.GetDeEmphasisTransparency();
    m_selectionVisible = attribs.GetIsSelectionVisible() ? 1 : 0;
    m_hasSelectionTransparency = attribs.GetHasSelectionTransparency() ? 1 : 0;
    m_selectionTransparency = attribs.GetSelectionTransparency();
}

// Runs in both directions: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// fills the controls. A number that cannot be read ends the exchange, so the members on the later
// lines then keep their old values.
void CUIOptionsPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_OPTIONS_STEREO, m_stereo);
    DDX_Check(pDX, IDC_OPTIONS_DRAG_OPTIMIZATION, m_dragOptimization);
    DDX_Check(pDX, IDC_OPTIONS_SHOW_LOGO, m_showLogo);
    DDX_Text(pDX, IDC_OPTIONS_KEY_HEIGHT, m_colorKeyHeight);
    DDX_Check(pDX, IDC_OPTIONS_DEEMPHASIZE, m_deEmphasize);
    DDX_Text(pDX, IDC_OPTIONS_DEEMPHASIS, m_deEmphasisTransparency);
    DDX_Check(pDX, IDC_OPTIONS_SELECTION_VISIBLE, m_selectionVisible);
    DDX_Check(pDX, IDC_OPTIONS_HAS_SELECTION_TRANSPARENCY, m_hasSelectionTransparency);
    DDX_Text(pDX, IDC_OPTIONS_SELECTION_TRANSPARENCY, m_selectionTransparency);
}

BOOL CUIOptionsPage::OnInitDialog() {
    // The base call fills the controls from the members, so it comes before the states that are
    // set by hand below.
    CPropertyPage::OnInitDialog();
    if (CWnd* field = GetDlgItem(IDC_OPTIONS_DEEMPHASIS)) field->EnableWindow(m_deEmphasize != 0);
    if (CWnd* field = GetDlgItem(IDC_OPTIONS_SELECTION_TRANSPARENCY))
        field->EnableWindow(m_hasSelectionTransparency != 0);
    // The modes 0, 1 and 2 stand for the screen, axis and model buttons. CheckRadioButton clears
    // the whole id range before it checks one, which relies on the three ids being consecutive.
    switch (CFieldscopeDefaults::GetDefaults().GetRotationMode()) {
    case 0:
        CheckRadioButton(IDC_OPTIONS_ROTATE_SCREEN, IDC_OPTIONS_ROTATE_MODEL, IDC_OPTIONS_ROTATE_SCREEN);
        break;
    case 1:
        CheckRadioButton(IDC_OPTIONS_ROTATE_SCREEN, IDC_OPTIONS_ROTATE_MODEL, IDC_OPTIONS_ROTATE_AXIS);
        break;
    case 2:
        CheckRadioButton(IDC_OPTIONS_ROTATE_SCREEN, IDC_OPTIONS_ROTATE_MODEL, IDC_OPTIONS_ROTATE_MODEL);
        break;
    // A mode without a button leaves all three unchecked, and OnOK then leaves the stored mode as
    // it is.
    default:
        break;
    }
    return TRUE;
}

void CUIOptionsPage::OnDeEmphasizeClicked() {
    // The box has already flipped itself when the click is reported, so reading the page gives the
    // new state, and the field is enabled to match.
    UpdateData(TRUE);
    if (CWnd* field = GetDlgItem(IDC_OPTIONS_DEEMPHASIS)) field->EnableWindow(m_deEmphasize != 0);
}

void CUIOptionsPage::OnSelectionTransparencyClicked() {
    UpdateData(TRUE);
    if (CWnd* field = GetDlgItem(IDC_OPTIONS_SELECTION_TRANSPARENCY))
        field->EnableWindow(m_hasSelectionTransparency != 0);
}

// ---- Checks ----------------------------------------------------------------------------------------------

bool CUIOptionsPage::Refuse(int messageId, int field) {
    // Raised before the box opens: the box takes the focus from the field, and the focus-loss
    // handler would otherwise check the same bad value again and warn a second time.
    m_warning = true;
    const AString text = i18n::LoadAString(messageId);
    IDesktop* desktop = GetFactoryDesktop();
    // The desktop's message service shows the warning when there is one; without it a plain
    // message box owned by the page does.
    MessageService* messages = desktop ? desktop->GetMessageService() : nullptr;
    if (messages)
        messages->ShowMessageBox(text, kMbIconError, 0, true);
    else
        MessageBoxW(m_hWnd, text.c_str(), L"Fieldscope", kMbIconError);
    FocusField(field);
    // A focus loss is still moving the focus to the clicked control: the field takes it back afterwards.
    ::PostMessage(m_hWnd, kRefocusMessage, static_cast<WPARAM>(field), 0);
    return false;
}

// Selects the whole text, so that the next key typed replaces the refused value. Nothing happens
// if the page has no such control.
void CUIOptionsPage::FocusField(int field) {
    if (HWND edit = ::GetDlgItem(m_hWnd, field)) {
        ::SetFocus(edit);
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        ::SendMessage(edit, EM_SCROLLCARET, 0, 0);
    }
}

// The focus moves first and the flag drops after it. Taking the focus back can make another number
// field lose it, and that loss must still find the flag up.
LRESULT CUIOptionsPage::OnRefocus(WPARAM field, LPARAM) {
    FocusField(static_cast<int>(field));
    m_warning = false;
    return 0;
}

bool CUIOptionsPage::ValidateKeyHeight() {
    // Both ends belong to the range: 2 and 250 pass, 1 and 251 are refused.
    if (m_colorKeyHeight < kMinKeyHeight || m_colorKeyHeight > kMaxKeyHeight)
        return Refuse(41078, IDC_OPTIONS_KEY_HEIGHT);
    return true;
}

bool CUIOptionsPage::ValidateTransparency(float value, int field) {
    // The test is written as a negated range so that a NaN, for which both comparisons are false,
    // is refused as well. 0 and 1 pass, 1.5 and -0.25 do not.
    if (!(value >= 0.0f && value <= 1.0f)) return Refuse(41079, field);
    return true;
}

void CUIOptionsPage::OnColorKeyHeightKillFocus() {
    // The focus that a warning moves, and the focus the closing sheet takes away, are not the user's.
    if (m_warning || !IsWindowVisible()) return;
    // Reads the whole page, but only this field's range is checked afterwards. Text that does not
    // convert leaves no new value to check, so the handler stops here.
    if (!UpdateData(TRUE)) return;
    ValidateKeyHeight();
}

void CUIOptionsPage::OnDeEmphasisKillFocus() {
    if (m_warning || !IsWindowVisible()) return;
    if (!UpdateData(TRUE)) return;
    ValidateTransparency(m_deEmphasisTransparency, IDC_OPTIONS_DEEMPHASIS);
}

void CUIOptionsPage::OnSelectionTransparencyKillFocus() {
    if (m_warning || !IsWindowVisible()) return;
    if (!UpdateData(TRUE)) return;
    ValidateTransparency(m_selectionTransparency, IDC_OPTIONS_SELECTION_TRANSPARENCY);
}

// Runs when OK is pressed; FALSE keeps the sheet open. The base call at the end leads to OnOK, so
// the defaults are written only after the three checks have passed.
BOOL CUIOptionsPage::OnApply() {
    // The press of OK that took the focus from a wrong field: its warning is up already.
    if (m_warning) return FALSE;
    // A value whose warning was dismissed, or in a field that never lost the focus, must not be stored.
    if (!UpdateData(TRUE)) return FALSE;
    if (!ValidateKeyHeight()) return FALSE;
    // Both transparencies are checked whether or not their boxes are ticked, because OnOK stores
    // them in either case.
    if (!ValidateTransparency(m_deEmphasisTransparency, IDC_OPTIONS_DEEMPHASIS)) return FALSE;
    if (!ValidateTransparency(m_selectionTransparency, IDC_OPTIONS_SELECTION_TRANSPARENCY)) return FALSE;
    return CPropertyPage::OnApply();
}

BOOL CUIOptionsPage::PreTranslateMessage(MSG* pMsg) {
    // TRUE reports the key as handled, so the sheet never gets to treat it as OK or Cancel. The
    // parent test limits this to the page's own controls; the sheet's buttons keep their keys.
    if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        HWND focus = ::GetFocus();
        if (focus && ::GetParent(focus) == m_hWnd && IsNumberField(::GetDlgCtrlID(focus))) return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// ---- OK --------------------------------------------------------------------------------------------------

bool CUIOptionsPage::StereoSupported() {
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return false;
    PIXELFORMATDESCRIPTOR want;
    want.nVersion = 1;
    want.dwFlags = PFD_DOUBLEBUFFER | PFD_STEREO | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
    // The closest format is described, not set: a window takes one pixel format for good, and this page's
    // window draws no OpenGL.
    const int format = ::ChoosePixelFormat(dc, &want);
    PIXELFORMATDESCRIPTOR got;
    // ChoosePixelFormat returns the nearest match, which may lack stereo even though it was asked
    // for, so the answer comes from the flags of the format it found. A format of 0 means that the
    // call failed.
    const bool stereo = format > 0 && ::DescribePixelFormat(dc, format, sizeof got, &got) > 0 &&
                        (got.dwFlags & PFD_STEREO) != 0;
    ::ReleaseDC(m_hWnd, dc);
    return stereo;
}

// Works from the members that OnApply has just read and checked; only the radio buttons are read
// from the window here.
void CUIOptionsPage::OnOK() {
    // The pixel formats are looked at only when stereo is wanted. A refusal clears that one flag,
    // and the other settings are still stored and the sheet still closes.
    if (m_stereo && !StereoSupported()) {
        MessageBox(i18n::CStr(i18n::LoadAString(41059)), nullptr, MB_OK);
        m_stereo = 0;
    }
    CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    CFieldscopeAttribs& attribs = defaults.Attribs();
    defaults.SetStereoMode(m_stereo != 0);
    defaults.SetDragOptimization(m_dragOptimization != 0);
    attribs.SetShowLogoInPrint(m_showLogo != 0);
    attribs.SaveToRegistry();
    // The inverse of the constructor's step: an accepted height of 2 to 250 is stored as 1 to 249
    // levels.
    defaults.SetDefaultNumLevels(static_cast<int>(m_colorKeyHeight) - 1);
    defaults.SetIsEmphasizedSelection(m_deEmphasize != 0);
    defaults.SetDeEmphasisTransparency(m_deEmphasisTransparency);
    attribs.SetIsSelectionVisible(m_selectionVisible != 0);
    attribs.SaveToRegistry();
    attribs.SetHasSelectionTransparency(m_hasSelectionTransparency != 0);
    attribs.SaveToRegistry();
    attribs.SetSelectionTransparency(m_selectionTransparency);
    attribs.SaveToRegistry();
    // Gives 0 when no button is checked, which falls to the default case and keeps a mode the page
    // cannot show.
    switch (GetCheckedRadioButton(IDC_OPTIONS_ROTATE_SCREEN, IDC_OPTIONS_ROTATE_MODEL)) {
    case IDC_OPTIONS_ROTATE_SCREEN:
        attribs.SetRotationMode(CFieldscopeAttribs::RotationMode(0));
        attribs.SaveToRegistry();
        break;
    case IDC_OPTIONS_ROTATE_AXIS:
        attribs.SetRotationMode(CFieldscopeAttribs::RotationMode(1));
        attribs.SaveToRegistry();
        break;
    case IDC_OPTIONS_ROTATE_MODEL:
        attribs.SetRotationMode(CFieldscopeAttribs::RotationMode(2));
        attribs.SaveToRegistry();
        break;
    default:
        break;
    }
    CPropertyPage::OnOK();
}

// ---- The sheet -------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COptionsDlg, CPropertySheet)

BEGIN_MESSAGE_MAP(COptionsDlg, CPropertySheet)
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(i18n::CStr(i18n::LoadAString(41058)), pParentWnd, iSelectPage) {
    // The sheet keeps a pointer to the page. The page is a member, already constructed when this
    // body runs, and lives as long as the sheet.
    AddPage(&m_page);
    // Without an Apply button, values are stored only on the way out through OK.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
}
