// Standard controls driven by real input: buttons and modal results, check and radio buttons, edits with
// double-byte text, combo boxes and check lists answered through the responder, track bars, dialogs.
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace vcl {
namespace {

// Drives real control objects with simulated mouse and keyboard input and checks the state, events
// and return values that follow. Each test puts controls on the form that SetUp makes anew. Clicks
// go through ClickAt, which also runs the pending messages, while a test that presses keys or
// types outside a modal form calls ProcessMessages itself before checking. Whatever waits for a
// user (modal forms, the combo box's list, message boxes, dialogs) takes its reply from the shared
// responder, so the reply must be set up before the call that waits.
class ControlTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        form = CreateOwned<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
    }
    // Undoes SetUp in reverse order: the form goes while the base fixture is still up.
    void TearDown() override {
        form.reset();
        HeadlessTest::TearDown();
    }
    // The form is passed both as owner and as parent, so tests keep the plain pointer and never
    // delete it. Position and size are in the form's coordinates.
    template <class T> T* Put(int x, int y, int w, int h) {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(x, y, w, h);
        return c;
    }
    // x and y count from the corner of `c`, not of the form. Moving the clock on by 1000 first
    // keeps repeated clicks on one spot, as on the check box, well apart in time.
    void ClickAt(TWinControl* c, int x, int y) {
        win32::Advance(1000);
        win32::Click(c->Handle(), win32::MouseButton::Left, x, y);
        win32::ProcessMessages();
    }
    TOwnedPtr<TForm> form;
};

TEST_F(ControlTest, ButtonsSetTheModalResultByMouseKeyOrDialogKey) {
    auto* ok = Put<TButton>(10, 10, 75, 25);
    ok->ModalResult = mrOk;
    ok->Default = true;
    auto* cancel = Put<TButton>(100, 10, 75, 25);
    cancel->ModalResult = mrCancel;
    cancel->Cancel = true;
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    // Registered before ShowModal because that call does not return until a button sets the
    // result; the lambda acts while the form is up.
    win32::GetResponder().DriveModal([&] { win32::Click(ok->Handle(), win32::MouseButton::Left, 5, 5); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    // Space presses the focused button, so focus decides the result here, unlike Enter in the next
    // run.
    win32::GetResponder().DriveModal([&] {
        cancel->SetFocus();
        win32::KeyPress(VK_SPACE);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    win32::GetResponder().DriveModal([&] {
        cancel->SetFocus();
        win32::KeyPress(VK_RETURN); // Enter goes to the default button wherever the focus is
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    // The mouse click of the first run and Enter in the third; the Space of the second run went to
    // `cancel`, which has no handler.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlTest, CheckBoxesCycleAndRadioButtonsExcludeEachOther) {
    auto* check = Put<TCheckBox>(10, 10, 100, 17);
    check->AllowGrayed = true;
    std::vector<TCheckBoxState> states;
    // State is read inside the handler, so the list below also proves that the new state is set
    // before OnClick runs.
    check->OnClick = [&](TObject*) { states.push_back(check->State()); };
    auto* position = Put<TRadioButton>(10, 40, 100, 17);
    auto* direction = Put<TRadioButton>(10, 60, 100, 17);
    form->Show();
    for (int i = 0; i < 3; ++i)
        ClickAt(check, 3, 3);
    EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbChecked, cbGrayed, cbUnchecked}));
    ClickAt(position, 3, 3);
    EXPECT_TRUE(position->Checked());
    // Both radio buttons have the form as parent, and checking one clears the other without any
    // code in the test.
    ClickAt(direction, 3, 3);
    EXPECT_TRUE(direction->Checked());
    EXPECT_FALSE(position->Checked());
    direction->SetEnabled(false);
    // The button covers x 10 to 110 and y 60 to 77 of the form, so (15, 65) lies on it. The click
    // is sent to the form's handle because the button itself is disabled.
    ClickAt(form.get(), 15, 65); // over the disabled button: it gets nothing
    ClickAt(position, 3, 3);
    EXPECT_TRUE(position->Checked());
}

TEST_F(ControlTest, EditTypingKeepsDoubleByteCharactersWhole) {
    auto* edit = Put<TEdit>(10, 10, 120, 21);
    std::vector<std::string> changes;
    edit->OnChange = [&](TObject*) { changes.push_back(edit->Text()); };
    form->Show();
    edit->SetFocus();
    edit->SetText("光源");
    // Selection positions count bytes, not characters: the two characters take four bytes, so 4 is
    // the end of the text.
    edit->SetSelStart(4);
    win32::TypeText("ab");
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), "光源ab");
    // The caret goes from 6 to 5, 4 and then 2, since the last step crosses two bytes at once.
    // Backspace then removes bytes 0 and 1 together and leaves the caret at 0.
    win32::KeyPress(VK_LEFT);
    win32::KeyPress(VK_LEFT);
    win32::KeyPress(VK_LEFT); // over the whole second character
    win32::KeyPress(VK_BACK);
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), "源ab");
    EXPECT_EQ(edit->SelStart(), 0);
    edit->MaxLength = 4;
    edit->SetSelStart(2);
    // MaxLength counts bytes too. The text already fills its 4 bytes and nothing is selected, so
    // there is no room and the text stays as it was.
    edit->SetSelText("光x");
    EXPECT_EQ(edit->Text(), "源ab");
    // Selects the two bytes after position 2. Replacing them frees 2 bytes, which the double-byte
    // character uses up, so the "x" is dropped.
    edit->SetSelLength(2);
    edit->SetSelText("光x"); // replaces "ab"; only the whole character fits
    EXPECT_EQ(edit->Text(), "源光");
    edit->ReadOnly = true;
    win32::TypeText("z");
    win32::ProcessMessages();
    EXPECT_EQ(edit->Text(), "源光");
    // The first entry comes from SetText, so setting the text in code raises OnChange as typing
    // does.
    EXPECT_EQ(changes.front(), "光源");
}

TEST_F(ControlTest, ComboBoxListsAndCheckListsChooseLikeAUser) {
    auto* combo = Put<TComboBox>(10, 10, 120, 21);
    combo->Style = TComboBoxStyle::csDropDownList;
    for (const char* s : {"点光源", "整体光源", "平行光源"})
        combo->Items()->Add(s);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    // OnChange is already assigned here, yet the count below ends at 2: the pick from the list and
    // the Up key. Choosing an item in code raises no event.
    combo->SetItemIndex(0);
    form->Show();
    win32::Answer pick;
    pick.Kind = win32::WaitKind::PopupMenu;
    pick.Value = "平行光源";
    // The opened list waits like a popup menu, so its answer must be queued before the click that
    // opens it.
    win32::GetResponder().Queue(pick);
    ClickAt(combo, 5, 5);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "平行光源");
    win32::KeyPress(VK_UP);
    win32::ProcessMessages();
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, 2);
    // The request holds the items offered, each ended by a line break. It is still the last log
    // entry because the Up key changes the item without asking the responder.
    EXPECT_EQ(win32::GetResponder().Log().back().Request.Text, "点光源\n整体光源\n平行光源\n");

    auto* list = Put<TCheckListBox>(10, 50, 150, 100);
    for (const char* s : {"one", "two", "three"})
        list->Items()->Add(s);
    int ticks = 0;
    list->OnClickCheck = [&](TObject*) { ++ticks; };
    ClickAt(list, 40, 20); // the row, not its box: selects only
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_FALSE(list->Checked(1));
    // The click at x 5 falls in the box, whereas x 40 above was past it; y 20 is in row 1 and y 36
    // in row 2. The click also selects the row, which is why Space then toggles row 2.
    ClickAt(list, 5, 36); // the box of row 2
    EXPECT_TRUE(list->Checked(2));
    win32::KeyPress(VK_SPACE);
    win32::ProcessMessages();
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(ticks, 2);
    // Two items remain, with indexes 0 and 1, so index 2 must now throw.
    list->Items()->Delete(0);
    EXPECT_THROW(list->Checked(2), EListError);
}

TEST_F(ControlTest, TrackBarFollowsKeysAndClicksWithinItsRange) {
    // The channel is 100 pixels long and the range below spans 100 steps, so one pixel is one
    // step.
    auto* track = Put<TTrackBar>(10, 10, 30, 116);
    track->Orientation = TTrackBarOrientation::trVertical;
    track->SetRange(-50, 50);
    std::vector<int32_t> seen;
    track->OnChange = [&](TObject*) { seen.push_back(track->Position()); };
    form->Show();
    track->SetFocus();
    win32::KeyPress(VK_DOWN);
    win32::KeyPress(VK_NEXT);
    win32::KeyPress(VK_END);
    win32::ProcessMessages();
    ClickAt(track, 10, TTrackBar::ChannelMargin + 50); // the middle of the 100-pixel channel
    // From 0, Down adds 1, Page Down adds 2 and End jumps to the maximum. The click 50 pixels into
    // the channel gives -50 + 50 = 0.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 50, 0}));
    // The minimum lies at the top of a vertical bar, which is why Down raises the position.
    EXPECT_EQ(track->PositionToPixel(-50), TTrackBar::ChannelMargin);
    track->SetPosition(99);
    EXPECT_EQ(track->Position(), 50);
}

TEST_F(ControlTest, MessageBoxesAndDialogsAskTheResponder) {
    Application->Title = "Viewer";
    auto& r = win32::GetResponder();
    // Answers are given before the call that uses them, and the log keeps the requests in order:
    // entry 0 is ShowMessage, entry 1 is MessageDlg.
    r.AnswerMessageBox(IDOK);
    ShowMessage("Done");
    r.AnswerMessageBox(IDNO, "删除");
    EXPECT_EQ(MessageDlg("你确实要删除选中的光源吗？", TMsgDlgType::mtConfirmation,
                         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0),
              mrNo);
    EXPECT_EQ(r.Log()[0].Request.Caption, "Viewer");
    EXPECT_EQ(r.Log()[1].Request.Flags, MB_YESNO | MB_ICONQUESTION);

    TColorDialog colour(nullptr);
    colour.Color = clRed;
    r.AnswerDialog(IDOK, "$00FF00");
    EXPECT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color, clLime);
    r.AnswerDialog(IDOK, "", TColor{clBlue});
    EXPECT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color, clBlue);
    // The request carries the colour the dialog opened with, the lime of the first answer, not the
    // blue just chosen.
    EXPECT_EQ(r.Log().back().Request.Text, "$00FF00");
    r.AnswerDialog(IDCANCEL);
    EXPECT_FALSE(colour.Execute());
    EXPECT_EQ(colour.Color, clBlue);
    // A text that cannot be read as a colour counts as no answer and throws, rather than leaving
    // the old colour in place.
    r.AnswerDialog(IDOK, "green");
    EXPECT_THROW(colour.Execute(), win32::UnansweredWaitError);

    TFontDialog font(nullptr);
    // The fields are name, size, colour and style bits. Colour 255 has just the low byte set,
    // which is red; style 5 is 1 + 4, bold and underline.
    r.AnswerDialog(IDOK, "宋体,12,255,5");
    EXPECT_TRUE(font.Execute());
    EXPECT_EQ(font.Font()->Name(), "宋体");
    EXPECT_EQ(font.Font()->Size(), 12);
    EXPECT_EQ(font.Font()->Color(), clRed);
    EXPECT_EQ(font.Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
    r.AnswerDialog(IDOK, "宋体,0,0,0");
    EXPECT_THROW(font.Execute(), win32::UnansweredWaitError);
    // With no answer waiting, the call throws instead of blocking the test run.
    EXPECT_THROW(ShowMessage("nobody answers"), win32::UnansweredWaitError);
}

} // namespace
} // namespace vcl
