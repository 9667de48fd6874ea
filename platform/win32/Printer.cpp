/*
 * Keeps one process-wide table of printers and turns drawing on a printer DC into a PDF, PNG files
 * or nothing but measurements. CreateDC merges a printer's setup with an optional mode into a
 * PrintJob held by the DC. StartDoc, then StartPage and EndPage for each page, then EndDoc find
 * that job again through the DC handle and move it along. While a page is open, PrinterPage hands
 * out the job's bitmap as the drawing target. The two dialogs pick a printer from the same table
 * by asking the responder, and give the result back in global memory blocks and as the last chosen
 * mode.
 */
#include "platform/win32/Printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>
#include <any>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/win32/CodePage.h"
#include "platform/win32/CommDlg.h"
#include "platform/win32/Errors.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Responder.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

namespace win32::detail {

namespace {

// Default names an entry of List, or is empty when List is; adding, removing and setting the
// default all keep this true.
struct PrinterTable {
    std::vector<PrinterSetup> List;
    std::string Default;
    // May outlive its printer, so LastChosenMode checks the name on each read instead of every
    // removal clearing it.
    std::optional<DEVMODE> Chosen;
};

// A local static is built on the first call, so code that runs during static initialisation finds
// the table ready. Callers change it in place through the reference.
PrinterTable& P() {
    static PrinterTable table;
    return table;
}

// The common dialogs share one error, which CommDlgExtendedError reads.
DWORD& LastDialogError = win32::CommonDialogError();

// The largest page bitmap a printer DC makes, like any other bitmap.
constexpr int64_t MaxPagePixels = int64_t{1} << 26;

// A new or regular file in an existing folder; never a device, pipe, socket or folder.
bool OutputPathOk(const std::string& path) {
    if (path.empty()) return false;
    namespace fs = std::filesystem;
    // With an error code, a folder that cannot be looked up counts as no folder instead of
    // throwing.
    std::error_code ec;
    const fs::path p(path);
    fs::path folder = p.parent_path();
    // A bare "out.pdf" has no parent path; "." makes the check look at the working directory.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec) || !p.has_filename()) return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link is judged as itself and refused even when it
    // leads to a regular file. ENOENT is the one error accepted: it means the file is new.
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// "dir/NAME.png" pages are "dir/NAME-N.png".
std::string PngPagePath(const std::string& output, int page) {
    std::string stem = output;
    // The tail is compared in lower case, so page 3 of "out/Plan.PNG" is "out/Plan-3.png", while
    // "out/plan.v2" keeps its ending and gives "out/plan.v2-3.png". A name of just ".png" is too
    // short to strip, which would leave an empty stem.
    if (stem.size() > 4) {
        std::string tail = stem.substr(stem.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (tail == ".png") stem.resize(stem.size() - 4);
    }
    return stem + "-" + std::to_string(page) + ".png";
}

// An inch is 254 tenths of a millimetre, and adding half of that rounds to the nearest pixel: 2970
// at 300 dpi is (891000 + 127) / 254 = 3508. The product is taken in 64 bits so it cannot overflow
// before the division.
int PixelsOf(int tenthsMm, int dpi) {
    return static_cast<int>((int64_t{tenthsMm} * dpi + 127) / 254);
}

} // namespace

// The state of one printer DC. InDoc holds from a successful StartDoc to EndDoc or Abort; Page is
// set only between StartPage and the end of that page, and Pdf only while a PDF document is open.
// Setup, Width and Height are settled by CreateDC.
struct PrintJob {
    PrinterSetup Setup;
    std::string Output;
    int Width = 0; // pixels of the sheet as oriented
    int Height = 0;
    int SheetWidth = 0; // tenths of a millimetre, as oriented
    int SheetLength = 0;
    bool InDoc = false;
    // Pages started in this document; PutPage uses it as the number in a PNG name, so the first is
    // 1.
    int Pages = 0;
    std::shared_ptr<BitmapData> Page;
    cairo_surface_t* Pdf = nullptr;
    // Files that Abort deletes. A name goes in before its file is checked or written, so a
    // half-written file is removed too.
    std::vector<std::string> Written;

    // A job destroyed with its document still open counts as aborted, so its files go away.
    ~PrintJob() {
        if (InDoc) Abort();
    }

    void ClosePdf() {
        if (!Pdf) return;
        // Finishing writes the rest of the PDF and closes the file; destroying then only gives up
        // the reference.
        cairo_surface_finish(Pdf);
        cairo_surface_destroy(Pdf);
        Pdf = nullptr;
    }

    void Abort() {
        // The surface still has its file open, so it is closed before the file is removed.
        ClosePdf();
        std::error_code ec;
        // The error code keeps removal from throwing, which matters because the destructor comes
        // through here.
        for (const std::string& f : Written)
            std::filesystem::remove(f, ec);
        Written.clear();
        Page.reset();
        InDoc = false;
    }

    // Sends the open page to the PDF surface or to its own PNG file. Needs a Page, which a metrics
    // printer does not have; EndPage drops the bitmap after this returns.
    bool PutPage() {
        BitmapData& b = *Page;
        // The surface uses the bitmap's own memory without a copy, so it must be destroyed before
        // the bitmap is. Cairo wants the row length in bytes and Stride counts 32-bit pixels,
        // hence the 4.
        cairo_surface_t* image =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(b.Top), CAIRO_FORMAT_RGB24,
                                                b.Width, b.Height, static_cast<int>(b.Stride * 4));
        bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
        if (ok && Setup.Kind == PrinterKind::Pdf) {
            cairo_t* cr = cairo_create(Pdf);
            // PDF units are points, 72 to the inch: at 300 dpi the scale is 0.24, and 2550 pixels
            // come out as 612 points, matching the page size StartDoc gave the surface.
            const double scale = 72.0 / Setup.Dpi;
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, image, 0, 0);
            // Pixels stay pixels: a viewer must see the page the printer DC drew, not a blurred one.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_show_page(cr);
            // Cairo calls report no errors themselves; a failure sticks to the context or the
            // surface, so both are asked.
            ok =
                cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(Pdf) == CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
        } else if (ok && Setup.Kind == PrinterKind::Png) {
            const std::string path = PngPagePath(Output, Pages);
            // CreateDC and StartDoc checked only the unnumbered name, so each page's own path is
            // checked here.
            ok = OutputPathOk(path);
            if (ok) {
                Written.push_back(path);
                ok = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
            }
        }
        cairo_surface_destroy(image);
        return ok;
    }
};

// Null unless a page is open. The pointer is borrowed from the job, which gives the bitmap up when
// the page or document ends.
BitmapData* PrinterPage(const DeviceContext& dc) {
    return dc.Job && dc.Job->Page ? dc.Job->Page.get() : nullptr;
}

// Needs a DC that has a job. The answers come from values settled by CreateDC, so they are the
// same before, during and after a document.
int PrinterCaps(const DeviceContext& dc, int index) {
    const PrintJob& j = *dc.Job;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASPRINTER;
    // Whole millimetres, rounded to nearest: a width of 2159 tenths gives 2164 / 10 = 216.
    case HORZSIZE:
        return (j.SheetWidth + 5) / 10;
    case VERTSIZE:
        return (j.SheetLength + 5) / 10;
    // The printable area is the whole sheet, so resolution and physical size agree and the
    // physical offsets are zero.
    case HORZRES:
    case DESKTOPHORZRES:
    case PHYSICALWIDTH:
        return j.Width;
    case VERTRES:
    case DESKTOPVERTRES:
    case PHYSICALHEIGHT:
        return j.Height;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return j.Setup.Dpi;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

// Unlike RemoveAllPrinters, this also clears the dialog error.
void ResetPrinters() {
    P() = PrinterTable{};
    LastDialogError = 0;
}

namespace {

// Null for an unknown handle and for a DC that is not a printer's; the document and page calls
// turn that into SP_ERROR.
PrintJob* JobOf(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    return dc && dc->Kind == DcKind::Printer ? dc->Job.get() : nullptr;
}

// The printer a dialog opens with: the one its DEVNAMES or DEVMODE names, else the default.
std::string StartPrinter(HGLOBAL devNames, HGLOBAL devMode) {
    std::string name = DeviceOfDevNames(devNames);
    // The mode is read only when the names block gave nothing, and only if the block is large
    // enough to hold a DEVMODE.
    if (name.empty() && devMode && GlobalSize(devMode) >= sizeof(DEVMODE)) {
        const auto* m = static_cast<const DEVMODE*>(GlobalLock(devMode));
        // A name that fills all 32 characters has no NUL, so the length is bounded by the field.
        name.assign(m->dmDeviceName, strnlen(m->dmDeviceName, CCHDEVICENAME));
        GlobalUnlock(devMode);
    }
    // A name that is no longer in the table also falls back to the default. The result is empty
    // when no printer is set up, which both dialogs test for.
    if (name.empty() || !FindPrinter(name)) name = DefaultPrinterName();
    return name;
}

// The DEVMODE a dialog's block holds for this printer, or the printer's own.
DEVMODE ModeFor(const PrinterSetup& printer, HGLOBAL devMode) {
    // Starts from the printer's full mode and takes over only orientation and paper size, so
    // resolution stays the printer's own.
    DEVMODE mode = DevModeOf(printer);
    if (devMode && GlobalSize(devMode) >= sizeof(DEVMODE)) {
        const auto* m = static_cast<const DEVMODE*>(GlobalLock(devMode));
        // A mode made for another device is ignored as a whole.
        if (strncmp(m->dmDeviceName, mode.dmDeviceName, CCHDEVICENAME) == 0) {
            if ((m->dmFields & DM_ORIENTATION) &&
                (m->dmOrientation == DMORIENT_PORTRAIT || m->dmOrientation == DMORIENT_LANDSCAPE))
                mode.dmOrientation = m->dmOrientation;
            if ((m->dmFields & DM_PAPERSIZE) && PaperOfSize(m->dmPaperSize)) {
                mode.dmPaperSize = m->dmPaperSize;
                // The measures come from the paper table, not from the block, so the size code and
                // the width and length agree.
                const POINT paper = *PaperOfSize(m->dmPaperSize);
                mode.dmPaperWidth = static_cast<short>(paper.x);
                mode.dmPaperLength = static_cast<short>(paper.y);
            }
        }
        GlobalUnlock(devMode);
    }
    return mode;
}

// Writes the chosen mode and names back into the dialog's blocks, making them when missing.
void StoreChoice(HGLOBAL& devMode, HGLOBAL& devNames, const DEVMODE& mode) {
    const std::string name(mode.dmDeviceName, strnlen(mode.dmDeviceName, CCHDEVICENAME));
    // A large enough block is overwritten in place and the caller's handle stays valid; otherwise
    // the handle is replaced by a new block's.
    if (devMode && GlobalSize(devMode) >= sizeof(DEVMODE)) {
        *static_cast<DEVMODE*>(GlobalLock(devMode)) = mode;
        GlobalUnlock(devMode);
    } else {
        devMode = NewDevModeBlock(mode);
    }
    // The block's length depends on the name, so it is always made anew. The old one is freed, and
    // any copy the caller kept of that handle is dead.
    if (devNames) GlobalFree(devNames);
    devNames = NewDevNamesBlock(name, name == DefaultPrinterName());
    // This is what LastChosenMode reports from now on.
    P().Chosen = mode;
}

// An empty answer keeps the printer the dialog opened with. An unknown name throws, so a returned
// optional always holds a printer.
std::optional<PrinterSetup> ChosenPrinter(const Answer& answer, const std::string& start,
                                          const char* dialog) {
    const std::string name = answer.Value.empty() ? start : answer.Value;
    std::optional<PrinterSetup> printer = FindPrinter(name);
    if (!printer)
        throw UnansweredWaitError(std::string("the ") + dialog + " dialog's answer \"" + name +
                                  "\" is no printer");
    return printer;
}

// The print and page setup dialogs are answered by the responder alike: the printer they start on is the
// wait's text, and an answer naming no printer is a script fault. Answers nothing when the person cancels;
// otherwise the chosen printer, with the answer's data in `data`.
std::optional<PrinterSetup> AskPrinterDialog(const char* caption, const char* dialog,
                                             const std::string& start, DWORD flags, HWND owner,
                                             std::any& data) {
    WaitRequest request;
    request.Kind = WaitKind::CommonDialog;
    request.Caption = caption;
    request.Text = start;
    request.Flags = flags;
    request.Owner = owner;
    request.Detail = dialog;
    Answer answer = GetResponder().Ask(request);
    // Anything but IDOK is a cancel. It returns before the answer's name is looked up, so a cancel
    // cannot throw for a bad name, and `data` stays as it was.
    if (answer.Result != IDOK) return std::nullopt;
    std::optional<PrinterSetup> printer = ChosenPrinter(answer, start, dialog);
    data = std::move(answer.Data);
    return printer;
}

} // namespace

} // namespace win32::detail

namespace win32 {

using namespace detail;

// Letter, for example, is 8.5 by 11 inches: 8.5 * 254 = 2159 and 11 * 254 = 2794. DMPAPER_USER has
// no size here, so callers that test the result keep the paper they had.
std::optional<POINT> PaperOfSize(short paperSize) {
    switch (paperSize) {
    case DMPAPER_LETTER:
        return POINT{2159, 2794};
    case DMPAPER_LEGAL:
        return POINT{2159, 3556};
    case DMPAPER_A3:
        return POINT{2970, 4200};
    case DMPAPER_A4:
        return POINT{2100, 2970};
    default:
        return std::nullopt;
    }
}

void AddPrinter(const PrinterSetup& printer) {
    auto& list = P().List;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const PrinterSetup& p) { return p.Name == printer.Name; });
    // Replacing in place keeps the printer's position, which counts when RemovePrinter picks a new
    // default.
    if (it != list.end())
        *it = printer;
    else
        list.push_back(printer);
    if (P().Default.empty()) P().Default = printer.Name;
}

bool RemovePrinter(const std::string& name) {
    auto& list = P().List;
    auto it = std::find_if(list.begin(), list.end(), [&](const PrinterSetup& p) { return p.Name == name; });
    if (it == list.end()) return false;
    list.erase(it);
    // Removing the default hands the role to the first printer left; removing another leaves it
    // alone.
    if (P().Default == name) P().Default = list.empty() ? std::string() : list.front().Name;
    return true;
}

// The default and the last chosen mode go too.
void RemoveAllPrinters() {
    P() = PrinterTable{};
}

std::vector<PrinterSetup> Printers() {
    return P().List;
}

// Matches the exact name, case included, and returns a copy that later changes to the table do not
// reach.
std::optional<PrinterSetup> FindPrinter(const std::string& name) {
    for (const PrinterSetup& p : P().List)
        if (p.Name == name) return p;
    return std::nullopt;
}

bool SetDefaultPrinter(const std::string& name) {
    if (!FindPrinter(name)) return false;
    P().Default = name;
    return true;
}

std::string DefaultPrinterName() {
    return P().Default;
}

std::optional<DEVMODE> LastChosenMode() {
    const std::optional<DEVMODE>& m = P().Chosen;
    if (!m || !FindPrinter(std::string(m->dmDeviceName, strnlen(m->dmDeviceName, CCHDEVICENAME))))
        return std::nullopt;
    return m;
}

DEVMODE DevModeOf(const PrinterSetup& printer) {
    DEVMODE mode;
    // At most 31 characters are copied; the field starts zeroed, so the last one stays as the NUL.
    const size_t n = std::min<size_t>(printer.Name.size(), CCHDEVICENAME - 1);
    std::memcpy(mode.dmDeviceName, printer.Name.data(), n);
    mode.dmFields =
        DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PRINTQUALITY | DM_YRESOLUTION;
    mode.dmOrientation = printer.Orientation;
    mode.dmPaperSize = printer.PaperSize;
    // An unknown size code falls back to Letter. The setup's own measures win only when both are
    // positive; one alone is ignored.
    POINT paper = PaperOfSize(printer.PaperSize).value_or(POINT{2159, 2794});
    if (printer.PaperWidth > 0 && printer.PaperLength > 0) paper = {printer.PaperWidth, printer.PaperLength};
    // The fields are shorts, so larger values are held at 32767 instead of wrapping negative.
    mode.dmPaperWidth = static_cast<short>(std::clamp<LONG>(paper.x, 1, 32767));
    mode.dmPaperLength = static_cast<short>(std::clamp<LONG>(paper.y, 1, 32767));
    mode.dmPrintQuality = static_cast<short>(std::clamp(printer.Dpi, 0, 32767));
    mode.dmYResolution = mode.dmPrintQuality;
    return mode;
}

// The caller owns the block and frees it with GlobalFree; null when the allocation fails.
HGLOBAL NewDevModeBlock(const DEVMODE& mode) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
    if (!block) return nullptr;
    *static_cast<DEVMODE*>(GlobalLock(block)) = mode;
    GlobalUnlock(block);
    return block;
}

HGLOBAL NewDevNamesBlock(const std::string& printer, bool isDefault) {
    // Driver "", device NAME, output "": offsets count characters from the block's start.
    const size_t head = sizeof(DEVNAMES);
    // Header, empty driver and its NUL, name and its NUL, empty output's NUL. With an 8-byte
    // header, "Laser" takes 8 + 1 + 5 + 1 + 1 = 16 bytes, with driver at 8, device at 9 and output
    // at 15.
    const size_t size = head + 1 + printer.size() + 1 + 1;
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return nullptr;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    auto* names = reinterpret_cast<DEVNAMES*>(bytes);
    names->wDriverOffset = static_cast<WORD>(head);
    names->wDeviceOffset = static_cast<WORD>(head + 1);
    names->wOutputOffset = static_cast<WORD>(head + 1 + printer.size() + 1);
    names->wDefault = isDefault ? DN_DEFAULTPRN : 0;
    // No NULs are written: GHND memory starts zeroed, and the untouched bytes end the three
    // strings.
    std::memcpy(bytes + head + 1, printer.data(), printer.size());
    GlobalUnlock(block);
    return block;
}

std::string DeviceOfDevNames(HGLOBAL devNames) {
    if (!devNames) return {};
    const size_t size = GlobalSize(devNames);
    const auto* bytes = static_cast<const char*>(GlobalLock(devNames));
    if (!bytes || size < sizeof(DEVNAMES)) {
        if (bytes) GlobalUnlock(devNames);
        return {};
    }
    const auto* names = reinterpret_cast<const DEVNAMES*>(bytes);
    std::string name;
    // The offset comes from the caller's block, so it must point past the header and inside the
    // block; the name then ends at a NUL or at the block's end.
    if (names->wDeviceOffset >= sizeof(DEVNAMES) && names->wDeviceOffset < size)
        name.assign(bytes + names->wDeviceOffset,
                    strnlen(bytes + names->wDeviceOffset, size - names->wDeviceOffset));
    GlobalUnlock(devNames);
    return name;
}

} // namespace win32

using namespace win32;
using namespace win32::detail;

// The driver name is ignored. The job gets its own copy of the setup, so changing or removing the
// printer later does not touch an existing DC.
HDC CreateDC(LPCSTR, LPCSTR device, LPCSTR output, const DEVMODE* mode) {
    const std::string name = device ? std::string(device) : DefaultPrinterName();
    std::optional<PrinterSetup> printer = FindPrinter(name);
    if (!printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto job = std::make_shared<PrintJob>();
    job->Setup = *printer;
    DEVMODE m = DevModeOf(*printer);
    if (mode) {
        // A field of the mode counts only when its dmFields bit is set and its value is usable;
        // otherwise the printer's value stays.
        if ((mode->dmFields & DM_ORIENTATION) &&
            (mode->dmOrientation == DMORIENT_PORTRAIT || mode->dmOrientation == DMORIENT_LANDSCAPE))
            m.dmOrientation = mode->dmOrientation;
        if ((mode->dmFields & DM_PAPERSIZE) && PaperOfSize(mode->dmPaperSize)) {
            const POINT paper = *PaperOfSize(mode->dmPaperSize);
            m.dmPaperWidth = static_cast<short>(paper.x);
            m.dmPaperLength = static_cast<short>(paper.y);
        }
        // Explicit measures come after the size code so that they win: A4 with a length of 1480
        // gives a sheet of 2100 by 1480.
        if ((mode->dmFields & DM_PAPERWIDTH) && mode->dmPaperWidth > 0) m.dmPaperWidth = mode->dmPaperWidth;
        if ((mode->dmFields & DM_PAPERLENGTH) && mode->dmPaperLength > 0)
            m.dmPaperLength = mode->dmPaperLength;
        if ((mode->dmFields & DM_PRINTQUALITY) && mode->dmPrintQuality > 0)
            job->Setup.Dpi = mode->dmPrintQuality;
    }
    job->Output = output ? std::string(output) : printer->Output;
    // A metrics printer writes nothing, so its path is not checked. The dpi limit keeps a side, at
    // most 32767 tenths, to 619219 pixels.
    if (job->Setup.Dpi <= 0 || job->Setup.Dpi > 4800 ||
        (job->Setup.Kind != PrinterKind::Metrics && !OutputPathOk(job->Output))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Modes describe the portrait sheet, so the sides swap here, once. Landscape Letter at 300 dpi
    // becomes 3300 by 2550 pixels.
    const bool landscape = m.dmOrientation == DMORIENT_LANDSCAPE;
    job->SheetWidth = landscape ? m.dmPaperLength : m.dmPaperWidth;
    job->SheetLength = landscape ? m.dmPaperWidth : m.dmPaperLength;
    job->Width = PixelsOf(job->SheetWidth, job->Setup.Dpi);
    job->Height = PixelsOf(job->SheetLength, job->Setup.Dpi);
    return NewPrinterDC(std::move(job));
}

int StartDoc(HDC hdc, const DOCINFO* info) {
    PrintJob* j = JobOf(hdc);
    if (!j || j->InDoc) return SP_ERROR;
    std::string output = j->Output;
    if (info && info->lpszOutput) {
        output = info->lpszOutput;
        if (j->Setup.Kind != PrinterKind::Metrics && !OutputPathOk(output)) return SP_ERROR;
    }
    j->Output = output;
    j->Pages = 0;
    // Forgets the files of an earlier document on this DC, so aborting this one cannot delete
    // them.
    j->Written.clear();
    if (j->Setup.Kind == PrinterKind::Pdf) {
        const double dpi = j->Setup.Dpi;
        j->Pdf = cairo_pdf_surface_create(output.c_str(), j->Width * 72.0 / dpi, j->Height * 72.0 / dpi);
        j->Written.push_back(output);
        // Cairo returns a surface in an error state rather than null, so the status is the test.
        // Abort then frees it and clears the list.
        if (cairo_surface_status(j->Pdf) != CAIRO_STATUS_SUCCESS) {
            j->Abort();
            return SP_ERROR;
        }
    }
    // Set last, so a failed start leaves the DC ready for another StartDoc. The job number is 1
    // for each document.
    j->InDoc = true;
    return 1;
}

int StartPage(HDC hdc) {
    PrintJob* j = JobOf(hdc);
    if (!j || !j->InDoc || j->Page) return SP_ERROR;
    // Metrics pages have no bitmap, so they skip the size limit and leave no page open; StartPage
    // may be called again without EndPage.
    if (j->Setup.Kind == PrinterKind::Metrics) {
        ++j->Pages;
        return 1;
    }
    // Multiplied in 64 bits, since two large sides overflow an int. Letter at 600 dpi, 5100 by
    // 6600, is about 34 million pixels and passes; at 1200 dpi, about 135 million fail. A refused
    // page is not counted, so PNG numbers have no gap for it.
    if (int64_t{j->Width} * j->Height > MaxPagePixels || j->Width <= 0 || j->Height <= 0) return SP_ERROR;
    j->Page = MakeBitmap(j->Width, j->Height, 32);
    // White in 32-bit pixels whose top byte is unused.
    std::fill(j->Page->Storage.begin(), j->Page->Storage.end(), 0xFFFFFFu);
    ++j->Pages;
    return 1;
}

int EndPage(HDC hdc) {
    PrintJob* j = JobOf(hdc);
    if (!j || !j->InDoc) return SP_ERROR;
    if (j->Setup.Kind == PrinterKind::Metrics) return 1;
    if (!j->Page) return SP_ERROR;
    const bool ok = j->PutPage();
    // Dropped even when writing failed, so the next StartPage is not refused as being inside a
    // page.
    j->Page.reset();
    return ok ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
    PrintJob* j = JobOf(hdc);
    if (!j || !j->InDoc) return SP_ERROR;
    bool ok = true;
    // An open page has to reach the PDF before the surface is finished; nothing can be drawn on it
    // afterwards.
    if (j->Page) ok = EndPage(hdc) > 0;
    if (j->Pdf) {
        // The end of the file is written by finishing, so write errors may show only now. ClosePdf
        // would destroy the surface before its status could be read.
        cairo_surface_finish(j->Pdf);
        ok = ok && cairo_surface_status(j->Pdf) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(j->Pdf);
        j->Pdf = nullptr;
    }
    // With the document closed, the job's destructor no longer deletes the files.
    j->InDoc = false;
    j->Page.reset();
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    PrintJob* j = JobOf(hdc);
    if (!j || !j->InDoc) return SP_ERROR;
    j->Abort();
    return 1;
}

BOOL PrintDlg(PRINTDLG* dialog) {
    // Cleared first, so a cancel, which returns FALSE as a failure does, reads as error 0.
    LastDialogError = 0;
    if (!dialog || dialog->lStructSize != sizeof(PRINTDLG)) {
        LastDialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    const std::string start = StartPrinter(dialog->hDevNames, dialog->hDevMode);
    if (start.empty()) {
        LastDialogError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    std::optional<PrinterSetup> printer;
    std::optional<PrintChoice> choice;
    if (dialog->Flags & PD_RETURNDEFAULT) {
        // Takes the default printer itself, even when the caller's blocks name another one.
        printer = FindPrinter(DefaultPrinterName());
    } else {
        std::any data;
        printer = AskPrinterDialog("Print", "print", start, dialog->Flags, dialog->hwndOwner, data);
        if (!printer) return FALSE;
        // The pointer form of any_cast gives null for empty data or another type, so an answer
        // without a PrintChoice just changes nothing more.
        if (const auto* c = std::any_cast<PrintChoice>(&data)) choice = *c;
    }
    // The caller's mode belongs to the printer the dialog opened with; if another was picked, that
    // printer's own settings apply.
    DEVMODE mode = ModeFor(*printer, printer->Name == start ? dialog->hDevMode : nullptr);
    if (choice && choice->Orientation) mode.dmOrientation = *choice->Orientation;
    // A range needs both ends; one alone is ignored.
    if (choice && choice->FromPage && choice->ToPage) {
        dialog->Flags |= PD_PAGENUMS;
        dialog->nFromPage = *choice->FromPage;
        dialog->nToPage = *choice->ToPage;
    }
    // The DC is made before the choice is stored, so when it fails the caller's blocks and the
    // last chosen mode stay as they were.
    if (dialog->Flags & PD_RETURNDC) {
        dialog->hDC = CreateDC(nullptr, printer->Name.c_str(), nullptr, &mode);
        if (!dialog->hDC) {
            LastDialogError = PDERR_PRINTERNOTFOUND;
            return FALSE;
        }
    }
    StoreChoice(dialog->hDevMode, dialog->hDevNames, mode);
    return TRUE;
}

BOOL PageSetupDlg(PAGESETUPDLG* dialog) {
    LastDialogError = 0;
    if (!dialog || dialog->lStructSize != sizeof(PAGESETUPDLG)) {
        LastDialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    const std::string start = StartPrinter(dialog->hDevNames, dialog->hDevMode);
    if (start.empty()) {
        LastDialogError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    // With PSD_RETURNDEFAULT this printer, taken from the caller's blocks when they name one, is
    // used without asking.
    std::optional<PrinterSetup> printer = FindPrinter(start);
    std::optional<PageSetupChoice> choice;
    if (!(dialog->Flags & PSD_RETURNDEFAULT)) {
        std::any data;
        printer = AskPrinterDialog("Page Setup", "page setup", start, dialog->Flags, dialog->hwndOwner, data);
        if (!printer) return FALSE;
        if (const auto* c = std::any_cast<PageSetupChoice>(&data)) choice = *c;
    }
    DEVMODE mode = ModeFor(*printer, printer->Name == start ? dialog->hDevMode : nullptr);
    if (choice && choice->Orientation &&
        (*choice->Orientation == DMORIENT_PORTRAIT || *choice->Orientation == DMORIENT_LANDSCAPE))
        mode.dmOrientation = *choice->Orientation;
    // Code, width and length change together; an unknown code leaves the paper as it was.
    if (choice && choice->PaperSize && PaperOfSize(*choice->PaperSize)) {
        const POINT paper = *PaperOfSize(*choice->PaperSize);
        mode.dmPaperSize = *choice->PaperSize;
        mode.dmPaperWidth = static_cast<short>(paper.x);
        mode.dmPaperLength = static_cast<short>(paper.y);
    }
    if (choice && choice->Margin) dialog->rtMargin = *choice->Margin;
    // The sheet as oriented, in the dialog's units (tenths of a millimetre to hundredths, or to
    // thousandths of an inch).
    const bool landscape = mode.dmOrientation == DMORIENT_LANDSCAPE;
    // Landscape Letter gives w = 2794 and h = 2159: 27940 by 21590 hundredths of a millimetre, or
    // 11000 by 8500 thousandths of an inch, where adding 127 rounds to nearest.
    const int w = landscape ? mode.dmPaperLength : mode.dmPaperWidth;
    const int h = landscape ? mode.dmPaperWidth : mode.dmPaperLength;
    if (dialog->Flags & PSD_INHUNDREDTHSOFMILLIMETERS)
        dialog->ptPaperSize = {w * 10, h * 10};
    else
        dialog->ptPaperSize = {(w * 1000 + 127) / 254, (h * 1000 + 127) / 254};
    // No least margin, in keeping with PrinterCaps, which reports the whole sheet as printable.
    dialog->rtMinMargin = RECT{};
    StoreChoice(dialog->hDevMode, dialog->hDevNames, mode);
    return TRUE;
}
