// Windows of the class library driven like a user drives them: injected mouse and keys reach the message
// map unpacked, paints show in the window's picture, popup menus are updated through the command routing
// before the responder picks an item, and the application's pump turns accelerator keys into commands.
#include "platform/mfc/Wnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/mfc/Afx.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/ModuleResources.h"
#include "platform/win32/System.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using win32::testing::HeadlessTest;

namespace {

// Probe windows append what their message-map handlers receive to a list, as text or as command
// ids, and the tests compare that list with the expected one in exact order. Injected keys and
// clicks and posted messages wait in the queue until ProcessMessages or the application's Run
// takes them out, while SendMessage calls the handler at once. Menu and accelerator tables are
// entered in the module's resources before a test and erased after it. The later window classes
// build on one command window and change a single step of its routing: CForwardingWnd asks another
// target first, and CMainWnd turns keys into commands before they are dispatched.
HBRUSH WhiteBrush() {
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// ---- A window that writes down what reaches its handlers ----------------------------------------------
class CProbeWnd : public CWnd {
public:
    std::vector<std::string> Log;
    // Left 20, top 30, right 60, bottom 50. The right and bottom edges are not filled, so the last
    // coloured pixel is 59,49.
    CRect Painted{20, 30, 60, 50};
    UINT PrivateMessage = 0;

    // The number is known only after RegisterWindowMessage has run, so the map names this variable
    // and the test must fill it before messages are routed.
    static UINT RegisteredId;

protected:
    // The flags are logged as a number: the left button counts 1 and Shift counts 4, so a Shift
    // click logs 5.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
        Log.push_back("down " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                      std::to_string(point.y));
    }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point) {
        Log.push_back("move " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                      std::to_string(point.y));
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT) {
        Log.push_back("key " + std::to_string(nChar) + " x" + std::to_string(nRepCnt));
    }
    // Passing the message on to CWnd is what lets a subclassed window's former procedure still see
    // WM_SIZE; the subclassing test relies on it.
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        Log.push_back("size " + std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
        CWnd::OnSize(nType, cx, cy);
    }
    afx_msg void OnPaint() {
        // The paint DC also validates the update region. Without one, WM_PAINT would keep coming
        // back.
        CPaintDC dc(this);
        dc.FillSolidRect(Painted, RGB(200, 0, 0));
        CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
        // The former pen is kept so that it can be selected again before the local pen is
        // destroyed; a pen must not be deleted while a DC still holds it.
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(0, 70);
        // LineTo leaves out its end point, so the line covers x from 0 to 99.
        dc.LineTo(100, 70);
        dc.SelectObject(old);
    }
    // The result is a value that default handling would not give, so a caller that gets 42 back
    // knows the handler's own result travelled through SendMessage.
    afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM lParam) {
        Log.push_back("private " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 42;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) {
        Log.push_back("registered " + std::to_string(wParam));
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};

UINT CProbeWnd::RegisteredId = 0;

// Messages without an entry here, such as key releases or WM_GETTEXTLENGTH, fall through to CWnd
// and leave no line in the log.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_PAINT()
ON_MESSAGE(WM_USER + 5, OnPrivate)
ON_REGISTERED_MESSAGE(CProbeWnd::RegisteredId, OnRegistered)
END_MESSAGE_MAP()

class MfcWindowTest : public HeadlessTest {};

// Follows one window through creation, input, direct messages, text and painting. The log is
// cleared after creation, so the long list further down holds input alone.
TEST_F(MfcWindowTest, InjectedInputReachesHandlersUnpackedAndPaintsShowInThePicture) {
    CProbeWnd::RegisteredId = RegisterWindowMessage("probe-message");
    CProbeWnd wnd;
    // The white class brush gives the background that the pixel checks expect outside the painted
    // parts.
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, WhiteBrush()), "Probe",
                             WS_POPUP | WS_VISIBLE, 10, 10, 120, 90, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
    // A popup without a border has a client area as large as the window, hence 120x90; type 0 is a
    // plain resize, neither minimized nor maximized.
    EXPECT_THAT(wnd.Log, ElementsAre("size 0 120x90"));
    wnd.Log.clear();
    // Keys go to the window with the focus, so without this the key lines would be missing from
    // the log.
    SetFocus(wnd);

    // Shift stays down through the click and the captured move, which adds 4 to the flags of both.
    win32::KeyDown(VK_SHIFT);
    win32::MouseDown(wnd, win32::MouseButton::Left, 30, 40);
    win32::ProcessMessages();
    // Without the capture, a move to x = -3 lies outside the window and would not be delivered to
    // it.
    wnd.SetCapture();
    win32::MouseMove(wnd, -3, 41); // a captured point left of the window stays negative
    win32::KeyUp(VK_SHIFT);
    win32::KeyPress('D');
    win32::ProcessMessages();
    ReleaseCapture();
    // Shift is key 16. The press first brings a move to its point with only Shift held (4), then
    // the button message (4 + 1 = 5). No button release is injected, so the captured move still
    // carries 5. 'D' is 68, and the two key releases log nothing.
    EXPECT_THAT(wnd.Log,
                ElementsAre("key 16 x1", "move 4 30,40", "down 5 30,40", "move 5 -3,41", "key 68 x1"));

    // The negative lParam shows that the value keeps its sign on the way to the handler.
    EXPECT_EQ(wnd.SendMessage(WM_USER + 5, 3, -4), 42);
    EXPECT_EQ(wnd.SendMessage(CProbeWnd::RegisteredId, 9), 7);
    EXPECT_THAT(wnd.Log, ::testing::Contains("private 3 -4"));

    // What the map leaves alone is the window's default handling.
    wnd.SetWindowText("Zoom \xe4\xb8\xad"); // UTF-8 in, the window keeps its own code page
    CString text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, "Zoom \xe4\xb8\xad");
    // "Zoom " is five bytes and the character two, which makes 7; the same text in UTF-8 would be
    // 8 bytes long.
    EXPECT_EQ(wnd.SendMessage(WM_GETTEXTLENGTH), 7); // GBK: two bytes for the character

    // Invalidate only marks the client area. The WM_PAINT that draws it is delivered by the
    // ProcessMessages call that follows, so the capture must come after both.
    wnd.Invalidate();
    win32::ProcessMessages();
    const Picture pic = win32::CaptureClient(wnd);
    ASSERT_FALSE(pic.Empty());
    EXPECT_EQ(pic.Pixel(20, 30), PixelRGB(200, 0, 0)); // the left and top edges are filled
    EXPECT_EQ(pic.Pixel(59, 49), PixelRGB(200, 0, 0));
    EXPECT_EQ(pic.Pixel(60, 49), PixelRGB(255, 255, 255)); // the right edge is not
    EXPECT_EQ(pic.Pixel(50, 70), PixelRGB(0, 0, 255));
    EXPECT_EQ(pic.Pixel(110, 80), PixelRGB(255, 255, 255));
    WritePng(::testing::TempDir() + "mfc_probe.png", pic);
}

// An object made with new that goes with its window, and a window of another class taken over.
class CSelfDeleting : public CWnd {
public:
    // The counter belongs to the test, since the object itself is gone by the time the count is
    // read.
    explicit CSelfDeleting(int& deleted) : m_deleted(deleted) {}
    ~CSelfDeleting() override { ++m_deleted; }
    // This is the last call a window object gets, after its window is destroyed, so nothing may
    // touch the object afterwards. It also means the object must come from new, never from the
    // stack.
    void PostNcDestroy() override { delete this; }

private:
    int& m_deleted;
};

// Covers three lifetimes: an object that deletes itself with its window, an object that takes over
// a foreign window, and the temporary object FromHandle hands out for a window that has none.
TEST_F(MfcWindowTest, ObjectsFollowTheirWindowsAndSubclassedWindowsKeepTheirProcedure) {
    int deleted = 0;
    auto* wnd = new CSelfDeleting(deleted);
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "temp", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // The handle is copied now because wnd dangles once DestroyWindow has returned.
    HWND h = wnd->m_hWnd;
    EXPECT_TRUE(wnd->DestroyWindow());
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);

    win32::testing::RecordingClass cls;
    HWND plain = cls.Create("plain", WS_POPUP, 0, 0, 40, 40);
    // The window was made without a CWnd, so FromHandle supplies a temporary one. Asking again
    // gives the same object, while the permanent lookup still finds nothing.
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);

    CProbeWnd probe;
    // From here the probe is the window's permanent object and its map sees messages first; those
    // it does not take go on to the procedure the window had before.
    ASSERT_TRUE(probe.SubclassWindow(plain));
    EXPECT_EQ(CWnd::FromHandle(plain), &probe);
    // Drops what the recording procedure logged during creation, so the checks below see only the
    // three calls that follow.
    cls.Log.clear();
    probe.SendMessage(WM_USER + 5, 1, 2);    // the map takes it
    probe.SendMessage(WM_USER + 6, 1, 2);    // the former procedure gets it
    ::MoveWindow(plain, 0, 0, 30, 20, TRUE); // both: the handler calls the default
    // WM_USER + 6 has no map entry and is therefore absent here; it turns up in the recording
    // class's log instead.
    EXPECT_THAT(probe.Log, ElementsAre("private 1 2", "size 0 30x20"));
    EXPECT_THAT(cls.Only(WM_USER + 6), ElementsAre("plain WM_USER+6"));
    EXPECT_THAT(cls.Only(WM_SIZE), ElementsAre("plain WM_SIZE"));
    EXPECT_THAT(cls.Only(WM_USER + 5), ::testing::IsEmpty());
    probe.DestroyWindow();
    // Destroying the window detaches the object, so the probe can go out of scope without holding
    // a dead handle.
    EXPECT_EQ(probe.m_hWnd, nullptr);

    HWND other = cls.Create("other", WS_POPUP, 0, 0, 40, 40);
    // This call makes a temporary object for the window, so the null expected after DestroyWindow
    // proves that the object is dropped along with the handle.
    ASSERT_NE(CWnd::FromHandle(other), nullptr);
    DestroyWindow(other);
    EXPECT_EQ(CWnd::FromHandle(other), nullptr);
}

// ---- Menus and command routing ------------------------------------------------------------------------
constexpr UINT ID_GRID = 41001, ID_AXES = 41002, ID_NOHANDLER = 41003, ID_RENAMED = 41004, ID_RADIO = 41005;

class CCommandWnd : public CWnd {
public:
    std::vector<UINT> Commands;
    // Read anew at each update, so changing it takes effect on the next menu or command without
    // any further call.
    bool AxesEnabled = false;

protected:
    afx_msg void OnGrid() { Commands.push_back(ID_GRID); }
    afx_msg void OnAxes() { Commands.push_back(ID_AXES); }
    // One handler serves the whole range, and the id it is given tells which command came.
    afx_msg void OnRange(UINT id) { Commands.push_back(id); }
    afx_msg void OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    afx_msg void OnUpdateAxes(CCmdUI* pCmdUI) { pCmdUI->Enable(AxesEnabled); }
    afx_msg void OnUpdateRenamed(CCmdUI* pCmdUI) { pCmdUI->SetText("Renamed"); }
    afx_msg void OnUpdateRadio(CCmdUI* pCmdUI) { pCmdUI->SetRadio(TRUE); }
    DECLARE_MESSAGE_MAP()
};

// ID_NOHANDLER has no entry, so the routing finds nobody for it and its menu item is grayed.
BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
ON_COMMAND(ID_GRID, OnGrid)
ON_COMMAND(ID_AXES, OnAxes)
ON_COMMAND_RANGE(ID_RENAMED, ID_RADIO, OnRange)
ON_UPDATE_COMMAND_UI(ID_GRID, OnUpdateGrid)
ON_UPDATE_COMMAND_UI(ID_AXES, OnUpdateAxes)
ON_UPDATE_COMMAND_UI(ID_RENAMED, OnUpdateRenamed)
ON_UPDATE_COMMAND_UI(ID_RADIO, OnUpdateRadio)
END_MESSAGE_MAP()

// A target that is no window: the owner forwards commands to it first.
class CDocLike : public CCmdTarget {
public:
    std::vector<UINT> Commands;

protected:
    afx_msg void OnNoHandler() { Commands.push_back(ID_NOHANDLER); }
    afx_msg void OnUpdateNoHandler(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDocLike, CCmdTarget)
ON_COMMAND(ID_NOHANDLER, OnNoHandler)
ON_UPDATE_COMMAND_UI(ID_NOHANDLER, OnUpdateNoHandler)
END_MESSAGE_MAP()

class CForwardingWnd : public CCommandWnd {
public:
    // Not owned: the document must live as long as commands are routed. While it is null, the
    // window behaves like its base class.
    CDocLike* Doc = nullptr;
    // Commands and their menu updates both pass through here, told apart by nCode, so this one
    // override redirects both. TRUE ends the search; otherwise the window's own map is tried.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (Doc && Doc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
        return CCommandWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

class MfcMenuTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // No item starts out checked or grayed, so any state seen when the popup opens was set by
        // the update pass.
        win32::Resources(AfxGetInstanceHandle()).Menus[4000] = {{MF_STRING,
                                                                 0,
                                                                 L"&View",
                                                                 {{MF_STRING, ID_GRID, L"&Grid", {}},
                                                                  {MF_STRING, ID_AXES, L"&Axes", {}},
                                                                  {MF_SEPARATOR, 0, L"", {}},
                                                                  {MF_STRING, ID_NOHANDLER, L"Nothing", {}},
                                                                  {MF_STRING, ID_RENAMED, L"Old name", {}},
                                                                  {MF_STRING, ID_RADIO, L"Radio", {}}}}};
    }
    void TearDown() override {
        win32::Resources(AfxGetInstanceHandle()).Menus.erase(4000);
        HeadlessTest::TearDown();
    }
};

// The update handlers run as the popup opens, the responder then picks, and the pick comes back as
// a WM_COMMAND that the window handles later.
TEST_F(MfcMenuTest, PopupItemsAreUpdatedThroughTheRoutingAndTheChosenCommandReachesItsHandler) {
    CCommandWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "cmd", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(4000));
    // The loaded menu is a bar with the single entry View; the items sit in the popup at position
    // 0.
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);

    // The answer must be queued before the menu opens, because TrackPopupMenu waits for a choice.
    win32::GetResponder().AnswerPopupMenu(ID_GRID);
    ASSERT_TRUE(popup->TrackPopupMenu(TPM_RIGHTBUTTON, 5, 5, &wnd));
    // Grid is checked by its handler, Axes is grayed because AxesEnabled is still false, Nothing
    // is grayed for want of a handler, and the fourth item shows its replaced text.
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Detail,
              "41001\t&Grid [checked]\n41002\t&Axes [grayed]\n-\n41003\tNothing [grayed]\n41004\tRenamed\n"
              "41005\tRadio [radio]\n");
    win32::ProcessMessages();
    EXPECT_THAT(wnd.Commands, ElementsAre(ID_GRID));

    // A disabled command that arrives anyway (an accelerator, a stale menu) is dropped.
    wnd.PostMessage(WM_COMMAND, ID_AXES, 0);
    win32::ProcessMessages();
    EXPECT_THAT(wnd.Commands, ElementsAre(ID_GRID));
    wnd.AxesEnabled = true;
    wnd.PostMessage(WM_COMMAND, ID_AXES, 0);
    wnd.PostMessage(WM_COMMAND, ID_RADIO, 0);
    win32::ProcessMessages();
    // Grid is left from the popup. The first Axes message added nothing; the second passes now
    // that the update handler enables it, and Radio arrives through the range entry.
    EXPECT_THAT(wnd.Commands, ElementsAre(ID_GRID, ID_AXES, ID_RADIO));
}

// With the document in the route, the item that is grayed for a plain command window comes up
// checked, and choosing it reaches the document.
TEST_F(MfcMenuTest, AnOnCmdMsgOverrideForwardsUpdatesAndCommandsToAnotherTarget) {
    CDocLike doc;
    CForwardingWnd wnd;
    wnd.Doc = &doc;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "fwd", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(4000));
    win32::GetResponder().AnswerPopupMenu(ID_NOHANDLER);
    ASSERT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(0, 0, 0, &wnd));
    EXPECT_THAT(win32::GetResponder().Log().back().Request.Detail, HasSubstr("41003\tNothing [checked]\n"));
    win32::ProcessMessages();
    EXPECT_THAT(doc.Commands, ElementsAre(ID_NOHANDLER));
    // The document answered TRUE, so the window's own map was never asked to handle the command.
    EXPECT_TRUE(wnd.Commands.empty());
}

// ---- The application's pump ---------------------------------------------------------------------------
constexpr UINT IDR_MAIN = 4025;

class CMainWnd : public CCommandWnd {
public:
    HACCEL m_hAccel = nullptr;
    // Runs before the message is dispatched. A key that matches the table is sent to this window
    // as WM_COMMAND, and TRUE then keeps the key itself from being dispatched as well.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (m_hAccel && ::TranslateAccelerator(m_hWnd, m_hAccel, pMsg)) return TRUE;
        return CCommandWnd::PreTranslateMessage(pMsg);
    }
};

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Test App") {}
};

class MfcAppTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        win32::Resources(AfxGetInstanceHandle()).Accelerators[IDR_MAIN] = {
            {FVIRTKEY | FCONTROL, 'D', ID_GRID}};
    }
    void TearDown() override {
        win32::Resources(AfxGetInstanceHandle()).Accelerators.erase(IDR_MAIN);
        HeadlessTest::TearDown();
    }

    // Ctrl+<key> typed into the focused child, then the pump runs until WM_QUIT.
    static void TypeCtrl(CWinApp& app, int key, bool shift = false) {
        win32::KeyDown(VK_CONTROL);
        if (shift) win32::KeyDown(VK_SHIFT);
        win32::KeyPress(key);
        if (shift) win32::KeyUp(VK_SHIFT);
        win32::KeyUp(VK_CONTROL);
        // Quit is posted before Run starts, yet the queued keys are handled first; Run then
        // returns the code given here, 3.
        PostQuitMessage(3);
        EXPECT_EQ(app.Run(), 3);
    }
};

// The keys go to the child, so the command reaching the main window shows that the pump offers a
// message to the parents of its target too.
TEST_F(MfcAppTest, CtrlDUnderThePumpBecomesTheTablesCommandAlsoWithAMergedTable) {
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    CMainWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr));
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(10, 10, 100, 100), &main, 7));
    // The focus sits in the child, which has no accelerator table of its own.
    child.SetFocus();

    LPCSTR name = MAKEINTRESOURCE(IDR_MAIN);
    main.m_hAccel = LoadAccelerators(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    ASSERT_NE(main.m_hAccel, nullptr);
    TypeCtrl(app, 'D');
    EXPECT_THAT(main.Commands, ElementsAre(ID_GRID));

    // A second table merged behind the first, as a library adds its keys to the program's.
    const ACCEL more[] = {{FVIRTKEY | FCONTROL | FSHIFT, 'E', ID_RADIO}};
    HACCEL extra = CreateAcceleratorTable(more, 1);
    // With a null buffer the call only returns the number of entries, here 1, which sizes the
    // vector for the real copy.
    std::vector<ACCEL> merged(static_cast<size_t>(CopyAcceleratorTable(main.m_hAccel, nullptr, 0)));
    CopyAcceleratorTable(main.m_hAccel, merged.data(), static_cast<int>(merged.size()));
    // Grows the list from 1 to 2 entries, and the extra table's only entry is copied into the new
    // last place.
    merged.resize(merged.size() + 1);
    CopyAcceleratorTable(extra, &merged.back(), 1);
    // Its entry has been copied into the vector, so the table is no longer needed.
    DestroyAcceleratorTable(extra);
    main.m_hAccel = CreateAcceleratorTable(merged.data(), static_cast<int>(merged.size()));
    main.Commands.clear();
    TypeCtrl(app, 'D');
    TypeCtrl(app, 'E', true);
    TypeCtrl(app, 'E'); // Ctrl+E alone is in neither table
    // Modifiers must match exactly: Ctrl+D gives the first command, Ctrl+Shift+E the second, and
    // Ctrl+E without Shift gives none.
    EXPECT_THAT(main.Commands, ElementsAre(ID_GRID, ID_RADIO));
    DestroyAcceleratorTable(main.m_hAccel);
}

// The caption is never passed to AfxMessageBox; it comes from the name CTestApp hands to CWinApp,
// which is why an application object must exist here.
TEST_F(MfcAppTest, MessageBoxesGoToTheResponderWithTheApplicationsName) {
    CTestApp app;
    win32::GetResponder().AnswerMessageBox(IDNO);
    EXPECT_EQ(AfxMessageBox("Save the view?", MB_YESNO), IDNO);
    const win32::WaitRequest& box = win32::GetResponder().Log().back().Request;
    EXPECT_EQ(box.Caption, "Test App");
    EXPECT_EQ(box.Text, "Save the view?");
}

} // namespace
