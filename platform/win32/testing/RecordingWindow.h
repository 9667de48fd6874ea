// A window class for tests that writes down the messages its windows receive ("child WM_DESTROY"), lets a
// test answer chosen messages, and passes everything else to DefWindowProc.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/Message.h"
#include "platform/win32/Window.h"

namespace win32::testing {

// Turns the messages that test windows receive into readable log lines. RecordingClass registers a
// window class whose procedure is bound to the object, and the windows made by Create report to
// it. WM_NCCREATE supplies the name a window is logged under, the handler may then answer, and
// DefWindowProc takes what is left. Log entries are written and later filtered with the same
// message names. The procedure holds a pointer to the object, so the object must be alive whenever
// its windows receive messages.
inline std::string MessageName(UINT msg) {
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    };
    auto it = names.find(msg);
    if (it != names.end()) return it->second;
    // Private messages are shown by their distance from WM_USER, so WM_USER itself reads
    // "WM_USER+0".
    if (msg >= WM_USER && msg < WM_APP) return "WM_USER+" + std::to_string(msg - WM_USER);
    return "0x" + std::to_string(msg);
}

class RecordingClass {
public:
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    // Two recorders on the same window system need different names, because registering a taken
    // class name fails.
    explicit RecordingClass(const char* name = "Recording", UINT style = 0) : FName(name) {
        WNDCLASSEX wc;
        wc.style = style;
        wc.lpszClassName = FName.c_str();
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Proc(h, m, w, l); };
        RegisterClassEx(&wc);
    }

    // Messages that are not written down (the log would drown in them otherwise).
    std::set<UINT> Ignored{WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT, WM_GETTEXTLENGTH, WM_NCCALCSIZE};
    // Entries are in order of arrival, each a window's creation text, a space and the message
    // name. Tests may clear it at any point.
    std::vector<std::string> Log;
    // Answers a message instead of DefWindowProc when it returns a value.
    Handler OnMessage;

    HWND Create(const char* text, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0,
                DWORD exStyle = 0) {
        // The menu argument carries the control id of a child window; the id is widened to pointer
        // size before the cast.
        return CreateWindowEx(exStyle, FName.c_str(), text, style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }

    // The log entries of one message kind.
    std::vector<std::string> Only(UINT msg) const {
        std::vector<std::string> out;
        const std::string name = " " + MessageName(msg);
        // Matches the end of an entry, since window texts differ in length and may contain spaces.
        // The size check comes first because the subtraction would wrap for a shorter entry.
        for (const std::string& e : Log)
            if (e.size() >= name.size() && e.compare(e.size() - name.size(), name.size(), name) == 0)
                out.push_back(e);
        return out;
    }

    std::string NameOf(HWND h) const {
        auto it = FNames.find(h);
        // A window whose WM_NCCREATE has not been seen is logged as "?".
        return it == FNames.end() ? std::string("?") : it->second;
    }

private:
    LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // The name is stored before the logging below, so even the WM_NCCREATE entry carries it.
        // Later text changes do not alter it.
        if (m == WM_NCCREATE) {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
            FNames[h] = cs && cs->lpszName ? cs->lpszName : "";
        }
        // Logging comes before handling, so messages sent from inside a handler appear after the
        // one that caused them. Ignored kinds skip only the log and still reach OnMessage.
        if (!Ignored.count(m)) Log.push_back(NameOf(h) + " " + MessageName(m));
        // A returned value of 0 is still an answer; only nullopt goes on to DefWindowProc.
        if (OnMessage)
            if (std::optional<LRESULT> r = OnMessage(h, m, w, l)) return *r;
        return DefWindowProc(h, m, w, l);
    }

    std::string FName;
    // Entries stay after a window is destroyed, so its handle can still be named.
    std::map<HWND, std::string> FNames;
};

} // namespace win32::testing
