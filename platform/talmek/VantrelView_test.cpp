// The UI core's view pieces in a multiple-document application: window placement through the layout
// block's bytes, the views of a document by kind, window titles that follow the open windows, merged menus,
// session notices and the wait cursor.
#include "platform/talmek/VantrelView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/mfc/Afx.h"
#include "platform/talmek/UiHelpers.h"
#include "platform/win32/Input.h"
#include "platform/win32/Session.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;

namespace {

// Activation notes from the CLayoutView objects. The static outlives a single test, so SetUp
// empties it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class CLayoutDoc : public CDocument {
    DECLARE_DYNCREATE(CLayoutDoc)
};
IMPLEMENT_DYNCREATE(CLayoutDoc, CDocument)

class CPlainView : public CView {
    DECLARE_DYNCREATE(CPlainView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

class CLayoutView : public CVantrelView {
    DECLARE_DYNCREATE(CLayoutView)
public:
    void OnDraw(CDC*) override {}
    // Notes "on" or "off", then "a" and "d" for the views that are given or "-" for null, so "on
    // a-" is an activation with no view losing it.
    void OnActivateVantrelView(BOOL bActivate, CVantrelView* pActivated,
                               CVantrelView* pDeactivated) override {
        Log().push_back(std::string(bActivate ? "on " : "off ") + (pActivated ? "a" : "-") +
                        (pDeactivated ? "d" : "-"));
    }
};
IMPLEMENT_DYNCREATE(CLayoutView, CVantrelView)

class CTestApp : public CWinApp {};

// Gives each test its own application with an MDI main frame and a template whose windows are a
// CLayoutView inside a CMDIVantrelChildWnd.
class TalmekViewTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Log().clear();
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        app.m_pMainWnd = main;
        tmpl = new CMultiDocTemplate(1, RUNTIME_CLASS(CLayoutDoc), RUNTIME_CLASS(CMDIVantrelChildWnd),
                                     RUNTIME_CLASS(CLayoutView));
        app.AddDocTemplate(tmpl);
    }
    void TearDown() override {
        // The main frame has to go while the headless window system is still up, so the base
        // TearDown comes last.
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        HeadlessTest::TearDown();
    }
    // Opens a further frame on a document that is already open. The result is null when no frame
    // was made or its active view is not a CLayoutView.
    CLayoutView* NewWindow(CDocument* doc) {
        CFrameWnd* frame = tmpl->CreateNewFrame(doc, nullptr);
        if (!frame) return nullptr;
        // Activates the new frame's view, which GetActiveView on the next line relies on.
        tmpl->InitialUpdateFrame(frame, doc, TRUE);
        return dynamic_cast<CLayoutView*>(frame->GetActiveView());
    }
    // The frame's rectangle in its parent's client coordinates, the ones MoveWindow takes, so the
    // tests can compare the two directly.
    static CRect FrameRect(CView* view) {
        CRect r;
        CFrameWnd* frame = view->GetParentFrame();
        frame->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, ::GetParent(frame->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    CTestApp app;
    CMDIFrameWnd* main = nullptr;
    CDocTemplate* tmpl = nullptr;
};

TEST_F(TalmekViewTest, WindowPositionThroughBytesPutsANewFrameAtTheSamePlace) {
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CLayoutView*>(view_iterator<CLayoutView>(doc).operator*());
    ASSERT_NE(view, nullptr);
    // Left 30, top 40, width 310 and height 220 make the rectangle 30, 40, 340, 260 expected
    // below.
    view->GetParentFrame()->MoveWindow(30, 40, 310, 220);

    io::CBlock root(L"Editor3d");
    io::CBlock_func written(L"View");
    view->WriteWindowPosition(written);
    root << written;
    // The block goes through its bytes, so the test covers the stored form and not just the
    // objects in memory.
    const io::CBlock parsed = io::CBlock::FromBytes(root.ToBytes());
    io::CBlock_func read(L"View");
    parsed >> read;
    ASSERT_TRUE(parsed.GetStatus());

    CLayoutView* second = NewWindow(doc);
    ASSERT_NE(second, nullptr);
    // Checked beforehand, so that the match below can only come from ReadWindowPosition.
    EXPECT_NE(FrameRect(second), CRect(30, 40, 340, 260));
    second->ReadWindowPosition(read);
    EXPECT_EQ(FrameRect(second), CRect(30, 40, 340, 260));
}

TEST_F(TalmekViewTest, APlacementThatIsMissingOrDamagedLeavesTheFrameWhereItIs) {
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    CLayoutView* view = *view_iterator<CLayoutView>(doc);
    ASSERT_NE(view, nullptr);
    view->GetParentFrame()->MoveWindow(10, 10, 200, 150);
    const CRect before = FrameRect(view);

    // Wraps a placement made of the given integers in a "View" block; their order is show state,
    // left, top, right, bottom.
    auto placement = [](std::initializer_list<int32_t> ints) {
        io::CBlock_func p(CVantrelView::kPlacementName);
        for (int32_t v : ints)
            p << v;
        io::CBlock_func parent(L"View");
        parent << p;
        return parent;
    };
    io::CBlock_func wrongType(L"View");
    {
        io::CBlock_func p(CVantrelView::kPlacementName);
        // The second item is a floating-point number where an integer is wanted, so the placement
        // must be refused although it has five items.
        p << int32_t{1} << 2.5 << int32_t{0} << int32_t{100} << int32_t{100};
        wrongType << p;
    }
    const io::CBlock_func cases[] = {
        io::CBlock_func(L"View"),           // no placement
        placement({1, 0, 0, 100}),          // too few items
        placement({1, 50, 0, 20, 100}),     // right left of left
        placement({1, 0, 0, 100, 1 << 30}), // beyond any desktop
        placement({9, 0, 0, 100, 100}),     // no show state
        wrongType,
    };
    // The cases share one frame, which has to stay at 10, 10, 210, 160 throughout.
    for (const io::CBlock_func& c : cases) {
        view->ReadWindowPosition(c);
        EXPECT_EQ(FrameRect(view), before);
    }
}

TEST_F(TalmekViewTest, ViewIteratorAndWindowTitlesFollowTheOpenWindows) {
    CDocument* doc = tmpl->OpenDocumentFile(nullptr);
    doc->SetTitle("Model");
    CLayoutView* first = *view_iterator<CLayoutView>(doc);
    CLayoutView* second = NewWindow(doc);
    ASSERT_NE(second, nullptr);
    // A view of another kind in the same document is not one of its layout views.
    auto* plain = new CPlainView;
    CCreateContext context;
    // The context attaches the plain view to the document as it is created. Its parent is the main
    // frame, so it adds no document window of its own.
    context.m_pCurrentDoc = doc;
    ASSERT_TRUE(plain->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), main, 99, &context));

    std::vector<CLayoutView*> layout{view_iterator<CLayoutView>(doc), view_iterator<CLayoutView>()};
    EXPECT_THAT(layout, ElementsAre(first, second));
    // The default kind is CView, so the plain view counts as well: two layout views and one plain
    // view make 3.
    EXPECT_EQ(std::distance(view_iterator<>(doc), view_iterator<>()), 3);
    // With two frames open on the document the title carries the window's number; once the second
    // is closed it is plain "Model" again.
    EXPECT_EQ(GetFormattedWindowTitle(L"Lights", nullptr, nullptr, nullptr, second), L"Model:2 - Lights");
    EXPECT_EQ(GetFormattedWindowTitle(L"Lights", nullptr, nullptr, nullptr, nullptr), L"Lights");

    // Opening the windows has already logged activations, and the check below is about the switch
    // alone.
    Log().clear();
    main->MDIActivate(first->GetParentFrame());
    // The view that loses activation is told first, then the one that gains it, and both calls
    // name both views.
    EXPECT_THAT(Log(), ElementsAre("off ad", "on ad"));

    plain->DestroyWindow();
    second->GetParentFrame()->SendMessage(WM_CLOSE);
    layout.assign(view_iterator<CLayoutView>(doc), view_iterator<CLayoutView>());
    EXPECT_THAT(layout, ElementsAre(first));
    EXPECT_EQ(GetFormattedWindowTitle(L"Lights", nullptr, nullptr, nullptr, first), L"Model - Lights");
}

TEST_F(TalmekViewTest, MenuItemsAreCopiedWithTheirSubMenusAtTheIndex) {
    CMenu base, extra;
    ASSERT_TRUE(base.CreatePopupMenu());
    base.AppendMenu(MF_STRING, 1, "Fit");
    base.AppendMenu(MF_STRING, 2, "Spin");
    ASSERT_TRUE(extra.CreatePopupMenu());
    extra.AppendMenu(MF_STRING | MF_CHECKED, 10, "Pan");
    extra.AppendMenu(MF_SEPARATOR);
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING | MF_GRAYED, 11, "Top");
    // Detach hands the submenu's handle over to extra, so the local CMenu does not destroy it a
    // second time.
    extra.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "Views");

    // Index 1 puts the copies between "Fit" and "Spin"; the check mark, the separator and the
    // grayed state must come along.
    ASSERT_TRUE(InsertMenuItemsIntoBaseMenu(&base, &extra, 1));
    extra.DestroyMenu(); // the copy stands alone
    EXPECT_EQ(win32::DescribeMenu(base),
              "1\tFit\n10\tPan [checked]\n-\npopup\tViews\n  11\tTop [grayed]\n2\tSpin\n");
    EXPECT_FALSE(InsertMenuItemsIntoBaseMenu(&base, nullptr, 0));
}

TEST_F(TalmekViewTest, SessionChangesReachOnlyTheRegisteredWindow) {
    win32::testing::RecordingClass cls;
    HWND registered = cls.Create("registered", WS_POPUP, 0, 0, 10, 10);
    HWND other = cls.Create("other", WS_POPUP, 0, 0, 10, 10);
    std::vector<std::string> got;
    cls.OnMessage = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_WTSSESSION_CHANGE) got.push_back(cls.NameOf(h) + " " + std::to_string(w));
        return std::nullopt;
    };
    ASSERT_TRUE(TerminalServicesHelper::RegisterForWTSNotification(registered));
    EXPECT_EQ(win32::InjectSessionChange(WTS_REMOTE_DISCONNECT), 1);
    EXPECT_EQ(win32::InjectSessionChange(7), 0);
    // The queued notices are handled here, before got is looked at. One entry is expected, with 4
    // for WTS_REMOTE_DISCONNECT and nothing for code 7.
    win32::ProcessMessages();
    EXPECT_THAT(got, ElementsAre("registered 4"));
    EXPECT_TRUE(TerminalServicesHelper::UnRegister(registered));
    EXPECT_EQ(win32::InjectSessionChange(WTS_REMOTE_CONNECT), 0);
    (void)other;

    EXPECT_FALSE(TerminalServicesHelper::IsRemoteTerminal());
    // The helper is asked again after the flag changes and has to give the new state, not a
    // remembered answer.
    win32::Services().RemoteSession = true;
    EXPECT_TRUE(TerminalServicesHelper::IsRemoteTerminal());
}

TEST_F(TalmekViewTest, TheWaitCursorLastsForTheScope) {
    // A cursor other than the usual arrow is set first, so the last check shows that the earlier
    // cursor comes back and not a default one.
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    {
        CCursorRestorer wait;
        EXPECT_EQ(win32::CursorName(GetCursor()), "IDC_WAIT");
    }
    EXPECT_EQ(win32::CursorName(GetCursor()), "IDC_CROSS");
}

} // namespace
