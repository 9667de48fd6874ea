// The responder and modal loops: answered and unanswered boxes, answers that do not fit, loops ended by
// posted messages and by scripts, and the watchdog.
#include "platform/win32/Responder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/Clock.h"
#include "platform/win32/Errors.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/RecordingWindow.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using win32::testing::HeadlessTest;
using win32::testing::RecordingClass;

namespace {

// Scripts the process-wide responder and checks what message boxes and modal loops make of it.
// Tests queue answers first, then open a box or run a loop, and afterwards inspect the result, the
// log and what is still pending. The loop tests use a RecordingClass window whose OnMessage
// handler changes a flag that the loop's condition reads. The last tests cover loops ended by a
// quit message or by the watchdog.
class ResponderTest : public HeadlessTest {
protected:
    win32::Responder& R = win32::GetResponder();
};

// Returns a readable placeholder when nothing is thrown, so a substring match fails with a clear
// text. Exceptions of other types pass through.
std::string ThrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const win32::UnansweredWaitError& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST_F(ResponderTest, MessageBoxesTakeTheQueuedAnswersInOrderAndAreLogged) {
    R.AnswerMessageBox(IDYES);
    // The expected word occurs in the second box's text; the first answer has no expectation and
    // fits by its button alone.
    R.AnswerMessageBox(IDCANCEL, "保存");
    EXPECT_EQ(MessageBox(nullptr, "Delete the floor?", "Confirm", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "是否保存修改?", "提示", MB_YESNOCANCEL), IDCANCEL);
    ASSERT_EQ(R.Log().size(), 2u);
    EXPECT_EQ(R.Log()[0].Request.Text, "Delete the floor?");
    EXPECT_EQ(R.Log()[0].Request.Caption, "Confirm");
    EXPECT_EQ(R.Log()[0].Request.Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(R.Log()[0].Result, IDYES);
    EXPECT_EQ(R.Log()[1].Request.Caption, "提示");
    EXPECT_EQ(R.Pending(), 0u);
}

TEST_F(ResponderTest, WhatThePersonDoesWhileABoxShowsRunsBeforeTheBoxReturns) {
    std::vector<std::string> order;
    // Runs inside MessageBox after Take has logged the wait, which is why the log already has one
    // entry here.
    R.AnswerMessageBox(IDOK, "Saved", [&] {
        order.push_back("looked");
        // The box is still waiting: its wait is logged, and nothing after it has run.
        EXPECT_EQ(R.Log().size(), 1u);
    });
    EXPECT_EQ(MessageBox(nullptr, "Saved.", "Info", MB_OK), IDOK);
    order.push_back("returned");
    EXPECT_THAT(order, ::testing::ElementsAre("looked", "returned"));
}

TEST_F(ResponderTest, AnUnansweredBoxFailsAtOnceWithItsText) {
    // GBK bytes of 错误 and 文件不存在, as the 8-bit code of the system writes them.
    const std::string text = ThrownText([] {
        MessageBox(nullptr, "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA", "\xB4\xED\xCE\xF3",
                   MB_OK | MB_ICONERROR);
    });
    EXPECT_THAT(text, HasSubstr("No answer queued for message box"));
    EXPECT_THAT(text, HasSubstr("\"错误\": \"文件不存在\""));
    // MB_OK is 0, so the flags consist of MB_ICONERROR alone, 0x10.
    EXPECT_THAT(text, HasSubstr("0x10"));
    ASSERT_EQ(R.Log().size(), 1u); // logged although unanswered
    EXPECT_FALSE(R.Log()[0].Answered);
}

TEST_F(ResponderTest, AnswersThatDoNotFitTheWaitAreScriptFaults) {
    // An MB_OK box has no Yes button. The answer is taken off the queue before it is checked, so
    // the next case starts with an empty queue.
    R.AnswerMessageBox(IDYES);
    EXPECT_THAT(ThrownText([] { MessageBox(nullptr, "Done.", "Info", MB_OK); }),
                HasSubstr("is not a button of"));
    R.AnswerMessageBox(IDOK, "Overwrite");
    EXPECT_THAT(ThrownText([] { MessageBox(nullptr, "Done.", "Info", MB_OK); }),
                HasSubstr("meant for a wait showing \"Overwrite\""));
    // Unlike the two before, this answer is of another kind than the wait, so it is not consumed
    // and can still serve the menu request below.
    R.AnswerPopupMenu(41058);
    EXPECT_THAT(ThrownText([] { MessageBox(nullptr, "Done.", "Info", MB_OK); }),
                HasSubstr("the next queued answer is for a popup menu"));
    win32::WaitRequest menu;
    menu.Kind = win32::WaitKind::PopupMenu;
    EXPECT_EQ(R.Ask(menu).Result, 41058);
}

TEST_F(ResponderTest, AFallbackAnswersWhatNoScriptForesaw) {
    R.Fallback = [](const win32::WaitRequest& r) -> std::optional<win32::Answer> {
        // Declining other kinds leaves them unanswered, so the dialog further down throws although
        // a fallback is set.
        if (r.Kind != win32::WaitKind::MessageBox) return std::nullopt;
        win32::Answer a;
        a.Result = (r.Flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
        return a;
    };
    EXPECT_EQ(MessageBox(nullptr, "Proceed?", "Q", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Note", "I", MB_OK), IDOK);
    win32::WaitRequest dialog;
    dialog.Kind = win32::WaitKind::CommonDialog;
    dialog.Detail = "open file";
    EXPECT_THROW(R.Ask(dialog), win32::UnansweredWaitError);
    // The same request now succeeds, because the queue is asked before the fallback.
    R.AnswerDialog(IDOK, "out/model.bld");
    EXPECT_EQ(R.Ask(dialog).Value, "out/model.bld");
}

constexpr UINT WM_END_MODAL = WM_USER + 1;

TEST_F(ResponderTest, AModalLoopEndsWhenAPostedMessageMeetsItsCondition) {
    RecordingClass rc;
    HWND dialog = rc.Create("dialog", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    bool closed = false;
    rc.OnMessage = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The handler only sets the flag; the loop ends when its condition is next evaluated.
        if (m == WM_END_MODAL) closed = true;
        return std::nullopt;
    };
    SetTimer(dialog, 1, 50, nullptr);
    PostMessage(dialog, WM_USER + 2, 0, 0);
    PostMessage(dialog, WM_END_MODAL, 0, 0);
    PostMessage(dialog, WM_USER + 3, 0, 0); // after the end: left for the outer loop
    win32::WaitRequest modal;
    modal.Caption = "Options";
    // No answer is queued for this loop and it still runs: a modal loop may go undriven, while a
    // message box may not.
    EXPECT_EQ(win32::RunModal(modal, [&] { return closed; }), win32::LoopEnd::Done);
    EXPECT_THAT(rc.Only(WM_USER + 2), ElementsAre("dialog WM_USER+2"));
    // The message posted after WM_END_MODAL is the one left, which shows that the condition is
    // tested between messages and not once the queue is empty.
    EXPECT_EQ(win32::QueuedMessageCount(), 1u);
    ASSERT_EQ(R.Log().size(), 1u);
    // The request was passed with its default kind, MessageBox, so RunModal must have set the kind
    // itself.
    EXPECT_EQ(R.Log()[0].Request.Kind, win32::WaitKind::ModalLoop);
    EXPECT_EQ(R.Log()[0].Request.Caption, "Options");
}

TEST_F(ResponderTest, AScriptActsInsideTheModalLoopLikeAUser) {
    RecordingClass rc;
    HWND dialog = rc.Create("dialog", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    int result = 0;
    rc.OnMessage = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The button release of the scripted click makes the result nonzero, which is the loop's
        // end condition.
        if (m == WM_LBUTTONUP) result = IDOK;
        if (m == WM_TIMER) MessageBox(dialog, "Time is up", "Timer", MB_OK);
        return std::nullopt;
    };
    // The sequence is: RunModal takes this script, the advance of 100 ms makes the timer due, the
    // WM_TIMER handler opens the box, the box takes the IDOK queued below, and then the click ends
    // the loop.
    R.DriveModal([&] {
        SetTimer(dialog, 1, 100, nullptr); // a box pops up inside the modal loop ...
        win32::Advance(100);
        win32::Click(dialog, win32::MouseButton::Left, 10, 10); // ... then the user presses OK
    });
    // Queued after the loop's script because the loop asks first; swapped, the box's answer would
    // stand at the front when the loop looks for its own.
    R.AnswerMessageBox(IDOK, "Time is up");
    win32::WaitRequest modal;
    modal.Caption = "Speed";
    EXPECT_EQ(win32::RunModal(modal, [&] { return result != 0; }), win32::LoopEnd::Done);
    EXPECT_EQ(result, IDOK);
    // Entry 0 is the modal loop and entry 1 the box opened inside it.
    ASSERT_EQ(R.Log().size(), 2u);
    EXPECT_EQ(R.Log()[1].Request.Text, "Time is up");
}

TEST_F(ResponderTest, NestedModalLoopsReturnToTheLoopBeneath) {
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    std::vector<std::string> order;
    bool innerDone = false, outerDone = false;
    rc.OnMessage = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER) return std::nullopt;
        order.push_back("msg " + std::to_string(wp));
        // This handler does not return until the inner loop has ended, so message 2 is dispatched
        // by the inner loop while message 1 is still being handled.
        if (wp == 1) {
            win32::LoopOptions inner;
            inner.Name = "inner";
            win32::SpinUntil([&] { return innerDone; }, inner);
            order.push_back("inner ended");
        }
        if (wp == 2) innerDone = true;
        if (wp == 3) outerDone = true;
        return 0;
    };
    PostMessage(w, WM_USER, 1, 0);
    PostMessage(w, WM_USER, 2, 0);
    PostMessage(w, WM_USER, 3, 0);
    win32::SpinUntil([&] { return outerDone; });
    // "inner ended" stands before "msg 3": once its own condition holds, the inner loop takes no
    // further message and leaves the third to the outer one.
    EXPECT_THAT(order, ElementsAre("msg 1", "msg 2", "inner ended", "msg 3"));
}

TEST_F(ResponderTest, QuitEndsAModalLoopAndStaysForTheMainLoop) {
    PostQuitMessage(3);
    // The condition can never hold, so only the quit message can end this loop.
    EXPECT_EQ(win32::SpinUntil([] { return false; }), win32::LoopEnd::Quit);
    MSG m;
    // GetMessage returns FALSE for WM_QUIT, with the exit code in wParam. The modal loop must
    // therefore leave the quit pending, or the main loop would never learn of it.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(ResponderTest, TheWatchdogEndsLoopsThatNothingDrives) {
    win32::LoopOptions idle;
    idle.Name = "modal form 'Layers'";
    try {
        // With no message or timer to wait for, the loop is reported as unable to end, without the
        // limit playing a part.
        win32::SpinUntil([] { return false; }, idle);
        FAIL() << "the loop should not end by itself";
    } catch (const win32::WatchdogError& e) {
        EXPECT_THAT(e.what(), HasSubstr("modal form 'Layers' cannot end"));
    }
    // A timer keeps it busy, but never ends it: the watchdog limit does.
    RecordingClass rc;
    HWND w = rc.Create("w", WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 1, 1000, nullptr);
    // Sixty timer periods of 1000 ms fit into this limit exactly.
    win32::SetWatchdogLimit(60000);
    const DWORD t0 = GetTickCount();
    try {
        win32::SpinUntil([] { return false; }, idle);
        FAIL() << "the loop should not end by itself";
    } catch (const win32::WatchdogError& e) {
        EXPECT_THAT(e.what(), HasSubstr("after its watchdog limit of 60000 ms"));
    }
    EXPECT_EQ(rc.Only(WM_TIMER).size(), 60u); // the 61st second is where waiting passed the limit
    // The clock has moved on to the 61st period although its timer message was not delivered: the
    // limit is exceeded at 61000 ms, not at 60000.
    EXPECT_EQ(GetTickCount() - t0, 61000u);
}

} // namespace
