/*
 * Runs dialogs made from registered templates and moves values between their controls and the
 * members of a derived class. Creation binds the object to its window during the first message, so
 * WM_INITDIALOG already reaches OnInitDialog, which loads the controls. A modal run then loops
 * until EndDialog stores a result in m_nModalResult, where -1 means that none has been given yet.
 * On OK the exchange runs the other way: a refused field throws CUserException, UpdateData turns
 * that into FALSE, and the dialog stays open. The exchange functions share the CDataExchange
 * object, whose last prepared control is the one a failure goes back to.
 */
#include "platform/mfc/Dialog.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/mfc/Module.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/Input.h"
#include "platform/win32/ModuleResources.h"

// ---- CDataExchange ---------------------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// Each exchange starts here or in PrepareEditCtrl, because Fail and DDV_MaxChars act on the id
// recorded by the latest call. A missing control throws directly, with no message box and no
// change of focus.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND item = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    m_idLastControl = static_cast<UINT>(nIDC);
    // Cleared for each control, so that a failure on a list or check box does not send it the edit
    // message EM_SETSEL.
    m_bEditLastControl = FALSE;
    if (!item) throw CUserException{};
    return item;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND item = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which has just cleared it.
    m_bEditLastControl = TRUE;
    return item;
}

// Moves the focus only when saving; a failure while the controls are being loaded just throws. The
// throw skips the rest of DoDataExchange, so fields after the refused one are not read.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_pDlgWnd) {
        if (HWND item = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl))) {
            ::SetFocus(item);
            // The range 0 to -1 selects the whole text, so that typing replaces the refused value.
            if (m_bEditLastControl) ::SendMessage(item, EM_SETSEL, 0, -1);
        }
    }
    throw CUserException{};
}

// ---- CDialog ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOKCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Derived members are already destroyed here and virtual calls no longer reach a derived class, so
// a dialog that needs either during teardown has to destroy its window earlier.
CDialog::~CDialog() {
    if (m_hWnd) DestroyWindow();
}

// The pointer form of any_cast answers null when the entry holds another type. The result points
// into the module's resources and is not a copy: registering the same id again replaces the
// template behind it.
const DLGTEMPLATE* CDialog::FindTemplate(UINT nIDTemplate) {
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(nIDTemplate), RT_DIALOG);
    const win32::ModuleResources* res = win32::FindResources(module);
    if (!res) return nullptr;
    auto it = res->Dialogs.find(nIDTemplate);
    return it == res->Dialogs.end() ? nullptr : std::any_cast<DLGTEMPLATE>(&it->second);
}

void CDialog::RegisterTemplate(HINSTANCE hInstance, UINT nIDTemplate, DLGTEMPLATE dialogTemplate) {
    // Registering an id a second time replaces its template instead of failing.
    win32::Resources(hInstance).Dialogs[nIDTemplate] = std::move(dialogTemplate);
}

// The returned procedure holds this, so the object must stay at its address for as long as the
// window can call it.
DLGPROC CDialog::MakeDialogProc() {
    return [this](HWND hWnd, UINT, WPARAM, LPARAM) -> INT_PTR {
        // Binds once: later messages find m_hWnd set, and a window that already belongs to another
        // object is left alone.
        if (!m_hWnd && !FromHandlePermanent(hWnd)) SubclassWindow(hWnd);
        return FALSE;
    };
}

// An object holds one window at a time, so a second call fails until the first window is gone. A
// null template, which is what FindTemplate gives for an unknown id, also ends here as FALSE.
BOOL CDialog::CreateIndirect(const DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd) {
    if (m_hWnd || !lpDialogTemplate) return FALSE;
    // A null argument keeps the parent given to the constructor.
    if (pParentWnd) m_pParentWnd = pParentWnd;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    HWND hWnd =
        ::CreateDialogIndirectParam(AfxGetInstanceHandle(), lpDialogTemplate, parent, MakeDialogProc(), 0);
    // Success needs the binding as well as the window: m_hWnd is set by the procedure from
    // MakeDialogProc while the window is being created.
    return hWnd != nullptr && m_hWnd == hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    // Set before creation, because OnInitDialog runs inside it and may call EndDialog, which looks
    // at this flag.
    m_bModal = false;
    return CreateIndirect(FindTemplate(nIDTemplate), pParentWnd);
}

INT_PTR CDialog::RunModalLoop() {
    // Kept apart from m_hWnd, so that the loop can still ask about this window after the object
    // has let go of it.
    HWND hWnd = m_hWnd;
    ::ShowWindow(hWnd, SW_SHOW);
    HWND focus = ::GetFocus();
    // A focus that OnInitDialog placed inside the dialog is kept; otherwise the first tab stop
    // gets it, with its text selected.
    if (!focus || (focus != hWnd && !::IsChild(hWnd, focus))) {
        if (HWND first = ::GetNextDlgTabItem(hWnd, nullptr, FALSE)) {
            ::SetFocus(first);
            ::SendMessage(first, EM_SETSEL, 0, -1);
        }
    }
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::ModalLoop;
    request.Caption = win32::GetWindowText(hWnd);
    request.Text = request.Caption;
    request.Owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    request.Detail = "dialog";
    win32::LoopOptions options;
    options.Name = "modal dialog '" + request.Caption + "'";
    // Gives PreTranslateMessage a look at each message first, which is how Tab, Enter and Escape
    // come to work as dialog keys.
    options.PreTranslate = [hWnd](MSG& msg) { return WalkPreTranslateTree(hWnd, &msg) != FALSE; };
    // Ends on a result or when the window is gone. A window destroyed without EndDialog leaves the
    // result at -1, so results handed to EndDialog need to differ from -1.
    win32::RunModal(
        request, [&] { return m_nModalResult != -1 || !::IsWindow(hWnd); }, options);
    return m_nModalResult;
}

INT_PTR CDialog::DoModal() {
    return DoModalIndirect(FindTemplate(m_nIDTemplate));
}

INT_PTR CDialog::DoModalIndirect(const DLGTEMPLATE* t) {
    if (!t || m_hWnd) return -1;
    if (!m_pParentWnd) m_pParentWnd = AfxGetMainWnd();
    // The root window is taken because the parent may be a child control, and the whole top-level
    // window has to stop taking input.
    HWND owner =
        m_pParentWnd && m_pParentWnd->m_hWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr;
    // An owner that was already disabled, say by an outer modal dialog, is not enabled when this
    // one ends.
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    // Undoes the modal state on each way out, including a failed creation and an exception from
    // the loop. It is built before the owner is disabled, so there is no gap in which the owner
    // could stay disabled.
    struct Restore {
        CDialog* Self;
        HWND Owner;
        bool Enable;
        ~Restore() {
            // The owner comes back before the dialog goes, so that activation returns to it.
            if (Enable && ::IsWindow(Owner)) ::EnableWindow(Owner, TRUE);
            if (Self->m_hWnd) Self->DestroyWindow();
            Self->m_bModal = false;
        }
    } restore{this, owner, disableOwner};
    if (disableOwner) ::EnableWindow(owner, FALSE);
    // Result and flag are set before creation: an EndDialog inside OnInitDialog stores its result
    // here, and a later reset would lose it.
    m_nModalResult = -1;
    m_bModal = true;
    if (!CreateIndirect(t, m_pParentWnd)) return -1;
    // Skipped when OnInitDialog has already ended the dialog.
    if (m_nModalResult == -1) RunModalLoop();
    // The value is copied before restore destroys the window.
    return m_nModalResult;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    // The answer is ignored: if the exchange fails part way, the remaining controls stay unloaded
    // and the dialog still opens.
    UpdateData(FALSE);
    return TRUE;
}

// The message map names this function, which calls the virtual OnOK, so a derived class can
// override OnOK without a map entry of its own.
void CDialog::OnOKCommand() {
    OnOK();
}

void CDialog::OnCancelCommand() {
    OnCancel();
}

void CDialog::OnOK() {
    // A refused field keeps the dialog open. Members exchanged before that field already hold
    // their new values.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// Skips UpdateData, so what was typed does not reach the members.
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult) {
    // Only a modal run records the result; in a modeless dialog m_nModalResult stays -1.
    if (m_bModal) m_nModalResult = nResult;
    if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// Fails without a window. Only CUserException becomes FALSE; other exceptions pass through to the
// caller.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd || !pMsg) return FALSE;
    // TRUE means that the message has been dealt with and must not be dispatched again.
    return ::IsDialogMessage(m_hWnd, pMsg);
}

void CDialog::NextDlgCtrl() const {
    if (HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE)) ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const {
    if (HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE)) ::SetFocus(prev);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl || !pWndCtrl->m_hWnd) return;
    ::SetFocus(pWndCtrl->m_hWnd);
    // Asks the control whether it takes EM_SETSEL before selecting its text, so a button just gets
    // the focus.
    if (::SendMessage(pWndCtrl->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        ::SendMessage(pWndCtrl->m_hWnd, EM_SETSEL, 0, -1);
}

void CDialog::SetDefID(UINT nID) {
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const {
    // The low word holds the id and the high word the DC_HASDEFID mark, so callers need to split
    // the value.
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
    ::MapDialogRect(m_hWnd, lpRect);
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

// Both ends of the range are included, and the first checked button wins. Since 0 means none, it
// cannot serve as a button's id here.
int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    return 0;
}

void CDialog::SetDlgItemText(int nID, LPCTSTR lpszString) {
    if (CWnd* item = GetDlgItem(nID)) item->SetWindowText(lpszString);
}

int CDialog::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing item gives an empty string and length 0 instead of the caller's
    // old text.
    rString.Empty();
    if (CWnd* item = GetDlgItem(nID)) item->GetWindowText(rString);
    return rString.GetLength();
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

LRESULT CDialog::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam);
}

// ---- Exchange
// ----------------------------------------------------------------------------------------------

namespace {

// Tells the user what the field needs and fails the exchange.
[[noreturn]] void Refuse(CDataExchange* pDX, const CString& text) {
    // The box comes before Fail, so that the focus is put in the field after the box has closed.
    AfxMessageBox(text, MB_ICONEXCLAMATION | MB_OK);
    pDX->Fail();
}

// Window text is in the ANSI code page while the members hold UTF-8; SetTextOf converts the other
// way.
CString TextOf(HWND hWnd) {
    return CString(win32::AnsiToUtf8(win32::GetWindowText(hWnd)));
}

void SetTextOf(HWND hWnd, const CString& text) {
    ::SetWindowText(hWnd, win32::Utf8ToAnsi(text.str()).c_str());
}

CString Trimmed(HWND hWnd) {
    CString s = TextOf(hWnd);
    s.Trim();
    return s;
}

// Whole text as a whole number; false for anything else or a number outside the type.
bool ParseInteger(const CString& s, long long minVal, long long maxVal, long long& out) {
    if (s.IsEmpty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.GetString(), &end, 10);
    // Checks that digits were read and that nothing follows them: "x7" stops at its start, "12a"
    // stops at the "a". The caller's value is left alone on failure.
    if (errno || !end || *end || end == s.GetString() || v < minVal || v > maxVal) return false;
    out = v;
    return true;
}

// strtod also accepts "inf" and "nan", which the isfinite test refuses. The limit keeps a float in
// range: 1e39 fits a double but exceeds FLT_MAX.
bool ParseReal(const CString& s, double limit, double& out) {
    if (s.IsEmpty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.GetString(), &end);
    if (errno || !end || *end || end == s.GetString() || !std::isfinite(v) || std::fabs(v) > limit)
        return false;
    out = v;
    return true;
}

// The format must match T, as the value goes through a variable argument list. When saving, value
// is written only after the text has passed, so a refusal leaves it as it was.
template <class T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal,
                 const char* refusal, const char* format) {
    HWND item = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(Trimmed(item), minVal, maxVal, v)) Refuse(pDX, refusal);
        value = static_cast<T>(v);
    } else {
        CString s;
        s.Format(format, value);
        SetTextOf(item, s);
    }
}

template <class T> void TextReal(CDataExchange* pDX, int nIDC, T& value, int digits, double limit) {
    HWND item = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(Trimmed(item), limit, v)) Refuse(pDX, "Please enter a number.");
        value = static_cast<T>(v);
    } else {
        CString s;
        // The digit count hides the noise of widening: 0.1f becomes 0.10000000149 as a double, but
        // six digits print "0.1".
        s.Format("%.*g", digits, static_cast<double>(value));
        SetTextOf(item, s);
    }
}

// The radio buttons of the group that starts at `first`.
std::vector<HWND> RadioGroup(HWND first) {
    std::vector<HWND> group;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so the style ends the walk only on
        // later siblings.
        if (h != first && (::GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        // Other controls between the buttons are passed over and do not count in the index.
        if (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) group.push_back(h);
    }
    return group;
}

// Checks only when saving, so a member that is out of range can still be shown. Both bounds are
// included.
template <class T> void MinMax(CDataExchange* pDX, T value, T minVal, T maxVal, const char* format) {
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString s;
    s.Format(format, minVal, maxVal);
    Refuse(pDX, s);
}

} // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Returns before PrepareCtrl, so a repeated call also leaves the last control unchanged.
    if (rControl.m_hWnd) return;
    HWND item = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(item)) pDX->Fail();
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND item = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(item, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(item, BM_SETCHECK,
                      value >= 0 && value <= 2 ? static_cast<WPARAM>(value) : BST_UNCHECKED, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND first = pDX->PrepareCtrl(nIDC);
    const std::vector<HWND> group = RadioGroup(first);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button is checked; with the second of three checked it becomes 1.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (::SendMessage(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) value = static_cast<int>(i);
    } else {
        for (size_t i = 0; i < group.size(); ++i)
            ::SendMessage(group[i], BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED,
                          0);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    TextInteger(pDX, nIDC, value, INT_MIN, INT_MAX, "Please enter an integer.", "%d");
}

// The number is parsed as a long long, so "-1" and "4294967296" fall outside 0 to UINT_MAX and are
// refused instead of wrapping round.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    TextInteger(pDX, nIDC, value, 0, UINT_MAX, "Please enter a positive integer.", "%u");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    TextInteger(pDX, nIDC, value, LONG_MIN, LONG_MAX, "Please enter an integer.", "%ld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
    TextReal(pDX, nIDC, value, FLT_DIG, FLT_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    TextReal(pDX, nIDC, value, DBL_DIG, DBL_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND item = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(item);
    else
        SetTextOf(item, value);
}

// An index of -1 stands for no selection in both directions, as it does in DDX_LBIndex.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND item = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(item, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND item = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(item, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(item, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The control holds its position within its range, so the range has to be set before the members
// are loaded.
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
    HWND item = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(item, TBM_GETPOS, 0, 0));
    else
        ::SendMessage(item, TBM_SETPOS, TRUE, value);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    MinMax(pDX, value, minVal, maxVal, "Please enter an integer between %d and %d.");
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    MinMax(pDX, value, minVal, maxVal, "Please enter an integer between %u and %u.");
}

void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal) {
    MinMax(pDX, static_cast<double>(value), static_cast<double>(minVal), static_cast<double>(maxVal),
           "Please enter a number between %g and %g.");
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
    MinMax(pDX, value, minVal, maxVal, "Please enter a number between %g and %g.");
}

// Must directly follow the DDX_Text of its field: when loading, the limit goes to the last control
// prepared. The limit governs typing and not text set by the program, so the length is checked
// again when saving.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
    if (!pDX->m_bSaveAndValidate) {
        if (pDX->m_bEditLastControl && pDX->m_pDlgWnd)
            ::SendDlgItemMessage(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl), EM_LIMITTEXT,
                                 static_cast<WPARAM>(nChars), 0);
        return;
    }
    if (value.GetLength() <= nChars) return;
    CString s;
    s.Format("Please enter no more than %d characters.", nChars);
    Refuse(pDX, s);
}
