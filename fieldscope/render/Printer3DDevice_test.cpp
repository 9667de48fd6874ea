// The printer device over a view window: its render buffer, the page it prints on the printers of the window
// system (PDF read back through pdftoppm, PNG pages, metrics only), the logo from the desktop's folder or
// settings, damaged logo files, and the print command.
#include "fieldscope/render/Printer3DDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/PrintCmdFs3.h"
#include "fieldscope/render/WinDibBuffer.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Print.h"
#include "platform/win32/Paint.h"
#include "platform/win32/testing/BmpBytes.h"
#include "platform/win32/testing/PrintFolder.h"
#include "platform/zorvik/Assert.h"

namespace {

using namespace win32::testing;

// Prints a known picture through CPrinter3DDevice and reads the page back as pixels, and checks
// the DIB buffer and the print command on their own. The fixture registers two printers, a desktop
// that supplies the logo path, and an 800 x 600 window; PrintPage then runs the whole life of a
// print and Page fetches the result. Expected positions derive from that window size, the print
// width of 1024 and 100 dpi, so a change to one of them moves the sampled pixels. Colours are
// written as 0xRRGGBB.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kFrame = 0x070000;
constexpr uint32_t kLogoTop = 0xFFFF00, kLogoBottom = 0x00FF00;

// A desktop with an application folder and string settings, as far as printing asks for them.
class PrintDesktop : public IDesktop {
public:
    explicit PrintDesktop(std::string folder) : m_folder(std::move(folder)) {}
    ToolbarService* GetToolbarService() override { return nullptr; }
    AString GetApplicationFolder() override { return AString(m_folder); }
    int ReadIntSetting(int, const AString&, const AString&, int value) override { return value; }
    // Logs the request as section|name|default before answering, so a test can check the fallback
    // path the device built as well as the setting it asked for.
    AString ReadStringSetting(int, const AString& section, const AString& name,
                              const AString& value) override {
        m_asked.push_back(section + L"|" + name + L"|" + value);
        // The key leaves the default out: a stored value is found whatever fallback the caller
        // passes.
        auto it = m_strings.find(section + L"|" + name);
        return it == m_strings.end() ? value : it->second;
    }
    bool ReadObjectSetting(int, const AString&, const AString&, io::CStreamio_object&) override {
        return false;
    }
    void WriteStringSetting(int, const AString& section, const AString& name, const AString& value) override {
        m_strings[section + L"|" + name] = value;
    }
    void WriteIntSetting(int, const AString&, const AString&, int) override {}
    void WriteObjectSetting(int, const AString&, const AString&, const io::CStreamio_object&) override {}
    MessageService* GetMessageService() override { return nullptr; }
    bool GetDesktopFlag() override { return true; }
    IDesignInstance* GetActiveDesignInstance() override { return nullptr; }

    std::vector<AString> m_asked;

private:
    std::string m_folder;
    std::map<AString, AString> m_strings;
};

// Where the placement puts an 800 x 600 window's 1024 x 768 picture on a letter page at 100 dpi: the
// printable width 850 - 100 is the narrower side, and the picture starts at the one-inch head margin.
constexpr int kX = 50, kY = 100, kW = 750, kH = 562;
// The logo: a tenth of the picture's width, at the picture's top right corner.
constexpr int kLogoX = kX + 9 * (kW / 10) + 6, kLogoY = kY + 6, kLogoW = kW / 10;

class PrinterDeviceTest : public testing_devices::DeviceTest {
protected:
    void SetUp() override {
        // The base fixture goes first, as the window moved and the screen device used below come
        // from it.
        DeviceTest::SetUp();
        // The view defaults are shared by the whole process; resetting them here and in TearDown
        // keeps a logo switch set by one test from reaching the next.
        CFieldscopeDefaults::ResetDefaultsForTests();
        std::filesystem::create_directories(m_folder.File("app/Bitmaps"));
        m_desktop = std::make_unique<PrintDesktop>(m_folder.File("app"));
        // The factory gets a plain pointer while the fixture keeps ownership, so TearDown has to
        // clear it before m_desktop is destroyed.
        SetFactoryDesktop(m_desktop.get());
        // The 4:3 client area fixes the buffer's height: a print 1024 wide becomes 600 * 1024 /
        // 800 = 768 high.
        ASSERT_TRUE(MoveWindow(Hwnd(), 20, 20, 800, 600, TRUE));
        // At 100 dpi a letter page is 850 x 1100 pixels, which the placement constants above rely
        // on.
        win32::AddPrinter({"PDF", win32::PrinterKind::Pdf, m_folder.File("page.pdf"), 100});
        win32::AddPrinter({"PNG", win32::PrinterKind::Png, m_folder.File("page.png"), 100});
    }
    void TearDown() override {
        SetFactoryDesktop(nullptr);
        CFieldscopeDefaults::ResetDefaultsForTests();
        DeviceTest::TearDown();
    }

    static void ShowLogo(bool on) { CFieldscopeDefaults::GetDefaults().Attribs().SetShowLogoInPrint(on); }
    // A 30 x 20 logo, yellow over green, in the application's Bitmaps folder.
    std::string WriteLogo(bool topDown = false, const std::string& path = "") {
        // Starts all green; the loop then paints rows 0 to 9 yellow, so a logo printed upside down
        // shows green on top.
        Picture logo(30, 20, kLogoBottom);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 30; ++x)
                logo.SetPixel(x, y, kLogoTop);
        // The default path is the one the device falls back to when no logo setting is stored.
        const std::string file = path.empty() ? m_folder.File("app/Bitmaps/VantroLogo.bmp") : path;
        WriteBytes(file, BmpBytes(logo, {24, topDown, BI_RGB, 40, {}, {}}));
        return file;
    }

    // Prints one page on the printer: the picture is blue with a red left half, drawn through the device's
    // drawing function as a view would. Answers what Printing said.
    bool PrintPage(const std::string& printer, CPrinter3DDevice& device) {
        CDC dc;
        // EXPECT and not ASSERT in this helper, because a fatal gtest assertion returns without a
        // value and needs a void function.
        EXPECT_TRUE(dc.Attach(CreateDC(nullptr, printer.c_str(), nullptr, nullptr)));
        DOCINFO info;
        info.lpszDocName = "view";
        EXPECT_GT(StartDoc(dc.m_hDC, &info), 0);
        EXPECT_GT(StartPage(dc.m_hDC), 0);
        // Width 1024 against the 800 x 600 window gives the 1024 x 768 buffer that DrawPicture
        // fills.
        device.BeginPrinting(Window(), &dc, &Screen(), 1024);
        EXPECT_TRUE(device.IsPrinting());
        DrawPicture(device);
        // Must come before EndPage, since this call puts the picture on the open page, and before
        // EndPrinting, which frees the DIB.
        const bool printed = device.Printing(&dc);
        EXPECT_GT(EndPage(dc.m_hDC), 0);
        EXPECT_GT(EndDoc(dc.m_hDC), 0);
        device.EndPrinting();
        return printed;
    }
    static void DrawPicture(CPrinter3DDevice& device) {
        Clear(device, 0, 0, 1);
        // In 2D mode the polygon's coordinates are buffer pixels: x from 0 to 512 is the left half
        // of 1024, y from 0 to 768 the full height.
        device.Set2DMode(true);
        vgl_DrawFun* df = device.GetDrawFun();
        df->Color(1, 0, 0);
        const float half[4][3] = {{0, 0, 0}, {512, 0, 0}, {512, 768, 0}, {0, 768, 0}};
        df->Polygon(VGL_POLYGON, 4, half);
        // Gives the mode back, so the device is left as BeginPrinting set it up.
        device.Set2DMode(false);
    }
    Picture Page(const std::string& printer) {
        // Rendered at the printer's own 100 dpi, so both printers' pages can be sampled at the
        // same coordinates.
        if (printer == "PDF") return RenderPdfPage(m_folder.File("page.pdf"), 1, 100);
        // The printer numbers its PNG pages: page.png was registered, and the first page is
        // page-1.png.
        return ReadPng(m_folder.File("page-1.png"));
    }

    PrintFolder m_folder;
    std::unique_ptr<PrintDesktop> m_desktop;
};

TEST_F(PrinterDeviceTest, BeginPrintingMakesAWhiteBufferOfTheWidthAndTheWindowsAspect) {
    CPrinter3DDevice device;
    // The ratio stays at DBL_MAX until a buffer has been laid out for a window.
    EXPECT_EQ(device.CompareResolutionToScreen(), DBL_MAX);
    EXPECT_EQ(device.GetDeviceType(), IDraw3DDevice::kPrinter);
    EXPECT_FALSE(device.BeginRefresh()) << "no screen device yet";
    EXPECT_FALSE(device.EndRefresh());
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreateDC(nullptr, "PNG", nullptr, nullptr)));
    device.BeginPrinting(Window(), &dc, &Screen(), 1024);
    ASSERT_TRUE(device.IsPrinting());
    EXPECT_EQ(device.GetDC(), &dc);
    int width = 0, height = 0;
    device.GetScreenSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    // Buffer height over client height: 768 / 600 = 1.28.
    EXPECT_DOUBLE_EQ(device.CompareResolutionToScreen(), 1.28);
    // Started at -1 so that the zeros expected below prove the call wrote them.
    int x = -1, y = -1;
    EXPECT_TRUE(device.GetDeviceViewport(x, y, width, height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    const Picture buffer = vgl_FBufferPixels(device.GetFBuffer());
    ASSERT_EQ(buffer.Width, 1024);
    ASSERT_EQ(buffer.Height, 768);
    // Counts the whole buffer, so a single unpainted line along the right or top edge, where the
    // viewport ends, fails the test.
    EXPECT_EQ(std::count(buffer.Pixels.begin(), buffer.Pixels.end(), kWhite), 1024 * 768)
        << "the page starts white";
    EXPECT_FALSE(device.SetAbortRefresh(true));
    // The refresh of a print is the screen device's.
    EXPECT_TRUE(device.BeginRefresh());
    EXPECT_TRUE(device.EndRefresh());
    // Empties the window's update region first; the update rectangle found below can then come
    // only from EndPrinting.
    ASSERT_TRUE(ValidateRect(Hwnd(), nullptr));
    // Printing was never called here, so it is EndPrinting itself that closes the buffer and gives
    // back the former drawing function and DC, both null for a new device.
    device.EndPrinting();
    EXPECT_FALSE(device.IsPrinting());
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(Hwnd(), &update, FALSE)) << "the window is repainted";
    EXPECT_EQ(update, (RECT{0, 0, 800, 600}));
    EXPECT_EQ(device.GetDrawFun(), nullptr);
    EXPECT_EQ(device.GetDC(), nullptr) << "the printer DC goes back with the buffer";
}

struct PageCase {
    const char* printer;
    bool logo;
    bool topDownLogo;
};

// Samples points well inside the areas and on the frame line. With the constants above, the
// picture covers x 50 to 800 and y 100 to 662, and the logo starts at (731, 106) and is 75 wide.
TEST_F(PrinterDeviceTest, ThePagePlacesThePictureFramesItAndAddsTheLogoWhenAsked) {
    const PageCase cases[] = {
        {"PDF", true, false},
        {"PNG", true, true},
        {"PDF", false, false},
        {"PNG", false, false},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + (c.logo ? " with the logo" : " without the logo") +
                     (c.topDownLogo ? ", stored top-down" : ""));
        // The file is written even for the cases without a logo, so its absence from the page is
        // due to the switch and not to a missing file.
        WriteLogo(c.topDownLogo);
        ShowLogo(c.logo);
        CPrinter3DDevice device;
        ASSERT_TRUE(PrintPage(c.printer, device));
        const Picture page = Page(c.printer);
        ASSERT_EQ(page.Width, 850);
        ASSERT_EQ(page.Height, 1100);
        // Red where the left half of the picture lands, blue in the right half, white margins.
        const int middle = kY + kH / 2;
        EXPECT_EQ(page.Pixel(kX + kW / 4, middle), kRed);
        EXPECT_EQ(page.Pixel(kX + 3 * kW / 4, middle), kBlue);
        // Three pixels either side of the split at x = 425 leave room for rounding when 1024
        // columns are squeezed into 750.
        EXPECT_EQ(page.Pixel(kX + kW / 2 - 3, middle), kRed);
        EXPECT_EQ(page.Pixel(kX + kW / 2 + 3, middle), kBlue);
        // One point in each margin: left of 50, right of 800, above 100 and below 662.
        for (auto [x, y] : {std::pair{20, middle}, {830, middle}, {425, 50}, {425, 1000}})
            EXPECT_EQ(page.Pixel(x, y), kWhite) << x << "," << y;
        // The frame runs along the picture's edges.
        for (auto [x, y] : {std::pair{kX, middle}, {kX + kW, middle}, {kX + 200, kY}, {kX + 200, kY + kH}})
            EXPECT_EQ(page.Pixel(x, y), kFrame) << x << "," << y;
        // The logo: 75 x 50, yellow over green and upright whatever its row order in the file.
        const int logoH = kLogoW * 20 / 30;
        // The logo is 75 * 20 / 30 = 50 high, so the samples lie at x = 768, y = 118 and 143, one
        // in each colour band.
        const uint32_t top = page.Pixel(kLogoX + kLogoW / 2, kLogoY + logoH / 4);
        const uint32_t bottom = page.Pixel(kLogoX + kLogoW / 2, kLogoY + 3 * logoH / 4);
        // Without the logo the same points show the picture, whose right half is blue.
        EXPECT_EQ(top, c.logo ? kLogoTop : kBlue);
        EXPECT_EQ(bottom, c.logo ? kLogoBottom : kBlue);
        if (c.logo) {
            EXPECT_EQ(page.Pixel(kLogoX + 1, kLogoY + 1), kLogoTop);
            EXPECT_EQ(page.Pixel(kLogoX - 2, kLogoY + 10), kBlue) << "the picture left of the logo";
            // The logo's last column and row, x = 805 and y = 155, catch a size that comes out one
            // pixel short.
            EXPECT_EQ(page.Pixel(kLogoX + kLogoW - 1, kLogoY + logoH - 1), kLogoBottom);
            // The logo juts past the frame's right edge by its offset.
            EXPECT_EQ(page.Pixel(kX + kW + 4, kLogoY + 10), kLogoTop);
            EXPECT_EQ(page.Pixel(kLogoX + 5, kLogoY + logoH + 2), kBlue) << "the picture below the logo";
        }
    }
}

TEST_F(PrinterDeviceTest, TheLogoComesFromTheCompanyLogoSettingAsGiven) {
    const std::string elsewhere = m_folder.File("company.bmp");
    // Only this file exists; nothing is written to the Bitmaps folder, so a logo on the page
    // proves that the setting was followed.
    WriteLogo(false, elsewhere);
    m_desktop->WriteStringSetting(0, L"Desktop\\Settings\\CompanyLogo", L"CompanyLogo", AString(elsewhere));
    ShowLogo(true);
    CPrinter3DDevice device;
    ASSERT_TRUE(PrintPage("PNG", device));
    // One print asks once: the path is looked up in Printing, after the render buffer has been
    // closed.
    ASSERT_EQ(m_desktop->m_asked.size(), 1u);
    // The recorded default is the application folder plus the Bitmaps path, passed along even
    // though a stored value wins.
    EXPECT_EQ(m_desktop->m_asked[0], AString(L"Desktop\\Settings\\CompanyLogo|CompanyLogo|") +
                                         AString(m_folder.File("app/Bitmaps/VantroLogo.bmp")));
    EXPECT_EQ(device.GetDibBuffer().GetLogoPath(), AString(elsewhere));
    EXPECT_EQ(Page("PNG").Pixel(kLogoX + 5, kLogoY + 5), kLogoTop);
}

// Each case damages one thing in a loadable file. Printing must still answer true, with the frame
// and the picture in place and only the logo absent.
TEST_F(PrinterDeviceTest, ALogoThatDoesNotLoadIsLeftOutAndThePageStillPrints) {
    Picture logo(30, 20, kLogoTop);
    const std::vector<uint8_t> good = BmpBytes(logo, {24, false, BI_RGB, 40, {}, {}});
    // An 8-bit file with one palette entry, needed because the palette case changes a count that
    // matters to images with a colour table.
    const std::vector<uint8_t> palette = BmpBytes(logo, {8, false, BI_RGB, 40, {}, {kLogoTop}});
    // Takes the bytes by value, so the good file stays intact between cases; it overwrites n
    // little-endian bytes at the given offset.
    auto poke = [](std::vector<uint8_t> b, size_t at, uint32_t v, int n = 4) {
        PutLE(b, at, v, n);
        return b;
    };
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(n);
        return b;
    };
    // An empty byte list stands for no file at all. The height 0x80000000 is the lowest signed
    // 32-bit value, which has no positive counterpart, so negating it for a top-down image would
    // overflow. The bit count is a two-byte field, hence the extra argument.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"missing", {}},
        {"truncated", cut(good, good.size() / 2)},
        {"pixels past the end", poke(good, kBmpOffBits, 0x7FFFFFF0)},
        {"an absurd width", poke(good, kBmpWidth, 1u << 30)},
        {"an absurd height", poke(good, kBmpHeight, 0x80000000u)},
        {"no width", poke(good, kBmpWidth, 0)},
        {"an absurd palette", poke(palette, kBmpColorsUsed, 1u << 31)},
        {"a bad bit count", poke(good, kBmpBitCount, 3, 2)},
        {"not a bitmap", {'P', 'K', 3, 4}},
    };
    ShowLogo(true);
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string file = m_folder.File("app/Bitmaps/VantroLogo.bmp");
        // The folder is shared by all cases of the loop; without this the "missing" case could
        // find a file left there earlier.
        std::filesystem::remove(file);
        if (!bytes.empty()) WriteBytes(file, bytes);
        // A new capture per case, so the check for hBitmap cannot be met by an assertion from the
        // case before.
        CAssertCapture asserts;
        CPrinter3DDevice device;
        ASSERT_TRUE(PrintPage("PNG", device));
        EXPECT_TRUE(asserts.Has("hBitmap"));
        const Picture page = Page("PNG");
        // (736, 111) lies inside the logo's place, over the blue half of the picture.
        EXPECT_EQ(page.Pixel(kLogoX + 5, kLogoY + 5), kBlue) << "no logo over the picture";
        EXPECT_EQ(page.Pixel(kX + kW, kY + 100), kFrame);
        EXPECT_EQ(page.Pixel(kX + 10, kY + 100), kRed);
    }
}

TEST_F(PrinterDeviceTest, OnlyABegunPrintPrintsAndOnlyOnce) {
    // A metrics printer has no output file; only the device's state and answers matter here, so no
    // document or page is started.
    win32::AddPrinter({"Metrics", win32::PrinterKind::Metrics, "", 600});
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreateDC(nullptr, "Metrics", nullptr, nullptr)));
    CPrinter3DDevice device;
    EXPECT_FALSE(device.Printing(&dc)) << "nothing began";
    device.BeginPrinting(Window(), &dc, &Screen(), 1024);
    ASSERT_TRUE(device.IsPrinting());
    // Clears the printing flag and closes the buffer whatever the outcome, so a second call has
    // nothing left to print.
    EXPECT_TRUE(device.Printing(&dc));
    EXPECT_FALSE(device.IsPrinting());
    EXPECT_EQ(device.GetFBuffer(), nullptr) << "the render buffer is closed";
    // The flag is tested before the frame buffer is used, which matters because that pointer is
    // null by now.
    EXPECT_FALSE(device.Printing(&dc)) << "printed already";
    device.EndPrinting();

    // A print begun twice keeps one buffer, and one that is never printed leaves nothing behind.
    device.BeginPrinting(Window(), &dc, &Screen(), 512);
    // The first buffer is closed and the former drawing function and DC are restored before the
    // new ones are selected. Otherwise the first print's own objects would be remembered as the
    // former ones.
    device.BeginPrinting(Window(), &dc, &Screen(), 256);
    int width = 0, height = 0;
    device.GetScreenSize(width, height);
    EXPECT_EQ(width, 256);
    // 600 * 256 / 800 = 192, so the size is that of the second print and not of the first, 512
    // wide.
    EXPECT_EQ(height, 192);
    device.EndPrinting();
    EXPECT_EQ(device.GetDrawFun(), nullptr);

    // Without a DC there is nothing to print on.
    CAssertCapture asserts;
    device.BeginPrinting(Window(), &dc, &Screen(), 1024);
    // The render buffer is valid and the DIB is made at the fallback of 24 bits; the failure comes
    // only when the DIB is to be put on the page.
    EXPECT_FALSE(device.Printing(nullptr));
    EXPECT_TRUE(asserts.Has("hdc"));
}

TEST_F(PrinterDeviceTest, BadArgumentsAndWindowsWithoutAreaBuildNoBuffer) {
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreateDC(nullptr, "PNG", nullptr, nullptr)));
    CAssertCapture asserts;
    CPrinter3DDevice device;
    // The three calls pass one null each, and BeginPrinting returns before it selects or creates
    // anything.
    device.BeginPrinting(nullptr, &dc, &Screen(), 1024);
    device.BeginPrinting(Window(), nullptr, &Screen(), 1024);
    device.BeginPrinting(Window(), &dc, nullptr, 1024);
    // The captured text is matched by the argument's name, so renaming a parameter of
    // BeginPrinting breaks this check.
    for (const char* what : {"pWnd", "pDC", "pScrDvc"})
        EXPECT_TRUE(asserts.Has(what)) << what;
    EXPECT_FALSE(device.IsPrinting());
    EXPECT_EQ(device.GetDrawFun(), nullptr);

    // A screen device without a drawing function has nothing to print from.
    CScreen3DDevice noDrawing(Window(), nullptr, kAbortDelay);
    // Stops after the screen device is noted but before the printer DC is selected, so the device
    // still has no DC.
    device.BeginPrinting(Window(), &dc, &noDrawing, 1024);
    EXPECT_FALSE(device.IsPrinting());
    EXPECT_EQ(device.GetDC(), nullptr);

    // Height is computed as client height * width / client width, so a zero width would divide by
    // zero and a zero height would give an empty buffer.
    for (auto [w, h] : {std::pair{0, 600}, {800, 0}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ASSERT_TRUE(MoveWindow(Hwnd(), 20, 20, w, h, TRUE));
        device.BeginPrinting(Window(), &dc, &Screen(), 1024);
        EXPECT_FALSE(device.IsPrinting());
        // The drawing function is created before the window's size is looked at, so the failing
        // path has to end it again.
        EXPECT_EQ(device.GetDrawFun(), nullptr) << "the drawing function is freed";
        EXPECT_EQ(device.GetDC(), nullptr) << "the former DC is back";
        EXPECT_FALSE(device.Printing(&dc));
    }
    // Back to a usable window, so that the requested width is the only reason left for the next
    // failure.
    ASSERT_TRUE(MoveWindow(Hwnd(), 20, 20, 800, 600, TRUE));
    // The buffer is asked for its real size after opening; one that differs from the requested
    // 40000 x 30000 counts as a failure.
    device.BeginPrinting(Window(), &dc, &Screen(), 40000);
    EXPECT_FALSE(device.IsPrinting()) << "wider than a render buffer can be";
    EXPECT_EQ(device.GetDrawFun(), nullptr);
}

TEST_F(PrinterDeviceTest, PreparePrintingKeepsThePrintInformationItWasGiven) {
    CPrinter3DDevice device;
    CPrintInfo info;
    EXPECT_TRUE(device.PreparePrinting(&info));
    CAssertCapture asserts;
    // A null is refused before the member is assigned, which is why the earlier pointer is still
    // there below.
    EXPECT_FALSE(device.PreparePrinting(nullptr));
    EXPECT_TRUE(asserts.Has("pInfo"));
    EXPECT_EQ(device.GetPrintInfo(), &info);
}

// A DIB size and paper orientation, with the rectangle in printer pixels that Place should answer
// for them.
struct PlacementCase {
    const char* name;
    int dibWidth, dibHeight;
    short orientation;
    int x, y, w, h;
};

class WinDibBufferPlacement : public HeadlessTest {};

// On a metrics-only printer of 8 x 11 inches at 600 dpi (4800 x 6600 pixels).
TEST_F(WinDibBufferPlacement, FillsThePrintableWidthOrHeightCentredBelowTheHeadMargin) {
    // The margins are 300 at each side and 600 above and below. In portrait that leaves 4200 x
    // 5400: 1000 x 500 fills the width and is 2100 high, while 500 x 1000 would need 8400, so it
    // takes 5400 by 2700 and starts at (4800 - 2700) / 2 = 1050. Landscape leaves 6000 x 3600, so
    // the square becomes 3600 and starts at (6600 - 3600) / 2 = 1500.
    const PlacementCase cases[] = {
        {"wide, portrait", 1000, 500, DMORIENT_PORTRAIT, 300, 600, 4200, 2100},
        {"wide, landscape", 1000, 500, DMORIENT_LANDSCAPE, 300, 600, 6000, 3000},
        // Taller than the printable area (4200 x 5400): the height decides and the picture is centred.
        {"tall, portrait", 500, 1000, DMORIENT_PORTRAIT, 1050, 600, 2700, 5400},
        {"square, landscape", 600, 600, DMORIENT_LANDSCAPE, 1500, 600, 3600, 3600},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Custom paper is given in tenths of a millimetre: 2032 is 8 inches and 2794 is 11 inches.
        win32::PrinterSetup setup{
            "Metrics", win32::PrinterKind::Metrics, "", 600, DMPAPER_USER, 2032, 2794, c.orientation};
        // The same printer name is registered on each pass, so the expected values hold only if
        // the DC created next sees the newest orientation.
        win32::AddPrinter(setup);
        CDC dc;
        ASSERT_TRUE(dc.Attach(CreateDC(nullptr, "Metrics", nullptr, nullptr)));
        WinDibBuffer buffer;
        ASSERT_TRUE(buffer.CreateDib(c.dibWidth, c.dibHeight, dc.GetDeviceCaps(BITSPIXEL)));
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(buffer.Place(&dc, x, y, w, h));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_TRUE(buffer.PrintDib(&dc)) << "a page without pixels still takes the print";
    }
    const POINT logo = WinDibBuffer::LogoPlace(300, 600, 4200);
    // Nine tenths of the picture's width plus the offset of 6: 300 + 9 * 420 + 6 = 4086.
    EXPECT_EQ(logo.x, 4086);
    EXPECT_EQ(logo.y, 606);
}

TEST(WinDibBuffer, DibsAreSixteenOrTwentyFourBitsWithRowsPaddedToFourBytes) {
    WinDibBuffer buffer;
    // Rows round up to whole 32-bit words: 5 pixels at 16 bits are 10 bytes and take 12, 101
    // pixels at 24 bits are 303 and take 304.
    for (auto [bits, width, rowBytes] :
         {std::tuple{16, 5, 12}, {16, 2, 4}, {24, 1, 4}, {24, 3, 12}, {24, 101, 304}})
        EXPECT_EQ(WinDibBuffer::RowBytes(bits, width), uint32_t(rowBytes)) << bits << " bits, " << width;
    // Only a 16-bit printer gets a 16-bit DIB; the others, deeper or shallower, get 24 bits, which
    // need no colour table.
    for (auto [printer, bits] : {std::pair{16, 16}, {24, 24}, {32, 24}, {8, 24}}) {
        ASSERT_TRUE(buffer.CreateDib(5, 3, printer));
        const BITMAPINFOHEADER& h = buffer.GetDibInfo()->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, bits) << printer;
        EXPECT_EQ(h.biCompression, BI_RGB);
        // Three padded rows: 3 * 12 = 36 bytes at 16 bits, 3 * 16 = 48 at 24.
        EXPECT_EQ(h.biSizeImage, WinDibBuffer::RowBytes(bits, 5) * 3);
        EXPECT_EQ(h.biClrUsed, 0u);
    }
    // The buffer still holds the DIB of the loop above, so these checks also show that a refused
    // size drops the old one instead of leaving it to be printed.
    for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-1, 3}, {16385, 1}}) {
        EXPECT_FALSE(buffer.CreateDib(w, h, 24));
        EXPECT_FALSE(buffer.HasDib());
        EXPECT_EQ(buffer.GetDibInfo(), nullptr);
    }
    int x = 0, y = 0, w = 0, h = 0;
    CDC none;
    // Place has neither a DIB nor an attached DC to work with here, and must answer false.
    EXPECT_FALSE(buffer.Place(&none, x, y, w, h)) << "no DIB";
}

// The command only gives the host something to record: running it succeeds without printing, and
// undoing it is refused.
TEST(PrintCommand, IsTheScriptsPrintWithoutArgumentsAndCannotBeUndone) {
    CPrintCmdFs3 command;
    EXPECT_TRUE(command.DoIt());
    EXPECT_FALSE(command.IsUndoable());
    EXPECT_FALSE(command.UndoIt());
    EXPECT_EQ(command.GetScriptCommand(), AString(L"Print"));
    std::vector<AString> arguments;
    command.GetScriptArguments(arguments);
    // The list is the caller's and the command leaves it untouched, so it stays as empty as it was
    // passed in.
    EXPECT_TRUE(arguments.empty());
}

} // namespace
