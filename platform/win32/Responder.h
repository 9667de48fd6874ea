// The responder: the one place that answers whatever would wait for a person. Message boxes, common
// dialogs, popup menus and modal loops ask it instead of a user; tests and the sample hosts queue the
// answers in the order the waits will come. Every wait is logged with its text, caption and flags.
//
// A wait that finds no answer (and no fallback that takes it) throws win32::UnansweredWaitError naming the
// wait, so a test fails at once with the box's text instead of hanging on a dialog nobody can see.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

namespace win32 {

enum class WaitKind {
    MessageBox,   // Result: the IDOK ... IDCONTINUE of the pressed button
    CommonDialog, // Result: IDOK / IDCANCEL; Value and Data: what the user chose (file name, colour ...)
    PopupMenu,    // Result: the command id chosen, 0 when the menu was dismissed
    ModalLoop,    // Script: run once inside the loop, like the user acting on the modal window
};

const char* WaitKindName(WaitKind kind);

// What is waiting. Texts are as the caller gave them (system code page bytes).
struct WaitRequest {
    WaitKind Kind = WaitKind::MessageBox;
    std::string Caption;
    std::string Text;
    UINT Flags = 0;
    HWND Owner = nullptr;
    // Which dialog or menu ("open file", "colour", the menu's item texts ...), for logs and checks.
    std::string Detail;
};

struct Answer {
    WaitKind Kind = WaitKind::MessageBox;
    int Result = 0;
    std::string Value;
    std::any Data;
    // A modal loop's steps; for a message box, what the person does while the box shows, before pressing
    // the button (looks at the window behind it ...).
    std::function<void()> Script;
    // When not empty, the wait's text (or caption) must contain it; otherwise the answer was meant for
    // another wait and using it would hide a fault.
    std::string Expect;
};

struct WaitRecord {
    WaitRequest Request;
    int Result = 0;
    bool Answered = false;
};

class Responder {
public:
    // ---- Queueing answers, in the order the waits will come
    void Queue(Answer answer);
    void AnswerMessageBox(int result, std::string expect = {}, std::function<void()> whileShown = {});
    void AnswerDialog(int result, std::string value = {}, std::any data = {}, std::string expect = {});
    void AnswerPopupMenu(int commandId, std::string expect = {});
    void DriveModal(std::function<void()> script, std::string expect = {});

    // Answers waits that find no queued answer (sample hosts: "press the default button"); an empty
    // optional leaves the wait unanswered.
    std::function<std::optional<Answer>(const WaitRequest&)> Fallback;

    // ---- Asking
    // Takes the next answer for this wait; throws UnansweredWaitError when there is none or it does not fit.
    Answer Ask(const WaitRequest& request);
    // Like Ask, but a wait without a queued answer of its kind is logged and gets no answer.
    std::optional<Answer> TryAsk(const WaitRequest& request);

    const std::vector<WaitRecord>& Log() const { return FLog; }
    size_t Pending() const { return FAnswers.size(); }
    // Texts of the answers still queued, for a test that ends with answers left over.
    std::string DescribePending() const;
    void Clear();

private:
    std::optional<Answer> Take(const WaitRequest& request, bool required);

    std::deque<Answer> FAnswers;
    std::vector<WaitRecord> FLog;
};

Responder& GetResponder();

// How a wait is written in messages and logs: kind, caption and text in UTF-8.
std::string DescribeWait(const WaitRequest& request);

} // namespace win32

// Asks the responder. The answer must be one of the buttons the flags show (MB_YESNO allows IDYES and
// IDNO ...); anything else is a script fault and throws UnansweredWaitError.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
// The same for wide text, which the responder sees in the system code page.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags);
