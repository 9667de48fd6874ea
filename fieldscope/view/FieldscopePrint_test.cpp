// The view's printing through the class library's print loop: the page a PDF or PNG printer makes of a view
// showing a red quad on white, its header line, direct print, preview then print, a cancelled dialog, and
// the commands handed to the host's design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "fieldscope/render/HostInterfaces.h"
#include "fieldscope/render/PrintCmdFs3.h"
#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/testing/FixtureDrawing.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/PrintSetup.h"
#include "platform/win32/Clock.h"
#include "platform/win32/testing/PrintFolder.h"

namespace {

using namespace testing_view;

// The top byte is zero because the tests compare whole pixel values with it.
constexpr uint32_t kWhite = 0xFFFFFF;

// The host's design, its instance and project in one: it keeps every command it is handed.
class RecordingDesign : public IDesign, public IDesignInstance, public IProject {
public:
    AString GetName() const override { return AString(L"design"); }
    void* GetService(int) override { return nullptr; }
    // Takes ownership of the command and does not run it, so a test can inspect it first and call
    // DoIt itself.
    void ExecuteCommand(VantrelCommand* command) override { commands.emplace_back(command); }
    IProject* GetProject() override { return this; }
    IDesign* GetDesign() override { return this; }
    IDesignEditorInstance* GetDesignEditorInstance() override { return editorInstance; }
    void OnEditorActivated(CEditor3D*) override {}
    void OnEditorDeactivated(CEditor3D*) override {}
    void AddContextMenuItems(CMenu*) override {}
    void GetVariableValues(VariableValues&) override {}
    void StartAnimation(CEditor3D*, IAnimationSetup*, const IFieldscopeContext*) override {}

    std::vector<std::unique_ptr<VantrelCommand>> commands;
    // Only a recognisable non-null pointer for comparisons. It does not point at an object of that
    // type and must not be dereferenced.
    IDesignEditorInstance* editorInstance = reinterpret_cast<IDesignEditorInstance*>(&commands);
};

// The application object as the host's desktop: the view finds the active design instance through it.
class PrintApp : public CWinApp, public FakeDesktop {
public:
    // With null here, the view finds no design to hand its commands to and prints without
    // recording.
    IDesignInstance* GetActiveDesignInstance() override { return active; }
    IDesignInstance* active = nullptr;
};

// A window 800 x 600 printed on a letter page at 100 dpi: the picture's place as the printer device puts it.
constexpr int kX = 50, kY = 100, kW = 750, kH = 562;

// Every test starts with a painted 800 x 600 view of the quad, two printers that write into a
// temporary folder and an active design that records commands.
class ViewPrintTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SYSTEMTIME day;
        // A fixed day makes the header's date predictable.
        day.wYear = 2027, day.wMonth = 3, day.wDay = 5, day.wHour = 9;
        win32::SetVirtualLocalTime(day);
        win32::AddPrinter({"PDF", win32::PrinterKind::Pdf, m_folder.File("page.pdf"), 100});
        // The PNG printer adds the page number to this name, so the tests read page-1.png; the PDF
        // printer keeps its name and holds the pages in one file.
        win32::AddPrinter({"PNG", win32::PrinterKind::Png, m_folder.File("page.png"), 100});
        // Without an active instance no command would be recorded.
        m_app.active = &m_design;
        m_host = std::make_unique<ViewHost>(RUNTIME_CLASS(CFieldscope), 800, 600);
        ASSERT_NE(m_host->view, nullptr);
        m_host->view->GetDocument()->SetTitle("Bridge deck");
        const float white[3] = {1, 1, 1};
        // The setter takes a non-const pointer, hence the cast.
        m_host->view->SetPlainBakColor(const_cast<float*>(white));
        m_quad.x0 = -0.3f, m_quad.x1 = 0.3f, m_quad.y0 = -0.2f, m_quad.y1 = 0.2f;
        m_host->view->AddDrawObject(&m_quad, true);
        m_host->Paint();
    }
    void TearDown() override {
        // The view keeps a bare pointer to the quad, so it has to go while the fixture's members
        // still exist.
        m_host.reset();
        ViewTest::TearDown();
    }
    // The command is sent, so the dialog and the whole print run are over when this returns.
    // Answers for dialogs must therefore be set up before the call.
    void Command(UINT id) { m_host->frame->SendMessage(WM_COMMAND, id, 0); }

    // The bounds of the pixels that are mostly red, in picture coordinates (y down).
    static RECT RedBounds(const Picture& p, RECT area) {
        // Starts inside out, so an area without red comes back with left not below right, which
        // callers check. Right and bottom are exclusive: red only at x = 10 gives left 10 and
        // right 11.
        RECT r{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const uint32_t c = p.Pixel(x, y);
                // The limits leave room for colours slightly changed by scaling, while blended
                // edge pixels are mostly left out.
                if (PixelRed(c) > 200 && PixelGreen(c) < 60 && PixelBlue(c) < 60) {
                    r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
            }
        return r;
    }
    // Where the window's red quad must land on the page: the window scaled into the placement.
    void ExpectThePictureOfTheView(const Picture& page, const Picture& window) {
        // A letter page of 8.5 x 11 inches at 100 dpi has 850 x 1100 pixels.
        ASSERT_EQ(page.Width, 850);
        ASSERT_EQ(page.Height, 1100);
        const RECT shown = RedBounds(window, {0, 0, 800, 600});
        ASSERT_LT(shown.left, shown.right) << "the view shows its quad";
        // The search stays 4 pixels inside the placement, clear of the frame around the picture.
        const RECT printed = RedBounds(page, {kX + 4, kY + 4, kX + kW - 4, kY + kH - 4});
        // A window position is scaled by 750/800 across and 562/600 down, then moved by the
        // placement's corner. For example, x = 400 lands at 50 + 375 = 425 and y = 300 at 100 +
        // 281 = 381. The tolerance covers integer division and resampling.
        EXPECT_NEAR(printed.left, kX + shown.left * kW / 800, 3);
        EXPECT_NEAR(printed.right, kX + shown.right * kW / 800, 3);
        EXPECT_NEAR(printed.top, kY + shown.top * kH / 600, 3);
        EXPECT_NEAR(printed.bottom, kY + shown.bottom * kH / 600, 3);
        EXPECT_EQ(page.Pixel(kX + 20, kY + 20), kWhite) << "the view's white background";
        EXPECT_EQ(page.Pixel(kX, kY + kH / 2), 0x070000u) << "the frame";
        EXPECT_EQ(page.Pixel(20, 500), kWhite) << "the margin";
    }
    // The header line: ink from the title at the left edge of the header rectangle and from the date at
    // its right edge, in the text's height above y = 50, and nothing between it and the picture's frame.
    static void ExpectTheHeader(const Picture& page) {
        // The start values stand for no ink at all: top then stays 50 and fails the check that it
        // lies below 50. The scan ends at y = 94, before the picture's frame at y = 100.
        int top = 50, leftmost = 850, rightmost = -1;
        for (int y = 20; y < 95; ++y)
            for (int x = 0; x < 850; ++x)
                if (page.Pixel(x, y) != kWhite) {
                    EXPECT_LT(y, 50) << "ink below the header at " << x << "," << y;
                    top = std::min(top, y), leftmost = std::min(leftmost, x),
                    rightmost = std::max(rightmost, x);
                }
        EXPECT_GE(top, 50 - 20) << "one line of text";
        EXPECT_LT(top, 50);
        EXPECT_GE(leftmost, 50);
        EXPECT_LT(leftmost, 60) << "the title starts at the left edge";
        // The header rectangle ends half an inch, or 50 pixels, before the page's right edge: 850
        // - 50 = 800.
        EXPECT_LT(rightmost, 800);
        EXPECT_GT(rightmost, 790) << "the date ends at the right edge";
        // A gap between the title and the date.
        int blank = 0;
        // Looks at 200 columns in the middle of the line and counts those without ink. More than
        // half must be blank, so a title running into the date would fail.
        for (int x = 300; x < 500; ++x) {
            bool ink = false;
            for (int y = 30; y < 50; ++y)
                ink = ink || page.Pixel(x, y) != kWhite;
            blank += ink ? 0 : 1;
        }
        EXPECT_GT(blank, 100);
    }
    static Picture PictureOf(HBITMAP bitmap) {
        BITMAP bm{};
        GetObject(bitmap, sizeof bm, &bm);
        Picture out(bm.bmWidth, bm.bmHeight);
        BITMAPINFO info;
        info.bmiHeader.biWidth = bm.bmWidth;
        // The negative height asks for rows from the top down, so row 0 is the top of the page, as
        // in the other pictures.
        info.bmiHeader.biHeight = -bm.bmHeight;
        // With 32 bits a pixel fills exactly one array element and rows need no padding, so the
        // whole bitmap can be copied in one call.
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        GetDIBits(screen, bitmap, 0, bm.bmHeight, out.Row(0), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        // The top byte of such a pixel is not part of the colour; clearing it makes the values
        // comparable with kWhite.
        for (uint32_t& p : out.Pixels)
            p &= 0xFFFFFF;
        return out;
    }
    // Lists the script names of the recorded commands in the order they arrived; the design keeps
    // the commands.
    std::vector<AString> Recorded() const {
        std::vector<AString> names;
        for (const auto& c : m_design.commands)
            names.push_back(c->GetScriptCommand());
        return names;
    }

    win32::testing::PrintFolder m_folder;
    PrintApp m_app;
    RecordingDesign m_design;
    std::vector<std::string> m_log;
    // Declared after the log it writes to and before the host, so it is destroyed after the view
    // that points at it.
    FixtureDrawing m_quad{"quad", &m_log};
    std::unique_ptr<ViewHost> m_host;
};

TEST_F(ViewPrintTest, PrintingPutsThePictureTitleAndDateOnThePage) {
    EXPECT_EQ(CFieldscope::GetPrintDate(), AString(L"Friday, March 05, 2027"));
    const Picture window = m_host->Capture();
    for (const char* printer : {"PDF", "PNG"}) {
        SCOPED_TRACE(printer);
        // Both rounds use the same design; clearing it lets each round expect exactly one command.
        m_design.commands.clear();
        win32::GetResponder().AnswerDialog(IDOK, printer);
        Command(ID_FILE_PRINT);
        // OnEndPrinting deletes the device and clears the flag, so both must be gone once the
        // command returns.
        EXPECT_EQ(m_host->view->GetPrinterDevice(), nullptr) << "the device goes with the run";
        EXPECT_FALSE(m_host->view->IsPrintRunning());
        // The PDF page is rendered at the printer's 100 dpi, so the same pixel positions apply to
        // both printers.
        const Picture page = printer == std::string("PDF")
                                 ? win32::testing::RenderPdfPage(m_folder.File("page.pdf"), 1, 100)
                                 : ReadPng(m_folder.File("page-1.png"));
        ExpectThePictureOfTheView(page, window);
        ExpectTheHeader(page);
        EXPECT_EQ(Recorded(), std::vector<AString>{AString(L"Print")});
    }
}

TEST_F(ViewPrintTest, DirectPrintUsesTheDefaultPrinterWithoutADialog) {
    ASSERT_TRUE(win32::SetDefaultPrinter("PNG"));
    const Picture window = m_host->Capture();
    Command(ID_FILE_PRINT_DIRECT);
    // An empty responder log shows that no dialog came up.
    EXPECT_TRUE(win32::GetResponder().Log().empty());
    ExpectThePictureOfTheView(ReadPng(m_folder.File("page-1.png")), window);
    EXPECT_EQ(Recorded(), std::vector<AString>{AString(L"Print")});

    // The registered print message with 1 prints the same way.
    std::filesystem::remove(m_folder.File("page-1.png"));
    m_host->view->SendMessage(CVantrelView::PrintMessage(), 1, 0);
    EXPECT_TRUE(win32::GetResponder().Log().empty());
    ExpectThePictureOfTheView(ReadPng(m_folder.File("page-1.png")), window);
    EXPECT_EQ(m_design.commands.size(), 2u);
}

// OnPreparePrinting returns before it makes the device or hands over a command when the dialog is
// not confirmed, so nothing may be left behind.
TEST_F(ViewPrintTest, ACancelledPrintDialogMakesNoDeviceNoFileAndNoCommand) {
    win32::GetResponder().AnswerDialog(IDCANCEL);
    Command(ID_FILE_PRINT);
    EXPECT_EQ(m_host->view->GetPrinterDevice(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
    EXPECT_TRUE(m_design.commands.empty());
}

TEST_F(ViewPrintTest, PreviewAndPrintEachRenderTheViewAfresh) {
    ASSERT_TRUE(win32::SetDefaultPrinter("PNG"));
    Command(ID_FILE_PRINT_PREVIEW);
    auto* preview =
        dynamic_cast<CPreviewView*>(CWnd::FromHandlePermanent(FindWindow(nullptr, "Print Preview")));
    ASSERT_NE(preview, nullptr);
    // Makes the preview draw its page now, while the quad is still red.
    preview->UpdateWindow();
    const Picture previewed = PictureOf(preview->GetPageBitmap());
    ASSERT_EQ(previewed.Width, 850);
    const RECT red = RedBounds(previewed, {kX + 4, kY + 4, kX + kW - 4, kY + kH - 4});
    ASSERT_LT(red.left, red.right) << "the preview shows the red quad";
    // The middle of the red area is far from blended edges, so one pixel there is enough to tell
    // the colours apart later.
    const int cx = (red.left + red.right) / 2, cy = (red.top + red.bottom) / 2;

    // The quad turns green; the preview's page keeps what it drew, the print shows the view as it is.
    m_quad.colour[0] = 0, m_quad.colour[1] = 1;
    m_host->view->OnDrawingHasChanged(&m_quad, true);
    m_host->Paint();
    // Repainting the view must not touch the page the preview has already drawn.
    EXPECT_EQ(PictureOf(preview->GetPageBitmap()).Pixel(cx, cy), previewed.Pixel(cx, cy));
    win32::GetResponder().AnswerDialog(IDOK, "PNG");
    // Printing from the preview must not reuse the picture made for it: OnPrint replaces a used-up
    // device by a fresh one, which draws the view with its present colour.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
    const Picture printed = ReadPng(m_folder.File("page-1.png"));
    EXPECT_GT(PixelGreen(printed.Pixel(cx, cy)), 200);
    EXPECT_LT(PixelRed(printed.Pixel(cx, cy)), 60) << "the print shows the green quad";
    EXPECT_GT(PixelRed(previewed.Pixel(cx, cy)), 200);
    EXPECT_LT(PixelGreen(previewed.Pixel(cx, cy)), 60) << "the preview showed the red one";
}

TEST_F(ViewPrintTest, PageSetupRecordsOneCommandWhenConfirmed) {
    win32::GetResponder().AnswerDialog(IDCANCEL);
    Command(ID_FILE_PAGE_SETUP);
    EXPECT_TRUE(m_design.commands.empty()) << "cancelled";

    win32::PageSetupChoice choice;
    choice.Orientation = DMORIENT_LANDSCAPE;
    // The orientation differs from the printer's usual portrait, so the check after DoIt can see
    // that the choice arrived.
    win32::GetResponder().AnswerDialog(IDOK, "", choice);
    Command(ID_FILE_PAGE_SETUP);
    ASSERT_EQ(m_design.commands.size(), 1u);
    auto* command = dynamic_cast<PageSetupCmd*>(m_design.commands[0].get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetContext().GetProject(), static_cast<IProject*>(&m_design));
    // Compared as a pointer only; it is the design's marker value.
    EXPECT_EQ(command->GetContext().GetDesignEditorInstance(), m_design.editorInstance);
    EXPECT_EQ(command->GetContext().GetEditor(), nullptr);
    // The recording design has not run the command, so the view's print settings are expected to
    // change through this call.
    EXPECT_TRUE(command->DoIt());
    EXPECT_EQ(m_host->view->GetPrintData()->GetOrientation(), DMORIENT_LANDSCAPE)
        << "the command is the view's";
}

TEST_F(ViewPrintTest, WithoutAnActiveDesignInstanceNothingIsRecordedAndThePageStillPrints) {
    m_app.active = nullptr;
    // The dialog is confirmed, so the missing command is due to the missing instance and not to a
    // cancelled dialog.
    win32::GetResponder().AnswerDialog(IDOK);
    Command(ID_FILE_PAGE_SETUP);
    const Picture window = m_host->Capture();
    win32::GetResponder().AnswerDialog(IDOK, "PNG");
    Command(ID_FILE_PRINT);
    EXPECT_TRUE(m_design.commands.empty());
    ExpectThePictureOfTheView(ReadPng(m_folder.File("page-1.png")), window);
}

} // namespace
