// The responder and the message box that asks it.
#include "platform/win32/Responder.h"

#include <cstdio>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/WindowSystem.h"

namespace win32 {

namespace {

// Answers waits from a queue that was filled beforehand. The Answer and Drive methods append to
// the queue, and Ask and TryAsk both go through Take, which tries the front answer, then Fallback,
// and logs the wait either way. MessageBox turns its arguments into a request, asks, runs the
// answer's script and returns its result. Matching works on the raw bytes of the texts; they are
// converted to UTF-8 only when a message is composed.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0x41 gives 1, 0xE6 gives 3. A continuation byte
        // such as 0x80 cannot start a sequence and gives 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Texts of the system code page read as UTF-8 in messages; text that already is UTF-8 stays as it is.
std::string Readable(const std::string& s) {
    // The GBK bytes CE C4 show the difference: CE announces a two-byte sequence, but C4 is no
    // continuation byte, so the text is converted.
    return ValidUtf8(s) ? s : AnsiToUtf8(s);
}

bool FitsButtons(UINT flags, int result) {
    // The mask removes icon and default-button bits, so MB_YESNO | MB_ICONQUESTION is judged as
    // MB_YESNO. A button set not listed here accepts no result.
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
        return result == IDOK;
    case MB_OKCANCEL:
        return result == IDOK || result == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return result == IDABORT || result == IDRETRY || result == IDIGNORE;
    case MB_YESNOCANCEL:
        return result == IDYES || result == IDNO || result == IDCANCEL;
    case MB_YESNO:
        return result == IDYES || result == IDNO;
    case MB_RETRYCANCEL:
        return result == IDRETRY || result == IDCANCEL;
    case MB_CANCELTRYCONTINUE:
        return result == IDCANCEL || result == IDTRYAGAIN || result == IDCONTINUE;
    default:
        return false;
    }
}

} // namespace

const char* WaitKindName(WaitKind kind) {
    switch (kind) {
    case WaitKind::MessageBox:
        return "message box";
    case WaitKind::CommonDialog:
        return "common dialog";
    case WaitKind::PopupMenu:
        return "popup menu";
    case WaitKind::ModalLoop:
        return "modal loop";
    }
    // Reached only by a value outside the enumeration.
    return "wait";
}

// Builds for example: message box "Info": "Done." [flags 0x10]. The caption is written even when
// empty, while empty detail, empty text and zero flags are left out.
std::string DescribeWait(const WaitRequest& r) {
    std::string s = WaitKindName(r.Kind);
    if (!r.Detail.empty()) s += " (" + Readable(r.Detail) + ")";
    s += " \"" + Readable(r.Caption) + "\"";
    if (!r.Text.empty()) s += ": \"" + Readable(r.Text) + "\"";
    if (r.Flags) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " [flags 0x%X]", r.Flags);
        s += buf;
    }
    return s;
}

void Responder::Queue(Answer answer) {
    FAnswers.push_back(std::move(answer));
}

void Responder::AnswerMessageBox(int result, std::string expect, std::function<void()> whileShown) {
    Answer a;
    a.Kind = WaitKind::MessageBox;
    a.Result = result;
    a.Expect = std::move(expect);
    // Take does not run the script; MessageBox does, once the answer has been accepted.
    a.Script = std::move(whileShown);
    Queue(std::move(a));
}

void Responder::AnswerDialog(int result, std::string value, std::any data, std::string expect) {
    Answer a;
    a.Kind = WaitKind::CommonDialog;
    a.Result = result;
    a.Value = std::move(value);
    a.Data = std::move(data);
    a.Expect = std::move(expect);
    Queue(std::move(a));
}

void Responder::AnswerPopupMenu(int commandId, std::string expect) {
    Answer a;
    a.Kind = WaitKind::PopupMenu;
    a.Result = commandId;
    a.Expect = std::move(expect);
    Queue(std::move(a));
}

// Result stays 0, since the script and not a button is what matters to a modal loop.
void Responder::DriveModal(std::function<void()> script, std::string expect) {
    Answer a;
    a.Kind = WaitKind::ModalLoop;
    a.Script = std::move(script);
    a.Expect = std::move(expect);
    Queue(std::move(a));
}

Answer Responder::Ask(const WaitRequest& request) {
    // Dereferencing is sound because Take, when an answer is required, either returns one or
    // throws.
    return *Take(request, true);
}

std::optional<Answer> Responder::TryAsk(const WaitRequest& request) {
    // Only a missing answer is tolerated: a queued one of the right kind that fails the check
    // still throws.
    return Take(request, false);
}

std::optional<Answer> Responder::Take(const WaitRequest& request, bool required) {
    WaitRecord record{request, 0, false};
    // Expect is a case-sensitive substring of text, caption or detail, compared byte for byte, so
    // it must be in the same encoding as the wait's texts.
    auto check = [&](const Answer& a) {
        if (!a.Expect.empty() && request.Text.find(a.Expect) == std::string::npos &&
            request.Caption.find(a.Expect) == std::string::npos &&
            request.Detail.find(a.Expect) == std::string::npos)
            throw UnansweredWaitError("The queued answer was meant for a wait showing \"" +
                                      Readable(a.Expect) + "\", but this one came: " + DescribeWait(request));
        if (request.Kind == WaitKind::MessageBox && !FitsButtons(request.Flags, a.Result))
            throw UnansweredWaitError("The queued answer " + std::to_string(a.Result) +
                                      " is not a button of " + DescribeWait(request));
    };
    // Only the front answer is considered. One of another kind stays queued, which keeps the
    // scripted order intact.
    if (!FAnswers.empty() && FAnswers.front().Kind == request.Kind) {
        Answer a = std::move(FAnswers.front());
        // Removed and logged before the check: an answer that does not fit is used up, and its
        // wait remains in the log with Answered false.
        FAnswers.pop_front();
        FLog.push_back(record);
        check(a);
        FLog.back().Result = a.Result;
        FLog.back().Answered = true;
        return a;
    }
    if (Fallback) {
        if (std::optional<Answer> a = Fallback(request)) {
            // The fallback need not fill in Kind, but its result is checked like a queued one.
            a->Kind = request.Kind;
            FLog.push_back(record);
            check(*a);
            FLog.back().Result = a->Result;
            FLog.back().Answered = true;
            return a;
        }
    }
    FLog.push_back(record);
    if (!required) return std::nullopt;
    // Naming the kind at the front shows that waits came in another order than the script
    // expected.
    if (!FAnswers.empty())
        throw UnansweredWaitError("No answer for " + DescribeWait(request) +
                                  "; the next queued answer is for a " + WaitKindName(FAnswers.front().Kind));
    throw UnansweredWaitError("No answer queued for " + DescribeWait(request));
}

// Lists entries front to back, for example: message box answer 1 for "Overwrite"; popup menu
// answer 0.
std::string Responder::DescribePending() const {
    std::string s;
    for (const Answer& a : FAnswers) {
        if (!s.empty()) s += "; ";
        s += std::string(WaitKindName(a.Kind)) + " answer " + std::to_string(a.Result);
        if (!a.Expect.empty()) s += " for \"" + Readable(a.Expect) + "\"";
    }
    return s;
}

void Responder::Clear() {
    FAnswers.clear();
    FLog.clear();
    // The fallback goes too, or it would go on answering waits after a reset.
    Fallback = nullptr;
}

Responder& GetResponder() {
    static Responder responder;
    return responder;
}

} // namespace win32

namespace win32::detail {

// Restores the watchdog limit as well, because a test may have lowered it for the whole process.
void ResetResponder() {
    GetResponder().Clear();
    SetWatchdogLimit(300000);
}

} // namespace win32::detail

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    win32::WaitRequest r;
    r.Kind = win32::WaitKind::MessageBox;
    r.Caption = caption ? caption : "Error";
    r.Text = text ? text : "";
    r.Flags = flags;
    r.Owner = owner;
    const win32::Answer a = win32::GetResponder().Ask(r);
    // By now the answer has left the queue and the wait is logged, so the script may open boxes of
    // its own, which take the following answers.
    if (a.Script) a.Script();
    return a.Result;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
    // Null is replaced before the conversion, so a missing caption becomes "Error" as in the
    // narrow version. The named strings keep the buffers alive during the call.
    const std::string narrowText = win32::FromWide(text ? text : L"");
    const std::string narrowCaption = win32::FromWide(caption ? caption : L"Error");
    return MessageBox(owner, narrowText.c_str(), narrowCaption.c_str(), flags);
}
