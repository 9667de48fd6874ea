// Printing in the class library: the print dialog, the print information a view's print loop carries from
// page to page, and the print preview window. The printer chosen last (by the print or page-setup dialog)
// is the one the next dialog opens with and a direct print or a preview uses.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/Printer.h"

constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;
constexpr UINT AFX_ID_PREVIEW_NUMPAGE = 0xE301;
constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;
constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;
constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;

class CPrintDialog {
public:
    // A setup-only dialog changes the printer and returns no DC.
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    virtual ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    PRINTDLG m_pd;

    // IDOK or IDCANCEL; the dialog opens with the printer of the last choice.
    virtual INT_PTR DoModal();
    // The printer of the last choice (or the default one) without asking; FALSE when there is none.
    BOOL GetDefaults();
    // The mode of the chosen printer (in m_pd.hDevMode), null before a choice.
    LPDEVMODE GetDevMode() const;
    CString GetDeviceName() const;
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A new DC of the chosen printer and mode; the caller deletes it.
    HDC CreatePrinterDC();
    BOOL PrintAll() const { return !(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
};

// What the print loop and the view's print hooks share. m_rectDraw is the printable area of the page in
// logical units, set before every OnPrint.
struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CString m_strPageDesc;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The pages asked for: the dialog's range, else all from the first to the last page.
    UINT GetFromPage() const;
    UINT GetToPage() const;
};

// The print preview of a view: a window of its own that draws the page into an image DC at the printer's
// size (its attribute DC is the printer's, so the view measures the page as it will print), scales the
// image into the window on every paint, prints on AFX_ID_PREVIEW_PRINT and closes on AFX_ID_PREVIEW_CLOSE or
// WM_CLOSE, ending the view's printing once.
class CPreviewView : public CWnd {
    DECLARE_DYNAMIC(CPreviewView)
public:
    ~CPreviewView() override;
    // Null when the view declines to print or there is no printer.
    static CPreviewView* Open(CView* pView);

    CView* GetPrintView() const { return m_pPrintView; }
    CPrintInfo* GetPrintInfo() const { return m_pPreviewInfo; }
    // Where the page image is in the window's client area.
    CRect GetPageRect() const;
    // The page as it was drawn on the last paint.
    HBITMAP GetPageBitmap() const { return m_hPage; }
    void Close();

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnClose();
    afx_msg void OnPreviewClose();
    afx_msg void OnPreviewPrint();
    afx_msg void OnNextPage();
    afx_msg void OnPrevPage();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CPreviewView() = default;
    void EndPrinting();

    CView* m_pPrintView = nullptr;
    CPrintInfo* m_pPreviewInfo = nullptr;
    CDC m_dcPrint; // the printer: metrics only, nothing is printed on it
    HDC m_hImageDC = nullptr;
    HBITMAP m_hPage = nullptr;
    bool m_bEnded = false;
};
