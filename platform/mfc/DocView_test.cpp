// Documents, views and frames of a multiple-document application: frames from a template, activation that
// tells the views, command routing view -> document -> frame -> application, new windows and splitter panes
// as views of one document, and everything freed exactly once when the frames close.
#include "platform/mfc/DocTemplate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/mfc/Afx.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/ModuleResources.h"
#include "platform/win32/testing/HeadlessTest.h"

using ::testing::ElementsAre;

namespace {

// Shared record of what the command handlers and activations did, in order; a test clears it
// before the step it checks.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
// Counted up by the destructors below, so a leak or a double delete shows as a wrong number. SetUp
// sets them back to zero.
int g_docsFreed = 0, g_viewsFreed = 0, g_framesFreed = 0;

// Each id is mapped in one class only, so the log shows how far a command travelled before it was
// handled.
constexpr UINT ID_VIEW_CMD = 32801, ID_DOC_CMD = 32802, ID_FRAME_CMD = 32803, ID_APP_CMD = 32804;

class CTestDoc : public CDocument {
    // The template makes the document from its runtime class, which takes DYNCREATE and not just
    // the DYNAMIC of the base.
    DECLARE_DYNCREATE(CTestDoc)
public:
    ~CTestDoc() override { ++g_docsFreed; }

protected:
    afx_msg void OnDocCmd() { Log().push_back("doc " + std::string(GetTitle())); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

// Each view paints itself in the colour of its place among its document's views.
class CColourView : public CView {
    DECLARE_DYNCREATE(CColourView)
public:
    ~CColourView() override { ++g_viewsFreed; }
    static COLORREF ColourOf(int index) {
        static const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(230, 200, 0)};
        // Index 4 starts again at the first colour; the four panes of a splitter get four
        // different ones.
        return colours[index % 4];
    }
    int Index() const {
        int i = 0;
        // GetNextView moves pos on, and i goes up only after a miss: for the second of two views,
        // the first pass compares the first view and the next pass returns 1.
        for (POSITION pos = GetDocument()->GetFirstViewPosition(); pos; ++i)
            if (GetDocument()->GetNextView(pos) == this) return i;
        return -1;
    }
    std::string Name() const {
        return std::string(GetDocument() ? GetDocument()->GetTitle() : "?") + "#" + std::to_string(Index());
    }
    void OnDraw(CDC* pDC) override {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(client, ColourOf(Index()));
    }
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override {
        (void)pActivateView;
        (void)pDeactiveView;
        Log().push_back(std::string(bActivate ? "activate " : "deactivate ") + Name());
        CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    }

protected:
    afx_msg void OnViewCmd() { Log().push_back("view " + Name()); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CColourView, CView)
BEGIN_MESSAGE_MAP(CColourView, CView)
ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
END_MESSAGE_MAP()

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    ~CChildFrame() override { ++g_framesFreed; }

protected:
    afx_msg void OnFrameCmd() { Log().push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
END_MESSAGE_MAP()

class CSplitFrame : public CChildFrame {
    DECLARE_DYNCREATE(CSplitFrame)
public:
    CSplitterWnd m_wndSplitter;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
        return m_wndSplitter.Create(this, 2, 2, CSize(10, 10), pContext);
    }
};
IMPLEMENT_DYNCREATE(CSplitFrame, CChildFrame)

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Test") {}

protected:
    afx_msg void OnAppCmd() { Log().push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_APP_CMD, OnAppCmd)
END_MESSAGE_MAP()

class MfcDocViewTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Log().clear();
        g_docsFreed = g_viewsFreed = g_framesFreed = 0;
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
        app.m_pMainWnd = main;
    }
    void TearDown() override {
        // A test that closed the main frame itself leaves m_pMainWnd null, and then there is
        // nothing to destroy.
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        HeadlessTest::TearDown();
    }
    CDocTemplate* AddTemplate(CRuntimeClass* frameClass) {
        // The constructor loads the menu and accelerators of id 1, so a test that wants them has
        // to add them before this call.
        auto* t = new CMultiDocTemplate(1, RUNTIME_CLASS(CTestDoc), frameClass, RUNTIME_CLASS(CColourView));
        app.AddDocTemplate(t);
        return t;
    }
    CDocument* Open(CDocTemplate* t, const char* title) {
        CDocument* doc = t->OpenDocumentFile(nullptr);
        if (doc) doc->SetTitle(title);
        return doc;
    }

    CTestApp app;
    CMDIFrameWnd* main = nullptr;
};

TEST_F(MfcDocViewTest, TwoDocumentsGiveTwoChildFramesAndSwitchingTellsTheViews) {
    CDocTemplate* t = AddTemplate(RUNTIME_CLASS(CChildFrame));
    CDocument* a = Open(t, "A");
    CDocument* b = Open(t, "B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::vector<CMDIChildWnd*> frames = main->GetChildFrames();
    ASSERT_EQ(frames.size(), 2u);
    CMDIChildWnd* frameB = main->MDIGetActive();
    ASSERT_NE(frameB, nullptr);
    EXPECT_EQ(frameB->GetActiveDocument(), b);
    // The order of GetChildFrames isn't relied on; A's frame is whichever isn't B's.
    CMDIChildWnd* frameA = frames[0] == frameB ? frames[1] : frames[0];
    EXPECT_EQ(main->GetActiveFrame(), frameB);
    EXPECT_EQ(frameA->GetActiveView()->GetParentFrame(), frameA);
    CString title;
    frameA->GetWindowText(title);
    EXPECT_EQ(title, "A");

    Log().clear();
    main->MDIActivate(frameA);
    // Both are #0 because each is the first view of its own document. The old view is told before
    // the new one.
    EXPECT_THAT(Log(), ElementsAre("deactivate B#0", "activate A#0"));
    EXPECT_EQ(main->MDIGetActive(), frameA);
}

TEST_F(MfcDocViewTest, CommandsPostedToTheMainFrameReachViewDocumentFrameAndApplicationInOrder) {
    CDocTemplate* t = AddTemplate(RUNTIME_CLASS(CChildFrame));
    Open(t, "A");
    struct Case {
        UINT Id;
        const char* HandledBy;
    };
    const Case cases[] = {
        {ID_VIEW_CMD, "view A#0"}, {ID_DOC_CMD, "doc A"}, {ID_FRAME_CMD, "frame"}, {ID_APP_CMD, "app"}};
    for (const Case& c : cases) {
        Log().clear();
        // A WM_COMMAND with zero in the high word and in lParam is what a menu choice sends.
        main->PostMessage(WM_COMMAND, c.Id, 0);
        win32::ProcessMessages();
        // A single entry also shows that the command stopped at its handler.
        EXPECT_THAT(Log(), ElementsAre(c.HandledBy)) << c.Id;
    }
}

TEST_F(MfcDocViewTest, NewWindowGivesTwoViewsOfOneDocumentAndClosingFreesEverythingOnce) {
    CDocTemplate* t = AddTemplate(RUNTIME_CLASS(CChildFrame));
    CDocument* a = Open(t, "A");
    Open(t, "B");
    // ID_WINDOW_NEW copies the active window, so A's has to be activated first. With just two
    // child frames, it is the back one whenever it isn't the front one.
    main->MDIActivate(main->GetChildFrames().front()->GetActiveDocument() == a
                          ? main->GetChildFrames().front()
                          : main->GetChildFrames().back());
    main->PostMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    win32::ProcessMessages();
    EXPECT_EQ(a->GetViewCount(), 2);
    EXPECT_EQ(main->GetChildFrames().size(), 3u);
    std::vector<CString> titles;
    for (CFrameWnd* f : a->GetFrames()) {
        CString s;
        f->GetWindowText(s);
        titles.push_back(s);
    }
    // With two windows on A the captions are numbered in view order; a lone window shows plain
    // "A", as the first test checks.
    EXPECT_THAT(titles, ElementsAre("A:1", "A:2"));

    // Closing one window of A keeps the document; closing its last closes it.
    a->GetFrames().back()->PostMessage(WM_CLOSE);
    win32::ProcessMessages();
    EXPECT_EQ(g_framesFreed, 1);
    EXPECT_EQ(g_viewsFreed, 1);
    EXPECT_EQ(g_docsFreed, 0);
    EXPECT_EQ(a->GetViewCount(), 1);
    // This closes the last view and deletes the document, so a must not be used below.
    a->GetFrames().front()->PostMessage(WM_CLOSE);
    win32::ProcessMessages();
    EXPECT_EQ(g_docsFreed, 1);
    EXPECT_EQ(g_viewsFreed, 2);
    EXPECT_EQ(main->GetChildFrames().size(), 1u);

    // The main frame takes the rest with it.
    main->PostMessage(WM_CLOSE);
    win32::ProcessMessages();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // B adds one of each: documents 1 + 1, views 2 + 1, frames 2 + 1.
    EXPECT_EQ(g_docsFreed, 2);
    EXPECT_EQ(g_viewsFreed, 3);
    EXPECT_EQ(g_framesFreed, 3);
    MSG quit;
    // Closing the main window has posted WM_QUIT; it is taken off the queue here so that it
    // doesn't stay behind.
    EXPECT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MfcDocViewTest, TheTemplatesAcceleratorsAndMenuServeItsWindowsUnderThePump) {
    win32::ModuleResources& res = win32::Resources(AfxGetInstanceHandle());
    res.Accelerators[1] = {{FVIRTKEY | FCONTROL, 'D', ID_VIEW_CMD}};
    res.Menus[1] = {{MF_STRING, 0, L"&View", {{MF_STRING, ID_VIEW_CMD, L"Fit", {}}}}};
    CDocTemplate* t = AddTemplate(RUNTIME_CLASS(CChildFrame));
    // With the resources gone again, the window opened below can get them only from the handles
    // the template already holds.
    res.Accelerators.erase(1);
    res.Menus.erase(1);
    ASSERT_NE(t->m_hAccelTable, nullptr);
    ASSERT_NE(t->m_hMenuShared, nullptr);

    Open(t, "A");
    // The main frame shows the menu of its active child.
    EXPECT_EQ(::GetMenu(main->m_hWnd), t->m_hMenuShared);
    main->MDIGetActive()->GetActiveView()->SetFocus();
    Log().clear();
    // Ctrl has to be down while D is pressed for the FCONTROL entry to match.
    win32::KeyDown(VK_CONTROL);
    win32::KeyPress('D');
    win32::KeyUp(VK_CONTROL);
    // WM_QUIT is handed out only once the queue holds nothing else, so Run handles the keys first
    // and then returns.
    PostQuitMessage(0);
    app.Run();
    EXPECT_THAT(Log(), ElementsAre("view A#0"));
}

TEST_F(MfcDocViewTest, ASplitterFrameSplitTwoByTwoShowsFourViewsOfOneDocumentInTheirOwnColours) {
    CDocTemplate* t = AddTemplate(RUNTIME_CLASS(CSplitFrame));
    CDocument* doc = Open(t, "S");
    auto* frame = dynamic_cast<CSplitFrame*>(main->MDIGetActive());
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(0, 0, 400, 300);
    CSplitterWnd& split = frame->m_wndSplitter;
    EXPECT_FALSE(split.SplitRow(5)); // under the minimum pane size
    ASSERT_TRUE(split.SplitRow(100));
    ASSERT_TRUE(split.SplitColumn(150));
    EXPECT_FALSE(split.SplitColumn(50)); // no third column
    EXPECT_EQ(doc->GetViewCount(), 4);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* view = dynamic_cast<CView*>(split.GetPane(r, c));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->GetDocument(), doc);
        }
    EXPECT_EQ(frame->GetActiveView(), split.GetPane(0, 0));

    win32::ProcessMessages();
    CRect client;
    split.GetClientRect(&client);
    const Picture pic = win32::CaptureClient(split);
    WritePng(::testing::TempDir() + "mfc_splitter.png", pic);
    const int bar = CSplitterWnd::kBarSize;
    struct Probe {
        int Row, Col, X, Y;
    };
    // The splits put the first row at y 0 to 99 and the first column at x 0 to 149, with a bar of
    // kBarSize after each. So (149, 99) is the last pixel of pane 0,0, and 150 + bar + 2 lies two
    // pixels past the left edge of the second column.
    const Probe probes[] = {{0, 0, 5, 5},
                            {0, 0, 149, 99},
                            {0, 1, 150 + bar + 2, 50},
                            {1, 0, 20, 100 + bar + 1},
                            {1, 1, client.Width() - 3, client.Height() - 3}};
    for (const Probe& p : probes) {
        auto* view = static_cast<CColourView*>(split.GetPane(p.Row, p.Col));
        // A view's index follows the order in which the panes joined the document, so the colour
        // is asked from the view and not worked out from row and column.
        const COLORREF c = CColourView::ColourOf(view->Index());
        EXPECT_EQ(pic.Pixel(p.X, p.Y), PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c)))
            << p.Row << "," << p.Col;
    }
    // The panes follow the frame.
    frame->MoveWindow(0, 0, 500, 350);
    CRect pane;
    split.GetPane(1, 1)->GetWindowRect(&pane);
    // GetWindowRect gives screen coordinates, while client is in the splitter's own.
    split.ScreenToClient(&pane);
    split.GetClientRect(&client);
    EXPECT_EQ(pane.right, client.right);
    EXPECT_EQ(pane.bottom, client.bottom);
    // The last column takes up the growth in width; the first is still 150 wide.
    EXPECT_EQ(pane.left, 150 + bar);
}

} // namespace
