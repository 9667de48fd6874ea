// Input: routing of injected mouse and keys, capture, double clicks, focus, key state and cursors.
#include "platform/win32/Input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/Clock.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;
using win32::MouseButton;
using win32::testing::HeadlessTest;
using win32::testing::RecordingClass;

namespace {

// One logged mouse message, with X and Y unpacked from lParam as signed values, since a captured
// window can get negative client coordinates. Keys is the raw wParam, so it holds the MK_* flags.
struct Mouse {
    UINT Msg;
    int X, Y;
    WPARAM Keys;
};

// Gives each test two window classes that differ in CS_DBLCLKS, and a panel inside a popup. The
// popup has no border, so its client origin is screen (100,100) and the panel's is (150,150). Most
// tests aim through Top, so a point (x,y) over the panel arrives there as (x-50, y-50).
class InputTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The classes are optionals so that they are constructed here, after the base SetUp has
        // run, and not together with the fixture.
        Rc.emplace("Plain");
        Dbl.emplace("Doubles", CS_DBLCLKS);
        Top = Rc->Create("top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
        Panel = Dbl->Create("panel", WS_CHILD | WS_VISIBLE, 50, 50, 100, 80, Top);
        // Handles what creating the windows left in the queue. The logs are cleared after this, so
        // tests see only their own input.
        win32::ProcessMessages();
        for (RecordingClass* rc : {&*Rc, &*Dbl}) {
            rc->Log.clear();
            rc->OnMessage = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
                // WM_MOUSEWHEEL lies inside the mouse range but carries screen coordinates, so it
                // stays out of a log of client coordinates.
                if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) && m != WM_MOUSEWHEEL)
                    MouseLog.push_back({h, {m, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), wp}});
                // An empty result leaves the message to its default handling, on which the context
                // menu and the wheel's path to the parent depend.
                return std::nullopt;
            };
        }
    }

    std::optional<RecordingClass> Rc, Dbl;
    HWND Top = nullptr, Panel = nullptr;
    std::vector<std::pair<HWND, Mouse>> MouseLog;
};

TEST_F(InputTest, MouseGoesToTheWindowUnderThePointInItsClientCoordinates) {
    win32::Click(Top, MouseButton::Left, 60, 70); // inside the panel
    win32::Click(Top, MouseButton::Right, 10, 10);
    win32::ProcessMessages();
    // Each click gives three entries, a move to the point, the press and the release, so the
    // second click starts at index 3 and its press is index 4.
    ASSERT_EQ(MouseLog.size(), 6u);
    EXPECT_EQ(MouseLog[0].first, Panel);
    EXPECT_EQ(MouseLog[0].second.Msg, WM_MOUSEMOVE);
    EXPECT_EQ(MouseLog[1].second.Msg, WM_LBUTTONDOWN);
    EXPECT_EQ(MouseLog[1].second.X, 10);
    EXPECT_EQ(MouseLog[1].second.Y, 20);
    // The flags describe the buttons after the event: a press includes its own button, its release
    // no longer does.
    EXPECT_EQ(MouseLog[1].second.Keys, MK_LBUTTON);
    EXPECT_EQ(MouseLog[2].second.Msg, WM_LBUTTONUP);
    EXPECT_EQ(MouseLog[2].second.Keys, 0u);
    EXPECT_EQ(MouseLog[4].first, Top);
    EXPECT_EQ(MouseLog[4].second.Msg, WM_RBUTTONDOWN);
    EXPECT_EQ(MouseLog[4].second.Keys, MK_RBUTTON);
    // Releasing the right button over the window asks for its context menu.
    EXPECT_THAT(Rc->Only(WM_CONTEXTMENU), ElementsAre("top WM_CONTEXTMENU"));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{110, 110}));
}

TEST_F(InputTest, CaptureTakesTheMouseEvenOutsideTheWindow) {
    // With no hook on the popup's class, only messages that reach the panel are logged.
    Rc->OnMessage = nullptr;
    Dbl->OnMessage = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)
            MouseLog.push_back({h, {m, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), wp}});
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return std::nullopt;
    };
    win32::MouseDown(Top, MouseButton::Left, 60, 60);
    // The panel takes the capture while it handles the press, so the press must be processed
    // before the next move is injected. Processing after each later move also keeps the moves from
    // merging into one queued message, which would break the count of six.
    win32::ProcessMessages();
    EXPECT_EQ(GetCapture(), Panel);
    win32::MouseMove(Top, 0, 0); // over the top window, outside the panel
    win32::ProcessMessages();
    win32::MouseMoveScreen(900, 900); // outside every window
    win32::ProcessMessages();
    win32::MouseUp(Top, MouseButton::Left, -20, -30);
    win32::ProcessMessages();
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(MouseLog.size(), 6u); // move, down, move, move, move to the release point, up
    for (auto& [h, m] : MouseLog)
        EXPECT_EQ(h, Panel);
    EXPECT_EQ(MouseLog[2].second.X, -50); // coordinates relative to the panel, outside it
    EXPECT_EQ(MouseLog[3].second.X, 900 - 150);
    EXPECT_EQ(MouseLog[5].second.Msg, WM_LBUTTONUP);
    // The release at (-20,-30) in the popup is screen (80,70), and taking off the panel's origin
    // (150,150) gives (-70,-80).
    EXPECT_EQ(MouseLog[5].second.X, -70);
    EXPECT_EQ(MouseLog[5].second.Y, -80);
    EXPECT_THAT(Dbl->Only(WM_CAPTURECHANGED), ElementsAre("panel WM_CAPTURECHANGED"));

    // Without capture, the same moves go to whatever lies under the cursor.
    MouseLog.clear();
    win32::MouseMove(Top, 0, 0);
    win32::ProcessMessages();
    EXPECT_TRUE(MouseLog.empty()); // the top window does not log in this test
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTheTimeAndThePlace) {
    struct Case {
        const char* What;
        // Only chooses the first click's x: null means 60, over the panel, and Top means 10, left
        // of the panel and so on the class without CS_DBLCLKS.
        HWND Where;
        int SecondX;
        uint32_t Pause;
        UINT SecondDown;
    } cases[] = {
        {"quick, same place", nullptr, 60, 100, WM_LBUTTONDBLCLK},
        {"exactly at the double-click time", nullptr, 60, 500, WM_LBUTTONDBLCLK},
        {"too slow", nullptr, 60, 501, WM_LBUTTONDOWN},
        {"moved too far", nullptr, 63, 0, WM_LBUTTONDOWN},
        {"class without CS_DBLCLKS", Top, 10, 0, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        MouseLog.clear();
        const int x = c.Where ? 10 : 60;
        win32::Click(Top, MouseButton::Left, x, 60);
        // Moves the window system's clock on between the presses. The limit is inclusive: 500 ms
        // still makes a double click, 501 does not.
        win32::Advance(c.Pause);
        win32::Click(Top, MouseButton::Left, c.SecondX, 60);
        win32::ProcessMessages();
        // Keeps whatever is neither a move nor a left release, so a press shows up whether it came
        // as a plain press or as a double click.
        std::vector<UINT> downs;
        for (auto& [h, m] : MouseLog)
            if (m.Msg != WM_MOUSEMOVE && m.Msg != WM_LBUTTONUP) downs.push_back(m.Msg);
        EXPECT_THAT(downs, ElementsAre(WM_LBUTTONDOWN, c.SecondDown)) << c.What;
        // Longer than the double-click time. Without it, the last press of one case could pair
        // with the first press of the next at the same place.
        win32::Advance(1000); // the next case starts afresh
    }
    // A third quick click starts a new pair.
    MouseLog.clear();
    win32::Click(Top, MouseButton::Left, 60, 60);
    win32::Click(Top, MouseButton::Left, 60, 60);
    win32::Click(Top, MouseButton::Left, 60, 60);
    win32::ProcessMessages();
    std::vector<UINT> downs;
    for (auto& [h, m] : MouseLog)
        if (m.Msg != WM_MOUSEMOVE && m.Msg != WM_LBUTTONUP) downs.push_back(m.Msg);
    // A double click uses up its pair, so the third press is compared with nothing and arrives as
    // a plain one.
    EXPECT_THAT(downs, ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN));
}

TEST_F(InputTest, MovesCoalesceWhileTheWindowIsBusy) {
    win32::MouseMove(Top, 60, 60);
    win32::MouseMove(Top, 61, 62);
    win32::MouseMove(Top, 63, 64);
    // A newer move replaces the one still waiting, so only the last position survives: 63 in the
    // popup, 13 in the panel.
    EXPECT_EQ(win32::QueuedMessageCount(), 1u);
    win32::ProcessMessages();
    ASSERT_EQ(MouseLog.size(), 1u);
    EXPECT_EQ(MouseLog[0].second.X, 13);
}

TEST_F(InputTest, FocusChangesTellBothWindowsAboutEachOther) {
    std::vector<std::string> log;
    for (RecordingClass* rc : {&*Rc, &*Dbl})
        rc->OnMessage = [&, rc](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
            // For both messages wParam is the other window of the change, or zero when there is
            // none. Only two windows exist here, so any handle other than Top is the panel.
            if (m == WM_SETFOCUS || m == WM_KILLFOCUS)
                log.push_back(rc->NameOf(h) + (m == WM_SETFOCUS ? " gets from " : " loses to ") +
                              (wp ? (reinterpret_cast<HWND>(wp) == Top ? "top" : "panel") : "nobody"));
            return std::nullopt;
        };
    ASSERT_EQ(GetFocus(), Top);
    EXPECT_EQ(SetFocus(Panel), Top);
    EXPECT_EQ(GetFocus(), Panel);
    // Dropping the focus first means that the next window to gain it has no predecessor to report.
    SetFocus(nullptr);
    SetFocus(Top);
    EXPECT_THAT(log, ElementsAre("top loses to panel", "panel gets from top", "panel loses to nobody",
                                 "top gets from nobody"));
    // Keys go to the focus window.
    log.clear();
    SetFocus(Panel);
    win32::KeyPress('X');
    win32::ProcessMessages();
    EXPECT_THAT(Dbl->Only(WM_KEYDOWN), ElementsAre("panel WM_KEYDOWN"));
    EXPECT_THAT(Dbl->Only(WM_CHAR), ElementsAre("panel WM_CHAR"));
    // Destroying the focus window takes the focus with it.
    DestroyWindow(Panel);
    // The focus is left empty, not handed to the parent.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, ClickingAnotherTopLevelWindowActivatesIt) {
    HWND other = Rc->Create("other", WS_POPUP | WS_VISIBLE | WS_BORDER, 600, 100, 100, 100);
    // Makes Top active whatever creating the other window did, so the click has a change to cause.
    SetActiveWindow(Top);
    ASSERT_EQ(GetActiveWindow(), Top);
    win32::Click(other, MouseButton::Left, 5, 5);
    // No messages are processed between the click and these checks: activation, focus and the move
    // to the top of the z-order are done when Click returns.
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(GetTopWindow(nullptr), other);
}

TEST_F(InputTest, KeyStateFollowsTheMessagesReadWhileAsyncStateIsNow) {
    SHORT shiftDuringClick = 0;
    Dbl->OnMessage = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) shiftDuringClick = GetKeyState(VK_SHIFT);
        return std::nullopt;
    };
    win32::KeyDown(VK_SHIFT);
    win32::MouseDown(Top, MouseButton::Left, 60, 60);
    // Shift is already up again before the click is read, so the handler sees it down only if
    // GetKeyState follows the queue.
    win32::KeyUp(VK_SHIFT);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0); // nothing read yet
    win32::ProcessMessages();
    // The high bit marks a key that is down, and in a SHORT that bit makes the value negative.
    EXPECT_LT(shiftDuringClick, 0); // down while the click was handled
    // Only the high bit is tested, because a full press may leave the toggle bit set.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);

    win32::KeyPress(VK_CAPITAL);
    win32::ProcessMessages();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1); // toggled on
    win32::SetKeyState(VK_MENU, true);
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
    // Setting the generic Alt key also marks the left one as down, and GetKeyState sees it without
    // any message being read.
    EXPECT_LT(GetKeyState(VK_LMENU), 0);
    win32::SetKeyState(VK_MENU, false);
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
}

TEST_F(InputTest, AltKeysAreSystemKeys) {
    win32::KeyDown(VK_MENU);
    win32::KeyPress('F');
    win32::KeyUp(VK_MENU);
    win32::ProcessMessages();
    // The first is the Alt key itself, the second is F pressed while Alt is held. Only F yields a
    // character.
    EXPECT_THAT(Rc->Only(WM_SYSKEYDOWN), ElementsAre("top WM_SYSKEYDOWN", "top WM_SYSKEYDOWN"));
    EXPECT_THAT(Rc->Only(WM_SYSCHAR), ElementsAre("top WM_SYSCHAR"));
    EXPECT_TRUE(Rc->Only(WM_CHAR).empty());
}

TEST_F(InputTest, WheelGoesToTheFocusAndUpToItsParent) {
    std::vector<int> deltas;
    Rc->OnMessage = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEWHEEL) deltas.push_back(GET_WHEEL_DELTA_WPARAM(wp));
        return std::nullopt;
    };
    SetFocus(Panel); // the panel leaves the wheel to DefWindowProc, which hands it to its parent
    win32::MouseWheel(Top, -WHEEL_DELTA, 60, 60);
    win32::MouseWheel(Top, 2 * WHEEL_DELTA, 60, 60);
    win32::ProcessMessages();
    // Two notches arrive as one message of 240, and the two wheel messages are not merged as moves
    // are.
    EXPECT_THAT(deltas, ElementsAre(-120, 240));
}

TEST_F(InputTest, TheClassCursorIsSetWhenTheMouseIsOverTheClientArea) {
    WNDCLASSEX wc;
    wc.lpszClassName = "Splitter";
    wc.hCursor = LoadCursor(nullptr, IDC_SIZEWE);
    RegisterClassEx(&wc);
    CreateWindowEx(0, "Splitter", "", WS_CHILD | WS_VISIBLE, 200, 0, 10, 200, Top, nullptr, nullptr, nullptr);
    // The splitter covers x 200 to 209 of the popup, so 205 is over it.
    win32::MouseMove(Top, 205, 50);
    win32::ProcessMessages();
    EXPECT_EQ(win32::CursorName(win32::CurrentCursor()), "IDC_SIZEWE");
    win32::MouseMove(Top, 60, 60); // the panel's class has no cursor of its own
    win32::ProcessMessages();
    // Nothing sets a cursor for the panel, so the splitter's stays.
    EXPECT_EQ(win32::CursorName(GetCursor()), "IDC_SIZEWE");
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(win32::CursorName(GetCursor()), "IDC_WAIT");
    // System cursors are shared: loading the same one twice gives the same handle.
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(win32::CursorName(LoadCursor(nullptr, "crHSplit")), "crHSplit");
}

// In Win32, default handling offers WM_SETCURSOR to the parent first. A parent that answered with
// its own class cursor for a point over the child would show the arrow over the edit box.
TEST_F(InputTest, AChildKeepsItsOwnCursorInsideAParentThatHasOne) {
    WNDCLASSEX parentClass;
    parentClass.lpszClassName = "Frame";
    parentClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassEx(&parentClass);
    WNDCLASSEX childClass;
    childClass.lpszClassName = "Edit box";
    childClass.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    RegisterClassEx(&childClass);
    HWND frame = CreateWindowEx(0, "Frame", "", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 500, 400, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
    CreateWindowEx(0, "Edit box", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, frame, nullptr, nullptr,
                   nullptr);
    struct Case {
        int X, Y; // in the frame's client area
        // Differs from the case before it, so a cursor left over from the previous move cannot
        // pass. Negative coordinates fall on the sizing border: left of the client area, above it,
        // and at the corner where both are negative.
        const char* Cursor;
    } cases[] = {{20, 15, "IDC_IBEAM"},
                 {100, 50, "IDC_ARROW"},
                 {-2, 50, "IDC_SIZEWE"},
                 {100, -3, "IDC_SIZENS"},
                 {-3, -3, "IDC_SIZENWSE"}};
    for (const Case& c : cases) {
        win32::MouseMove(frame, c.X, c.Y);
        win32::ProcessMessages();
        EXPECT_EQ(win32::CursorName(GetCursor()), c.Cursor) << c.X << "," << c.Y;
    }
}

TEST_F(InputTest, LeavingATrackedWindowPostsMouseLeave) {
    win32::MouseMove(Top, 60, 60);
    // The cursor has to be over the panel before tracking starts, so that the leave comes from the
    // later move to (5,5) and not from the request itself.
    win32::ProcessMessages();
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = Panel;
    TrackMouseEvent(&tme);
    win32::MouseMove(Top, 61, 61);
    win32::ProcessMessages();
    EXPECT_TRUE(Dbl->Only(WM_MOUSELEAVE).empty());
    win32::MouseMove(Top, 5, 5);
    win32::ProcessMessages();
    EXPECT_THAT(Dbl->Only(WM_MOUSELEAVE), ElementsAre("panel WM_MOUSELEAVE"));
}

TEST_F(InputTest, DisabledWindowsGetNoMouseInput) {
    EnableWindow(Top, FALSE);
    win32::Click(Top, MouseButton::Left, 60, 60);
    win32::ProcessMessages();
    // The panel is enabled, yet gets nothing, because its disabled parent blocks input to it as
    // well.
    EXPECT_TRUE(MouseLog.empty());
    EnableWindow(Top, TRUE);
    EnableWindow(Panel, FALSE); // now its parent takes the click
    win32::Click(Top, MouseButton::Left, 60, 60);
    win32::ProcessMessages();
    ASSERT_FALSE(MouseLog.empty());
    EXPECT_EQ(MouseLog.back().first, Top);
}

} // namespace
