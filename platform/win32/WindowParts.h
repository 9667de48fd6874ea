// Named parts of windows that are not windows themselves: the buttons of a toolbar, the panels of a status
// bar, the nodes of a tree. A control that draws such parts publishes them, as it would for a screen reader,
// so that scripts and tests can find a button by its name and act on it with ordinary input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace win32 {

struct WindowPart {
    std::string Name;
    // What the part shows (a panel's text, a button's caption).
    std::string Text;
    // In the client coordinates of the window that shows the part.
    RECT Rect{};
    bool Enabled = true;
    bool Checked = false;
    bool Visible = true;
    // The part's check box, when it has one (a tree node's state image); empty otherwise.
    RECT Box{};
};

// A publisher: the window it draws in (null while it has none) and its parts as they are now.
struct WindowPartSource {
    std::function<HWND()> Window;
    std::function<std::vector<WindowPart>()> Parts;
};

// Publishes under Key (the publishing object) until WithdrawWindowParts(Key); publishing again replaces.
void PublishWindowParts(const void* Key, WindowPartSource Source);
void WithdrawWindowParts(const void* Key);

// The parts shown in hwnd.
std::vector<WindowPart> WindowParts(HWND hwnd);

struct FoundPart {
    HWND Window = nullptr;
    WindowPart Part;
};
// The first visible part of that name in Root or any window below it, in publishing order.
std::optional<FoundPart> FindWindowPart(HWND Root, const std::string& Name);

} // namespace win32
