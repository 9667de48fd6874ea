// The wide forms of the window-text functions.
#include <algorithm>

#include "platform/win32/CodePage.h"
#include "platform/win32/Window.h"

// Bridges wide-character callers to the narrow text a window holds: reading converts the whole
// text before cutting it to the buffer, and writing converts first, with null text becoming an
// empty string.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    buffer[0] = 0;
    if (!IsWindow(hwnd)) return 0;
    const std::wstring text = win32::ToWide(win32::GetWindowText(hwnd));
    // maxCount includes the terminator, so 4 leaves room for 3 characters.
    const size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    const std::string narrow = text ? win32::FromWide(text) : std::string();
    return SetWindowText(hwnd, narrow.c_str());
}
