// The queue: send against post, filters, quit, key translation, and paints made from update regions.
#include "platform/win32/Message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/Clock.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Input.h"
#include "platform/win32/Paint.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;
using win32::testing::HeadlessTest;
using win32::testing::RecordingClass;

namespace {

// Checks the queue from the outside: messages are posted, sent or injected, the queue is drained
// with ProcessMessages or read by hand, and what reached the window is compared with the log of a
// RecordingClass. The tests go from ordering and filters through quit and key translation to
// paints, queue status and registered ids. Windows created without WS_VISIBLE keep paints out of
// the way, while several tests with visible ones drain the first paint and clear the log before
// they measure.
class MessageTest : public HeadlessTest {};

constexpr UINT WM_PRIVATE = WM_USER + 100;

TEST_F(MessageTest, SendRunsAtOnceWhilePostWaitsForTheLoop) {
    RecordingClass rc;
    rc.Ignored.insert({WM_PAINT, WM_ERASEBKGND});
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    rc.OnMessage = [&](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PRIVATE) {
            // Posting from inside a handler queues behind what is already waiting; sending nests.
            if (wp == 1) PostMessage(h, WM_PRIVATE, 3, 0);
            if (wp == 1) SendMessage(h, WM_PRIVATE, 4, 0);
            return static_cast<LRESULT>(wp * 10);
        }
        return std::nullopt;
    };
    rc.Log.clear();
    PostMessage(w, WM_PRIVATE, 1, 0);
    PostMessage(w, WM_PRIVATE, 2, 0);
    // The answer is ten times wParam, so 50 shows that the procedure's own result comes back
    // through SendMessage.
    EXPECT_EQ(SendMessage(w, WM_PRIVATE, 5, 0), 50);
    EXPECT_THAT(rc.Log, ElementsAre("w WM_USER+100")); // only the sent one so far
    EXPECT_EQ(win32::QueuedMessageCount(), 2u);

    std::vector<WPARAM> order;
    // The capture copies the old handler before the assignment replaces it, so inner is the first
    // lambda and not this one calling itself.
    rc.OnMessage = [&, inner = rc.OnMessage](HWND h, UINT m, WPARAM wp, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_PRIVATE) order.push_back(wp);
        return inner(h, m, wp, l);
    };
    EXPECT_TRUE(win32::ProcessMessages());
    // Message 1 posts 3 behind the waiting 2 and then sends 4, which runs before the handler of 1
    // returns.
    EXPECT_THAT(order, ElementsAre(1, 4, 2, 3));
}

TEST_F(MessageTest, PeekFiltersByWindowAndRangeAndLeavesOrRemoves) {
    RecordingClass rc;
    HWND a = rc.Create("a", WS_POPUP, 0, 0, 10, 10);
    HWND b = rc.Create("b", WS_POPUP, 0, 0, 10, 10);
    PostMessage(a, WM_PRIVATE, 1, 0);
    PostMessage(b, WM_MOUSEMOVE, 2, 0);
    PostMessage(nullptr, WM_PRIVATE, 3, 0);
    PostMessage(a, WM_KEYDOWN, 4, 0);

    MSG m;
    // PM_NOREMOVE leaves message 2 in its place, which is why it turns up again in the unfiltered
    // reads below.
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_TRUE(PeekMessage(&m, a, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.wParam, 4u);
    // The value -1 selects messages posted without a window, so 3 comes out ahead of the older 1.
    EXPECT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    // Window b still has a message waiting, but WM_MOUSEMOVE lies outside the key range.
    EXPECT_FALSE(PeekMessage(&m, b, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, MessagesForADestroyedWindowAreDropped) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    PostMessage(w, WM_PRIVATE, 0, 0);
    // The message is already queued when its window goes. The next read discards it, while a post
    // to the dead handle is refused at once.
    DestroyWindow(w);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(w, WM_PRIVATE, 0, 0));
}

TEST_F(MessageTest, GetMessageRunsUntilQuitAndRecordsMessageTime) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    std::vector<LONG> times;
    rc.OnMessage = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PRIVATE) return std::nullopt;
        times.push_back(GetMessageTime());
        if (wp == 2) PostQuitMessage(42);
        return 0;
    };
    const DWORD t0 = GetTickCount();
    PostMessage(w, WM_PRIVATE, 1, 0);
    // Messages are stamped when they are posted, so this pause shows up as exactly 30 ms between
    // the first time and the other two.
    Sleep(30);
    PostMessage(w, WM_PRIVATE, 2, 0);
    PostMessage(w, WM_PRIVATE, 3, 0); // still delivered: quit comes after what is queued
    MSG m;
    int dispatched = 0;
    while (GetMessage(&m, nullptr, 0, 0)) {
        DispatchMessage(&m);
        ++dispatched;
    }
    // GetMessage fills in m before it returns FALSE, so the exit code can be read after the loop.
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 42u);
    EXPECT_EQ(dispatched, 3);
    EXPECT_THAT(times, ElementsAre(t0, t0 + 30, t0 + 30));
    // Nothing can arrive any more: waiting would hang, so it fails instead.
    EXPECT_THROW(GetMessage(&m, nullptr, 0, 0), win32::WatchdogError);
}

TEST_F(MessageTest, KeyDownTranslatesToTheCharacterOfTheKeyState) {
    RecordingClass rc;
    rc.Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    std::wstring typed;
    rc.OnMessage = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CHAR) typed.push_back(static_cast<wchar_t>(wp));
        return std::nullopt;
    };
    struct Case {
        std::vector<int> Held;
        int Vk;
        wchar_t Char;
    } cases[] = {
        {{}, 'A', L'a'},          {{VK_SHIFT}, 'A', L'A'},      {{VK_CONTROL}, 'C', 3}, {{}, '7', L'7'},
        {{VK_SHIFT}, '7', L'&'},  {{}, VK_SPACE, L' '},         {{}, VK_RETURN, L'\r'}, {{}, VK_BACK, 8},
        {{}, VK_OEM_MINUS, L'-'}, {{VK_SHIFT}, VK_OEM_2, L'?'}, {{}, VK_NUMPAD5, L'5'}, {{}, VK_ESCAPE, 27}};
    for (const Case& c : cases) {
        typed.clear();
        for (int k : c.Held)
            win32::KeyDown(k);
        win32::KeyPress(c.Vk);
        for (int k : c.Held)
            win32::KeyUp(k);
        // By now the modifiers are released again, but nothing has been read. The expected
        // character appears only if translation uses the key state that belongs to the key-down,
        // not the state after the last event.
        win32::ProcessMessages();
        EXPECT_EQ(typed, std::wstring(1, c.Char)) << "key " << c.Vk;
    }
    typed.clear();
    win32::KeyPress(VK_F5); // no character
    win32::KeyPress(VK_LEFT);
    win32::ProcessMessages();
    EXPECT_TRUE(typed.empty());
}

TEST_F(MessageTest, TheCharacterFollowsItsKeyDownBeforeLaterInput) {
    RecordingClass rc;
    rc.Ignored.insert({WM_PAINT, WM_ERASEBKGND});
    HWND w = rc.Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    win32::ProcessMessages();
    rc.Log.clear();
    // Both letters are queued before anything is read, so WM_CHAR ahead of WM_KEYUP shows that the
    // character jumps the queue. The capital needs Shift, which explains the two key-downs in a
    // row, just one of which makes a character.
    win32::TypeText("hI");
    win32::ProcessMessages();
    EXPECT_THAT(rc.Log, ElementsAre("w WM_KEYDOWN", "w WM_CHAR", "w WM_KEYUP", "w WM_KEYDOWN", "w WM_KEYDOWN",
                                    "w WM_CHAR", "w WM_KEYUP", "w WM_KEYUP"));
    (void)w;
}

TEST_F(MessageTest, InvalidationsCoalesceIntoOnePaintAfterPostedMessages) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    win32::ProcessMessages(); // the first paint of a new window
    RECT painted{};
    rc.OnMessage = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        return 0;
    };
    rc.Log.clear();
    // The third rectangle is clipped to the 100 by 100 client area and leaves {90, 90, 100, 100}.
    // The bounds of all three therefore run from the corner of r1 to the corner of the window.
    RECT r1{10, 10, 20, 20}, r2{50, 40, 60, 90}, outside{90, 90, 200, 200};
    InvalidateRect(w, &r1, FALSE);
    PostMessage(w, WM_PRIVATE, 0, 0);
    InvalidateRect(w, &r2, TRUE);
    InvalidateRect(w, &outside, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(u, (RECT{10, 10, 100, 100}));
    win32::ProcessMessages();
    // The posted message comes first although an invalidation is older. Only r2 asked for erasing,
    // which is enough for one WM_ERASEBKGND; BeginPaint sends it, so it follows WM_PAINT.
    EXPECT_THAT(rc.Log, ElementsAre("w WM_USER+100", "w WM_PAINT", "w WM_ERASEBKGND"));
    EXPECT_EQ(painted, (RECT{10, 10, 100, 100}));
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));

    // Validating part of the region leaves the rest to paint.
    InvalidateRect(w, nullptr, FALSE);
    RECT top{0, 0, 100, 50};
    ValidateRect(w, &top);
    const win32::Region left = win32::GetUpdateRegion(w);
    // Rows 0 to 50 were validated, so the lower half remains.
    EXPECT_EQ(left.Bounds(), (RECT{0, 50, 100, 100}));
    ValidateRect(w, nullptr);
    rc.Log.clear();
    win32::ProcessMessages();
    EXPECT_TRUE(rc.Log.empty());
}

TEST_F(MessageTest, HiddenWindowsKeepTheirRegionAndPaintWhenShown) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 100, 100);
    InvalidateRect(w, nullptr, TRUE);
    rc.Log.clear();
    // The search for paints passes over a hidden window without touching its region, so this one
    // invalidation still leads to a paint after ShowWindow.
    win32::ProcessMessages();
    EXPECT_TRUE(rc.Only(WM_PAINT).empty());
    ShowWindow(w, SW_SHOWNA);
    win32::ProcessMessages();
    EXPECT_THAT(rc.Only(WM_PAINT), ElementsAre("w WM_PAINT"));
}

TEST_F(MessageTest, ParentsPaintBeforeChildrenAndUpdateWindowPaintsAtOnce) {
    RecordingClass rc;
    rc.Ignored.insert(WM_ERASEBKGND);
    HWND top = rc.Create("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = rc.Create("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top);
    win32::ProcessMessages();
    rc.Log.clear();
    // The child is invalidated first, so that the order in the log can come only from the window
    // tree and not from the order of these calls.
    InvalidateRect(child, nullptr, FALSE);
    InvalidateRect(top, nullptr, FALSE);
    win32::ProcessMessages();
    EXPECT_THAT(rc.Only(WM_PAINT), ElementsAre("top WM_PAINT", "child WM_PAINT"));

    rc.Log.clear();
    InvalidateRect(child, nullptr, FALSE);
    // No loop runs before the log is checked: the paint has to happen inside the call.
    EXPECT_TRUE(UpdateWindow(child));
    EXPECT_THAT(rc.Log, ElementsAre("child WM_PAINT"));
    rc.Log.clear();
    UpdateWindow(child); // nothing left to paint
    EXPECT_TRUE(rc.Log.empty());

    // RedrawWindow reaches the children only when asked to.
    RECT part{0, 0, 15, 15};
    // The rectangle reaches to 15 and the child starts at 10, so the two overlap. The child stays
    // valid because of the flags, not because of its place.
    RedrawWindow(top, &part, nullptr, RDW_INVALIDATE);
    EXPECT_TRUE(win32::GetUpdateRegion(child).IsEmpty());
    // RDW_UPDATENOW paints before the call returns, so here too the queue is not drained before
    // the check.
    RedrawWindow(top, &part, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_THAT(rc.Only(WM_PAINT), ElementsAre("top WM_PAINT", "child WM_PAINT"));
    // A call that passes a region handle is refused.
    EXPECT_FALSE(RedrawWindow(top, nullptr, reinterpret_cast<HRGN>(1), RDW_INVALIDATE));
}

TEST_F(MessageTest, AProcedureThatIgnoresPaintIsNotPaintedForever) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    rc.OnMessage = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Leaves the update region as it was. SendPaint then validates the window itself; without
        // that step ProcessMessages would meet the same paint again and not return, so this test
        // would hang rather than fail.
        if (m == WM_PAINT) return 0; // neither BeginPaint nor ValidateRect
        return std::nullopt;
    };
    rc.Log.clear();
    win32::ProcessMessages();
    EXPECT_THAT(rc.Only(WM_PAINT), ElementsAre("w WM_PAINT"));
    EXPECT_TRUE(win32::GetUpdateRegion(w).IsEmpty());
}

TEST_F(MessageTest, MovingAChildRepaintsWhatItUncoveredAndWhereItWent) {
    RecordingClass rc;
    HWND top = rc.Create("top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = rc.Create("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top);
    win32::ProcessMessages();
    // The child covered x from 10 to 30 and now covers 20 to 40, with y unchanged at 10 to 30. The
    // parent repaints the strip from 10 to 20, and the child repaints all of itself, in its own
    // coordinates.
    MoveWindow(child, 20, 10, 20, 20, TRUE);
    EXPECT_EQ(win32::GetUpdateRegion(top).Bounds(), (RECT{10, 10, 20, 30}));
    EXPECT_EQ(win32::GetUpdateRegion(child).Bounds(), (RECT{0, 0, 20, 20}));
    win32::ProcessMessages();
    ShowWindow(child, SW_HIDE);
    // Hiding uncovers the place the child had after the move, so the parent's region is that full
    // square.
    EXPECT_EQ(win32::GetUpdateRegion(top).Bounds(), (RECT{20, 10, 40, 30}));
}

TEST_F(MessageTest, QueueStatusReportsWhatWaitsAndWhatIsNew) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // Takes care of the first paint, which would otherwise show up as QS_PAINT in the status
    // below.
    win32::ProcessMessages();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    PostMessage(w, WM_PRIVATE, 0, 0);
    win32::MouseDown(w, win32::MouseButton::Left, 1, 1);
    // QS_HOTKEY is asked for as well but appears in neither word, since no such message waits. The
    // call resets the "new" bits it was asked about, while the messages themselves stay queued.
    const DWORD s = GetQueueStatus(QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_HOTKEY);
    EXPECT_EQ(HIWORD(s), QS_MOUSEBUTTON | QS_POSTMESSAGE);
    EXPECT_EQ(LOWORD(s), QS_MOUSEBUTTON | QS_POSTMESSAGE);
    EXPECT_EQ(LOWORD(GetQueueStatus(QS_MOUSEBUTTON | QS_POSTMESSAGE)), 0u); // no longer new
    InvalidateRect(w, nullptr, FALSE);
    // Tested in the high word, because a paint is worked out from the update regions at the moment
    // of the call.
    EXPECT_TRUE(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT);
}

TEST_F(MessageTest, RegisteredMessagesAreStablePerName) {
    const UINT a = RegisterWindowMessage("PrintPreview");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("printpreview"), a);
    EXPECT_NE(RegisterWindowMessage("Other"), a);
    // An empty name is refused with 0, which cannot be mistaken for an id because those start at
    // 0xC000.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

} // namespace
