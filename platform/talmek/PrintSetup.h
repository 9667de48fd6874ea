// The UI core's print settings of a view (margins, orientation, paper), the page-setup dialog that edits a
// copy of them through the window system's page-setup dialog, and the command that gives a view new print
// settings and can take them back.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/mfc/Wnd.h"
#include "platform/talmek/Commands.h"
#include "platform/win32/Printer.h"

class CVantrelView;

class CBasePrintData {
public:
    // Margins in thousandths of an inch: left, top, right, bottom.
    const CRect& GetMargins() const { return m_margins; }
    void SetMargins(const CRect& margins) { m_margins = margins; }
    short GetOrientation() const { return m_orientation; }
    void SetOrientation(short orientation) { m_orientation = orientation; }
    short GetPaperSize() const { return m_paperSize; }
    void SetPaperSize(short paperSize) { m_paperSize = paperSize; }
    bool operator==(const CBasePrintData&) const = default;

private:
    CRect m_margins{1000, 1000, 1000, 1000};
    short m_orientation = DMORIENT_PORTRAIT;
    short m_paperSize = DMPAPER_LETTER;
};

class CBaseSetupDlg {
public:
    // The flags are the window system's page-setup flags (PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES, 6, is
    // what views use); the data, when given, is what the dialog starts from.
    CBaseSetupDlg(CBasePrintData* pData, CWnd* pParentWnd, DWORD dwFlags, CVantrelView* pView);
    virtual ~CBaseSetupDlg() = default;

    // The dialog edits a copy of the data; null leaves what it has.
    void SetData(CBasePrintData* pData);
    // The dialog's settings: the changed ones after OK, the ones it was given after Cancel.
    CBasePrintData* GetData() { return &m_data; }
    // IDOK (1) or IDCANCEL.
    virtual INT_PTR DoModal();

private:
    CBasePrintData m_data;
    CWnd* m_pParentWnd;
    DWORD m_dwFlags;
    CVantrelView* m_pView;
};

// Gives the view the print data and keeps the settings it had for an undo.
class PageSetupCmd : public VantrelCommand {
public:
    PageSetupCmd(CBasePrintData* pData, CVantrelView* pView, IProject* pProject,
                 IDesignEditorInstance* pDesignEditorInstance, IEditor* pEditor);

    bool DoIt() override;
    bool UndoIt() override;
    AString GetScriptCommand() const override { return AString(L"PageSetup"); }
    // Orientation, paper, then the four margins, as decimal numbers.
    void GetScriptArguments(std::vector<AString>& arguments) const override;
    const VantrelCommandContext& GetContext() const { return m_context; }

private:
    CBasePrintData m_data;
    CBasePrintData m_old;
    CVantrelView* m_pView;
    VantrelCommandContext m_context;
};
