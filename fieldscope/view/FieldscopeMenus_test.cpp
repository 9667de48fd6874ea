// The view's menus and its answers to session changes, in a main window with MDI child frames as the host
// runs them: context menus are opened by real context-menu messages and answered by the responder, whose
// log shows each item as the user would see it; session changes arrive as window messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/ViewMenus.h"
#include "fieldscope/view/testing/FixtureColorKey.h"
#include "fieldscope/view/testing/FixtureDrawing.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/mfc/AfxMenu.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Session.h"
#include "platform/win32/System.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/MessageManager.h"

using testing::HasSubstr;
using testing::Not;
using namespace testing_view;

namespace {

// The view is created by the framework from its runtime class, so a test cannot hand it a log;
// both sides reach this one instead. It outlives a single test, which is why SetUp clears it.
std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

// Records the session-switch hook.
class CSessionView : public CFieldscope {
    DECLARE_DYNCREATE(CSessionView)
public:
    // Only records the call and does not pass it on to the base class. For example, (true, false)
    // is logged as "remote disconnect".
    void PreHandleTerminalServiceSwitch(bool remote, bool connect) override {
        HookLog().push_back(std::string(remote ? "remote" : "console") +
                            (connect ? " connect" : " disconnect"));
    }
};
IMPLEMENT_DYNCREATE(CSessionView, CFieldscope)

class CMenuTestApp : public CWinApp {
public:
    CMenuTestApp() : CWinApp("Fieldscope menus") {}
};

class FieldscopeMenusTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        HookLog().clear();
        // A frame window deletes its own object when its window is destroyed, so the fixture
        // allocates it with new and never deletes it.
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        app.m_pMainWnd = main;
    }
    void TearDown() override {
        // A test may end with the window gone or never created, so the handle is checked first.
        // The child frames still open are destroyed along with their parent.
        if (main && IsWindow(main->m_hWnd)) main->DestroyWindow();
        app.m_pMainWnd = nullptr;
        // One test switches this process-wide flag on; resetting it lets the next test start in a
        // console session again.
        win32::Services().RemoteSession = false;
        ViewTest::TearDown();
    }

    // A child frame of the main window with one view of a document of its own; it becomes the active one.
    CFieldscope* Open(const char* title, CRuntimeClass* viewClass = RUNTIME_CLASS(CSessionView)) {
        auto* doc = new CViewTestDoc;
        CCreateContext context;
        // The frame creates its view from this runtime class while Create runs, which is why the
        // view class has to support dynamic creation.
        context.m_pNewViewClass = viewClass;
        context.m_pCurrentDoc = doc;
        auto* child = new CMDIChildWnd;
        if (!child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 240),
                           main, &context))
            return nullptr;
        child->InitialUpdateFrame(doc, TRUE);
        main->MDIActivate(child);
        // Gives null when the active view is missing or of another class; the tests assert on the
        // result before using it.
        return dynamic_cast<CFieldscope*>(child->GetActiveView());
    }

    // Opens the view's context menu at the client point, answers it with the command (0 dismisses it),
    // delivers what it posted and gives the menu as the user saw it.
    std::string ContextMenu(CFieldscope* view, CPoint client, int command) {
        // WM_CONTEXTMENU carries screen coordinates, while the tests think in client coordinates
        // of the view.
        CPoint screen = client;
        view->ClientToScreen(&screen);
        // The answer has to be in place before the message is sent, because the menu opens and is
        // answered inside SendMessage.
        win32::GetResponder().AnswerPopupMenu(command);
        // Exactly one new log entry proves that one menu opened; none or several make the function
        // return "no menu", which then fails the caller's text comparison.
        const size_t before = win32::GetResponder().Log().size();
        SendMessage(view->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd),
                    MAKELPARAM(screen.x, screen.y));
        // The chosen command is posted, not sent. Without this step a caller that checks the drag
        // mode right after the call would still see the old one.
        win32::Advance(0);
        const auto& log = win32::GetResponder().Log();
        if (log.size() != before + 1) return "no menu";
        EXPECT_EQ(log.back().Request.Owner, main->m_hWnd) << "the main window owns the popup";
        EXPECT_TRUE(log.back().Request.Flags & TPM_RIGHTBUTTON);
        return log.back().Request.Text;
    }

    CMenuTestApp app;
    CMDIFrameWnd* main = nullptr;
};

// The menu's lines of the item of a command, or "" when the menu lacks it.
std::string Line(const std::string& menu, UINT id) {
    // The tab ends the id, so looking for 4100 cannot match the line of 41004.
    const std::string key = std::to_string(id) + "\t";
    size_t at = 0;
    while ((at = menu.find(key, at)) != std::string::npos) {
        // The id must also begin its entry: at the start of the text, after a newline, or after a
        // space, as in an indented submenu line. A hit in the middle of a longer number, such as
        // 41004 inside 141004, is skipped and the search goes on one character later.
        if (at == 0 || menu[at - 1] == ' ' || menu[at - 1] == '\n') break;
        ++at;
    }
    if (at == std::string::npos) return "";
    // When the last line has no newline, find gives npos; the length is then still larger than
    // what remains, and substr stops at the end of the text.
    return menu.substr(at, menu.find('\n', at) - at);
}

std::string FirstLine(const std::string& menu) {
    return menu.substr(0, menu.find('\n'));
}

// A freshly opened view has no drag mode, so the first line is already the View popup. 41077 is
// the id of the escape item and must not occur anywhere in the text.
TEST_F(FieldscopeMenusTest, WithoutADragModeTheMenuHasNoEscapeItemAndNoCheck) {
    CFieldscope* view = Open("Model");
    ASSERT_NE(view, nullptr);
    const std::string menu = ContextMenu(view, CPoint(150, 120), 0);
    EXPECT_EQ(FirstLine(menu), "popup\t&View");
    EXPECT_THAT(menu, Not(HasSubstr("41077")));
    EXPECT_THAT(menu, Not(HasSubstr("[checked]")));
    // The common items come last.
    EXPECT_THAT(menu, testing::EndsWith("-\n41062\t&Copy Image [grayed]\n"));
    // The drag items carry the keys of the default masks after the full view menu's text.
    EXPECT_EQ(Line(menu, 41001), "41001\t&Rotate Model Center\tAlt+Drag");
    EXPECT_EQ(Line(menu, 41002), "41002\tPa&n\tShift+Drag");
    EXPECT_EQ(Line(menu, 41003), "41003\t&Zoom\tAlt+Shift+Drag");
    // Spin has no key assigned, so its line ends after the label, with no further tab.
    EXPECT_EQ(Line(menu, 41004), "41004\t&Spin");
}

// Each row enters a mode by its command, and the first line of the menu must then name that mode
// in the escape item.
TEST_F(FieldscopeMenusTest, InADragModeTheMenuBeginsWithItsEscapeItemAndChecksTheMode) {
    struct Row {
        UINT command;
        const char* escape;
    };
    const Row rows[] = {
        {41004, "41077\t&Escape &Spin Mode\tEsc"},
        {41002, "41077\t&Escape Pa&n Mode\tEsc"},
        {41080, "41077\t&Escape Rotate Screen &Center Mode\tEsc"},
        {41013, "41077\t&Escape Zoom &In Mode\tEsc"},
    };
    CFieldscope* view = Open("Model");
    ASSERT_NE(view, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        SendMessage(view->m_hWnd, WM_COMMAND, row.command, 0);
        // A drag mode has the same number as the command that starts it, so one value serves for
        // sending, for this check and for finding the menu line.
        ASSERT_EQ(view->GetDragMode(), row.command);
        const std::string menu = ContextMenu(view, CPoint(150, 120), 0);
        EXPECT_EQ(FirstLine(menu), row.escape);
        // The one check mark is the mode's (screen-centre rotation has no item in this menu).
        const std::string item = Line(menu, row.command);
        // Line gives "" for 41080, which this menu lacks, so no check mark at all is expected in
        // that row and exactly one in the others.
        const size_t checks = item.empty() ? 0 : 1;
        EXPECT_EQ(item.empty() || item.find("[checked]") != std::string::npos, true);
        size_t found = 0;
        // Counting over the whole text also catches a check mark left on another mode's item,
        // which a look at the one line would miss.
        for (size_t at = menu.find("[checked]"); at != std::string::npos; at = menu.find("[checked]", at + 1))
            ++found;
        EXPECT_EQ(found, checks);
        // Leaves the mode, so that the next row starts from the view's resting state.
        SendMessage(view->m_hWnd, WM_COMMAND, 41077, 0);
    }
    SendMessage(view->m_hWnd, WM_COMMAND, 41004, 0);
    const std::string spin = ContextMenu(view, CPoint(150, 120), 0);
    EXPECT_EQ(Line(spin, 41004), "41004\t&Spin [checked]");
    EXPECT_EQ(Line(spin, 41002), "41002\tPa&n\tShift+Drag");
}

// The second view was opened last and is therefore the active one. The first must stay at 41000,
// the value of a view without a drag mode, which shows that the command reached one view only.
TEST_F(FieldscopeMenusTest, AModeChosenInThePopupReachesTheActiveViewThroughTheMainWindow) {
    CFieldscope* first = Open("First");
    CFieldscope* second = Open("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ContextMenu(second, CPoint(100, 100), 41002);
    EXPECT_EQ(second->GetDragMode(), 41002u);
    EXPECT_EQ(first->GetDragMode(), 41000u);
    // The escape item of the popup leaves the mode again.
    ContextMenu(second, CPoint(100, 100), 41077);
    EXPECT_EQ(second->GetDragMode(), 41000u);
}

// Counts pixels whose colour differs; the mask drops the top byte, which carries no colour. The
// right and bottom edges of the area are excluded, so (0, 0, 40, 40) covers 1600 pixels.
int CountDiffering(const Picture& a, const Picture& b, const CRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) ++n;
    return n;
}

TEST_F(FieldscopeMenusTest, OverAColourKeyTheKeyMenuHidesItHereOnlyAndModifiesIt) {
    CFieldscope* here = Open("Here");
    CFieldscope* there = Open("There");
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    FixtureDrawing quad("quad", nullptr);
    FixtureColorKey key(AString(L"Stress"));
    key.drawings = {&quad};
    // Both views get the same key object, so hiding it in one could show up in the other if the
    // state were kept in the key.
    for (CFieldscope* view : {here, there}) {
        view->AddDrawObject(&quad, false);
        view->AddColorKey(&key);
    }
    const CRect keyArea(0, 0, 40, 40);
    auto paint = [](CFieldscope* view) {
        view->InvalidateRect(nullptr, FALSE);
        view->UpdateWindow();
        return win32::CaptureClient(view->m_hWnd);
    };
    // Makes sure that the point used for the menu below really lies on the key; otherwise the
    // general menu would open.
    ASSERT_EQ(here->GetColorKeyHit(CPoint(5, 5)), &key);
    // This picture serves as the reference for both views. That works because both have frames of
    // the same size and show the same drawing and key.
    const Picture withKey = paint(here);
    // The other view was opened last and is still active. Menu commands go to the active view, so
    // without this step Hide would reach the wrong one.
    main->MDIActivate(here->GetParentFrame());

    const std::string menu = ContextMenu(here, CPoint(5, 5), 41058);
    EXPECT_EQ(menu, "41058\t&Hide\n41057\t&Modify...\n");
    std::list<IColorKey*> keys;
    here->GetVisibleColorKeys(keys);
    EXPECT_TRUE(keys.empty());
    there->GetVisibleColorKeys(keys);
    EXPECT_EQ(keys.size(), 1u);
    // Gone from this view's picture, still drawn in the other one.
    const Picture hereAfter = paint(here);
    const Picture thereAfter = paint(there);
    EXPECT_GT(CountDiffering(withKey, hereAfter, keyArea), 100);
    // A single differing pixel would mean that hiding the key here had also changed the other
    // view.
    EXPECT_EQ(CountDiffering(withKey, thereAfter, keyArea), 0);

    main->MDIActivate(there->GetParentFrame());
    ContextMenu(there, CPoint(5, 5), 41057);
    EXPECT_EQ(key.modified, 1);
    // Away from the key the general menu opens.
    EXPECT_EQ(FirstLine(ContextMenu(there, CPoint(200, 200), 0)), "popup\t&View");
}

// Works on a menu loaded for this test alone instead of a popup, so the item states can be read
// after the view has updated them.
TEST_F(FieldscopeMenusTest, InARemoteSessionRotateScreenCenterIsGreyedButKeepsItsCheck) {
    CFieldscope* view = Open("Model");
    ASSERT_NE(view, nullptr);
    SendMessage(view->m_hWnd, WM_COMMAND, 41080, 0);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(fieldscope_menus::kViewMenu));
    // The submenu is found by position: the first popup, then its item at index 2. Reordering the
    // menu resource would need a change here.
    CMenu* rotate = menu.GetSubMenu(0)->GetSubMenu(2);
    ASSERT_NE(rotate, nullptr);
    // The same menu goes through both rounds, console first, so the greying must come from the
    // session state at the moment the popup is initialised.
    for (bool remote : {false, true}) {
        win32::Services().RemoteSession = remote;
        // The message is sent, so the view has finished updating the items when the state is read
        // on the next line.
        SendMessage(view->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(rotate->m_hMenu), 0);
        const UINT state = rotate->GetMenuState(41080, MF_BYCOMMAND);
        EXPECT_TRUE(state & MF_CHECKED) << remote;
        EXPECT_EQ((state & MF_GRAYED) != 0, remote);
    }
    // The texts of the masks follow the view's masks, without a mask no keys.
    EXPECT_THAT(win32::DescribeMenu(rotate->m_hMenu), HasSubstr("41001\t&Rotate Model Center\tAlt+Drag\n"));
}

// ---- Session changes ----

std::vector<AString> Warnings() {
    // Collects the argument texts of the messages with severity 2, in the order the manager holds
    // them. Messages of other severities are ignored.
    std::vector<AString> texts;
    for (const auto& m : GetGlobalIMessageManager()->GetMessages())
        if (m->GetSeverity() == 2) texts.push_back(m->GetArgText());
    return texts;
}

// Connect events must only call the hook; disconnect events must also close the child frame and
// leave one warning naming the window.
TEST_F(FieldscopeMenusTest, SessionEventsCallTheHookAndDisconnectsCloseTheChildFrame) {
    struct Row {
        WPARAM event;
        const char* hook;
        bool closes;
    };
    const Row rows[] = {
        {WTS_CONSOLE_CONNECT, "console connect", false},
        {WTS_CONSOLE_DISCONNECT, "console disconnect", true},
        {WTS_REMOTE_CONNECT, "remote connect", false},
        {WTS_REMOTE_DISCONNECT, "remote disconnect", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hook);
        // The hook log and the message manager are shared by the rows; what an earlier row left
        // would break the exact comparisons below.
        HookLog().clear();
        GetGlobalIMessageManager()->ClearMessages();
        CFieldscope* view = Open("Model:2");
        ASSERT_NE(view, nullptr);
        CFrameWnd* child = view->GetParentFrame();
        // Handle and title are taken before the event, since the frame object may be gone
        // afterwards and only the handle can still be asked about.
        const HWND childWnd = child->m_hWnd;
        CString title;
        child->GetWindowText(title);
        // Through the registration the view made when its window was made.
        EXPECT_EQ(win32::InjectSessionChange(row.event), 1);
        // The close is posted by the handler, so the frame disappears only when the queue is run.
        win32::Advance(0);
        EXPECT_THAT(HookLog(), testing::ElementsAre(row.hook));
        EXPECT_EQ(IsWindow(childWnd) == FALSE, row.closes);
        if (row.closes) {
            EXPECT_THAT(Warnings(), testing::ElementsAre(
                                        AString(L"Window \"") + i18n::AStr(title) +
                                        L"\" has been closed to avoid display Instability\n Please reopen"));
        } else {
            EXPECT_TRUE(Warnings().empty());
            // A connect leaves the frame open. Closing it here keeps the rows apart and lets the
            // final check find no view in the list.
            child->DestroyWindow();
        }
    }
    EXPECT_TRUE(CFieldscope::views_list.empty());
}

TEST_F(FieldscopeMenusTest, AConsoleDisconnectLeavesScreenCenterRotationAndClosesAfterwards) {
    CFieldscope* view = Open("Model");
    ASSERT_NE(view, nullptr);
    const HWND childWnd = view->GetParentFrame()->m_hWnd;
    SendMessage(view->m_hWnd, WM_COMMAND, 41080, 0);
    ASSERT_EQ(view->GetDragMode(), 41080u);
    // Sent straight to the window instead of injected, so the state between the handler's return
    // and the posted close can be looked at.
    const LRESULT handled = SendMessage(view->m_hWnd, WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 1);
    EXPECT_EQ(handled, 0);
    // The close is posted: the view still stands when its handler returns.
    EXPECT_EQ(view->GetDragMode(), 41001u);
    EXPECT_TRUE(IsWindow(childWnd));
    win32::Advance(0);
    EXPECT_FALSE(IsWindow(childWnd));
    EXPECT_EQ(Warnings().size(), 1u);
}

// The host here puts the view into a frame that is no MDI child. The hook still runs, but no close
// follows and hence no warning about a closed window.
TEST_F(FieldscopeMenusTest, WithoutAnMdiChildFrameADisconnectIsReportedAndNothingCloses) {
    ViewHost host(RUNTIME_CLASS(CSessionView), 64, 64);
    ASSERT_NE(host.view, nullptr);
    // Collects the assertions raised while it lives; the one expected below has the text "0" as
    // its condition.
    CAssertCapture asserts;
    SendMessage(host.view->m_hWnd, WM_WTSSESSION_CHANGE, WTS_REMOTE_DISCONNECT, 1);
    win32::Advance(0);
    EXPECT_TRUE(asserts.Has("0"));
    EXPECT_TRUE(IsWindow(host.frame->m_hWnd));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_THAT(HookLog(), testing::ElementsAre("remote disconnect"));
}

} // namespace
