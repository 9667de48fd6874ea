// Printers: pages drawn on a printer DC come out as PDF or PNG pages that are read back here, the metrics
// a printer DC answers, the outputs a printer refuses, and the print and page-setup dialogs.
#include "platform/win32/Printer.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/Errors.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Text.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/PrintFolder.h"

namespace {

using win32::testing::PrintFolder;

// Checks printing from the DC calls down to the files they leave behind. The fixture registers
// three printers before each test, and the drawing tests send one known page through CreateDC,
// StartDoc, StartPage, EndPage and EndDoc, then read the PDF or PNG back as pixels and probe
// points whose colour the drawing fixes. The printers that write files run at 100 dpi, so a
// coordinate drawn on the DC is the same pixel in the picture read back. The dialog tests queue an
// answer with the responder before they open a dialog, and then look at the structure the dialog
// filled and at the responder's log.
constexpr RECT Box{100, 150, 400, 300};
constexpr int TextX = 120, TextY = 500;

// A black-edged blue rectangle and a line of black text.
void DrawTestPage(HDC dc) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // The old brush is kept so that it can go back before DeleteObject, since a GDI object must
    // not be deleted while a DC has it selected. No pen is selected, so the edge comes from the
    // DC's default black pen.
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    Rectangle(dc, Box.left, Box.top, Box.right, Box.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(blue);
    // With a transparent background the text adds only its glyphs and no filled box behind them.
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, TextX, TextY, "Printed page", 12);
}

// Counts pixels whose red is below 128, so the blue fill would count as ink just as black text
// does. The rectangle is clipped to the page first, and a part that lies outside adds nothing.
int Ink(const Picture& page, const RECT& r) {
    int n = 0;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(page.Height, r.bottom); ++y)
        for (int x = std::max<int>(0, r.left); x < std::min<int>(page.Width, r.right); ++x)
            if (PixelRed(page.Pixel(x, y)) < 128) ++n;
    return n;
}

// The rectangle's inside is blue, its edge dark, the paper around it white, and the text left ink.
void ExpectTestPage(const Picture& page, HDC metricsOf) {
    ASSERT_FALSE(page.Empty());
    // The centre of the box is (250, 225), well away from the edge lines.
    const uint32_t inside = page.Pixel((Box.left + Box.right) / 2, (Box.top + Box.bottom) / 2);
    EXPECT_LT(PixelRed(inside), 40);
    EXPECT_GT(PixelBlue(inside), 215);
    EXPECT_LT(PixelRed(page.Pixel(Box.left, (Box.top + Box.bottom) / 2)), 60);
    // Red alone cannot tell the edge from the fill, because both have almost none; low blue is
    // what shows that the pixel is black.
    EXPECT_LT(PixelBlue(page.Pixel(Box.left, (Box.top + Box.bottom) / 2)), 60);
    // These two points, (95, 145) and (405, 305), lie five pixels outside opposite corners and
    // show that the fill did not spill over.
    EXPECT_GT(PixelRed(page.Pixel(Box.left - 5, Box.top - 5)), 215);
    EXPECT_GT(PixelRed(page.Pixel(Box.right + 5, Box.bottom + 5)), 215);
    SIZE text{};
    // The text is measured on a DC of the printer that drew it, so the box fits the font at that
    // resolution.
    ASSERT_TRUE(GetTextExtentPoint32(metricsOf, "Printed page", 12, &text));
    const RECT textBox{TextX, TextY, TextX + text.cx, TextY + text.cy};
    EXPECT_GT(Ink(page, textBox), 20);
    // The band from 4 pixels below the text line to the end of the next line must be blank, which
    // catches text drawn too low or too tall.
    EXPECT_EQ(Ink(page, RECT{TextX, TextY + text.cy + 4, TextX + text.cx, TextY + 2 * text.cy}), 0);
}

class PrinterTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        // The base class sets up first, before anything here touches the printers.
        HeadlessTest::SetUp();
        ASSERT_FALSE(Folder.Path().empty());
        // The order matters: the first printer added is the default, and tests that name no
        // printer expect this one with its 850-pixel page width.
        win32::AddPrinter({"PDF", win32::PrinterKind::Pdf, Folder.File("out.pdf"), 100});
        // The page number goes into the file name, so page.png yields page-1.png, page-2.png and
        // so on.
        win32::AddPrinter({"PNG", win32::PrinterKind::Png, Folder.File("page.png"), 100});
        win32::AddPrinter({"Fine", win32::PrinterKind::Metrics, "", 600});
    }

    // Prints the test page on a new DC of the printer; the DC is deleted.
    void PrintTestPage(const char* printer) {
        HDC dc = CreateDC(nullptr, printer, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        // The structure's own defaults serve for the members not set here; with no lpszOutput
        // given, the output is the one the printer was registered with.
        DOCINFO info;
        info.lpszDocName = "test";
        ASSERT_GT(StartDoc(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        DrawTestPage(dc);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
    }

    // GoogleTest builds a new fixture for each test, so files of one test are not seen through
    // this member in another.
    PrintFolder Folder;
};

TEST_F(PrinterTest, PdfPageIsLetterSizedAndShowsWhatWasDrawn) {
    PrintTestPage("PDF");
    // Letter paper is 8.5 by 11 inches, and at 72 points to the inch that is 612 by 792.
    EXPECT_EQ(win32::testing::PdfPageSizes(Folder.File("out.pdf")), "612 x 792 pts (letter)\n");
    // Rendering at the printer's own 100 dpi gives 850 by 1100 pixels and keeps the drawing
    // coordinates usable as they are.
    const Picture page = win32::testing::RenderPdfPage(Folder.File("out.pdf"), 1, 100);
    ASSERT_EQ(page.Width, 850);
    ASSERT_EQ(page.Height, 1100);
    // The DC that printed is already deleted, so a second one is opened just to measure the text.
    HDC metrics = CreateDC(nullptr, "PDF", nullptr, nullptr);
    ExpectTestPage(page, metrics);
    DeleteDC(metrics);
}

TEST_F(PrinterTest, PngPrinterWritesTheSamePage) {
    PrintTestPage("PNG");
    PrintTestPage("PDF");
    const Picture png = ReadPng(Folder.File("page-1.png"));
    ASSERT_EQ(png.Width, 850);
    ASSERT_EQ(png.Height, 1100);
    HDC metrics = CreateDC(nullptr, "PNG", nullptr, nullptr);
    ExpectTestPage(png, metrics);
    DeleteDC(metrics);
    const Picture pdf = win32::testing::RenderPdfPage(Folder.File("out.pdf"), 1, 100);
    // The loop below reads both pictures at the same x, so their widths have to agree first.
    ASSERT_EQ(pdf.Width, png.Width);
    int differing = 0;
    for (int y = 0; y < png.Height; ++y)
        for (int x = 0; x < png.Width; ++x)
            if (std::abs(PixelRed(png.Pixel(x, y)) - PixelRed(pdf.Pixel(x, y))) > 64) ++differing;
    // The PDF viewer smooths the edges of the page image a little; the pages are otherwise one.
    EXPECT_LT(differing, png.Width * png.Height / 500);
}

TEST_F(PrinterTest, EveryPageIsAPdfPageOrAPngFile) {
    HDC dc = CreateDC(nullptr, "PNG", nullptr, nullptr);
    // A null DOCINFO is accepted and the printer's registered output is used.
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(StartPage(dc), 0);
        EXPECT_EQ(StartPage(dc), SP_ERROR); // pages do not nest
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    // The document is already closed, so a second EndDoc has nothing to end.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(std::filesystem::exists(Folder.File("page-" + std::to_string(i) + ".png"))) << i;
    // The refused nested StartPage calls must not have used up page numbers or left files of their
    // own.
    EXPECT_FALSE(std::filesystem::exists(Folder.File("page-4.png")));

    dc = CreateDC(nullptr, "PDF", nullptr, nullptr);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0); // ends the open page
    DeleteDC(dc);
    // Two sizes are listed: the page that was ended and the one that EndDoc closed.
    EXPECT_EQ(win32::testing::PdfPageSizes(Folder.File("out.pdf")),
              "612 x 792 pts (letter)\n612 x 792 pts (letter)\n");
}

TEST_F(PrinterTest, MetricsFollowResolutionPaperAndOrientation) {
    HDC portrait = CreateDC(nullptr, "PDF", nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(portrait, LOGPIXELSX), 100);
    EXPECT_EQ(GetDeviceCaps(portrait, LOGPIXELSY), 100);
    EXPECT_EQ(GetDeviceCaps(portrait, HORZRES), 850);
    EXPECT_EQ(GetDeviceCaps(portrait, VERTRES), 1100);
    EXPECT_EQ(GetDeviceCaps(portrait, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(portrait, TECHNOLOGY), DT_RASPRINTER);
    // HORZSIZE is in millimetres: 8.5 inches times 25.4 is 215.9, rounded to 216.
    EXPECT_EQ(GetDeviceCaps(portrait, HORZSIZE), 216);
    DEVMODE mode = win32::DevModeOf(*win32::FindPrinter("PDF"));
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    HDC landscape = CreateDC(nullptr, "PDF", nullptr, &mode);
    // Landscape swaps the two sides and leaves the resolution alone.
    EXPECT_EQ(GetDeviceCaps(landscape, HORZRES), 1100);
    EXPECT_EQ(GetDeviceCaps(landscape, VERTRES), 850);
    mode.dmOrientation = DMORIENT_PORTRAIT;
    mode.dmPaperSize = DMPAPER_A4;
    // dmFields says which members of the mode count, so both the paper and the orientation are
    // named.
    mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    HDC a4 = CreateDC(nullptr, "PDF", nullptr, &mode);
    // A4 is 210 by 297 mm; at 100 dpi that is 826.8 by 1169.3 pixels, rounded to 827 and 1169.
    EXPECT_EQ(GetDeviceCaps(a4, HORZRES), 827);
    EXPECT_EQ(GetDeviceCaps(a4, VERTRES), 1169);
    // A fine printer that keeps no pixels still places things: 600 dpi letter.
    HDC fine = CreateDC(nullptr, "Fine", nullptr, nullptr);
    // 8.5 and 11 inches at 600 dpi are 5100 and 6600 pixels.
    EXPECT_EQ(GetDeviceCaps(fine, HORZRES), 5100);
    EXPECT_EQ(GetDeviceCaps(fine, VERTRES), 6600);
    ASSERT_GT(StartDoc(fine, nullptr), 0);
    ASSERT_GT(StartPage(fine), 0);
    DrawTestPage(fine);
    RECT clip{};
    GetClipBox(fine, &clip);
    EXPECT_GT(EndPage(fine), 0);
    EXPECT_GT(EndDoc(fine), 0);
    for (HDC dc : {portrait, landscape, a4, fine})
        EXPECT_TRUE(DeleteDC(dc));
    // A printer DC is not released like a window's.
    HDC other = CreateDC(nullptr, nullptr, nullptr, nullptr);
    // ReleaseDC answers 0 and the DC stays usable, as the query after it shows; DeleteDC is what
    // ends it.
    EXPECT_EQ(ReleaseDC(nullptr, other), 0);
    EXPECT_EQ(GetDeviceCaps(other, HORZRES), 850) << "the first printer is the default";
    DeleteDC(other);
}

TEST_F(PrinterTest, OutputMustBeANewOrRegularFileInAnExistingFolder) {
    // The FIFO, the folder and the old file must exist before the cases run, since each stands for
    // a kind of path that CreateDC has to tell apart.
    ASSERT_EQ(mkfifo(Folder.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(Folder.File("folder"));
    { std::ofstream(Folder.File("old.pdf")) << "old"; }
    struct Case {
        std::string Output;
        bool Accepted;
    };
    const Case cases[] = {
        {Folder.File("new.pdf"), true},
        {Folder.File("old.pdf"), true},
        {"/dev/null", false},
        {Folder.File("fifo"), false},
        {Folder.File("folder"), false},
        {Folder.File("missing/new.pdf"), false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The third argument overrides the printer's registered output, and a refused path already
        // shows here as a null DC, before any document starts.
        HDC dc = CreateDC(nullptr, "PDF", c.Output.c_str(), nullptr);
        EXPECT_EQ(dc != nullptr, c.Accepted) << c.Output;
        if (dc) DeleteDC(dc);
    }
    EXPECT_EQ(CreateDC(nullptr, "No such printer", nullptr, nullptr), nullptr);
    HDC dc = CreateDC(nullptr, "PDF", nullptr, nullptr);
    DOCINFO info;
    info.lpszOutput = "/dev/null";
    // An output named in DOCINFO is checked as well, so a DC that opened well can still be refused
    // at StartDoc.
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);
    DeleteDC(dc);
}

TEST_F(PrinterTest, PagesThatCannotBeWrittenAnswerFailure) {
    const std::string sub = Folder.File("sub");
    std::filesystem::create_directory(sub);
    win32::AddPrinter({"Lost", win32::PrinterKind::Png, sub + "/page.png", 50});
    HDC dc = CreateDC(nullptr, "Lost", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    // The folder goes while the page is open. Removing it works only because it is still empty:
    // the PNG is written by EndPage, which is therefore the call that fails.
    std::filesystem::remove(sub);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    DeleteDC(dc);

    win32::AddPrinter({"LostPdf", win32::PrinterKind::Pdf, sub + "/out.pdf", 50});
    // The folder has to be back for CreateDC, which checks that the output's folder exists; it is
    // removed again before StartDoc, so that for a PDF the failure shows there.
    std::filesystem::create_directory(sub);
    dc = CreateDC(nullptr, "LostPdf", nullptr, nullptr);
    std::filesystem::remove(sub);
    EXPECT_EQ(StartDoc(dc, nullptr), SP_ERROR);
    DeleteDC(dc);
}

TEST_F(PrinterTest, AbortOrAnUnendedDocumentLeavesNoFile) {
    HDC dc = CreateDC(nullptr, "PDF", nullptr, nullptr);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(std::filesystem::exists(Folder.File("out.pdf")));
    // The abort closed the page together with the document, so there is no page left to end.
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    DeleteDC(dc);

    dc = CreateDC(nullptr, "PNG", nullptr, nullptr);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_TRUE(std::filesystem::exists(Folder.File("page-1.png")));
    // Page 1 was complete and on disk, yet deleting the DC without EndDoc drops the document, and
    // the finished page file goes with it.
    DeleteDC(dc);
    EXPECT_FALSE(std::filesystem::exists(Folder.File("page-1.png")));
}

TEST_F(PrinterTest, PrintDialogAnswersWithTheChosenPrinter) {
    PRINTDLG pd;
    pd.Flags = PD_RETURNDC;
    win32::GetResponder().AnswerDialog(IDCANCEL);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(pd.hDevMode, nullptr);
    // A cancelled dialog is no error: PrintDlg answers false and the extended error stays 0,
    // unlike the case without printers at the end.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    win32::GetResponder().AnswerDialog(IDOK, "PNG", win32::PrintChoice{DMORIENT_LANDSCAPE, {}, {}});
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    // The landscape choice reaches the returned DC, which is 1100 pixels wide instead of 850.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 1100);
    EXPECT_EQ(win32::DeviceOfDevNames(pd.hDevNames), "PNG");
    // The mode lives in a global memory handle and is read only between GlobalLock and
    // GlobalUnlock.
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    EXPECT_STREQ(mode->dmDeviceName, "PNG");
    EXPECT_EQ(mode->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(pd.hDevMode);
    DeleteDC(pd.hDC);
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Detail, "print");
    // The logged text is the printer the dialog opened with, not the one chosen in it: still the
    // default here, and PNG at the next opening.
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Text, "PDF");

    // The next dialog opens with the printer and mode of the last choice.
    win32::GetResponder().AnswerDialog(IDOK);
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Text, "PNG");
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 1100);
    DeleteDC(pd.hDC);

    win32::GetResponder().AnswerDialog(IDOK, "Nowhere");
    // An answer that names an unknown printer makes the call throw instead of falling back to
    // another printer.
    EXPECT_THROW(PrintDlg(&pd), win32::UnansweredWaitError);

    PRINTDLG direct;
    // PD_RETURNDEFAULT fills the structure from the default printer without opening a dialog, so
    // no answer is queued. A fresh structure is used so that the earlier choice does not carry
    // over.
    direct.Flags = PD_RETURNDC | PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlg(&direct));
    EXPECT_EQ(GetDeviceCaps(direct.hDC, HORZRES), 850);
    EXPECT_EQ(win32::DeviceOfDevNames(direct.hDevNames), "PDF");
    DeleteDC(direct.hDC);
    // The caller owns the mode and names handles, and frees them once the last dialog that reuses
    // them is done.
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    GlobalFree(direct.hDevMode);
    GlobalFree(direct.hDevNames);

    win32::RemoveAllPrinters();
    PRINTDLG none;
    EXPECT_FALSE(PrintDlg(&none));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);
}

TEST_F(PrinterTest, PageSetupChangesPaperOrientationAndMargins) {
    PAGESETUPDLG ps;
    ps.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
    // Margins are in thousandths of an inch, so 500 is half an inch; cancelling must leave them as
    // they were.
    ps.rtMargin = RECT{500, 500, 500, 500};
    win32::GetResponder().AnswerDialog(IDCANCEL);
    EXPECT_FALSE(PageSetupDlg(&ps));
    EXPECT_EQ(ps.rtMargin.left, 500);

    win32::PageSetupChoice choice;
    choice.Orientation = DMORIENT_LANDSCAPE;
    choice.Margin = RECT{1000, 750, 1000, 750};
    win32::GetResponder().AnswerDialog(IDOK, "", choice);
    ASSERT_TRUE(PageSetupDlg(&ps));
    EXPECT_EQ(ps.rtMargin.left, 1000);
    EXPECT_EQ(ps.rtMargin.top, 750);
    // Letter in landscape is 11 by 8.5 inches, so the paper size comes back as 11000 by 8500
    // thousandths.
    EXPECT_EQ(ps.ptPaperSize.x, 11000);
    EXPECT_EQ(ps.ptPaperSize.y, 8500);
    // The mode is copied out by value, so it can be used after the handle is unlocked and freed.
    const DEVMODE mode = *static_cast<const DEVMODE*>(GlobalLock(ps.hDevMode));
    GlobalUnlock(ps.hDevMode);
    HDC dc = CreateDC(nullptr, mode.dmDeviceName, nullptr, &mode);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1100);
    DeleteDC(dc);
    GlobalFree(ps.hDevMode);
    GlobalFree(ps.hDevNames);
}

} // namespace
