// Actions and their clients, menu popups through the responder, and timers on the virtual clock.
#include "platform/vcl/ActnList.h"

#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

using ActionTest = win32::testing::HeadlessTest;

// Runs actions, menus, timers and notebooks against a headless window system, where input, menu
// choices and time are supplied by the test. Each test builds a form that owns its components, so
// the raw pointers from new need no delete. Clicks are posted and then pumped, popup answers are
// queued before the menu opens, and timers run only as the clock is moved on or a modal loop
// waits. The tests then compare the state seen by clients, the order of events and the elapsed
// time.
TEST_F(ActionTest, StateReachesEveryClientAndClicksExecute) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* list = new TActionList(form.get());
    auto* pan = new TAction(form.get());
    pan->SetActionList(list);
    pan->SetCaption("Pan");
    pan->SetImageIndex(19);
    int executed = 0;
    pan->OnExecute = [&](TObject*) { ++executed; };

    auto* control = new TCustomControl(form.get());
    control->SetParent(form.get());
    control->SetBounds(0, 0, 60, 20);
    // The caption and image were set before the link was made, so the two checks below cover the
    // first hand-over and not a change notice.
    control->SetAction(pan);
    auto* item = new TMenuItem(form.get());
    item->SetAction(pan);
    EXPECT_EQ(control->Caption(), "Pan");
    EXPECT_EQ(item->ImageIndex, 19);

    // From here on the links exist, so these values reach the control and the item through Change.
    pan->SetChecked(true);
    pan->SetHint("Moves the view");
    pan->SetCaption("Move");
    EXPECT_TRUE(item->Checked);
    EXPECT_EQ(item->Caption(), "Move");
    EXPECT_EQ(control->Caption(), "Move");
    EXPECT_EQ(control->Hint, "Moves the view");

    form->Show();
    win32::Click(control->Handle(), win32::MouseButton::Left, 5, 5);
    win32::ProcessMessages();
    item->Click();
    // One run came from the control's click and one from the item's.
    EXPECT_EQ(executed, 2);
    // The item clicked last, so it has replaced the control as the action component.
    EXPECT_EQ(pan->ActionComponent, item);

    pan->SetEnabled(false);
    EXPECT_FALSE(control->Enabled());
    EXPECT_FALSE(IsWindowEnabled(control->Handle()));
    EXPECT_FALSE(item->Enabled);
    item->Click();
    // TCustomAction::Execute stops at its Enabled test before any handler, so the count stays at
    // 2.
    EXPECT_FALSE(pan->Execute());
    EXPECT_EQ(executed, 2);

    pan->SetVisible(false);
    EXPECT_FALSE(control->Visible());
    EXPECT_FALSE(IsWindowVisible(control->Handle()));
    EXPECT_FALSE(item->Visible);
}

TEST_F(ActionTest, GroupsListsAndFreedActions) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* list = new TActionList(form.get());
    std::vector<TAction*> modes;
    for (int i = 0; i < 3; ++i) {
        auto* a = new TAction(form.get());
        // The names come out as ac0, ac1 and ac2, in the same order as their indexes in the list.
        a->SetName("ac" + std::to_string(i));
        a->SetActionList(list);
        a->SetGroupIndex(1);
        a->Category = "act";
        modes.push_back(a);
    }
    modes[0]->SetChecked(true);
    // Checking the third action must uncheck the first, as both have group index 1.
    modes[2]->SetChecked(true);
    EXPECT_FALSE(modes[0]->Checked());
    EXPECT_TRUE(modes[2]->Checked());
    EXPECT_EQ(list->ActionCount(), 3);
    EXPECT_EQ(modes[1]->Index(), 1);
    // The name differs in case on purpose, because FindAction ignores case.
    EXPECT_EQ(list->FindAction("AC1"), modes[1]);

    // The list sees executions first and may take them.
    std::vector<std::string> seen;
    list->OnExecute = [&](TBasicAction* a, bool& handled) {
        seen.push_back(a->Name());
        // Only the first action is taken by the list; for the others the flag goes back as false
        // and their own handler follows.
        handled = a == modes[0];
    };
    modes[1]->OnExecute = [&](TObject*) { seen.push_back("own"); };
    modes[0]->OnExecute = [&](TObject*) { seen.push_back("never"); };
    // Returns true because the list handled it, although the action's own handler is passed over.
    EXPECT_TRUE(modes[0]->Execute());
    EXPECT_TRUE(modes[1]->Execute());
    // The second action shows up twice, first from the list's handler and then from its own.
    EXPECT_EQ(seen, (std::vector<std::string>{"ac0", "ac1", "own"}));

    // A client outlives its action: it keeps its last state and clicks do nothing.
    auto* item = new TMenuItem(form.get());
    modes[1]->SetCaption("Turn");
    item->SetAction(modes[1]);
    // Freeing takes the action out of the list, from 3 entries to 2, and clears the item's link.
    // The pointer in modes[1] must not be used after this.
    modes[1]->Free();
    EXPECT_EQ(item->Action(), nullptr);
    EXPECT_EQ(item->Caption(), "Turn");
    item->Click();
    EXPECT_EQ(list->ActionCount(), 2);
}

TEST_F(ActionTest, PopupChoosesByCommandOrCaptionAndRefusesWhatCannotBeChosen) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* menu = new TPopupMenu(form.get());
    menu->SetName("pmViewer");
    // The form owns each item, while Add places it in the menu tree; the two relations are
    // separate.
    auto add = [&](TMenuItem* parent, const std::string& caption) {
        auto* i = new TMenuItem(form.get());
        i->SetCaption(caption);
        parent->Add(i);
        return i;
    };
    std::vector<std::string> clicked;
    auto* select = add(menu->Items(), "&Select");
    select->OnClick = [&](TObject*) { clicked.push_back("select"); };
    add(menu->Items(), "-");
    auto* views = add(menu->Items(), "Views");
    auto* ne = add(views, "North-east");
    ne->OnClick = [&](TObject*) { clicked.push_back("ne"); };
    auto* off = add(menu->Items(), "Off");
    off->Enabled = false;
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };

    auto& r = win32::GetResponder();
    // The answer has to be queued first, because Popup asks the responder for the choice before it
    // returns.
    r.AnswerPopupMenu(static_cast<int>(select->Command()));
    EXPECT_EQ(menu->Popup(10, 20), select);
    win32::Answer byCaption;
    byCaption.Kind = win32::WaitKind::PopupMenu;
    // Picks an item inside the Views submenu, so the search by caption has to go below the top
    // level.
    byCaption.Value = "North-east";
    r.Queue(byCaption);
    EXPECT_EQ(menu->Popup(10, 20), ne);
    // Answering 0 stands for closing the menu without a choice: Popup gives null and no click is
    // recorded, yet OnPopup still counts it as the third popup.
    r.AnswerPopupMenu(0);
    EXPECT_EQ(menu->Popup(10, 20), nullptr);
    EXPECT_EQ(clicked, (std::vector<std::string>{"select", "ne"}));
    EXPECT_EQ(popups, 3);
    // The logged text drops the ampersand, indents submenu items by two spaces and puts disabled
    // items in brackets.
    EXPECT_EQ(r.Log().back().Request.Text, "Select\n-\nViews\n  North-east\n[Off]\n");

    r.AnswerPopupMenu(static_cast<int>(off->Command()));
    EXPECT_THROW(menu->Popup(0, 0), win32::UnansweredWaitError);
    // An item that opens a submenu cannot be chosen itself, so this answer is refused like the
    // disabled one above.
    r.AnswerPopupMenu(static_cast<int>(views->Command()));
    EXPECT_THROW(menu->Popup(0, 0), win32::UnansweredWaitError);
    EXPECT_THROW(menu->Popup(0, 0), win32::UnansweredWaitError); // nobody answers
    EXPECT_EQ(menu->FindItem(ne->Command()), ne);

    // Items freed on their own leave their parent item.
    ne->Free();
    EXPECT_EQ(views->Count(), 0);
}

TEST_F(ActionTest, TimerFiresOnTheVirtualClock) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* timer = new TTimer(form.get());
    std::vector<DWORD> fired;
    // Times are taken relative to this reading, so the test does not depend on where the clock
    // starts.
    const DWORD start = GetTickCount();
    timer->SetInterval(360000);
    timer->SetOnTimer([&](TObject*) { fired.push_back(GetTickCount() - start); });
    // Stops one millisecond short of the interval; the next step of 1 reaches 360000 and fires the
    // first tick.
    win32::Advance(359999);
    EXPECT_TRUE(fired.empty());
    win32::Advance(1);
    win32::Advance(360000);
    EXPECT_EQ(fired, (std::vector<DWORD>{360000, 720000}));

    timer->SetEnabled(false);
    // Two full intervals pass while the timer is off, and the count must stay at 2.
    win32::Advance(720000);
    EXPECT_EQ(fired.size(), 2u);
    timer->SetInterval(100);
    timer->SetEnabled(true);
    // With an interval of 100, a step of 250 fires at 100 and 200, which brings the count from 2
    // to 4.
    win32::Advance(250);
    EXPECT_EQ(fired.size(), 4u);

    // Freeing the timer (with its owner) stops it for good.
    form.reset();
    win32::Advance(1000);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(ActionTest, TimerRunsInsideAModalLoopAndCanEndIt) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* timer = new TTimer(form.get());
    int ticks = 0;
    timer->SetInterval(50);
    timer->SetOnTimer([&](TObject*) {
        // The third tick sets the modal result, which ends ShowModal from inside a timer event.
        if (++ticks == 3) form->ModalResult = mrOk;
    });
    const DWORD start = GetTickCount();
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(ticks, 3);
    // Three ticks of 50 make 150. No Advance call is needed, as the modal loop moves the clock
    // itself.
    EXPECT_EQ(GetTickCount() - start, 150u);
}

TEST_F(ActionTest, NotebookShowsOnePageAtATime) {
    auto form = CreateOwned<TForm>(nullptr);
    auto* book = new TNotebook(form.get());
    book->SetParent(form.get());
    auto* position = book->AddPage("Position");
    auto* direction = book->AddPage("Direction");
    form->Show();
    EXPECT_EQ(book->ActivePage(), "Position");
    EXPECT_TRUE(IsWindowVisible(position->Handle()));
    EXPECT_FALSE(IsWindowVisible(direction->Handle()));
    // The page was added as "Direction", so this also checks that the lookup ignores case.
    book->SetActivePage("direction");
    EXPECT_EQ(book->PageIndex(), 1);
    EXPECT_FALSE(IsWindowVisible(position->Handle()));
    EXPECT_TRUE(IsWindowVisible(direction->Handle()));
    EXPECT_EQ(direction->BoundsRect(), book->ClientRect());
    EXPECT_THROW(book->SetActivePage("Colour"), EListError);
}

} // namespace
} // namespace vcl
