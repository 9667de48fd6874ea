// Scripts of user actions for the sample desktop, one step a line (README.md of this folder lists the
// verbs). Steps reach the view only as a user's would: injected mouse and keys, commands as the menus send
// them, the responder's answers to context menus, and time on the virtual clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace desktop {

struct ScriptStep {
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
    // Filled by the parser from the arguments.
    std::vector<int> numbers;
    bool shift = false, ctrl = false, alt = false, right = false;
};

// False with a message naming the line for a step it does not know or arguments that do not fit it.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);
bool LoadScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);

class ScriptPlayer {
public:
    // view: the window the pointer acts on; frame: the window commands go to; capture writes the view's
    // picture to a file and answers false with a message when it cannot.
    ScriptPlayer(HWND view, HWND frame, std::function<bool(const std::string&, std::string&)> capture)
        : m_view(view), m_frame(frame), m_capture(std::move(capture)) {}

    // Plays the steps in order; false with a message naming the line of the first that failed.
    bool Play(const std::vector<ScriptStep>& steps, std::string& error);

private:
    void Press(int x, int y, bool right);
    void Modifiers(const ScriptStep& s, bool down);

    HWND m_view;
    HWND m_frame;
    std::function<bool(const std::string&, std::string&)> m_capture;
    int64_t m_lastPressUs = -(int64_t(1) << 40);
};

// Lets the window system deliver whatever is queued.
void Deliver();

} // namespace desktop
