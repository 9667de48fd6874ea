// Script reading and playing.
#include "hosts/rebar-host/runner/HostScript.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Responder.h"
#include "platform/win32/WinRect.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowParts.h"

namespace rebarhost {

namespace {

// The number of arguments each verb takes (at least, at most).
const std::map<std::string, std::pair<size_t, size_t>> Verbs = {
    {"click", {1, 64}},  // X Y [left|right|middle] (client point of the active window), or a part's name
    {"tick", {1, 64}},   // NAME: the check box of a named part
    {"move", {2, 2}},    // X Y: the pointer moves there with no button down
    {"drag", {4, 5}},    // X1 Y1 X2 Y2 [button]
    {"wheel", {3, 3}},   // NOTCHES X Y
    {"key", {1, 1}},     // a virtual-key number or one letter or digit
    {"box", {1, 4}},     // RESULT [EXPECTED TEXT [FILE.png [client|screen]]]: the next message box
    {"capture", {1, 2}}, // FILE.png [client|screen]: the active window's picture
    {"close", {0, 0}},   // the window's close button in its frame
    {"expect", {1, 64}}, // PART [TEXT...]: the part is shown, and its text is TEXT (words joined by spaces)
    {"modal", {0, 1}},   // [CAPTION] ... "end": steps for the modal form the next step opens
    {"wait", {1, 1}},    // MS: the program runs on for that many milliseconds of its clock
};

bool IsWholeNumber(const std::string& T) {
    size_t i = T.size() > 1 && (T[0] == '-' || T[0] == '+') ? 1 : 0;
    if (i == T.size()) return false;
    for (; i < T.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(T[i]))) return false;
    return true;
}

// The words of a step from I on, joined by single spaces: names and texts may hold spaces.
std::string Joined(const TScriptStep& S, size_t I) {
    std::string text;
    for (size_t i = I; i < S.Args.size(); ++i)
        text += (i > I ? " " : "") + S.Args[i];
    return text;
}

// A click step names a part unless it starts with a number.
bool NamesAPart(const TScriptStep& S) {
    return !IsWholeNumber(S.Args[0]);
}

// The longest wait a step may ask for, in milliseconds: a minute.
constexpr int MaxWait = 60000;

int ParseInt(const TScriptStep& S, size_t I) {
    const std::string& t = S.Args.at(I);
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(t, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != t.size())
        throw EScriptError("line " + std::to_string(S.Line) + ": \"" + t + "\" is not a whole number");
    return v;
}

win32::MouseButton ParseButton(const TScriptStep& S, size_t I) {
    if (S.Args.size() <= I || S.Args[I] == "left") return win32::MouseButton::Left;
    if (S.Args[I] == "right") return win32::MouseButton::Right;
    if (S.Args[I] == "middle") return win32::MouseButton::Middle;
    throw EScriptError("line " + std::to_string(S.Line) + ": unknown button \"" + S.Args[I] + "\"");
}

} // namespace

std::vector<TScriptStep> ParseScript(const std::string& Text, const std::string& Name) {
    std::vector<std::vector<TScriptStep>*> stack;
    std::vector<TScriptStep> top;
    stack.push_back(&top);
    std::istringstream in(Text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        TScriptStep s;
        s.Line = number;
        if (!(words >> s.Verb) || s.Verb[0] == '#') continue;
        const auto fail = [&](const std::string& why) {
            throw EScriptError(Name + ": line " + std::to_string(number) + ": " + why);
        };
        std::string w;
        while (words >> w)
            s.Args.push_back(w);
        if (s.Verb == "end") {
            if (stack.size() == 1) fail("\"end\" without \"modal\"");
            stack.pop_back();
            continue;
        }
        const auto verb = Verbs.find(s.Verb);
        if (verb == Verbs.end()) fail("unknown step \"" + s.Verb + "\"");
        if (s.Args.size() < verb->second.first || s.Args.size() > verb->second.second)
            fail("\"" + s.Verb + "\" takes " + std::to_string(verb->second.first) + " to " +
                 std::to_string(verb->second.second) + " arguments");
        if (s.Verb == "click" && !NamesAPart(s) && (s.Args.size() < 2 || s.Args.size() > 3))
            fail("\"click\" at a point takes 2 or 3 arguments");
        if (s.Verb == "capture" && s.Args.size() == 2 && s.Args[1] != "client" && s.Args[1] != "screen")
            fail("\"capture\" takes \"client\" or \"screen\" after the file, not \"" + s.Args[1] + "\"");
        stack.back()->push_back(std::move(s));
        if (stack.back()->back().Verb == "modal") stack.push_back(&stack.back()->back().Nested);
        if (stack.size() > 16) fail("modal forms nested too deep");
    }
    if (stack.size() != 1) throw EScriptError(Name + ": \"modal\" without \"end\"");
    return top;
}

std::vector<TScriptStep> LoadScript(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) throw EScriptError(Path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().size() > (1 << 20)) throw EScriptError(Path + ": larger than 1 MiB");
    return ParseScript(text.str(), std::filesystem::path(Path).filename().string());
}

void WaitIdle() {
    win32::SpinUntil([] {
        MSG m;
        return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    });
}

void TScriptRunner::Drive(const std::vector<TScriptStep>& Steps, const std::string& Caption) {
    win32::GetResponder().DriveModal([this, Steps] { Run(Steps); }, win32::Utf8ToAnsi(Caption));
}

void TScriptRunner::Run(const std::vector<TScriptStep>& Steps) {
    const HWND self = Target();
    for (const TScriptStep& s : Steps) {
        // A nested form's steps run while the queue drains, so they may fail in the wait before a step.
        WaitIdle();
        if (!FError.empty()) break;
        try {
            Step(s);
        } catch (const std::exception& e) {
            if (FError.empty()) FError = e.what();
        }
    }
    WaitIdle();
    // A script that ends with its window still open (or fails) closes it, so the call always returns. The
    // close is only queued: the modal loop looks at its form's result before it takes another message, so
    // a form that the last step ended (its OK button) is not cancelled by the close.
    if (self && IsWindow(self) && IsWindowVisible(self)) PostMessage(self, WM_CLOSE, 0, 0);
}

HWND TScriptRunner::Target() const {
    return GetActiveWindow();
}

std::string TScriptRunner::OutPath(const std::string& Name) {
    const std::filesystem::path p = std::filesystem::path(FOutDir) / Name;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    return p.string();
}

// A named part of the window, or a control below it whose caption is the name (a button "确定").
win32::FoundPart TScriptRunner::FindPart(HWND Target, const TScriptStep& S) const {
    const std::string name = win32::Utf8ToAnsi(Joined(S, 0));
    if (std::optional<win32::FoundPart> found = win32::FindWindowPart(Target, name)) return *found;
    struct Search {
        std::string Name;
        HWND Found = nullptr;
    } search{name};
    EnumChildWindows(
        Target,
        [](HWND h, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            std::string text(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
            text.resize(static_cast<size_t>(GetWindowText(h, text.data(), static_cast<int>(text.size()))));
            if (text != s->Name || !IsWindowVisible(h)) return TRUE;
            s->Found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.Found)
        throw EScriptError("line " + std::to_string(S.Line) + ": no part \"" + Joined(S, 0) + "\" is shown");
    win32::FoundPart part;
    part.Window = search.Found;
    part.Part.Name = part.Part.Text = name;
    GetClientRect(search.Found, &part.Part.Rect);
    part.Part.Enabled = IsWindowEnabled(search.Found);
    return part;
}

void TScriptRunner::CaptureTo(HWND Target, const std::string& File, const std::string& Kind) {
    const std::string path = OutPath(File);
    WritePng(path, Kind == "screen"   ? win32::CaptureWindow(GetDesktopWindow())
                   : Kind == "client" ? win32::CaptureClient(Target)
                                      : win32::CaptureWindow(Target));
    FWritten.push_back(path);
}

void TScriptRunner::Step(const TScriptStep& S) {
    const HWND target = Target();
    if (!target) throw EScriptError("line " + std::to_string(S.Line) + ": no window is active");
    if ((S.Verb == "click" && NamesAPart(S)) || S.Verb == "tick") {
        // A named part: a toolbar button, a status panel, a tree node, a button ... in the active window.
        const win32::FoundPart found = FindPart(target, S);
        if (!found.Part.Enabled)
            throw EScriptError("line " + std::to_string(S.Line) + ": \"" + Joined(S, 0) + "\" is disabled");
        const RECT& r = S.Verb == "tick" ? found.Part.Box : found.Part.Rect;
        if (IsRectEmpty(&r))
            throw EScriptError("line " + std::to_string(S.Line) + ": \"" + Joined(S, 0) +
                               "\" has no check box");
        win32::MouseMove(found.Window, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        WaitIdle();
        win32::Click(found.Window, win32::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else if (S.Verb == "click") {
        win32::Click(target, ParseButton(S, 2), ParseInt(S, 0), ParseInt(S, 1));
    } else if (S.Verb == "move") {
        win32::MouseMove(target, ParseInt(S, 0), ParseInt(S, 1));
    } else if (S.Verb == "drag") {
        const win32::MouseButton b = ParseButton(S, 4);
        const int x1 = ParseInt(S, 0), y1 = ParseInt(S, 1), x2 = ParseInt(S, 2), y2 = ParseInt(S, 3);
        win32::MouseMove(target, x1, y1);
        win32::MouseDown(target, b, x1, y1);
        // In steps, as a hand moves, so that every mode sees the way and not only the end.
        for (int k = 1; k <= 8; ++k) {
            WaitIdle();
            win32::MouseMove(target, x1 + (x2 - x1) * k / 8, y1 + (y2 - y1) * k / 8);
        }
        WaitIdle();
        win32::MouseUp(target, b, x2, y2);
    } else if (S.Verb == "wheel") {
        win32::MouseWheel(target, ParseInt(S, 0) * WHEEL_DELTA, ParseInt(S, 1), ParseInt(S, 2));
    } else if (S.Verb == "key") {
        const std::string& k = S.Args[0];
        win32::KeyPress(k.size() == 1 ? static_cast<unsigned char>(std::toupper(k[0])) : ParseInt(S, 0));
    } else if (S.Verb == "box") {
        std::function<void()> look;
        if (S.Args.size() > 2) {
            // The picture of the window the box stands over, taken while it shows.
            const std::string file = S.Args[2], kind = S.Args.size() > 3 ? S.Args[3] : "";
            look = [this, file, kind] { CaptureTo(GetActiveWindow(), file, kind); };
        }
        win32::GetResponder().AnswerMessageBox(
            ParseInt(S, 0), S.Args.size() > 1 ? win32::Utf8ToAnsi(S.Args[1]) : "", std::move(look));
    } else if (S.Verb == "capture") {
        CaptureTo(target, S.Args[0], S.Args.size() > 1 ? S.Args[1] : "");
    } else if (S.Verb == "expect") {
        const std::optional<win32::FoundPart> found =
            win32::FindWindowPart(target, win32::Utf8ToAnsi(S.Args[0]));
        if (!found)
            throw EScriptError("line " + std::to_string(S.Line) + ": no part \"" + S.Args[0] + "\" is shown");
        const std::string text = Joined(S, 1);
        // Scripts are UTF-8; the windows show the system code page.
        const std::string shown = win32::AnsiToUtf8(found->Part.Text);
        if (S.Args.size() > 1 && shown != text)
            throw EScriptError("line " + std::to_string(S.Line) + ": \"" + S.Args[0] + "\" shows \"" + shown +
                               "\", not \"" + text + "\"");
    } else if (S.Verb == "close") {
        PostMessage(target, WM_CLOSE, 0, 0);
    } else if (S.Verb == "wait") {
        const int ms = ParseInt(S, 0);
        if (ms < 0 || ms > MaxWait)
            throw EScriptError("line " + std::to_string(S.Line) + ": a wait lasts 0 to " +
                               std::to_string(MaxWait) + " milliseconds");
        // A timer of the wait's own wakes the loop at the end, also when nothing else is going on.
        const int64_t end = win32::NowMicroseconds() + int64_t{ms} * 1000;
        const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(std::max(ms, 1)), nullptr);
        win32::LoopOptions options;
        options.Name = "script wait";
        win32::SpinUntil([end] { return win32::NowMicroseconds() >= end; }, options);
        KillTimer(nullptr, timer);
    } else if (S.Verb == "modal") {
        Drive(S.Nested, S.Args.empty() ? "" : S.Args[0]);
    }
}

} // namespace rebarhost
