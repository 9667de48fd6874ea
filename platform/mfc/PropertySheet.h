// Property sheets: a tab strip over pages that are child dialogs of their own templates, with OK, Cancel
// and Apply below. A page's window is made when it is first shown. Leaving a page asks it OnKillActive
// (its data is checked there; FALSE keeps it up), showing one calls OnSetActive. OK checks the page shown,
// then every page that was made hears OnOK (through OnApply) in the order of the sheet; Cancel calls
// OnCancel on each; Apply applies without closing and is enabled while a page says SetModified.
//
// A sheet made with Create and WS_CHILD lives inside another window (a dialog) without buttons; the
// dialog around it then handles the keys of the pages.
#pragma once

#include <vector>

#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Dialog.h"

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;

constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;
constexpr UINT ID_APPLY_NOW = 0x3021;

struct PROPSHEETPAGE {
    DWORD dwSize = sizeof(PROPSHEETPAGE);
    DWORD dwFlags = PSP_DEFAULT;
    HINSTANCE hInstance = nullptr;
    UINT nIDTemplate = 0;
    LPCTSTR pszTitle = nullptr; // with PSP_USETITLE
    LPARAM lParam = 0;
};

struct PROPSHEETHEADER {
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = PSH_DEFAULT;
    HWND hwndParent = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCTSTR pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

    PROPSHEETPAGE m_psp;

    // The page is shown; FALSE refuses.
    virtual BOOL OnSetActive();
    // The page is left (or OK is pressed while it shows): its data is saved and checked.
    virtual BOOL OnKillActive();
    // The sheet was accepted: keep what the page holds. Does not end anything.
    void OnOK() override;
    void OnCancel() override;
    // Apply or OK: calls OnOK; FALSE stops the sheet from closing.
    virtual BOOL OnApply();
    void SetModified(BOOL bChanged = TRUE);
    bool IsModified() const { return m_bModified; }
    // Keys of a page inside a sheet are the sheet's.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CPropertySheet* GetSheet() const { return m_pSheet; }
    // The tab's text: the title, else the caption string, else the template's caption.
    CString GetTitle() const;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    UINT m_nIDCaption = 0;
    CString m_strCaption;
    bool m_bModified = false;
    bool m_bFirstSetActive = true;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    PROPSHEETHEADER m_psh;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    int GetPageCount() const;
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CTabCtrl* GetTabControl() { return m_tab.m_hWnd ? &m_tab : nullptr; }
    void SetTitle(LPCTSTR lpszText);

    INT_PTR DoModal() override;
    // dwStyle -1: a modeless popup sheet with its buttons; with WS_CHILD a sheet inside the parent.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Enables Apply while any made page is modified.
    void PageModified();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnApplyNow();
    afx_msg void OnTabChanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    DLGTEMPLATE pvBuildTemplate(DWORD style, DWORD exStyle, bool buttons) const;
    // Leaves the page shown (unless told not to ask it) and shows page nPage, making it first if needed.
    BOOL pvActivate(int nPage, bool askCurrent);
    RECT pvPageRect();
    bool pvApplyAll();

    CString m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    CTabCtrl m_tab;
    DLGTEMPLATE m_template;
};
