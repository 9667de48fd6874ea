// Windows: creation and destruction sequences, the tree, geometry, styles, text and hit testing.
#include "platform/win32/Window.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;
using win32::testing::HeadlessTest;
using win32::testing::RecordingClass;

namespace {

// Drives the window functions on the headless system and compares messages, handles and rectangles
// with exact expected values. Most tests create their windows through a RecordingClass, whose log
// shows the order of messages and whose OnMessage hook lets a test answer in place of
// DefWindowProc. Tests that care only about later messages clear the log after set-up. The base
// fixture resets the window system before and after each test, so windows, classes and the desktop
// size do not carry over.
class WindowTest : public HeadlessTest {};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndShowsLast) {
    RecordingClass rc;
    HWND top = rc.Create("top", WS_POPUP | WS_VISIBLE, 10, 20, 200, 100);
    ASSERT_TRUE(top);
    // ElementsAre is exact, so an extra message fails the test, but kinds in rc.Ignored such as
    // WM_NCCALCSIZE never reach the log. Activation and focus arrive between the two position
    // messages, as part of showing the window.
    EXPECT_THAT(rc.Log, ElementsAre("top WM_NCCREATE", "top WM_CREATE", "top WM_SIZE", "top WM_MOVE",
                                    "top WM_SHOWWINDOW", "top WM_WINDOWPOSCHANGING", "top WM_ACTIVATE",
                                    "top WM_SETFOCUS", "top WM_WINDOWPOSCHANGED"));
    EXPECT_EQ(GetFocus(), top);
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(win32::GetWindowText(top), "top");
}

TEST_F(WindowTest, FailedCreationLeavesNoWindow) {
    RecordingClass rc;
    rc.OnMessage = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // An answer of -1 to WM_CREATE refuses the window; nullopt leaves every other message to
        // DefWindowProc.
        if (m == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_EQ(rc.Create("refused", WS_POPUP, 0, 0, 10, 10), nullptr);
    // The window already exists when WM_CREATE is refused, so it still goes through both destroy
    // messages before Create returns null.
    EXPECT_THAT(rc.Log, ElementsAre("refused WM_NCCREATE", "refused WM_CREATE", "refused WM_DESTROY",
                                    "refused WM_NCDESTROY"));
    // With a null parent this asks for the topmost top-level window, so null shows that the
    // refused one has left the tree.
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(rc.Create("orphan", WS_CHILD, 0, 0, 1, 1), nullptr); // a child needs a parent
}

TEST_F(WindowTest, DestroyGoesParentFirstForDestroyAndChildrenFirstForNcDestroy) {
    RecordingClass rc;
    HWND top = rc.Create("top", WS_POPUP, 0, 0, 300, 300);
    HWND a = rc.Create("a", WS_CHILD, 0, 0, 10, 10, top, 1);
    rc.Create("a1", WS_CHILD, 0, 0, 5, 5, a, 2);
    HWND b = rc.Create("b", WS_CHILD, 20, 0, 10, 10, top, 3);
    HWND owned = rc.Create("owned", WS_POPUP, 0, 0, 10, 10, b); // owned by top, the root of b
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    // Drops the creation messages, so that the list below holds the destruction alone.
    rc.Log.clear();

    ASSERT_TRUE(DestroyWindow(top));
    // The owned popup is finished completely before top hears anything. After that WM_DESTROY goes
    // down the tree and WM_NCDESTROY comes back up, one child's subtree at a time: a1 and a are
    // both gone before b gets its first message, and top's WM_NCDESTROY comes last.
    EXPECT_THAT(rc.Log, ElementsAre("owned WM_DESTROY", "owned WM_NCDESTROY", "top WM_DESTROY",
                                    "a WM_DESTROY", "a1 WM_DESTROY", "a1 WM_NCDESTROY", "a WM_NCDESTROY",
                                    "b WM_DESTROY", "b WM_NCDESTROY", "top WM_NCDESTROY"));
    for (HWND h : {top, a, b, owned})
        EXPECT_FALSE(IsWindow(h));
    // Sending to a dead handle reaches no procedure: the result is 0 and the last error tells why.
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, AWindowMayDestroyItselfFromItsOwnProcedure) {
    RecordingClass rc;
    rc.OnMessage = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) {
            DestroyWindow(h);
            DestroyWindow(h); // a second call while being destroyed is harmless
            // This answer has to reach the sender although its window is gone by the time the
            // handler returns.
            return 7;
        }
        return std::nullopt;
    };
    HWND w = rc.Create("self", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 7);
    EXPECT_FALSE(IsWindow(w));
    // A single WM_NCDESTROY shows that the nested second call did not run the teardown again.
    EXPECT_EQ(rc.Only(WM_NCDESTROY).size(), 1u);
}

TEST_F(WindowTest, ClientAreaFollowsTheFrameStyles) {
    RecordingClass rc;
    // The rectangles follow from the frame widths: WS_BORDER takes 1 on each side,
    // WS_EX_CLIENTEDGE takes 2 and a scroll bar 17. Border plus vertical bar thus ends at 200 - 1
    // - 17 = 182. The caption adds 19 above its frame of 3, giving a top of 22, and
    // WS_OVERLAPPEDWINDOW has a frame of 4, giving 23.
    struct Case {
        DWORD Style, ExStyle;
        RECT Client; // client area within a 200 x 100 window, in window coordinates
    } cases[] = {
        {WS_POPUP, 0, {0, 0, 200, 100}},
        {WS_POPUP | WS_BORDER, 0, {1, 1, 199, 99}},
        {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 198, 98}},
        {WS_POPUP | WS_BORDER | WS_VSCROLL, 0, {1, 1, 182, 99}},
        {WS_POPUP | WS_HSCROLL | WS_VSCROLL, 0, {0, 0, 183, 83}},
        {WS_POPUP | WS_CAPTION, 0, {3, 22, 197, 97}},
        {WS_OVERLAPPEDWINDOW, 0, {4, 23, 196, 96}},
    };
    for (const Case& c : cases) {
        HWND w = rc.Create("w", c.Style, 50, 60, 200, 100, nullptr, 0, c.ExStyle);
        RECT client, window;
        GetClientRect(w, &client);
        GetWindowRect(w, &window);
        EXPECT_EQ(window, (RECT{50, 60, 250, 160}));
        // GetClientRect reports a size with its origin at zero, so the expected rectangle is
        // shifted: {3, 22, 197, 97} becomes {0, 0, 194, 75}.
        EXPECT_EQ(client, (RECT{0, 0, c.Client.right - c.Client.left, c.Client.bottom - c.Client.top}))
            << "style " << std::hex << c.Style;
        // Mapping the client origin to the screen checks the left and top of the frame, which the
        // size alone cannot show. For the caption case it is (53, 82).
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin, (POINT{50 + c.Client.left, 60 + c.Client.top}));
        RECT adjusted{0, 0, client.right, client.bottom};
        // Works backwards from the client size to the window size. AdjustWindowRectEx leaves no
        // room for scroll bars, so the cases with a vertical bar would come out 183 wide instead
        // of 200 and are left out of the comparison.
        AdjustWindowRectEx(&adjusted, c.Style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, c.ExStyle);
        if (!(c.Style & (WS_VSCROLL | WS_HSCROLL))) {
            EXPECT_EQ(adjusted.right - adjusted.left, 200); // the frame AdjustWindowRectEx adds is the same
        }
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, CoordinatesMapThroughNestedChildren) {
    RecordingClass rc;
    // A child's position counts from its parent's client area, so each level adds its own offset
    // plus the frame of the window above it.
    HWND top = rc.Create("top", WS_POPUP | WS_BORDER, 100, 50, 400, 300);
    HWND child = rc.Create("child", WS_CHILD | WS_VISIBLE, 10, 20, 100, 100, top, 1, WS_EX_CLIENTEDGE);
    HWND grand = rc.Create("grand", WS_CHILD | WS_VISIBLE, 5, 6, 20, 20, child, 2);
    POINT p{1, 2};
    // The y value adds up in the same way: 50 + 1 + 20 + 2 + 6 + 2 = 81.
    ClientToScreen(grand, &p);
    // 100 + 1 (border) + 10 + 2 (client edge) + 5 + 1
    EXPECT_EQ(p, (POINT{119, 81}));
    ScreenToClient(grand, &p);
    EXPECT_EQ(p, (POINT{1, 2}));

    POINT pts[2] = {{0, 0}, {3, 4}};
    // The points are rewritten in place and the shift comes back packed, x in the low word and y
    // in the high word. It is 10 + 2 + 5 = 17 across and 20 + 2 + 6 = 28 down; top's border does
    // not count, because both ends are client coordinates.
    const int offset = MapWindowPoints(grand, top, pts, 2);
    EXPECT_EQ(pts[0], (POINT{17, 28}));
    EXPECT_EQ(pts[1], (POINT{20, 32}));
    EXPECT_EQ(GET_X_LPARAM(offset), 17);
    EXPECT_EQ(GET_Y_LPARAM(offset), 28);
    RECT r;
    GetWindowRect(child, &r);
    // The left edge is 100 + 1 + 10 = 111 and the top 50 + 1 + 20 = 71. The child's own client
    // edge lies inside its window rectangle and is not added.
    EXPECT_EQ(r, (RECT{111, 71, 211, 171}));
    EXPECT_EQ(GetParent(grand), child);
    EXPECT_EQ(GetAncestor(grand, GA_ROOT), top);
    EXPECT_TRUE(IsChild(top, grand));
    EXPECT_FALSE(IsChild(grand, top));
    EXPECT_EQ(GetDlgItem(top, 1), child);
    EXPECT_EQ(GetDlgCtrlID(grand), 2);
}

TEST_F(WindowTest, SiblingOrderAndZOrderMoves) {
    RecordingClass rc;
    HWND top = rc.Create("top", WS_POPUP, 0, 0, 100, 100);
    HWND a = rc.Create("a", WS_CHILD, 0, 0, 10, 10, top);
    HWND b = rc.Create("b", WS_CHILD, 0, 0, 10, 10, top);
    HWND c = rc.Create("c", WS_CHILD, 0, 0, 10, 10, top);
    // Children are created at the bottom: creation order is z-order from the top.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless, so only the order changes, to c,
    // a, b.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    // The second argument is the window to be placed behind, so c goes directly below b and the
    // order is a, b, c again.
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
}

TEST_F(WindowTest, MovingAndSizingTellTheWindow) {
    RecordingClass rc;
    HWND top = rc.Create("top", WS_POPUP, 0, 0, 100, 100);
    HWND child = rc.Create("child", WS_CHILD, 0, 0, 50, 50, top);
    rc.Log.clear();
    MoveWindow(child, 5, 6, 30, 40, TRUE);
    // WM_MOVE comes before WM_SIZE here, the reverse of their order during creation.
    EXPECT_THAT(rc.Log, ElementsAre("child WM_WINDOWPOSCHANGING", "child WM_WINDOWPOSCHANGED",
                                    "child WM_MOVE", "child WM_SIZE"));
    RECT r;
    GetClientRect(child, &r);
    EXPECT_EQ(r, (RECT{0, 0, 30, 40}));
    rc.Log.clear();
    // The flags turn off the zero size and the null insert-after handle, which would otherwise
    // shrink the child and raise it to the top.
    SetWindowPos(child, nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_THAT(rc.Only(WM_SIZE), ElementsAre()); // only moved
    EXPECT_THAT(rc.Only(WM_MOVE), ElementsAre("child WM_MOVE"));

    // WM_WINDOWPOSCHANGING may change the position.
    rc.OnMessage = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // The message carries a pointer to the pending position, which is read again after the
        // handler returns. Writing cx there overrides the width of 10 asked for below, and nullopt
        // still passes the message on.
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 77;
        return std::nullopt;
    };
    MoveWindow(child, 0, 0, 10, 10, TRUE);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 77);
}

TEST_F(WindowTest, ShowHideMaximiseAndVisibilityThroughParents) {
    RecordingClass rc;
    HWND top = rc.Create("top", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
    HWND child = rc.Create("child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
    // false here, and true for the maximise that follows.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_MAXIMIZE));
    RECT r;
    GetWindowRect(top, &r);
    // A maximised window fills the default desktop of 1280 x 1024.
    EXPECT_EQ(r, (RECT{0, 0, 1280, 1024}));
    EXPECT_TRUE(IsZoomed(top));
    ShowWindow(top, SW_RESTORE);
    GetWindowRect(top, &r);
    // Restoring brings back the rectangle from before the maximise: 10 + 200 = 210 and 10 + 150 =
    // 160.
    EXPECT_EQ(r, (RECT{10, 10, 210, 160}));
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    GetClientRect(top, &r);
    EXPECT_TRUE(r.right == 0 && r.bottom == 0);
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    ShowWindow(top, SW_HIDE);
    // The child keeps its own WS_VISIBLE style; it counts as invisible because its parent is
    // hidden.
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(WindowTest, StylesAndLongsChangeThroughTheirMessages) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP | WS_BORDER, 0, 0, 100, 10, nullptr, 0, WS_EX_TOOLWINDOW);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)), WS_POPUP | WS_BORDER);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
    rc.Log.clear();
    SetWindowLong(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VSCROLL));
    // Changing the style sends just this pair; no size or position message follows until
    // SetWindowPos is called.
    EXPECT_THAT(rc.Log, ElementsAre("w WM_STYLECHANGING", "w WM_STYLECHANGED"));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)), WS_POPUP | WS_VSCROLL);
    // The frame changes once the window is told so.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT r;
    GetClientRect(w, &r);
    // Without WS_BORDER the full width of 100 is available again, less 17 for the new vertical
    // scroll bar.
    EXPECT_EQ(r.right, 100 - 17);

    // The setter returns the previous value, which is 0 on a new window.
    EXPECT_EQ(SetWindowLongPtr(w, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtr(w, 0), 0); // no extra bytes were asked for
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Property names ignore case: the value is set as "Owner", read as "OWNER" and removed as
    // "owner". RemoveProp hands back the stored value, here just a number in the shape of a
    // handle.
    EXPECT_TRUE(SetProp(w, "Owner", reinterpret_cast<HANDLE>(5)));
    EXPECT_EQ(GetProp(w, "OWNER"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(RemoveProp(w, "owner"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetProp(w, "Owner"), nullptr);
}

TEST_F(WindowTest, WindowTextNeverCutsADoubleByteCharacter) {
    RecordingClass rc;
    HWND w = rc.Create("", WS_POPUP, 0, 0, 10, 10);
    // "ab" followed by two GBK characters.
    ASSERT_TRUE(SetWindowText(w, "ab\xC4\xE3\xBA\xC3"));
    // The length counts bytes, not characters: 2 for "ab" and 2 for each of the two characters
    // after it.
    EXPECT_EQ(GetWindowTextLength(w), 6);
    char buf[16];
    // Size includes the terminator. A size of 4 has room for 3 bytes, which would split the first
    // double-byte character, so only "ab" is copied; 6 likewise falls back to 4 bytes, and 7 is
    // the first size to hold the whole text.
    struct Case {
        int Size;
        const char* Expected;
    } cases[] = {{1, ""},           {3, "ab"},         {4, "ab"},
                 {5, "ab\xC4\xE3"}, {6, "ab\xC4\xE3"}, {7, "ab\xC4\xE3\xBA\xC3"}};
    for (const Case& c : cases) {
        const int n = GetWindowText(w, buf, c.Size);
        EXPECT_STREQ(buf, c.Expected) << "buffer " << c.Size;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.Expected)));
    }
}

TEST_F(WindowTest, ClassesRegisterOnceAndStayWhileWindowsUseThem) {
    WNDCLASSEX wc;
    wc.lpszClassName = "Panel";
    wc.style = CS_DBLCLKS;
    EXPECT_NE(RegisterClassEx(&wc), 0);
    // Class names are compared without regard to case, so this counts as the same class.
    wc.lpszClassName = "PANEL";
    EXPECT_EQ(RegisterClassEx(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND w = CreateWindowEx(0, "panel", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w); // no procedure: DefWindowProc answers
    // The window was created as "panel", yet the class reports the spelling it was registered
    // with.
    EXPECT_EQ(win32::GetClassName(w), "Panel");
    // A class cannot be removed while one of its windows lives; the same call succeeds after
    // DestroyWindow.
    EXPECT_FALSE(UnregisterClass("Panel", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("Panel", nullptr));
    WNDCLASSEX info;
    EXPECT_FALSE(GetClassInfoEx(nullptr, "Panel", &info));
}

TEST_F(WindowTest, WindowFromPointFindsTheDeepestWindowThatTakesThePoint) {
    RecordingClass rc;
    HWND back = rc.Create("back", WS_POPUP | WS_VISIBLE, 0, 0, 500, 500);
    // In screen coordinates panel covers 110 to 160 both ways, hint 200 to 250, and the disabled
    // child 100 to 150 across and 250 to 300 down.
    HWND front = rc.Create("front", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    HWND panel = rc.Create("panel", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, front);
    HWND hint = rc.Create("hint", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, front);
    rc.Create("off", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 150, 50, 50, front);
    rc.OnMessage = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // HTTRANSPARENT makes the search pass over hint, so a point inside it goes to front below.
        if (h == hint && m == WM_NCHITTEST) return HTTRANSPARENT;
        return std::nullopt;
    };
    struct Case {
        POINT Screen;
        HWND Expected;
    } cases[] = {
        {{115, 115}, panel}, {{105, 105}, front}, {{210, 210}, front}, // through the transparent hint
        {{110, 260}, front},                                           // a disabled child: its parent
        {{50, 50}, back},    {{400, 400}, back},  {{600, 600}, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowFromPoint(c.Screen), c.Expected) << c.Screen.x << "," << c.Screen.y;
    // These points are client coordinates of front. A point inside front but on no child gives
    // front itself, and one outside it gives null.
    EXPECT_EQ(ChildWindowFromPoint(front, {15, 15}), panel);
    EXPECT_EQ(ChildWindowFromPoint(front, {1, 1}), front);
    EXPECT_EQ(ChildWindowFromPoint(front, {-1, 1}), nullptr);
    ShowWindow(front, SW_HIDE);
    // Hiding front also takes its panel out of the search, so the same point now falls through to
    // back.
    EXPECT_EQ(WindowFromPoint({115, 115}), back);
}

TEST_F(WindowTest, DesktopSizeIsTheScreen) {
    win32::SetDesktopSize(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    RECT r;
    GetWindowRect(GetDesktopWindow(), &r);
    EXPECT_EQ(r, (RECT{0, 0, 800, 600}));
}

TEST_F(WindowTest, ResetForgetsEverythingAndOldHandlesStayInvalid) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // The timer, the posted message and the changed desktop size are state left behind on purpose
    // for the reset to clear.
    SetTimer(w, 1, 100, nullptr);
    PostMessage(w, WM_USER, 0, 0);
    win32::SetDesktopSize(640, 480);
    win32::ResetWindowSystem();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(win32::QueuedMessageCount(), 0u);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    RecordingClass again; // the class name is free again
    HWND w2 = again.Create("w2", WS_POPUP, 0, 0, 10, 10);
    // The first window after a reset must not get the old handle value, or a stale handle would
    // seem to name it.
    EXPECT_NE(w2, w);
    EXPECT_TRUE(IsWindow(w2));
}

} // namespace
