// Controls that follow the size of their window: the item resizer's anchors, the resizing dialog dragged
// by its frame, and the property sheet whose tab strip and pages follow it.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/Afx.h"
#include "platform/mfc/Module.h"
#include "platform/talmek/DlgItemResizer.h"
#include "platform/talmek/ResizablePropertySheet.h"
#include "platform/talmek/ResizingDialog.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

constexpr UINT IDD_SIZING = 3301;
constexpr UINT IDD_SIZING_PAGE = 3302;
constexpr int IDC_SIZING_BUTTON = 1201;
constexpr int IDC_SIZING_FRAME = 1202;
constexpr int IDC_SIZING_FIXED = 1203;

// The child's rectangle in the parent's client coordinates. ScreenToClient converts one point, so
// the two corners go through separately.
CRect RectIn(HWND parent, HWND child) {
    CRect r;
    ::GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(parent, &corners[0]);
    ::ScreenToClient(parent, &corners[1]);
    return CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

// Compared as text so that a failed check prints both rectangles readably, such as "20,10 60,30".
std::string Text(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class ResizingTest : public win32::testing::HeadlessTest {};

TEST_F(ResizingTest, AnchorsKeepControlsToTheirEdgesAsTheWindowGrowsAndShrinks) {
    CWnd parent;
    // A plain popup has no frame, so its window size is its client size. The controls are
    // registered at 200 x 100, which makes the two later sizes a growth of 40 and 30 and a
    // shrinking of 10 and 5.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr));
    struct Case {
        unsigned anchors;
        CRect shares;
        CRect grown;  // for a client of 240 x 130
        CRect shrunk; // for 190 x 95
        const char* what;
    };
    // Shares are percentages of the growth, one for each edge; 100 follows it fully.
    const CRect full(100, 100, 100, 100);
    const CRect start(20, 10, 60, 30);
    // From 20,10 60,30, the lower right anchors add 40 and 30 to give 60,40 100,60. No anchors, or
    // shares of 50, add half, giving 40,25 80,45. When shrinking, half of 5 is 2.5, and the
    // expected tops and bottoms move by 2: 10 becomes 8 and 30 becomes 28.
    const Case cases[] = {
        {kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom,
         full,
         {20, 10, 100, 60},
         {20, 10, 50, 25},
         "stretches both ways"},
        {kAnchorLeft | kAnchorBottom, full, {20, 40, 60, 60}, {20, 5, 60, 25}, "keeps to the lower left"},
        {kAnchorLeft | kAnchorRight | kAnchorBottom,
         full,
         {20, 40, 100, 60},
         {20, 5, 50, 25},
         "stretches along the bottom"},
        {kAnchorRight | kAnchorBottom, full, {60, 40, 100, 60}, {10, 5, 50, 25}, "keeps to the lower right"},
        {kAnchorLeft | kAnchorTop, full, {20, 10, 60, 30}, {20, 10, 60, 30}, "stays"},
        {0, full, {40, 25, 80, 45}, {15, 8, 55, 28}, "keeps its place in the middle"},
        {kAnchorRight | kAnchorBottom,
         CRect(50, 50, 50, 50),
         {40, 25, 80, 45},
         {15, 8, 55, 28},
         "follows half the growth"},
    };
    CDlgItemResizer resizer;
    int id = 100;
    for (const Case& c : cases) {
        // On the heap, because the windows must live past this loop; they are found again by id
        // and deleted at the end.
        CWnd* child = new CWnd;
        ASSERT_TRUE(child->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, start.left,
                                    start.top, start.Width(), start.Height(), parent.m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))));
        ASSERT_TRUE(resizer.Add(&parent, c.what, id, c.anchors, c.shares)) << c.what;
        ++id;
    }
    EXPECT_EQ(resizer.GetCount(), 7);
    // Ids run from 100 in table order, and "stays" is the fifth case.
    EXPECT_EQ(resizer.FindId("stays"), 104);
    EXPECT_EQ(resizer.FindId("nothing"), 0);
    EXPECT_FALSE(resizer.Add(&parent, "missing", 999, 0, full)) << "no such control";
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_FALSE(resizer.Add(&other, "other", 100, 0, full)) << "another window";

    // The second size follows directly on the first, yet its expected places are measured from the
    // original 200 x 100. Growth that piled up from one size to the next would fail here.
    for (const auto& [width, height, grown] : {std::tuple{240, 130, true}, std::tuple{190, 95, false}}) {
        parent.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        // The parent is a bare CWnd that knows nothing of the resizer, so the test calls it by
        // hand after each change of size.
        resizer.Resize();
        id = 100;
        for (const Case& c : cases) {
            const CRect expected = grown ? c.grown : c.shrunk;
            EXPECT_EQ(Text(RectIn(parent.m_hWnd, ::GetDlgItem(parent.m_hWnd, id))), Text(expected))
                << c.what << (grown ? " (grown)" : " (shrunk)");
            // PlaceFor computes a place for a given size without moving anything, and it has to
            // agree with where Resize really put the control.
            EXPECT_EQ(Text(resizer.PlaceFor(c.what, width, height)), Text(expected)) << c.what;
            ++id;
        }
    }
    other.DestroyWindow();
    // Covers the seven children, 100 to 106. They are deleted before the parent is destroyed,
    // since afterwards their windows would be gone and the objects could not be looked up by id.
    for (id = 100; id < 107; ++id)
        delete CWnd::FromHandlePermanent(::GetDlgItem(parent.m_hWnd, id));
    parent.DestroyWindow();
}

// A dialog with a button at its lower right, a frame filling the rest and a control that stays.
class SizingDialog : public CResizingDialog {
public:
    // The constructor registers the template and then creates the window, so Create can find the
    // template. OnInitDialog runs inside Create; by then m_h, m_v and added have been initialised,
    // and the override of this class is the one called.
    SizingDialog(int horizontal, int vertical) : CResizingDialog(IDD_SIZING), m_h(horizontal), m_v(vertical) {
        DLGTEMPLATE t;
        // There is no WS_THICKFRAME here, so AllowSizing has to add the sizing borders, and the
        // test can check that they came.
        t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        t.cx = 160;
        t.cy = 100;
        t.Caption = "Sizing";
        auto add = [&](const char* cls, int id, short x, short y, short cx, short cy) {
            win32::DialogItemTemplate item;
            item.ClassName = cls;
            item.Id = static_cast<WORD>(id);
            item.x = x, item.y = y, item.cx = cx, item.cy = cy;
            item.Style = WS_VISIBLE;
            t.Items.push_back(item);
        };
        // These are dialog units and not pixels, which is why the tests measure the created
        // controls instead of using these numbers.
        add("BUTTON", IDC_SIZING_BUTTON, 110, 80, 40, 14);
        add("STATIC", IDC_SIZING_FRAME, 5, 5, 150, 70);
        add("STATIC", IDC_SIZING_FIXED, 5, 80, 40, 10);
        CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_SIZING, t);
        Create(IDD_SIZING);
    }
    BOOL OnInitDialog() override {
        CResizingDialog::OnInitDialog();
        // AddControl refuses everything until this has run.
        AllowSizing(m_h, m_v);
        // True when the three real controls were taken and the unknown id 999 was refused.
        added = AddControl(IDC_SIZING_BUTTON, kSizeMove, kSizeMove, false) &&
                AddControl(IDC_SIZING_FRAME, kSizeResize, kSizeResize, true) &&
                AddControl(IDC_SIZING_FIXED, kSizeNone, kSizeNone, false) && !AddControl(999, 0, 0, false);
        return TRUE;
    }
    CRect Item(int id) const { return RectIn(m_hWnd, ::GetDlgItem(m_hWnd, id)); }
    bool added = false;

private:
    int m_h, m_v;
};

// Drags the dialog's lower right corner by the offset, as the user does with the mouse.
void DragCorner(CWnd& dialog, int dx, int dy) {
    CRect r;
    dialog.GetWindowRect(&r);
    // The right and bottom of a rectangle lie just outside it, so the last pixel of the corner is
    // one less each way.
    const int x = r.right - 1, y = r.bottom - 1;
    win32::MouseButtonScreen(win32::MouseButton::Left, true, x, y);
    // Lets the dialog handle the press and take the capture before the mouse moves.
    win32::ProcessMessages();
    // A stop half way: for a drag of 60 and 40 the dialog first grows by 30 and 20. The final size
    // must still be 60 and 40 larger, not the sum of both moves.
    win32::MouseMoveScreen(x + dx / 2, y + dy / 2);
    win32::ProcessMessages();
    win32::MouseMoveScreen(x + dx, y + dy);
    win32::ProcessMessages();
    win32::MouseButtonScreen(win32::MouseButton::Left, false, x + dx, y + dy);
    win32::ProcessMessages();
    win32::Advance(1000);
}

TEST_F(ResizingTest, DraggingTheDialogsFrameStretchesAndMovesItsControlsButNeverBelowItsFirstSize) {
    SizingDialog dialog(CResizingDialog::kSizeResize, CResizingDialog::kSizeResize);
    ASSERT_TRUE(dialog.m_hWnd);
    // SWP_NOSIZE makes the two zeros meaningless; the dialog just moves.
    dialog.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    win32::ProcessMessages();
    ASSERT_TRUE(dialog.added);
    EXPECT_TRUE(dialog.IsSizingInitialized());
    EXPECT_TRUE(dialog.GetStyle() & WS_THICKFRAME);
    CRect window, client;
    dialog.GetWindowRect(&window);
    dialog.GetClientRect(&client);
    EXPECT_EQ(dialog.GetMinimumSize().cx, window.Width());
    // Places before any drag, which the expected rectangles below are built from.
    const CRect button = dialog.Item(IDC_SIZING_BUTTON), frame = dialog.Item(IDC_SIZING_FRAME),
                fixed = dialog.Item(IDC_SIZING_FIXED);
    // The sizing borders came with room of their own: the controls kept theirs.
    EXPECT_LE(button.right, client.right);
    EXPECT_LE(button.bottom, client.bottom);

    DragCorner(dialog, 60, 40);
    CRect after;
    dialog.GetWindowRect(&after);
    EXPECT_EQ(after.Width(), window.Width() + 60);
    EXPECT_EQ(after.Height(), window.Height() + 40);
    // Dragging the lower right corner must leave the upper left one where it was.
    EXPECT_EQ(after.TopLeft(), window.TopLeft());
    EXPECT_EQ(Text(dialog.Item(IDC_SIZING_BUTTON)),
              Text(CRect(button.left + 60, button.top + 40, button.right + 60, button.bottom + 40)));
    EXPECT_EQ(Text(dialog.Item(IDC_SIZING_FRAME)),
              Text(CRect(frame.left, frame.top, frame.right + 60, frame.bottom + 40)));
    EXPECT_EQ(Text(dialog.Item(IDC_SIZING_FIXED)), Text(fixed));
    EXPECT_EQ(::GetCapture(), nullptr) << "the drag let the mouse go";

    // Far smaller than it began: it stops at its first size, the controls where they began.
    DragCorner(dialog, -300, -300);
    dialog.GetWindowRect(&after);
    // The dialog is 60 wider than at first, so a drag of -300 would make it 240 narrower than its
    // minimum, and Track holds it at the minimum.
    EXPECT_EQ(after.Width(), window.Width());
    EXPECT_EQ(after.Height(), window.Height());
    // The places match exactly because they are worked out from the starting rectangles and not
    // from the grown ones.
    EXPECT_EQ(Text(dialog.Item(IDC_SIZING_BUTTON)), Text(button));
    EXPECT_EQ(Text(dialog.Item(IDC_SIZING_FRAME)), Text(frame));
    dialog.DestroyWindow();
}

TEST_F(ResizingTest, AnAxisThatIsNotSizableKeepsItsLength) {
    // Sizable vertically and not horizontally. The corner drag below still starts, but its
    // horizontal offset of 50 is taken as 0.
    SizingDialog dialog(CResizingDialog::kSizeNone, CResizingDialog::kSizeResize);
    ASSERT_TRUE(dialog.m_hWnd);
    dialog.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    win32::ProcessMessages();
    CRect window, after;
    dialog.GetWindowRect(&window);
    const CRect button = dialog.Item(IDC_SIZING_BUTTON);
    DragCorner(dialog, 50, 30);
    dialog.GetWindowRect(&after);
    EXPECT_EQ(after.Width(), window.Width());
    EXPECT_EQ(after.Height(), window.Height() + 30);
    // The button is registered to move along both axes, but the client width did not change, so it
    // moves down by 30 and not sideways.
    EXPECT_EQ(Text(dialog.Item(IDC_SIZING_BUTTON)),
              Text(CRect(button.left, button.top + 30, button.right, button.bottom + 30)));
    dialog.DestroyWindow();
}

TEST_F(ResizingTest, AResizableSheetsTabStripAndPagesFollowItsSizeFromTheRecordedPageRectangle) {
    DLGTEMPLATE page;
    page.Style = WS_POPUP | WS_CAPTION;
    page.cx = 120;
    page.cy = 60;
    page.Caption = "Page";
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_SIZING_PAGE, page);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr));
    CResizablePropertySheet sheet("Sheet");
    // Both pages use the one template, so they start at the same size and a single rectangle fits
    // both.
    CPropertyPage first(IDD_SIZING_PAGE), second(IDD_SIZING_PAGE);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    // A page gets its window when it is first activated. Visiting the second page and coming back
    // gives both a window, which LayOut needs in order to place them.
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    CRect client, tab, pageRect;
    sheet.GetClientRect(&client);
    sheet.GetTabControl()->GetWindowRect(&tab);
    sheet.ScreenToClient(&tab);
    first.GetWindowRect(&pageRect);
    sheet.ScreenToClient(&pageRect);
    EXPECT_FALSE(sheet.HasPageRect());
    // Stored together with the sheet's client size of this moment, so it has to be recorded before
    // the resize below.
    sheet.SetPageRect(pageRect);
    ASSERT_TRUE(sheet.HasPageRect());

    // The sheet is a child without a frame of its own, so adding 70 and 50 to the window adds the
    // same to the client area.
    sheet.MoveWindow(0, 0, client.Width() + 70, client.Height() + 50);
    // The upper left corner stays, and the right and bottom edges take the growth; the page
    // follows the same rule from its recorded rectangle.
    const CRect grownTab(tab.left, tab.top, tab.right + 70, tab.bottom + 50);
    const CRect grownPage(pageRect.left, pageRect.top, pageRect.right + 70, pageRect.bottom + 50);
    EXPECT_EQ(Text(RectIn(sheet.m_hWnd, sheet.GetTabControl()->m_hWnd)), Text(grownTab));
    EXPECT_EQ(Text(RectIn(sheet.m_hWnd, first.m_hWnd)), Text(grownPage));
    EXPECT_EQ(Text(RectIn(sheet.m_hWnd, second.m_hWnd)), Text(grownPage)) << "the page not shown too";
    EXPECT_EQ(Text(sheet.GetPageRectNow()), Text(grownPage));
    // The sheet and its pages are child windows and go with the host, while their C++ objects are
    // still in scope.
    host.DestroyWindow();
}

} // namespace
