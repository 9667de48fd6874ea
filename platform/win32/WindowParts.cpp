// The registry of published window parts.
#include "platform/win32/WindowParts.h"

#include <utility>

#include "platform/win32/Window.h"

namespace win32 {

namespace {

// The key is only compared as an address, never followed. Entries stay in publishing order, which
// decides the match in FindWindowPart.
struct Entry {
    const void* Key;
    WindowPartSource Source;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// Null when the source has no Window function, has no window at present, or names one that is
// already destroyed.
HWND WindowOf(const Entry& e) {
    HWND h = e.Source.Window ? e.Source.Window() : nullptr;
    return h && IsWindow(h) ? h : nullptr;
}

} // namespace

void PublishWindowParts(const void* Key, WindowPartSource Source) {
    for (Entry& e : Entries())
        if (e.Key == Key) {
            // Replacing in place keeps the publisher's position in the search order.
            e.Source = std::move(Source);
            return;
        }
    Entries().push_back({Key, std::move(Source)});
}

// An unknown key is ignored, so withdrawing twice does no harm.
void WithdrawWindowParts(const void* Key) {
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->Key == Key) {
            entries.erase(it);
            return;
        }
}

std::vector<WindowPart> WindowParts(HWND hwnd) {
    std::vector<WindowPart> parts;
    // A copy: a publisher's Parts may make or free windows, and with them publishers.
    const std::vector<Entry> entries = Entries();
    for (const Entry& e : entries)
        if (hwnd && WindowOf(e) == hwnd && e.Source.Parts)
            for (WindowPart& p : e.Source.Parts())
                parts.push_back(std::move(p));
    return parts;
}

// Searches a copy, for the same reason as WindowParts. Hidden windows and hidden parts are passed
// over, but a disabled part is still returned; names must match exactly.
std::optional<FoundPart> FindWindowPart(HWND Root, const std::string& Name) {
    const std::vector<Entry> entries = Entries();
    for (const Entry& e : entries) {
        const HWND h = WindowOf(e);
        if (!h || !e.Source.Parts || (h != Root && !IsChild(Root, h)) || !IsWindowVisible(h)) continue;
        for (const WindowPart& p : e.Source.Parts())
            if (p.Visible && p.Name == Name) return FoundPart{h, p};
    }
    return std::nullopt;
}

} // namespace win32
