/*
 * Runs a view's printing, to the printer or into a preview window. Both paths call
 * OnPreparePrinting to obtain a printer DC in a CPrintInfo, then OnBeginPrinting, then OnPrepareDC
 * and OnPrint for a page, and finally OnEndPrinting. DoFilePrint does this in one loop, while
 * CPreviewView spreads it over its lifetime and redraws the current page at each paint. The DC
 * starts out owned by the CPrintDialog and is handed over by attaching it elsewhere and clearing
 * m_pd.hDC.
 */
#include "platform/mfc/Print.h"

#include <algorithm>
#include <cstring>

#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Windows.h"

namespace {

// The printer of the last choice if it is still set up, else the default one.
std::optional<DEVMODE> CurrentMode() {
    if (std::optional<DEVMODE> chosen = win32::LastChosenMode()) return chosen;
    std::optional<win32::PrinterSetup> printer = win32::FindPrinter(win32::DefaultPrinterName());
    if (!printer) return std::nullopt;
    return win32::DevModeOf(*printer);
}

// The old blocks are freed before mode is read, so mode must not point into pd.hDevMode; the
// callers pass a local copy.
void ReplaceBlocks(PRINTDLG& pd, const DEVMODE& mode) {
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    // A device name may fill the whole array without a terminating zero, hence the bounded length.
    const std::string name(mode.dmDeviceName, strnlen(mode.dmDeviceName, CCHDEVICENAME));
    pd.hDevMode = win32::NewDevModeBlock(mode);
    pd.hDevNames = win32::NewDevNamesBlock(name, name == win32::DefaultPrinterName());
}

// The command being routed to the view: the innermost WM_COMMAND of the view or a window above it.
UINT CurrentCommand(const CWnd* wnd) {
    for (const CWnd* w = wnd; w; w = w->GetParent())
        if (const MSG* msg = w->GetCurrentMessage(); msg && msg->message == WM_COMMAND)
            return LOWORD(msg->wParam);
    return 0;
}

// The printable area of a page in the DC's logical units.
CRect PrintableArea(CDC& dc) {
    // Starts from device pixels and converts through the DC's present mapping, so it has to run
    // after OnPrepareDC, where a view may change that mapping. With a mapping whose y axis points
    // up, bottom comes out smaller than top.
    POINT corners[2] = {{0, 0}, {dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)}};
    ::DPtoLP(dc.m_hDC, corners, 2);
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

} // namespace

// ---- CPrintDialog ----------------------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) {
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? 0 : PD_RETURNDC);
    m_pd.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_pd.nMinPage = 1;
    // 0xFFFF stands for an unknown page count until the view calls SetMaxPage; CView::OnPrepareDC
    // tests for it.
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
}

// Frees whatever the dialog still holds. Code that takes the DC over must clear m_pd.hDC first, or
// it would be deleted twice.
CPrintDialog::~CPrintDialog() {
    if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
    if (m_pd.hDevMode) GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames) GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal() {
    // A mode already in m_pd is kept; the last choice fills in only when there is none.
    if (std::optional<DEVMODE> mode = CurrentMode(); mode && !m_pd.hDevMode) ReplaceBlocks(m_pd, *mode);
    if (m_pd.hDC) {
        ::DeleteDC(m_pd.hDC);
        m_pd.hDC = nullptr;
    }
    // PrintDlg returns zero for an error as well as for Cancel, so both come back as IDCANCEL.
    return ::PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
    std::optional<DEVMODE> mode = CurrentMode();
    if (!mode) return FALSE;
    // The blocks come first because CreatePrinterDC reads the device and mode from m_pd.hDevMode.
    ReplaceBlocks(m_pd, *mode);
    if (m_pd.Flags & PD_RETURNDC) {
        if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
        m_pd.hDC = CreatePrinterDC();
        return m_pd.hDC != nullptr;
    }
    return TRUE;
}

LPDEVMODE CPrintDialog::GetDevMode() const {
    if (!m_pd.hDevMode || GlobalSize(m_pd.hDevMode) < sizeof(DEVMODE)) return nullptr;
    // Blocks never move here: the pointer stays good while the block lives.
    auto* mode = static_cast<LPDEVMODE>(GlobalLock(m_pd.hDevMode));
    GlobalUnlock(m_pd.hDevMode);
    return mode;
}

CString CPrintDialog::GetDeviceName() const {
    return CString(win32::DeviceOfDevNames(m_pd.hDevNames).c_str());
}

HDC CPrintDialog::CreatePrinterDC() {
    const LPDEVMODE mode = GetDevMode();
    if (!mode) return nullptr;
    return ::CreateDC(nullptr, mode->dmDeviceName, nullptr, mode);
}

// ---- CPrintInfo ------------------------------------------------------------------------------------------

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE)) {}

CPrintInfo::~CPrintInfo() {
    delete m_pPD;
}

// Narrows the user's range to the view's pages. With pages 1 to 10 and a chosen range of 3 to 20,
// this gives 3 and GetToPage gives 10. A range starting past the last page leaves the print loop
// nothing to do.
UINT CPrintInfo::GetFromPage() const {
    return m_pPD->PrintRange() ? std::max<UINT>(m_pPD->m_pd.nFromPage, GetMinPage()) : GetMinPage();
}

UINT CPrintInfo::GetToPage() const {
    return m_pPD->PrintRange() ? std::min<UINT>(m_pPD->m_pd.nToPage, GetMaxPage()) : GetMaxPage();
}

// ---- The view's print loop -------------------------------------------------------------------------------

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
    // With an unknown page count only page 1 goes on. A view that finds its end while printing
    // must override this and set m_bContinuePrinting itself. A null pInfo changes nothing.
    if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CView::OnPrint(CDC* pDC, CPrintInfo*) {
    OnDraw(pDC);
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
    CPrintDialog* pd = pInfo->m_pPD;
    // Keeps the range from being inverted: a minimum of 1 with a maximum of 0 becomes 1 to 1.
    if (pd->m_pd.nMinPage > pd->m_pd.nMaxPage) pd->m_pd.nMaxPage = pd->m_pd.nMinPage;
    pd->m_pd.hwndOwner = m_hWnd;
    if (pInfo->m_bDirect || pInfo->m_bPreview) {
        // The printer of the last choice, without asking; only when there is none does the user choose.
        if (!pd->GetDefaults() && pd->DoModal() != IDOK) return FALSE;
    } else if (pd->DoModal() != IDOK) {
        return FALSE;
    }
    // An accepted dialog is not enough; without a DC there is nothing to print on, and the caller
    // stops.
    return pd->m_pd.hDC != nullptr;
}

void CView::OnFilePrint() {
    DoFilePrint(CurrentCommand(this) == ID_FILE_PRINT_DIRECT);
}

void CView::DoFilePrint(BOOL bDirect) {
    CPrintInfo info;
    info.m_bDirect = bDirect;
    // A refusal leaves before OnBeginPrinting, so OnEndPrinting is not called either.
    if (!OnPreparePrinting(&info)) return;
    CDC dc;
    dc.Attach(info.m_pPD->m_pd.hDC);
    info.m_pPD->m_pd.hDC = nullptr; // the DC goes with dc
    dc.m_bPrinting = TRUE;
    OnBeginPrinting(&dc, &info);

    CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    bool failed = dc.StartDoc(title.GetString()) <= 0;
    // Read after OnBeginPrinting, so a page count set there takes effect. It stays fixed during
    // the loop; a later SetMaxPage does not change the last page.
    const UINT last = info.GetToPage();
    for (UINT page = info.GetFromPage(); !failed && page <= last; ++page) {
        info.m_nCurPage = page;
        // Runs before StartPage, so a view that stops here leaves no blank page behind.
        OnPrepareDC(&dc, &info);
        // A view that does not know its page count stops the loop here.
        if (!info.m_bContinuePrinting) break;
        if (dc.StartPage() <= 0) {
            failed = true;
            break;
        }
        info.m_rectDraw = PrintableArea(dc);
        OnPrint(&dc, &info);
        if (dc.EndPage() <= 0) failed = true;
        if (page == 0xFFFF) break;
    }
    // Stopping early at the view's wish is no failure and still ends the document normally.
    // AbortDoc is for a failed StartDoc, StartPage or EndPage.
    if (failed) {
        dc.AbortDoc();
    } else if (dc.EndDoc() <= 0) {
        failed = true;
    }
    // Runs after success and failure alike, to pair with OnBeginPrinting, and before the message
    // box appears.
    OnEndPrinting(&dc, &info);
    if (failed) ::MessageBox(m_hWnd, "Failed to print.", AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview() {
    CPreviewView::Open(this);
}

// ---- CPreviewView ----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPreviewView, CWnd)

BEGIN_MESSAGE_MAP(CPreviewView, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
END_MESSAGE_MAP()

CPreviewView* CPreviewView::Open(CView* pView) {
    auto* preview = new CPreviewView;
    preview->m_pPrintView = pView;
    preview->m_pPreviewInfo = new CPrintInfo;
    preview->m_pPreviewInfo->m_bPreview = TRUE;
    if (!pView->OnPreparePrinting(preview->m_pPreviewInfo)) {
        preview->m_bEnded = true; // nothing began: no hook runs after the refusal
        delete preview;
        return nullptr;
    }
    CPrintInfo& info = *preview->m_pPreviewInfo;
    preview->m_dcPrint.Attach(info.m_pPD->m_pd.hDC);
    info.m_pPD->m_pd.hDC = nullptr;
    preview->m_dcPrint.m_bPrinting = TRUE;
    info.m_nCurPage = info.GetFromPage();

    // The image has the printer's page size in device pixels, so one image pixel stands for one
    // printer pixel.
    const int width = preview->m_dcPrint.GetDeviceCaps(HORZRES),
              height = preview->m_dcPrint.GetDeviceCaps(VERTRES);
    preview->m_hImageDC = ::CreateCompatibleDC(nullptr);
    preview->m_hPage = ::CreateCompatibleBitmap(preview->m_dcPrint.m_hDC, width, height);
    if (!preview->m_hPage) {
        // Too large a page for an image: nothing to show.
        pView->OnEndPrinting(&preview->m_dcPrint, &info);
        // The destructor also calls EndPrinting; the flag keeps the view's hook from running a
        // second time.
        preview->m_bEnded = true;
        delete preview;
        return nullptr;
    }
    ::SelectObject(preview->m_hImageDC, preview->m_hPage);

    CDC image;
    image.Attach(preview->m_hImageDC);
    // Output goes to the image while measurements come from the printer.
    image.m_hAttribDC = preview->m_dcPrint.m_hDC;
    image.m_bPrinting = TRUE;
    pView->OnBeginPrinting(&image, &info);
    // Detached so that the temporary CDC does not delete the image DC, which the preview keeps
    // using.
    image.Detach();

    CWnd* owner = pView->GetTopLevelParent();
    const LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW));
    if (!preview->CreateEx(0, cls, "Print Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                           CW_USEDEFAULT, 600, 800, owner ? owner->m_hWnd : nullptr, nullptr)) {
        preview->EndPrinting();
        delete preview;
        return nullptr;
    }
    return preview;
}

// The order matters: the view's last hook still needs the image DC and the print information, and
// a bitmap cannot be deleted while it is selected into a DC.
CPreviewView::~CPreviewView() {
    EndPrinting();
    if (m_hImageDC) ::DeleteDC(m_hImageDC);
    if (m_hPage) ::DeleteObject(m_hPage);
    delete m_pPreviewInfo;
}

void CPreviewView::EndPrinting() {
    if (m_bEnded || !m_pPreviewInfo) return;
    // Set before the hook is called, so that a nested Close or the later destructor does nothing
    // here.
    m_bEnded = true;
    CDC image;
    image.Attach(m_hImageDC);
    image.m_hAttribDC = m_dcPrint.m_hDC;
    image.m_bPrinting = TRUE;
    m_pPrintView->OnEndPrinting(&image, m_pPreviewInfo);
    image.Detach();
}

CRect CPreviewView::GetPageRect() const {
    CRect client;
    GetClientRect(&client);
    BITMAP bm{};
    ::GetObject(m_hPage, sizeof(bm), &bm);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return CRect();
    // The whole page, as large as fits with a margin, in its own proportions.
    const int margin = 8;
    const int availW = std::max(1, client.Width() - 2 * margin),
              availH = std::max(1, client.Height() - 2 * margin);
    // Fits the width first and falls back to the height. For a 600 by 800 client and a 2000 by
    // 3000 page, 584 wide would need 876 of height, but 784 is available; so h is 784, w is 522,
    // and the corner lands at (39, 8). The products are 64-bit so that large page sizes do not
    // overflow.
    int w = availW, h = static_cast<int>(int64_t{availW} * bm.bmHeight / bm.bmWidth);
    if (h > availH) {
        h = availH;
        w = static_cast<int>(int64_t{availH} * bm.bmWidth / bm.bmHeight);
    }
    const int x = (client.Width() - w) / 2, y = (client.Height() - h) / 2;
    return CRect(x, y, x + w, y + h);
}

void CPreviewView::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_APPWORKSPACE));

    // A fresh white page, drawn by the view as it prints.
    BITMAP bm{};
    ::GetObject(m_hPage, sizeof(bm), &bm);
    // Filled before OnPrepareDC, while the coordinates are still device pixels. SaveDC and
    // RestoreDC bracket the view's drawing, so its mapping changes affect neither the copy below
    // nor the next paint.
    const RECT page{0, 0, bm.bmWidth, bm.bmHeight};
    ::SaveDC(m_hImageDC);
    ::FillRect(m_hImageDC, &page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CDC image;
    image.Attach(m_hImageDC);
    image.m_hAttribDC = m_dcPrint.m_hDC;
    image.m_bPrinting = TRUE;
    m_pPrintView->OnPrepareDC(&image, m_pPreviewInfo);
    m_pPreviewInfo->m_rectDraw = PrintableArea(image);
    m_pPrintView->OnPrint(&image, m_pPreviewInfo);
    image.Detach();
    ::RestoreDC(m_hImageDC, -1);

    const CRect r = GetPageRect();
    if (r.IsRectEmpty()) return;
    ::SetStretchBltMode(dc.m_hDC, HALFTONE);
    ::StretchBlt(dc.m_hDC, r.left, r.top, r.Width(), r.Height(), m_hImageDC, 0, 0, bm.bmWidth, bm.bmHeight,
                 SRCCOPY);
}

// Printing ends while the window still exists. DestroyWindow leads to PostNcDestroy, which deletes
// this object, so no member may be used after the call.
void CPreviewView::Close() {
    EndPrinting();
    DestroyWindow();
}

void CPreviewView::OnClose() {
    Close();
}

void CPreviewView::OnPreviewClose() {
    Close();
}

void CPreviewView::OnPreviewPrint() {
    // The preview ends first, then the view prints as from its own Print command.
    CView* view = m_pPrintView;
    Close();
    view->OnFilePrint();
}

// Stops at the last page to print, and the repaint draws the new page through OnPaint. With an
// unknown page count the limit is 0xFFFF.
void CPreviewView::OnNextPage() {
    if (m_pPreviewInfo->m_nCurPage >= m_pPreviewInfo->GetToPage()) return;
    ++m_pPreviewInfo->m_nCurPage;
    Invalidate(FALSE);
}

void CPreviewView::OnPrevPage() {
    if (m_pPreviewInfo->m_nCurPage <= m_pPreviewInfo->GetFromPage()) return;
    --m_pPreviewInfo->m_nCurPage;
    Invalidate(FALSE);
}

// The last call the window receives, which makes it the place to free an object created with new
// in Open.
void CPreviewView::PostNcDestroy() {
    delete this;
}
