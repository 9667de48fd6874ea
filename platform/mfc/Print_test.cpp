// A view's print loop and preview: the hooks in their order, the page the view draws coming out of the
// PDF and PNG printers, direct printing on the application's printer, a cancelled dialog that prints
// nothing, and the preview that draws the same page the printer gets.
#include "platform/mfc/Print.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/mfc/Afx.h"
#include "platform/mfc/testing/ViewFrame.h"
#include "platform/win32/Capture.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/PrintFolder.h"

using ::testing::ElementsAre;

namespace {

// One log for the whole test binary, returned by reference so that a test can clear it halfway and
// check just the hooks that follow. SetUp empties it before a test starts.
std::vector<std::string>& Hooks() {
    static std::vector<std::string> log;
    return log;
}

// In page pixels at 100 dpi this is 3 by 1.5 inches, with its centre at (250, 225), the point
// ExpectPage probes.
constexpr RECT Box{100, 150, 400, 300};

class CPageDoc : public CDocument {
    DECLARE_DYNCREATE(CPageDoc)
};
IMPLEMENT_DYNCREATE(CPageDoc, CDocument)

// Draws a blue rectangle and a line of text, and on page N (N > 1) moves the rectangle N * 10 pixels down.
class CPageView : public CView {
    DECLARE_DYNCREATE(CPageView)
public:
    // Static, because the framework makes the view from its runtime class and a test has no
    // instance to set up beforehand. SetUp puts Pages back to 1; a test that sets OnBegin clears
    // it itself.
    static inline UINT Pages = 1;
    static inline std::function<void()> OnBegin;
    CRect LastDraw;

    void OnDraw(CDC* pDC) override {
        CBrush blue;
        blue.CreateSolidBrush(RGB(0, 0, 255));
        CBrush* old = pDC->SelectObject(&blue);
        pDC->Rectangle(Box.left, Box.top + Shift, Box.right, Box.bottom + Shift);
        // The old brush goes back before blue is destroyed at the end of the function, since a GDI
        // object must not be deleted while it is selected.
        pDC->SelectObject(old);
        pDC->SetBkMode(TRANSPARENT);
        pDC->TextOut(120, 500, CString("Printed page"));
    }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
        Hooks().push_back("prepare printing");
        // The range has to be in pInfo before DoPreparePrinting, which shows the dialog and
        // settles what the print loop runs over.
        pInfo->SetMaxPage(Pages);
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override {
        // The preview expects "begin printing" as well, so the DC it hands over must also report
        // IsPrinting.
        Hooks().push_back(std::string("begin ") + (pDC->IsPrinting() ? "printing" : "?"));
        if (OnBegin) OnBegin();
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override {
        // Painting the view on the screen passes no print info, so those calls stay out of the
        // log.
        if (pInfo) Hooks().push_back("prepare dc " + std::to_string(pInfo->m_nCurPage));
        CView::OnPrepareDC(pDC, pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        Hooks().push_back("print " + std::to_string(pInfo->m_nCurPage));
        LastDraw = pInfo->m_rectDraw;
        // Set before the base class draws the page through OnDraw. Page 1 gives 0, page 2 gives 20
        // and page 3 gives 30, which puts the rectangle of page 3 at 180 to 330.
        Shift = pInfo->m_nCurPage > 1 ? static_cast<int>(pInfo->m_nCurPage) * 10 : 0;
        CView::OnPrint(pDC, pInfo);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { Hooks().push_back("end printing"); }

protected:
    int Shift = 0;
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPageView, CView)
BEGIN_MESSAGE_MAP(CPageView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

bool BlueAt(const Picture& page, int x, int y) {
    // The limits leave room for small colour differences from rendering and scaling. White paper
    // fails on red and black text fails on blue.
    const uint32_t p = page.Pixel(x, y);
    return PixelRed(p) < 40 && PixelBlue(p) > 215;
}

// Counts dark pixels, with right and bottom exclusive. The blue rectangle does not count, because
// its blue part is far above 128.
int Ink(const Picture& page, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (PixelRed(page.Pixel(x, y)) < 128 && PixelBlue(page.Pixel(x, y)) < 128) ++n;
    return n;
}

// The test page as the printer got it: 850 x 1100 pixels (letter at 100 dpi), the rectangle and the text.
void ExpectPage(const Picture& page, int shift = 0) {
    // The size is asserted first so that the pixel reads below stay inside the picture. A failed
    // ASSERT leaves this function but not the test that called it.
    ASSERT_EQ(page.Width, 850);
    ASSERT_EQ(page.Height, 1100);
    // The centre is blue, while points 5 pixels above the top edge (150) and 5 below the bottom
    // edge (300) are not. With shift 30 the probes move to 255, 175 and 335 around a rectangle
    // from 180 to 330.
    EXPECT_TRUE(BlueAt(page, 250, 225 + shift));
    EXPECT_FALSE(BlueAt(page, 250, 145 + shift));
    EXPECT_FALSE(BlueAt(page, 250, 305 + shift));
    // This point lies 10 pixels left of and above the unshifted corner. The shift only moves the
    // rectangle down, so it stays paper on every page.
    EXPECT_GT(PixelRed(page.Pixel(90, 140)), 215);
    // The text starts at (120, 500) and does not move with the shift. A minimum count is enough,
    // so the test does not hang on exact glyph shapes; the empty band below shows that the text is
    // a single line.
    EXPECT_GT(Ink(page, RECT{118, 500, 260, 520}), 20);
    EXPECT_EQ(Ink(page, RECT{118, 530, 260, 560}), 0);
}

// The pixels of a bitmap, read while it may still be selected into its DC.
Picture PictureOf(HBITMAP bitmap) {
    BITMAP bm{};
    GetObject(bitmap, sizeof(bm), &bm);
    Picture out(bm.bmWidth, bm.bmHeight);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for the rows from the top down, so that row 0 of the picture is the
    // top of the bitmap.
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row has no padding, which lets one GetDIBits call fill the picture from its
    // first row.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, bm.bmHeight, out.Row(0), &info, DIB_RGB_COLORS), bm.bmHeight);
    ReleaseDC(nullptr, screen);
    // The top byte of these pixels carries no colour. Clearing it lets whole pictures be compared
    // with ==, as the preview test does with the printed PNG.
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x)
            out.Row(y)[x] &= 0xFFFFFF;
    return out;
}

// Offers a PDF and a PNG printer writing to a folder of the test's own, and a frame with a
// CPageView in it. Tests queue the answers for the dialogs first, then send a command, then look
// at the hooks and the files.
class PrintLoopTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Hooks().clear();
        CPageView::Pages = 1;
        win32::AddPrinter({"PDF", win32::PrinterKind::Pdf, Folder.File("out.pdf"), 100});
        win32::AddPrinter({"PNG", win32::PrinterKind::Png, Folder.File("page.png"), 100});
        Shown.emplace(RUNTIME_CLASS(CPageView));
        Frame = Shown->Frame;
        View = Shown->ViewOf;
        ASSERT_NE(View, nullptr);
    }
    void TearDown() override {
        // The windows have to go while the headless environment they live in is still up.
        Shown.reset();
        HeadlessTest::TearDown();
    }
    // SendMessage returns when the handler is done, so the whole print run is over before a test
    // checks its result.
    void Command(UINT id) { Frame->SendMessage(WM_COMMAND, id, 0); }
    bool FolderEmpty() const { return std::filesystem::is_empty(Folder.Path()); }

    win32::testing::PrintFolder Folder;
    std::optional<mfc::testing::ViewFrame<CPageDoc, CPageView>> Shown;
    CFrameWnd* Frame = nullptr;
    CPageView* View = nullptr;
};

TEST_F(PrintLoopTest, PrintThroughTheDialogRunsTheHooksInOrderAndMakesThePage) {
    win32::GetResponder().AnswerDialog(IDOK, "PDF");
    Command(ID_FILE_PRINT);
    EXPECT_THAT(Hooks(),
                ElementsAre("prepare printing", "begin printing", "prepare dc 1", "print 1", "end printing"));
    EXPECT_EQ(View->LastDraw, CRect(0, 0, 850, 1100));
    // A PDF page is measured in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_EQ(win32::testing::PdfPageSizes(Folder.File("out.pdf")), "612 x 792 pts (letter)\n");
    ExpectPage(win32::testing::RenderPdfPage(Folder.File("out.pdf"), 1, 100));
}

TEST_F(PrintLoopTest, EveryPageOfTheRangeIsPrinted) {
    CPageView::Pages = 3;
    win32::GetResponder().AnswerDialog(IDOK, "PNG");
    Command(ID_FILE_PRINT);
    EXPECT_THAT(Hooks(), ElementsAre("prepare printing", "begin printing", "prepare dc 1", "print 1",
                                     "prepare dc 2", "print 2", "prepare dc 3", "print 3", "end printing"));
    ExpectPage(ReadPng(Folder.File("page-1.png")));
    ExpectPage(ReadPng(Folder.File("page-3.png")), 30);

    // A range chosen in the dialog prints only its pages.
    Hooks().clear();
    // The files of the first run must go, or the check below that page-2.png does not exist would
    // find the old one.
    for (int i = 1; i <= 3; ++i)
        std::filesystem::remove(Folder.File("page-" + std::to_string(i) + ".png"));
    win32::GetResponder().AnswerDialog(IDOK, "PNG", win32::PrintChoice{std::nullopt, WORD{2}, WORD{2}});
    Command(ID_FILE_PRINT);
    EXPECT_THAT(Hooks(),
                ElementsAre("prepare printing", "begin printing", "prepare dc 2", "print 2", "end printing"));
    // The printer numbers its files by sheets put out, not by document pages. Page 2 is the first
    // sheet of this run, so it lands in page-1.png with its shift of 20.
    ExpectPage(ReadPng(Folder.File("page-1.png")), 20);
    EXPECT_FALSE(std::filesystem::exists(Folder.File("page-2.png")));
}

TEST_F(PrintLoopTest, DirectPrintUsesTheApplicationsPrinterWithoutADialog) {
    ASSERT_TRUE(win32::SetDefaultPrinter("PNG"));
    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(win32::GetResponder().Log().empty());
    EXPECT_THAT(Hooks(),
                ElementsAre("prepare printing", "begin printing", "prepare dc 1", "print 1", "end printing"));
    ExpectPage(ReadPng(Folder.File("page-1.png")));

    // A printer chosen in the dialog is the one the next direct print uses.
    win32::GetResponder().AnswerDialog(IDOK, "PDF");
    Command(ID_FILE_PRINT);
    // Removed so that the file found below can only come from the direct print.
    std::filesystem::remove(Folder.File("out.pdf"));
    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(win32::testing::PdfPageSizes(Folder.File("out.pdf")), "612 x 792 pts (letter)\n");
}

TEST_F(PrintLoopTest, CancelledDialogPrintsNothing) {
    win32::GetResponder().AnswerDialog(IDCANCEL);
    Command(ID_FILE_PRINT);
    // Cancelling stops the run before OnBeginPrinting, and therefore no "end printing" follows
    // either.
    EXPECT_THAT(Hooks(), ElementsAre("prepare printing"));
    EXPECT_TRUE(FolderEmpty());
}

TEST_F(PrintLoopTest, APageThatCannotBeWrittenIsReported) {
    const std::string sub = Folder.File("sub");
    std::filesystem::create_directory(sub);
    win32::AddPrinter({"Lost", win32::PrinterKind::Png, sub + "/page.png", 100});
    // The folder goes once the document has begun.
    CPageView::OnBegin = [&] { std::filesystem::remove(sub); };
    win32::GetResponder().AnswerDialog(IDOK, "Lost");
    win32::GetResponder().AnswerMessageBox(IDOK, "Failed to print");
    Command(ID_FILE_PRINT);
    // The lambda refers to the local sub, so it must not outlive this test.
    CPageView::OnBegin = nullptr;
    // The failed page does not cut the hooks short: "end printing" still pairs with "begin
    // printing".
    EXPECT_THAT(Hooks(),
                ElementsAre("prepare printing", "begin printing", "prepare dc 1", "print 1", "end printing"));
    EXPECT_TRUE(FolderEmpty());
}

TEST_F(PrintLoopTest, PreviewDrawsThePrintersPageOnEveryPaintAndPrintsIt) {
    CPreviewView* preview = CPreviewView::Open(View);
    ASSERT_NE(preview, nullptr);
    // Opening prepares and begins the job at once, while the page itself waits for the first
    // paint.
    EXPECT_THAT(Hooks(), ElementsAre("prepare printing", "begin printing"));
    EXPECT_TRUE(win32::GetResponder().Log().empty()) << "a preview asks for no printer";
    Hooks().clear();
    preview->UpdateWindow();
    EXPECT_THAT(Hooks(), ElementsAre("prepare dc 1", "print 1"));
    preview->Invalidate();
    preview->UpdateWindow();
    EXPECT_THAT(Hooks(), ElementsAre("prepare dc 1", "print 1", "prepare dc 1", "print 1"));
    const Picture page = PictureOf(preview->GetPageBitmap());
    ExpectPage(page);

    // The window shows the page scaled to fit: blue at the rectangle's place, paper white beside it.
    const CRect r = preview->GetPageRect();
    ASSERT_FALSE(r.IsRectEmpty());
    const Picture shown = win32::CaptureClient(preview->m_hWnd);
    // Page coordinates are scaled to the rectangle shown. With the page drawn 425 pixels wide, x
    // 250 would land at 250 * 425 / 850 = 125 from its left edge.
    const int bx = r.left + 250 * r.Width() / 850, by = r.top + 225 * r.Height() / 1100;
    EXPECT_TRUE(BlueAt(shown, bx, by));
    EXPECT_GT(PixelRed(shown.Pixel(r.left + r.Width() - 10, r.top + r.Height() - 10)), 215);
    EXPECT_NE(shown.Pixel(2, 2), shown.Pixel(r.left + 2, r.top + 2)) << "the page stands out of the window";

    Hooks().clear();
    win32::GetResponder().AnswerDialog(IDOK, "PNG");
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
    // The leading "end printing" closes the preview's own job before the real one is prepared, so
    // the two never overlap.
    EXPECT_THAT(Hooks(), ElementsAre("end printing", "prepare printing", "begin printing", "prepare dc 1",
                                     "print 1", "end printing"));
    EXPECT_EQ(ReadPng(Folder.File("page-1.png")), page);
}

TEST_F(PrintLoopTest, ClosingThePreviewEndsPrintingOnce) {
    Command(ID_FILE_PRINT_PREVIEW);
    // The command hands back no pointer, so the window is looked up by its title.
    HWND preview = FindWindow(nullptr, "Print Preview");
    ASSERT_NE(preview, nullptr);
    UpdateWindow(preview);
    SendMessage(preview, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_THAT(Hooks(),
                ElementsAre("prepare printing", "begin printing", "prepare dc 1", "print 1", "end printing"));
    Hooks().clear();

    CPreviewView* other = CPreviewView::Open(View);
    other->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    // Closed before it ever painted, the preview has drawn no page but still ends the job it
    // began.
    EXPECT_THAT(Hooks(), ElementsAre("prepare printing", "begin printing", "end printing"));
    EXPECT_TRUE(FolderEmpty());
}

} // namespace
