// Scripted user input for a view window: presses, moves and releases of the left button with Shift, Ctrl
// and Alt held as asked, double clicks, keys, commands and time on the virtual clock. Every step lets the
// window system deliver what it queued before the next one.
#pragma once

#include "platform/win32/Clock.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Window.h"

namespace testing_view {

class InputDriver {
public:
    explicit InputDriver(HWND hwnd) : m_hwnd(hwnd) { SetFocus(hwnd); }
    ~InputDriver() { Modifiers(false, false, false); }

    void Modifiers(bool shift, bool ctrl, bool alt) {
        win32::SetKeyState(VK_SHIFT, shift);
        win32::SetKeyState(VK_CONTROL, ctrl);
        win32::SetKeyState(VK_MENU, alt);
    }
    // A press soon after the last one would arrive as a double click: the clock first moves past that.
    void Press(int x, int y, win32::MouseButton button = win32::MouseButton::Left) {
        const int64_t gapUs = (int64_t(GetDoubleClickTime()) + 1) * 1000;
        const int64_t since = win32::NowMicroseconds() - m_lastPressUs;
        if (since < gapUs) win32::Advance(static_cast<uint32_t>((gapUs - since) / 1000 + 1));
        win32::MouseMove(m_hwnd, x, y);
        win32::MouseDown(m_hwnd, button, x, y);
        m_lastPressUs = win32::NowMicroseconds();
        Deliver();
    }
    void Move(int x, int y) {
        win32::MouseMove(m_hwnd, x, y);
        Deliver();
    }
    void Release(int x, int y, win32::MouseButton button = win32::MouseButton::Left) {
        win32::MouseUp(m_hwnd, button, x, y);
        Deliver();
    }
    // Press, a few moves on the way and the release.
    void Drag(int x0, int y0, int x1, int y1, int steps = 4) {
        Press(x0, y0);
        for (int i = 1; i <= steps; ++i)
            Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        Release(x1, y1);
    }
    void DoubleClick(int x, int y, win32::MouseButton button = win32::MouseButton::Left) {
        // Far enough from any earlier click that the first press is a single one.
        win32::Advance(GetDoubleClickTime() + 1);
        win32::DoubleClick(m_hwnd, button, x, y);
        m_lastPressUs = win32::NowMicroseconds();
        Deliver();
    }
    void Key(int vk) {
        win32::KeyPress(vk);
        Deliver();
    }
    void Type(const std::string& text) {
        win32::TypeText(text);
        Deliver();
    }
    void Command(UINT id) {
        SendMessage(m_hwnd, WM_COMMAND, id, 0);
        Deliver();
    }
    void Tick(uint32_t ms) { win32::Advance(ms); }

private:
    static void Deliver() { win32::Advance(0); }
    HWND m_hwnd;
    int64_t m_lastPressUs = -(int64_t(1) << 40);
};

// A click in the middle of a dialog's control, as the user makes it, with what it queued delivered. The
// clock then moves on, so that the next click is never a double click of this one.
inline void PressItem(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    RECT r;
    GetClientRect(item, &r);
    win32::Click(item, win32::MouseButton::Left, r.right / 2, r.bottom / 2);
    win32::ProcessMessages();
    win32::Advance(1000);
}

} // namespace testing_view
