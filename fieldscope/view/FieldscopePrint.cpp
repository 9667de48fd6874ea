// The view's printing: its current picture drawn once more into the printer device and put on one page,
// under a header line of the document's title and the date; the print and page-setup commands handed to
// the host's design, which runs and records them.
#include "fieldscope/view/Fieldscope.h"

#include <ctime>

#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/HostInterfaces.h"
#include "fieldscope/render/PrintCmdFs3.h"
#include "fieldscope/render/Printer3DDevice.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/PrintSetup.h"
#include "platform/win32/Clock.h"

namespace {

// The host's design of the active design instance, and that instance; null when the application is no
// desktop or there is no active instance or design: the commands are then not recorded.
IDesign* ActiveDesign(IDesignInstance** instance) {
    *instance = nullptr;
    auto* desktop = dynamic_cast<IDesktop*>(AfxGetApp());
    if (!desktop) return nullptr;
    *instance = desktop->GetActiveDesignInstance();
    return *instance ? (*instance)->GetDesign() : nullptr;
}

} // namespace

BOOL CFieldscope::OnPreparePrinting(CPrintInfo* pInfo) {
    // The print dialog and the page setup share the view's print settings.
    m_pageSetupDlg->SetData(GetPrintData());
    if (DoPreparePrinting(pInfo) != TRUE) return FALSE;
    pInfo->SetMaxPage(1);
    pInfo->m_nCurPage = 1;
    delete m_printerDevice;
    m_printerDevice = new CPrinter3DDevice(GetMinimumRefreshTime());
    m_printerDevice->PreparePrinting(pInfo);
    IDesignInstance* instance = nullptr;
    if (IDesign* design = ActiveDesign(&instance)) design->ExecuteCommand(new CPrintCmdFs3);
    return TRUE;
}

void CFieldscope::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    if (!m_printerDevice) {
        m_printerDevice = new CPrinter3DDevice(GetMinimumRefreshTime());
        m_printerDevice->PreparePrinting(pInfo);
    }
    m_printerDevice->BeginPrinting(this, pDC, m_screenDevice, GetPrintBufImageSize());
    if (vgl_DrawFun* df = m_printerDevice->GetDrawFun()) InitializeDeviceAttributesFromScreen(df);
    m_isPrinting = true;
}

void CFieldscope::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    // An earlier page or preview paint has used the buffer up: a fresh device draws the view anew.
    if (m_printerDevice && !m_printerDevice->IsPrinting()) {
        OnEndPrinting(pDC, pInfo);
        OnBeginPrinting(pDC, pInfo);
    }
    if (!m_printerDevice) return;
    if (vgl_DrawFun* df = m_printerDevice->GetDrawFun()) {
        DrawBackground(df);
        RefreshTo(m_printerDevice);
    }
    m_printerDevice->Printing(pDC);

    // The header line: inside the drawing rectangle less half an inch, ending half an inch below its top.
    CRect r = pInfo->m_rectDraw;
    const int halfX = pDC->GetDeviceCaps(LOGPIXELSX) / 2, halfY = pDC->GetDeviceCaps(LOGPIXELSY) / 2;
    r.left += halfX, r.right -= halfX, r.top += halfY, r.bottom -= halfY;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SelectClipRgn(nullptr);
    const CString title = GetDocument() ? GetDocument()->GetTitle() : CString();
    // Measured with the font the printer context has now, as the line above the picture needs it.
    r.top -= pDC->GetTextExtent(title).cy;
    CGdiObject* former = pDC->SelectStockObject(ANSI_VAR_FONT);
    pDC->DrawText(title, &r, DT_SINGLELINE);
    const CString date(GetPrintDate().OEM().c_str());
    pDC->DrawText(date, &r, DT_SINGLELINE | DT_RIGHT);
    if (former) pDC->SelectObject(former->m_hObject);
}

void CFieldscope::OnEndPrinting(CDC*, CPrintInfo*) {
    if (!m_printerDevice) return;
    m_printerDevice->EndPrinting();
    delete m_printerDevice;
    m_printerDevice = nullptr;
    m_isPrinting = false;
}

AString CFieldscope::GetPrintDate() {
    const __time64_t now = _time64(nullptr);
    const struct tm* local = _localtime64(&now);
    char text[128];
    if (!local || strftime(text, sizeof text, "%A, %B %d, %Y", local) == 0) return AString();
    return AString(text);
}

void CFieldscope::OnFilePageSetup() {
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    m_pageSetupDlg->SetData(GetPrintData());
    if (m_pageSetupDlg->DoModal() != 1) return;
    IDesignInstance* instance = nullptr;
    IDesign* design = ActiveDesign(&instance);
    if (!design) return;
    // No document class of this library carries an editor yet, so the command names none.
    design->ExecuteCommand(new PageSetupCmd(m_pageSetupDlg->GetData(), this, design->GetProject(),
                                            instance->GetDesignEditorInstance(), nullptr));
}
