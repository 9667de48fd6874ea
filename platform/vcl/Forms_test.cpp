// Forms, components and controls on the headless window system: ownership and teardown order, the modal
// loop and its results, events reaching handlers from real input, layout and exception handling.
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Menus.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

using win32::testing::HeadlessTest;

// Drives forms, controls, the application object and the screen through their own calls and
// through simulated input, then checks what reached the handlers and windows. The fixture points
// Journal at its own list, and the logging classes write their names there from their destructors,
// which makes teardown order visible. A modal test hands its script to DriveModal before it calls
// ShowModal, because that call does not return until the form ends. Input tests make a click or a
// move and then run win32::ProcessMessages before they check the outcome. Application and Screen
// are shared, so handlers and cursors set on them are removed again.
std::vector<std::string>* Journal = nullptr;

// Writes its name into the journal when it goes, and whether its parent still existed then.
class LoggedPanel : public TCustomControl {
public:
    LoggedPanel(TComponent* owner, const std::string& name) : TCustomControl(owner) { SetName(name); }
    ~LoggedPanel() override {
        // Name() can still be read here, since the base class parts are destroyed after this body.
        // Journal is null outside a running test, and then nothing is written.
        if (Journal) Journal->push_back(Name());
    }
};

class LoggedComponent : public TComponent {
public:
    LoggedComponent(TComponent* owner, const std::string& name) : TComponent(owner) { SetName(name); }
    ~LoggedComponent() override {
        if (Journal) Journal->push_back(Name());
    }
    // Holds the addresses of components that announced their end. They serve for comparison; the
    // objects behind them must not be used later.
    std::vector<TComponent*> Removed;

protected:
    void Notification(TComponent* c, TOperation op) override {
        // The base class runs first so that its own bookkeeping for the departing component is
        // done before the event is recorded.
        TComponent::Notification(c, op);
        if (op == opRemove) Removed.push_back(c);
    }
};

// Sets up the journal around the headless environment. The base SetUp comes first because the
// application is used right after it, and TearDown clears Journal before the base teardown, so a
// logging object destroyed that late finds null instead of the list.
class FormTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Journal = &FJournal;
        Application->Title = "Test";
    }
    void TearDown() override {
        Journal = nullptr;
        HeadlessTest::TearDown();
    }
    std::vector<std::string> FJournal;
};

// Four components belong to the form, so OnDestroy must report 4 before the first of them goes.
// Creation order is a, b, c, d and the journal must show d, c, b, a: ownership decides the order,
// even though b sits on a as its parent.
TEST_F(FormTest, OwnerFreesItsComponentsLastFirstAfterOnDestroy) {
    auto form = CreateOwned<TForm>(nullptr);
    form->OnDestroy = [&](TObject* sender) {
        // Everything the form owns is still there while OnDestroy runs.
        FJournal.push_back("OnDestroy:" + std::to_string(static_cast<TComponent*>(sender)->ComponentCount()));
    };
    auto* a = new LoggedPanel(form.get(), "a");
    a->SetParent(form.get());
    auto* b = new LoggedPanel(form.get(), "b");
    b->SetParent(a); // nested, owned by the form all the same
    new LoggedComponent(form.get(), "c");
    auto* d = new LoggedPanel(form.get(), "d");
    d->SetParent(form.get());
    form->Show();
    ASSERT_TRUE(IsWindow(b->Handle()));
    // The handle is copied now because b no longer exists once the form is reset, while the window
    // system can still be asked about the number.
    const HWND bh = b->Handle();

    // An outsider that asked to hear of d's end forgets it before d is gone.
    LoggedComponent watcher(nullptr, "watcher");
    d->FreeNotification(&watcher);

    form.reset();
    EXPECT_EQ(FJournal, (std::vector<std::string>{"OnDestroy:4", "d", "c", "b", "a"}));
    // One entry means that d announced its end once, although the watcher neither owns d nor is
    // owned by the form.
    ASSERT_EQ(watcher.Removed.size(), 1u);
    EXPECT_EQ(watcher.Removed[0], static_cast<TComponent*>(d));
    EXPECT_FALSE(IsWindow(bh));
    FJournal.clear();
}

// Owner and parent differ here: the panel is owned by a component that outlives the form it sits
// on. The form's end must destroy the panel and also take it off the owner's list (1 becomes 0),
// or the owner would later free it a second time.
TEST_F(FormTest, ChildrenOwnedElsewhereGoWithTheirParentAndLeaveTheirOwner) {
    LoggedComponent owner(nullptr, "owner");
    {
        auto form = CreateOwned<TForm>(nullptr);
        auto* p = new LoggedPanel(&owner, "p");
        p->SetParent(form.get());
        EXPECT_EQ(owner.ComponentCount(), 1);
    }
    EXPECT_EQ(FJournal, (std::vector<std::string>{"p"}));
    EXPECT_EQ(owner.ComponentCount(), 0);
    FJournal.clear();
}

TEST_F(FormTest, ComponentNamesAreUniquePerOwner) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    a->SetName("Button1");
    auto* b = new TComponent(&owner);
    // Names are compared without regard to case, so "button1" clashes with "Button1" under the
    // same owner. After the refusal b can still take another name, and FindComponent ignores case
    // as well.
    EXPECT_THROW(b->SetName("button1"), EComponentError);
    b->SetName("Button2");
    EXPECT_EQ(owner.FindComponent("BUTTON2"), b);
    EXPECT_EQ(b->ComponentIndex(), 1);
}

// One way to end a modal loop: Script runs while the loop is active and gets the form being shown,
// and Expected is what ShowModal must then return.
struct ModalCase {
    const char* Name;
    std::function<void(TForm&)> Script;
    TModalResult Expected;
};

// Runs each way of ending the loop on a fresh form. Setting the result directly or from a click
// handler returns that value, while Close, a posted WM_CLOSE and a quit message must all give
// mrCancel. Afterwards the form is hidden but its window still exists.
TEST_F(FormTest, ShowModalEndsWithTheScriptedResultAndCloseGivesCancel) {
    const std::vector<ModalCase> cases = {
        {"result set", [](TForm& f) { f.ModalResult = mrOk; }, mrOk},
        {"close method", [](TForm& f) { f.Close(); }, mrCancel},
        {"frame close", [](TForm& f) { PostMessage(f.Handle(), WM_CLOSE, 0, 0); }, mrCancel},
        {"quit", [](TForm&) { PostQuitMessage(0); }, mrCancel},
        {"posted later",
         [](TForm& f) {
             // The result comes from a handler run by the modal loop itself, not from the script,
             // so this case also shows that input is dispatched while the form is modal.
             f.OnClick = [&f](TObject*) { f.ModalResult = mrRetry; };
             const HWND h = f.Handle();
             win32::Click(h, win32::MouseButton::Left, 5, 5);
         },
         mrRetry},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = CreateOwned<TForm>(nullptr);
        form->SetCaption("Dialog");
        win32::GetResponder().DriveModal([&] { c.Script(*form); });
        EXPECT_EQ(form->ModalResult, mrNone);
        EXPECT_EQ(form->ShowModal(), c.Expected);
        EXPECT_FALSE(form->Visible());
        EXPECT_FALSE(IsWindowVisible(form->Handle()));
        MSG m;
        // Empties the queue so that a leftover message, such as a quit, cannot end the loop of the
        // next case early.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(FormTest, CloseQueryCanRefuseAndOnCloseCanKeepTheFormOpen) {
    auto form = CreateOwned<TForm>(nullptr);
    int asked = 0;
    // The first question makes asked 1, and 1 > 1 is false, so closing is refused; the second
    // makes it 2 and is accepted.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    std::vector<TModalResult> seen;
    // Records the result as OnClose sees it. The single mrCancel expected below shows two things:
    // the refused attempt never got as far as OnClose, and the result is already set when OnClose
    // runs.
    form->OnClose = [&](TObject* s, TCloseAction&) { seen.push_back(static_cast<TForm*>(s)->ModalResult); };
    win32::GetResponder().DriveModal([&] {
        form->Close(); // refused: the loop runs on
        PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(seen, (std::vector<TModalResult>{mrCancel}));
}

TEST_F(FormTest, ModalFormDisablesTheOtherWindowsUntilItEnds) {
    auto owner = CreateOwned<TForm>(nullptr);
    owner->Show();
    auto dialog = CreateOwned<TForm>(nullptr);
    // Both flags start as true, the opposite of what is expected, so the test also fails if the
    // script never runs.
    bool ownerEnabledInside = true;
    bool appEnabledInside = true;
    win32::GetResponder().DriveModal([&] {
        ownerEnabledInside = IsWindowEnabled(owner->Handle());
        appEnabledInside = IsWindowEnabled(Application->Handle());
        dialog->ModalResult = mrOk;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_FALSE(appEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
    EXPECT_TRUE(IsWindowEnabled(Application->Handle()));
    EXPECT_THROW(owner->ShowModal(), EInvalidOperation); // already visible
}

// Checks the order of events from construction to the running loop. OnCreate has run by the time
// CreateOwned returns, and OnShow runs while the window is still invisible, so a form maximised
// there first appears at full size.
TEST_F(FormTest, CreateShowAndMaximiseComeInOrder) {
    std::vector<std::string> events;
    struct Shown : TForm {
        Shown(std::vector<std::string>& e) : TForm(nullptr), Events(e) {
            // Assigning the handler inside the constructor is early enough, because OnCreate is
            // raised from AfterConstruction, when the constructors are done.
            OnCreate = [this](TObject*) { Events.push_back("create"); };
            OnShow = [this](TObject*) {
                Events.push_back(std::string("show visible=") + (IsWindowVisible(Handle()) ? "1" : "0"));
                SetWindowState(wsMaximized);
            };
        }
        std::vector<std::string>& Events;
    };
    auto form = CreateOwned<Shown>(events);
    EXPECT_EQ(events, (std::vector<std::string>{"create"}));
    win32::GetResponder().DriveModal([&] {
        events.push_back(IsZoomed(form->Handle()) ? "zoomed" : "normal");
        RECT r;
        GetWindowRect(form->Handle(), &r);
        // A maximised window covers the headless screen, hence 1280x1024 whatever size the form
        // had before.
        events.push_back(std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
        form->Close();
    });
    form->ShowModal();
    EXPECT_EQ(events, (std::vector<std::string>{"create", "show visible=0", "zoomed", "1280x1024"}));
    EXPECT_EQ(form->WindowState(), wsMaximized);
}

TEST_F(FormTest, ButtonsWithModalResultAndDialogKeysEndTheLoop) {
    // A control answering Enter and Escape like the default and cancel buttons.
    struct KeyButton : TCustomControl {
        KeyButton(TComponent* o, uint16_t k, TModalResult r) : TCustomControl(o), Key(k), Result(r) {}
        bool HandleDialogKey(uint16_t key) override {
            // Returning false leaves the key to other controls; true reports it as used. That is
            // how Escape gets past the focused ok button to the cancel button.
            if (key != Key) return false;
            ParentForm()->ModalResult = Result;
            return true;
        }
        uint16_t Key;
        TModalResult Result;
    };
    auto form = CreateOwned<TForm>(nullptr);
    auto* ok = new KeyButton(form.get(), VK_RETURN, mrOk);
    ok->SetParent(form.get());
    ok->SetBounds(10, 10, 80, 24);
    ok->TabStop = true;
    auto* cancel = new KeyButton(form.get(), VK_ESCAPE, mrCancel);
    cancel->SetParent(form.get());
    form->SetActiveControl(ok);
    win32::GetResponder().DriveModal([] { win32::KeyPress(VK_ESCAPE); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // The same form is shown a second time, so the mrCancel left from the first run must not end
    // this loop before Enter arrives.
    win32::GetResponder().DriveModal([] { win32::KeyPress(VK_RETURN); });
    EXPECT_EQ(form->ShowModal(), mrOk);
}

// A graphic control has no window of its own, so both clicks are sent to the panel's window and
// the library must find the control beneath. The graphic covers x 50 to 90 and y 30 to 50: a click
// at 5,6 stays with the panel, and one at 55,35 reaches the graphic as 5,5 after its origin is
// subtracted.
TEST_F(FormTest, MouseInputReachesWindowedAndGraphicControls) {
    auto form = CreateOwned<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 20, 200, 100);
    struct Graphic : TGraphicControl {
        using TGraphicControl::TGraphicControl;
    };
    auto* g = new Graphic(form.get());
    g->SetParent(panel);
    g->SetBounds(50, 30, 40, 20);
    std::vector<std::string> events;
    auto log = [&](const char* who) {
        // The returned handler is called after this lambda has ended, so who is captured by value;
        // events belongs to the test and may be held by reference.
        return [&events, who](TObject*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
            events.push_back(std::string(who) + (b == mbLeft ? " L " : " R ") + std::to_string(x) + "," +
                             std::to_string(y) + (s.Contains(ssShift) ? " shift" : ""));
        };
    };
    panel->OnMouseDown = log("panel");
    g->OnMouseDown = log("graphic");
    int clicks = 0;
    g->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    win32::Click(panel->Handle(), win32::MouseButton::Left, 5, 6);
    // Shift is down just around the second click, so the first entry must come without the "
    // shift" suffix.
    win32::SetKeyState(VK_SHIFT, true);
    win32::Click(panel->Handle(), win32::MouseButton::Left, 55, 35);
    win32::SetKeyState(VK_SHIFT, false);
    win32::ProcessMessages();
    EXPECT_EQ(events, (std::vector<std::string>{"panel L 5,6", "graphic L 5,5 shift"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormTest, ContextMenuOfAControlGoesThroughTheResponder) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* menu = new TPopupMenu(form.get());
    menu->SetName("pmTest");
    auto* item = new TMenuItem(form.get());
    item->SetCaption("&Zoom");
    int zoomed = 0;
    item->OnClick = [&](TObject*) { ++zoomed; };
    menu->Items()->Add(item);
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 100, 100);
    panel->PopupMenu = menu;
    form->Show();
    // The answer has to be prepared before the right click, because the menu is opened while that
    // message is handled. The choice is named by the item's command number.
    win32::GetResponder().AnswerPopupMenu(static_cast<int>(item->Command()));
    win32::Click(panel->Handle(), win32::MouseButton::Right, 30, 40);
    win32::ProcessMessages();
    EXPECT_EQ(zoomed, 1);
    EXPECT_EQ(menu->PopupComponent, panel);
    // The point is kept in screen coordinates, so the click position inside the panel is converted
    // before comparing.
    EXPECT_EQ(menu->PopupPoint, panel->ClientToScreen({30, 40}));
    // The logged text has the accelerator mark removed and ends each item with a line break, which
    // turns "&Zoom" into "Zoom\n".
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Text, "Zoom\n");
}

// Top and bottom take the full width, right takes what is left between them, and client gets the
// rest. With a client area of 490 by 360, for instance, the client control would span 0,30 to
// 450,340. The sizes passed along the stretched direction, such as the width 10 of top, are
// overridden.
TEST_F(FormTest, AlignedChildrenShareTheClientArea) {
    auto form = CreateOwned<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    form->Show();
    auto make = [&](TAlign a, int w, int h) {
        auto* c = new TCustomControl(form.get());
        c->SetBounds(0, 0, w, h);
        c->SetAlign(a);
        // The parent is set last, so the control already has its size and alignment when it joins
        // the layout.
        c->SetParent(form.get());
        return c;
    };
    auto* top = make(alTop, 10, 30);
    auto* bottom = make(alBottom, 10, 20);
    auto* right = make(alRight, 40, 10);
    auto* client = make(alClient, 1, 1);
    const TRect c = form->ClientRect();
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, c.Right, 30));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, c.Bottom - 20, c.Right, c.Bottom));
    EXPECT_EQ(right->BoundsRect(), Rect(c.Right - 40, 30, c.Right, c.Bottom - 20));
    EXPECT_EQ(client->BoundsRect(), Rect(0, 30, c.Right - 40, c.Bottom - 20));
    // The windows are where the controls say.
    RECT wr;
    GetWindowRect(client->Handle(), &wr);
    const TPoint o = form->ClientOrigin();
    EXPECT_EQ(wr.left - o.X, 0);
    EXPECT_EQ(wr.top - o.Y, 30);
    // Resizing the form lays them out again; hiding one gives its room to the others.
    form->SetBounds(0, 0, 600, 400);
    EXPECT_EQ(client->Width(), form->ClientWidth() - 40);
    top->Hide();
    EXPECT_EQ(client->Top(), 0);
}

TEST_F(FormTest, ExceptionsInHandlersAreShownAndTheLoopGoesOn) {
    auto form = CreateOwned<TForm>(nullptr);
    form->OnClick = [](TObject*) { throw EConvertError("'x' is not a number"); };
    form->Show();
    win32::GetResponder().AnswerMessageBox(IDOK, "not a number");
    win32::Click(form->Handle(), win32::MouseButton::Left, 3, 3);
    win32::ProcessMessages();
    const auto& last = win32::GetResponder().Log().back();
    // The message box adds a full stop to the exception text, while OnException below receives the
    // message unaltered. The caption is the application title set by the fixture.
    EXPECT_EQ(last.Request.Text, "'x' is not a number.");
    EXPECT_EQ(last.Request.Caption, "Test");
    EXPECT_TRUE(last.Request.Flags & MB_ICONSTOP);

    std::string seen;
    Application->OnException = [&](TObject*, const Exception& e) { seen = e.Message; };
    win32::Advance(1000); // not a double click
    win32::Click(form->Handle(), win32::MouseButton::Left, 3, 3);
    win32::ProcessMessages();
    // The handler refers to a local variable and the application outlives this test, so it must be
    // removed before the function ends.
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "'x' is not a number");
}

TEST_F(FormTest, ReleaseFreesTheFormAfterTheCurrentMessage) {
    // The form frees itself here, so it is held by a plain pointer; an owning one would delete it
    // again. After the messages are processed the pointer must not be used, which is why the
    // window handle is saved beforehand.
    auto* form = Create<TForm>(nullptr);
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    form->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    form->Show();
    const HWND h = form->Handle();
    PostMessage(h, WM_CLOSE, 0, 0);
    win32::ProcessMessages();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(FormTest, ApplicationHandleCanBeLentAndGivenBack) {
    const HWND own = Application->Handle();
    WNDCLASSEX wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "HostWindow";
    RegisterClassEx(&wc);
    const HWND host = CreateWindowEx(0, "HostWindow", "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                     nullptr, nullptr, nullptr);
    Application->SetHandle(host);
    auto form = CreateOwned<TForm>(nullptr);
    EXPECT_EQ(GetParent(form->Handle()), host); // forms belong to the application's window
    // The form goes while the host window is still in place, and after that the application gets
    // its own window back for the tests that follow.
    form.reset();
    Application->SetHandle(own);
    EXPECT_EQ(Application->Handle(), own);
}

// One call of Idle updates the action once. Moving onto the panel publishes the part of its hint
// after the bar, and moving onto the bare form, which has no hint, publishes an empty one.
TEST_F(FormTest, IdleUpdatesActionsAndHintFollowsTheMouse) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* list = new TActionList(form.get());
    auto* action = new TAction(form.get());
    action->SetActionList(list);
    int updates = 0;
    action->OnUpdate = [&](TObject*) { ++updates; };
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 50, 50);
    panel->Hint = "Pan|Moves the view";
    std::vector<std::string> hints;
    Application->OnHint = [&](TObject*) { hints.push_back(Application->Hint()); };
    form->Show();
    Application->Idle();
    EXPECT_EQ(updates, 1);
    win32::MouseMove(panel->Handle(), 10, 10);
    win32::ProcessMessages();
    win32::MouseMove(form->Handle(), 100, 100);
    win32::ProcessMessages();
    Application->OnHint = nullptr;
    Application->CancelHint();
    EXPECT_EQ(hints, (std::vector<std::string>{"Moves the view", ""}));
}

// Covers standard numbers, a number registered by the program, and the screen-wide cursor that
// takes precedence over the panel's own.
TEST_F(FormTest, ScreenCursorsByNumber) {
    EXPECT_EQ(win32::CursorName(Screen->Cursors(crHSplit)), "HSPLIT");
    EXPECT_EQ(win32::CursorName(Screen->Cursors(crDefault)), "IDC_ARROW");
    const HCURSOR mine = LoadCursor(nullptr, "ROTATE");
    Screen->SetCursors(5, mine);
    EXPECT_EQ(Screen->Cursors(5), mine);
    auto form = CreateOwned<TForm>(nullptr);
    form->SetBounds(0, 0, 200, 200);
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 100, 100);
    panel->Cursor = 5;
    form->Show();
    win32::MouseMove(panel->Handle(), 20, 20);
    win32::ProcessMessages();
    EXPECT_EQ(win32::CurrentCursor(), mine);
    Screen->SetCursor(crHourGlass);
    // The pointer moves by one pixel so that the cursor is chosen anew after the screen-wide
    // override was set.
    win32::MouseMove(panel->Handle(), 21, 20);
    win32::ProcessMessages();
    EXPECT_EQ(win32::CursorName(win32::CurrentCursor()), "IDC_WAIT");
    // The screen is shared between tests, so the override and the registered number are both
    // withdrawn.
    Screen->SetCursor(crDefault);
    Screen->SetCursors(5, nullptr);
    EXPECT_EQ(Screen->Width(), 1280);
}

TEST_F(FormTest, IconFilesAreCheckedBeforeUse) {
    // Builds the smallest icon file: a 6-byte header, one 16-byte directory entry, and image bytes
    // from offset 22. The size and offset fields are written lowest byte first. With 40 image
    // bytes the total is 22 + 40 = 62, which the valid case uses exactly.
    auto icon = [](uint8_t w, uint32_t size, uint32_t offset, size_t total) {
        std::string b(total, '\0');
        b[2] = 1;
        b[4] = 1;
        b[6] = static_cast<char>(w);
        b[7] = static_cast<char>(w);
        for (int i = 0; i < 4; ++i) {
            b[14 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
            b[18 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
        }
        return b;
    };
    TIcon ok;
    ok.LoadFromBytes(icon(32, 40, 22, 62));
    EXPECT_EQ(ok.Width(), 32);
    EXPECT_EQ(ok.ImageCount(), 1);
    TIcon bad;
    EXPECT_THROW(bad.LoadFromBytes(icon(32, 41, 22, 62)), EInvalidGraphic);          // runs past the end
    // In 32 bits 0xFFFFFFF0 + 40 wraps round to 24, which is below 62, so a check done by plain
    // 32-bit addition would accept this entry.
    EXPECT_THROW(bad.LoadFromBytes(icon(32, 40, 0xFFFFFFF0u, 62)), EInvalidGraphic); // offset wraps
    EXPECT_THROW(bad.LoadFromBytes(std::string("BM", 2)), EInvalidGraphic);
    EXPECT_THROW(bad.LoadFromFile("/nonexistent/x.ico"), EInvalidGraphic);
    EXPECT_THROW(bad.LoadFromFile(::testing::TempDir()), EInvalidGraphic); // a folder
    // After all the refused loads the icon must still be empty: a failed load leaves nothing
    // behind.
    EXPECT_TRUE(bad.Empty());
}

} // namespace
} // namespace vcl
