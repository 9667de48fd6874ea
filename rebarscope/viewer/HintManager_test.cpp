// The hint window manager: the cursor rule over synthetic one-bit masks, and the window it shows, hides
// and frees, looked at on the desktop.
#include "rebarscope/viewer/HintManager.h"

#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Resource.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace rebarscope {
namespace {

// These tests check the cursor measurement with small cursors drawn as text, then follow a real
// hint window through its life on a headless desktop. The cursor cases compare the measured height
// with one counted by hand from the drawn rows. The window test uses a fixture that shows a form,
// attaches a manager to it and selects the arrow cursor, whose height of 19 the expected position
// relies on. It then checks window rectangles and captured pixels, so messages are pumped before
// the desktop is read.
constexpr uint32_t Black = PixelRGB(0, 0, 0);

// A 16 x 16 cursor from text rows ('#' black, 'o' white, '~' inverted, others transparent).
HCURSOR MakeCursor(std::vector<std::string> rows, int hotX, int hotY) {
    // Rows and columns are padded or cut to 16, so a case lists only the part it needs; an empty
    // list gives a fully transparent cursor.
    rows.resize(16);
    for (auto& r : rows)
        r.resize(16, ' ');
    const win32::CursorMasks m = win32::CursorMasksFromRows(rows);
    return CreateCursor(nullptr, hotX, hotY, m.Width, m.Height, m.And.data(), m.Xor.data());
}

// Puts text on the zero-based row given, with empty rows above it: row 11 makes 12 strings, the
// last one drawn.
std::vector<std::string> RowsWith(int row, const std::string& text) {
    std::vector<std::string> rows(static_cast<size_t>(row) + 1);
    rows[static_cast<size_t>(row)] = text;
    return rows;
}

TEST(CursorHeightBelowHotSpot, CountsLinesFromTheHotSpotToTheLowestRowTheMaskCovers) {
    struct Case {
        const char* What;
        std::vector<std::string> Rows;
        int HotY;
        int32_t Height;
    };
    // Height is the lowest covered row, counted from 1, less the hot spot. The inverting row 13
    // gives 14 - 2 = 12. In the case with both halves marked, the white pixel on row 7 gives 8 - 1
    // = 7, and the inverted pixel on row 9 is ignored because the AND half is not blank.
    const Case cases[] = {
        {"black rows 0..9, hot spot on top", {"#", "#", "#", "#", "#", "#", "#", "#", "#", "###"}, 0, 10},
        {"the same, hot spot 4 lines down", {"#", "#", "#", "#", "#", "#", "#", "#", "#", "###"}, 4, 6},
        {"a white pixel counts like a black one", RowsWith(11, "   o"), 0, 12},
        {"an inverting row only shows in the XOR half", RowsWith(13, "  ~~"), 2, 12},
        {"the AND half decides while it covers anything", {"#", "", "", "", "", "", "", "o", "", "~"}, 1, 7},
        {"the bottom row", RowsWith(15, "#"), 0, 16},
        {"a blank cursor reaches nowhere", {}, 0, 0},
    };
    for (const Case& c : cases) {
        const HCURSOR cursor = MakeCursor(c.Rows, 0, c.HotY);
        ASSERT_NE(cursor, nullptr) << c.What;
        EXPECT_EQ(CursorHeightBelowHotSpot(cursor), c.Height) << c.What;
        EXPECT_TRUE(DestroyCursor(cursor));
    }
    // The system arrow has a real mask: its tail ends 19 lines below its tip.
    EXPECT_EQ(CursorHeightBelowHotSpot(LoadCursor(nullptr, IDC_ARROW)), 19);
    // Without an image to read the system's cursor height stands.
    EXPECT_EQ(CursorHeightBelowHotSpot(LoadCursor(nullptr, IDC_WAIT)), GetSystemMetrics(SM_CYCURSOR));
    EXPECT_EQ(CursorHeightBelowHotSpot(nullptr), GetSystemMetrics(SM_CYCURSOR));
}

// Covers a cursor registered from text rows, its lookup and its mask layout, then input that must
// yield a null handle.
TEST(CursorResources, LoadOnceAndRefuseBytesThatAreNoCursor) {
    win32::RegisterCursorResource("HINTTESTCURSOR", 1, 2, {"##", "#o#", "#oo#", ""});
    const HCURSOR a = LoadCursor(vcl::HInstance, "HINTTESTCURSOR");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadCursor(vcl::HInstance, "hinttestcursor"), a) << "shared, names in any case";
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(a, &info));
    EXPECT_EQ(info.xHotspot, 1u);
    EXPECT_EQ(info.yHotspot, 2u);
    BITMAP bm;
    ASSERT_EQ(GetObject(info.hbmMask, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 4);
    // Four drawn rows give a mask of eight, since a one-bit cursor stacks its two halves in one
    // bitmap.
    EXPECT_EQ(bm.bmHeight, 8) << "AND above XOR";
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // GetIconInfo hands out a bitmap of its own, which the caller has to delete.
    DeleteObject(info.hbmMask);
    // The third row is the lowest one drawn and the hot spot is at 2, so 3 - 2 = 1; the empty
    // fourth row does not count.
    EXPECT_EQ(CursorHeightBelowHotSpot(a), 1);
    EXPECT_FALSE(DestroyCursor(a)) << "a loaded cursor is shared";

    EXPECT_EQ(LoadCursor(vcl::HInstance, "NOSUCHCURSOR"), nullptr);
    // Each byte list replaces the resource under the same name; the sizes 3, 8 and 9 in the
    // failure message tell which one was accepted.
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{1, 0, 2}, std::vector<uint8_t>(8, 0),
                                            std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 1, 0, 0xFF}}) {
        win32::RegisterResource(RT_CURSOR, "BADCURSOR", bad);
        EXPECT_EQ(LoadCursor(vcl::HInstance, "BADCURSOR"), nullptr) << bad.size();
    }
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 16, nullptr, nullptr), nullptr);
}

struct HintFixture : win32::testing::HeadlessTest {
    vcl::TOwnedPtr<vcl::TForm> Form;
    std::unique_ptr<THintManager> Hints;
    void SetUp() override {
        HeadlessTest::SetUp();
        Form = vcl::CreateOwned<vcl::TForm>(nullptr);
        Form->SetBounds(50, 40, 400, 300);
        Form->Show();
        Hints = std::make_unique<THintManager>(Form.get());
        // ShowHint measures whatever cursor is current, so it is fixed here to make the vertical
        // offset predictable.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    void TearDown() override {
        // The manager goes first because the form owns the hint window as well. Were the form
        // freed first, it would take the window with it and leave the manager freeing a dangling
        // pointer.
        Hints.reset();
        Form.reset();
        HeadlessTest::TearDown();
    }
    // Handles everything queued, painting included, and returns once the queue is empty instead of
    // waiting.
    static void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // HandleAllocated is asked before Handle, because reading Handle would create a window that
    // does not exist yet.
    bool Shown() const {
        return Hints->HintWindow && Hints->HintWindow->HandleAllocated() &&
               IsWindowVisible(Hints->HintWindow->Handle());
    }
};

TEST_F(HintFixture, TheHintAppearsJustBelowTheCursorAndGoesWhenHiddenOrSwitchedOff) {
    Hints->SetHintText("Column KZ1");
    Hints->ShowHint({120, 100});
    EXPECT_EQ(Hints->HintWindow, nullptr) << "inactive: nothing";

    Hints->SetActive(true);
    ASSERT_NE(Hints->HintWindow, nullptr);
    EXPECT_EQ(Hints->HintWindow->Owner(), Form.get());
    Hints->ShowHint({120, 100});
    Pump();
    ASSERT_TRUE(Shown());
    RECT r;
    GetWindowRect(Hints->HintWindow->Handle(), &r);
    // The hint's left edge is the given x, and its top is y plus the arrow's height: 100 + 19 =
    // 119.
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 100 + 19) << "below the arrow's tail";
    // CalcHintRect gives the size before it is moved to the cursor, so only width and height are
    // compared.
    const vcl::TRect size = Hints->HintWindow->CalcHintRect(vcl::Screen->Width(), "Column KZ1", nullptr);
    EXPECT_EQ(r.right - r.left, size.Width());
    EXPECT_EQ(r.bottom - r.top, size.Height());
    EXPECT_GT(size.Width(), 20);

    const Picture desk = win32::CaptureWindow(GetDesktopWindow());
    const uint32_t info = vcl::ColorToRGB(vcl::clInfoBk);
    const uint32_t infoPx = PixelRGB(GetRValue(info), GetGValue(info), GetBValue(info));
    EXPECT_EQ(desk.Pixel(r.left + 2, r.top + 3), infoPx) << "the hint's face";
    EXPECT_EQ(desk.Pixel(r.left + 1, r.top + 3), Black) << "inside its frame";
    EXPECT_NE(desk.Pixel(r.left + 1, r.top - 2), infoPx) << "nothing above it";

    // An empty text leaves the shown window as it is.
    Hints->SetHintText("");
    // ShowHint returns on the empty text before it moves anything, so the left edge is still 120
    // and not 300.
    Hints->ShowHint({300, 200});
    EXPECT_TRUE(Shown());
    GetWindowRect(Hints->HintWindow->Handle(), &r);
    EXPECT_EQ(r.left, 120);

    Hints->HideHint();
    EXPECT_FALSE(Shown());
    // Hiding releases only the window handle; the object remains, so the next ShowHint can use it
    // without another SetActive.
    EXPECT_NE(Hints->HintWindow, nullptr);

    Hints->SetHintText("Beam L2");
    Hints->ShowHint({10, 10});
    ASSERT_TRUE(Shown());
    // The handle is kept in a local because SetActive(false) clears HintWindow, and the test still
    // has to ask whether that window is gone.
    const HWND shown = Hints->HintWindow->Handle();
    Hints->SetActive(false);
    EXPECT_EQ(Hints->HintWindow, nullptr);
    EXPECT_FALSE(IsWindow(shown));
}

} // namespace
} // namespace rebarscope
