// Printers and printing. A printer is set up by the host (or a test): its name, what it makes (a PDF file,
// PNG pages, or nothing but metrics), its output file, resolution, paper and orientation. A printer DC takes
// every drawing call of the window system: each page is a page bitmap at the printer's resolution, white
// when the page starts; EndPage puts it on a PDF page (one pixel is 72/dpi points) or writes it as
// NAME-N.png beside the output file, and EndDoc closes the file.
//
// The print and page-setup dialogs are common-dialog waits of the responder. Their answer's Value names
// the printer chosen (empty: the one the dialog opened with); a PageSetupChoice in Data changes the paper,
// orientation or margins.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Clipboard.h"
#include "platform/win32/Gdi.h"

// ---- Device modes ----------------------------------------------------------------------------------------
constexpr int CCHDEVICENAME = 32;
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_USER = 256;

// Paper lengths and widths are in tenths of a millimetre, always of the portrait sheet.
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME] = {};
    WORD dmSize = sizeof(DEVMODE);
    DWORD dmFields = 0;
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = DMPAPER_LETTER;
    short dmPaperLength = 0;
    short dmPaperWidth = 0;
    short dmCopies = 1;
    short dmPrintQuality = 0; // dpi
    short dmYResolution = 0;
};
using DEVMODEA = DEVMODE;
using LPDEVMODE = DEVMODE*;

// Offsets in characters from the start of the block to NUL-ended names that follow it.
struct DEVNAMES {
    WORD wDriverOffset = 0;
    WORD wDeviceOffset = 0;
    WORD wOutputOffset = 0;
    WORD wDefault = 0;
};
constexpr WORD DN_DEFAULTPRN = 1;

// ---- Documents and pages ---------------------------------------------------------------------------------
struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    LPCSTR lpszDocName = nullptr;
    LPCSTR lpszOutput = nullptr; // another output file than the printer's
    LPCSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};
using DOCINFOA = DOCINFO;

constexpr int SP_ERROR = -1;
constexpr int DT_RASPRINTER = 2;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// The device is a printer's name; a null device is the default printer. The mode (when given) replaces the
// printer's paper, orientation and resolution for this DC; the output replaces its file. Fails (null) for
// an unknown printer or an output that is not a new or regular file in an existing folder.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode);
inline HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode) {
    return CreateDC(driver, device, output, mode);
}
// Opens the output: the job number (> 0), or SP_ERROR when the file cannot be made or a document is open.
int StartDoc(HDC hdc, const DOCINFO* info);
inline int StartDocA(HDC hdc, const DOCINFO* info) {
    return StartDoc(hdc, info);
}
// A new white page; > 0, or SP_ERROR outside a document or inside a page.
int StartPage(HDC hdc);
// Puts the page out; SP_ERROR when it cannot be written.
int EndPage(HDC hdc);
// Ends an open page and closes the output; SP_ERROR when it cannot be written.
int EndDoc(HDC hdc);
// Drops the document and removes what it had written.
int AbortDoc(HDC hdc);

// ---- Dialogs ---------------------------------------------------------------------------------------------
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;

// hDevMode and hDevNames are global blocks (a DEVMODE, a DEVNAMES with its names): when given they say which
// printer the dialog opens with; the dialog makes them when they are null and writes the choice into them.
struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 1;
};
using PRINTDLGA = PRINTDLG;

constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_RETURNDEFAULT = 0x00000400;

struct PAGESETUPDLG {
    DWORD lStructSize = sizeof(PAGESETUPDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    DWORD Flags = 0;
    POINT ptPaperSize; // of the sheet as oriented, in the units of the flags
    RECT rtMinMargin;
    RECT rtMargin;
};
using PAGESETUPDLGA = PAGESETUPDLG;

// TRUE for OK (with PD_RETURNDC hDC is the chosen printer's DC); FALSE for Cancel, which changes nothing.
// PD_RETURNDEFAULT answers with the default printer without asking.
BOOL PrintDlg(PRINTDLG* dialog);
inline BOOL PrintDlgA(PRINTDLG* dialog) {
    return PrintDlg(dialog);
}
// The margins are in thousandths of an inch unless PSD_INHUNDREDTHSOFMILLIMETERS.
BOOL PageSetupDlg(PAGESETUPDLG* dialog);
inline BOOL PageSetupDlgA(PAGESETUPDLG* dialog) {
    return PageSetupDlg(dialog);
}
// 0: the last dialog failed for no fault (or was cancelled); otherwise why it failed.
DWORD CommDlgExtendedError();
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;

namespace win32 {

enum class PrinterKind {
    Pdf,     // one PDF file
    Png,     // one PNG file a page
    Metrics, // answers like a printer but keeps no pixels (placement tests at high resolutions)
};

struct PrinterSetup {
    std::string Name;
    PrinterKind Kind = PrinterKind::Pdf;
    std::string Output; // for PNG printers "dir/NAME.png" makes dir/NAME-1.png, dir/NAME-2.png ...
    int Dpi = 300;
    short PaperSize = DMPAPER_LETTER;
    // Tenths of a millimetre of the portrait sheet; zero takes the size of PaperSize.
    int PaperWidth = 0;
    int PaperLength = 0;
    short Orientation = DMORIENT_PORTRAIT;
};

// The paper of a DMPAPER code in tenths of a millimetre (width, length); nullopt for an unknown code.
std::optional<POINT> PaperOfSize(short paperSize);

// Adds a printer or replaces the one of the same name; the first printer becomes the default.
void AddPrinter(const PrinterSetup& printer);
bool RemovePrinter(const std::string& name);
void RemoveAllPrinters();
std::vector<PrinterSetup> Printers();
std::optional<PrinterSetup> FindPrinter(const std::string& name);
bool SetDefaultPrinter(const std::string& name);
// Empty when there is no printer.
std::string DefaultPrinterName();

// What a page-setup answer may change besides the printer.
struct PageSetupChoice {
    std::optional<short> Orientation;
    std::optional<short> PaperSize;
    std::optional<RECT> Margin; // in the dialog's units
};

// What a print answer may change besides the printer.
struct PrintChoice {
    std::optional<short> Orientation;
    std::optional<WORD> FromPage, ToPage; // set PD_PAGENUMS
};

// The mode of the printer chosen last in a print or page-setup dialog while it is still set up; gone with
// ResetWindowSystem. Later dialogs and direct prints of the class library start from it.
std::optional<DEVMODE> LastChosenMode();

// The DEVMODE of a printer (its name, paper, orientation and dpi), and one in a new global block.
DEVMODE DevModeOf(const PrinterSetup& printer);
HGLOBAL NewDevModeBlock(const DEVMODE& mode);
// A DEVNAMES block naming the printer.
HGLOBAL NewDevNamesBlock(const std::string& printer, bool isDefault);
// The printer name in a DEVNAMES block; empty for a bad block.
std::string DeviceOfDevNames(HGLOBAL devNames);

} // namespace win32
