/*
 * Edits a copy of a view's print settings in the system's page-setup dialog, and applies settings
 * to a view as an undoable command. DoModal changes only the dialog's own copy; the view sees the
 * result once it is passed from GetData to a PageSetupCmd and DoIt runs.
 */
#include "platform/talmek/PrintSetup.h"

#include <string>

#include "platform/talmek/VantrelView.h"
#include "platform/win32/Clipboard.h"

CBaseSetupDlg::CBaseSetupDlg(CBasePrintData* pData, CWnd* pParentWnd, DWORD dwFlags, CVantrelView* pView)
    : m_pParentWnd(pParentWnd), m_dwFlags(dwFlags), m_pView(pView) {
    SetData(pData);
}

void CBaseSetupDlg::SetData(CBasePrintData* pData) {
    if (pData) m_data = *pData;
}

INT_PTR CBaseSetupDlg::DoModal() {
    PAGESETUPDLG ps;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : m_pView;
    ps.hwndOwner = owner ? owner->m_hWnd : nullptr;
    // The margins are kept in thousandths of an inch whatever units the caller's flags name.
    ps.Flags = (m_dwFlags & ~PSD_INHUNDREDTHSOFMILLIMETERS) | PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
    const CRect& m = m_data.GetMargins();
    ps.rtMargin = RECT{m.left, m.top, m.right, m.bottom};
    // The dialog opens on the printer of the last choice with this data's paper and orientation.
    std::optional<DEVMODE> mode = win32::LastChosenMode();
    // With no earlier choice the default printer supplies the mode. If there is none either, the
    // dialog opens without this data's paper and orientation.
    if (!mode)
        if (std::optional<win32::PrinterSetup> p = win32::FindPrinter(win32::DefaultPrinterName()))
            mode = win32::DevModeOf(*p);
    if (mode) {
        // The bits in dmFields mark which members of a DEVMODE count; without them the two values
        // set below could be ignored.
        mode->dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
        mode->dmOrientation = m_data.GetOrientation();
        mode->dmPaperSize = m_data.GetPaperSize();
        ps.hDevMode = win32::NewDevModeBlock(*mode);
    }
    const BOOL ok = ::PageSetupDlg(&ps);
    if (ok) {
        m_data.SetMargins(CRect(ps.rtMargin.left, ps.rtMargin.top, ps.rtMargin.right, ps.rtMargin.bottom));
        // The dialog may hand back another block, so its size is checked before a whole DEVMODE is
        // copied out.
        if (ps.hDevMode && GlobalSize(ps.hDevMode) >= sizeof(DEVMODE)) {
            const DEVMODE chosen = *static_cast<const DEVMODE*>(GlobalLock(ps.hDevMode));
            GlobalUnlock(ps.hDevMode);
            m_data.SetOrientation(chosen.dmOrientation);
            m_data.SetPaperSize(chosen.dmPaperSize);
        }
    }
    // Both blocks are the caller's to free, after Cancel as well as after OK.
    if (ps.hDevMode) GlobalFree(ps.hDevMode);
    if (ps.hDevNames) GlobalFree(ps.hDevNames);
    return ok ? IDOK : IDCANCEL;
}

PageSetupCmd::PageSetupCmd(CBasePrintData* pData, CVantrelView* pView, IProject* pProject,
                           IDesignEditorInstance* pDesignEditorInstance, IEditor* pEditor)
    : m_data(pData ? *pData : CBasePrintData()), m_pView(pView),
      m_context(pProject, pEditor, pDesignEditorInstance, AString(L"PageSetup")) {}

bool PageSetupCmd::DoIt() {
    if (!m_pView) return false;
    // Taken anew on each run, so a redo can be undone to the settings just before it. Until the
    // first run m_old holds the default settings.
    m_old = *m_pView->GetPrintData();
    *m_pView->GetPrintData() = m_data;
    return true;
}

bool PageSetupCmd::UndoIt() {
    if (!m_pView) return false;
    *m_pView->GetPrintData() = m_old;
    return true;
}

void PageSetupCmd::GetScriptArguments(std::vector<AString>& arguments) const {
    // The default settings give 1, 1, 1000, 1000, 1000, 1000.
    const CRect& m = m_data.GetMargins();
    for (long v : {long{m_data.GetOrientation()}, long{m_data.GetPaperSize()}, long{m.left}, long{m.top},
                   long{m.right}, long{m.bottom}})
        arguments.push_back(AString(std::to_wstring(v)));
}
