/*
 * Turns script text into checked steps and plays them as input to two windows, the view for mouse
 * and keys and the frame for commands. ParseScript tests each step against the table of verbs and
 * fills its numbers and flags; Play indexes those without further checks, so it needs steps that
 * passed the parser. Play lets the window system catch up after a step before it starts the next,
 * and stops at the first failure it detects.
 */
#include "hosts/field-desktop/app/DesktopScript.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Window.h"

namespace desktop {

namespace {

struct Verb {
    const char* name;
    size_t numbers;  // numeric arguments first
    bool takesFlags; // then shift, ctrl, alt or right
    bool takesText;  // or one text argument
};

// A new verb needs a row here and a branch in Play; with the row alone it would parse and then do
// nothing. An example for drag is "drag 10 20 50 60 shift".
constexpr Verb kVerbs[] = {
    {"command", 1, false, false}, {"drag", 4, true, false},    {"dblclick", 2, true, false},
    {"click", 2, true, false},    {"key", 0, false, true},     {"menu", 3, false, false},
    {"wait", 1, false, false},    {"capture", 0, false, true},
};

// Keys by name; single letters and digits stand for themselves.
bool KeyCode(const std::string& name, int& vk) {
    static const std::pair<const char*, int> kNames[] = {
        {"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}, {"Left", VK_LEFT}, {"Right", VK_RIGHT},
        {"Up", VK_UP},         {"Down", VK_DOWN},    {"Home", VK_HOME}, {"Delete", VK_DELETE},
    };
    for (const auto& [text, code] : kNames)
        if (name == text) {
            vk = code;
            return true;
        }
    if (name.size() == 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        vk = VK_F1 + (name[1] - '1');
        return true;
    }
    // The virtual-key codes of capital letters and digits equal their characters, so no table is
    // needed; small letters are refused.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        vk = name[0];
        return true;
    }
    return false;
}

} // namespace

bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so that messages give the line's place in the text.
        ++number;
        // LoadScript reads in binary mode, so lines ending in CR LF still carry the CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        ScriptStep step;
        step.line = number;
        if (!(words >> step.verb) || step.verb[0] == '#') continue;
        for (std::string w; words >> w;)
            step.args.push_back(w);
        const std::string at = "line " + std::to_string(number) + ": " + step.verb + ": ";
        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs)
            if (step.verb == v.name) verb = &v;
        if (!verb) {
            error = "line " + std::to_string(number) + ": '" + step.verb + "' is not a step";
            return false;
        }
        if (step.args.size() < verb->numbers) {
            error = at + "needs " + std::to_string(verb->numbers) + " numbers";
            return false;
        }
        for (size_t i = 0; i < verb->numbers; ++i) {
            const std::string& a = step.args[i];
            int value = 0;
            auto [ptr, ec] = std::from_chars(a.data(), a.data() + a.size(), value);
            // The whole word has to be a number: "12px" stops early at ptr, "-3" fails the sign
            // test and a value too large for int sets ec.
            if (ec != std::errc() || ptr != a.data() + a.size() || value < 0) {
                error = at + "'" + a + "' is not a number of 0 or more";
                return false;
            }
            step.numbers.push_back(value);
        }
        // Words are split at white space, so the argument, such as the file of a capture, cannot
        // contain a space.
        if (verb->takesText && step.args.size() != 1) {
            error = at + "needs one argument";
            return false;
        }
        for (size_t i = verb->numbers; i < step.args.size() && !verb->takesText; ++i) {
            const std::string& a = step.args[i];
            if (!verb->takesFlags || !(a == "shift" || a == "ctrl" || a == "alt" || a == "right")) {
                error = at + "'" + a + "' is not taken here";
                return false;
            }
            step.shift |= a == "shift";
            step.ctrl |= a == "ctrl";
            step.alt |= a == "alt";
            step.right |= a == "right";
        }
        // The verb takes no numbers of its own, so the key code becomes numbers[0], where Play
        // looks for it.
        if (step.verb == "key") {
            int vk = 0;
            if (!KeyCode(step.args[0], vk)) {
                error = at + "'" + step.args[0] + "' is not a key";
                return false;
            }
            step.numbers.push_back(vk);
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": the script cannot be opened";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseScript(text.str(), steps, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void Deliver() {
    win32::Advance(0);
}

// Sets all three keys on every call, so down = false releases them whatever the step names.
// Without that closing call they would stay down for the steps that follow.
void ScriptPlayer::Modifiers(const ScriptStep& s, bool down) {
    win32::SetKeyState(VK_SHIFT, down && s.shift);
    win32::SetKeyState(VK_CONTROL, down && s.ctrl);
    win32::SetKeyState(VK_MENU, down && s.alt);
}

// A press soon after the last one would arrive as a double click: the clock first moves past that.
void ScriptPlayer::Press(int x, int y, bool right) {
    // Works in microseconds, while Advance takes milliseconds. With a double-click time of 500 and
    // 200 ms since the last press, 301000 us are left and the clock moves 302 ms, the extra one
    // covering the rounding down.
    const int64_t gapUs = (int64_t(GetDoubleClickTime()) + 1) * 1000;
    const int64_t since = win32::NowMicroseconds() - m_lastPressUs;
    if (since < gapUs) win32::Advance(static_cast<uint32_t>((gapUs - since) / 1000 + 1));
    win32::MouseMove(m_view, x, y);
    win32::MouseDown(m_view, right ? win32::MouseButton::Right : win32::MouseButton::Left, x, y);
    m_lastPressUs = win32::NowMicroseconds();
    Deliver();
}

bool ScriptPlayer::Play(const std::vector<ScriptStep>& steps, std::string& error) {
    for (const ScriptStep& s : steps) {
        const auto& n = s.numbers;
        const auto button = s.right ? win32::MouseButton::Right : win32::MouseButton::Left;
        if (s.verb == "command") {
            SendMessage(m_frame, WM_COMMAND, static_cast<WPARAM>(n[0]), 0);
        } else if (s.verb == "drag") {
            Modifiers(s, true);
            Press(n[0], n[1], s.right);
            constexpr int kSteps = 8;
            for (int i = 1; i <= kSteps; ++i) {
                // Multiplying before dividing makes the last move land exactly on the end point:
                // from 10 to 50 the places are 15, 20 ... 50.
                win32::MouseMove(m_view, n[0] + (n[2] - n[0]) * i / kSteps,
                                 n[1] + (n[3] - n[1]) * i / kSteps);
                Deliver();
            }
            win32::MouseUp(m_view, button, n[2], n[3]);
            Deliver();
            // Released after Deliver, so the queued mouse messages are handled with the keys still
            // down.
            Modifiers(s, false);
        } else if (s.verb == "click") {
            Modifiers(s, true);
            Press(n[0], n[1], s.right);
            win32::MouseUp(m_view, button, n[0], n[1]);
            Deliver();
            Modifiers(s, false);
        } else if (s.verb == "dblclick") {
            Modifiers(s, true);
            // Far enough from any earlier click that the first press is a single one.
            win32::Advance(GetDoubleClickTime() + 1);
            win32::DoubleClick(m_view, button, n[0], n[1]);
            // Recorded here because this branch bypasses Press, which needs the time to space the
            // next press.
            m_lastPressUs = win32::NowMicroseconds();
            Deliver();
            Modifiers(s, false);
        } else if (s.verb == "key") {
            // Keys go to the window with the focus, so the view has to take it first.
            SetFocus(m_view);
            win32::KeyPress(n[0]);
        } else if (s.verb == "menu") {
            // The user picks the command from the menu the right button opens (0 dismisses it).
            win32::GetResponder().AnswerPopupMenu(n[2]);
            // The answer is already waiting by now, so it is there whenever the menu opens during
            // the click.
            Press(n[0], n[1], true);
            win32::MouseUp(m_view, win32::MouseButton::Right, n[0], n[1]);
        } else if (s.verb == "wait") {
            win32::Advance(static_cast<uint32_t>(n[0]));
        } else if (s.verb == "capture") {
            std::string why;
            if (!m_capture(s.args[0], why)) {
                error = "line " + std::to_string(s.line) + ": capture: " + why;
                return false;
            }
        }
        Deliver();
        // An answer still waiting after the step means that its menu did not open; left there, it
        // could be given to a later one.
        if (win32::GetResponder().Pending() > 0) {
            error = "line " + std::to_string(s.line) + ": " + s.verb + ": the desktop never asked for " +
                    win32::GetResponder().DescribePending();
            return false;
        }
    }
    return true;
}

} // namespace desktop
