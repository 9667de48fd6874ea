// Dialogs on templates of the module's resources, and dialog data exchange.
//
// A CDialog binds itself to its dialog window from the window's first message, so its message map sees
// WM_INITDIALOG (OnInitDialog) and the commands of its buttons (IDOK -> OnOK, IDCANCEL -> OnCancel). DoModal
// runs the window system's modal loop, through PreTranslateMessage, until EndDialog.
//
// UpdateData runs DoDataExchange: with m_bSaveAndValidate the DDX_ functions read the controls into the
// members and the DDV_ functions check them; a failed check tells the user the bounds in a message box,
// puts the focus back in the field with its text selected and UpdateData answers FALSE.
#pragma once

#include "platform/mfc/Wnd.h"
#include "platform/win32/Dialog.h"

class CDialog;

// What DDX_ and DDV_ functions throw through CDataExchange::Fail; UpdateData catches it.
struct CUserException {};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    UINT m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The control's window; a missing control is a fault of the dialog's code and fails the exchange.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last control prepared (selecting an edit's text) and throws CUserException.
    [[noreturn]] void Fail();
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    UINT m_nIDTemplate = 0;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

    // IDOK, IDCANCEL or what EndDialog gave; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // A modeless dialog (or a child dialog, by its template's styles).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Loads the controls from the members (UpdateData(FALSE)); TRUE lets the first tab stop take the focus.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    // Item helpers.
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The checked one of first..last, or 0.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The template of an id in the module chain; null when no module has it.
    static const DLGTEMPLATE* FindTemplate(UINT nIDTemplate);
    // Adds a template to the module's resources under an id.
    static void RegisterTemplate(HINSTANCE hInstance, UINT nIDTemplate, DLGTEMPLATE dialogTemplate);

    bool IsModal() const { return m_bModal; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnOKCommand();
    afx_msg void OnCancelCommand();
    // The procedure the dialog manager calls: binds the object to its window on the first message.
    DLGPROC MakeDialogProc();
    // Runs the modal loop of the made window until EndDialog; answers the result.
    INT_PTR RunModalLoop();
    // DoModal on a template at hand.
    INT_PTR DoModalIndirect(const DLGTEMPLATE* lpDialogTemplate);

    int m_nModalResult = -1;
    bool m_bModal = false;

    DECLARE_MESSAGE_MAP()
};

// ---- Exchange
// ---------------------------------------------------------------------------------------------- Binds the
// control object to the dialog's item (once).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first radio button of its group; value is the index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);

// ---- Validation (when saving; the field checked is the one exchanged just before) -------------------------
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
// Also limits the edit to that many characters when the dialog loads it.
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
