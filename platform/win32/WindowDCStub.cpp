// Window device contexts as handles that name their windows, for OpenGL on windows until the drawing half
// provides real ones.
#include "platform/win32/WindowDCStub.h"

#include <map>

#include "platform/win32/WindowSystem.h"

namespace {

std::map<uintptr_t, HWND>& Table() {
    static std::map<uintptr_t, HWND> table;
    return table;
}
uintptr_t NextDC = 0x7000;

} // namespace

HDC GetDC(HWND hwnd) {
    win32::detail::Window* w = win32::detail::Find(hwnd);
    if (!w || w->IsDesktop) return nullptr;
    NextDC += 4;
    Table()[NextDC] = hwnd;
    return reinterpret_cast<HDC>(NextDC);
}

int ReleaseDC(HWND, HDC hdc) {
    return Table().erase(reinterpret_cast<uintptr_t>(hdc)) ? 1 : 0;
}

HWND WindowFromDC(HDC hdc) {
    auto it = Table().find(reinterpret_cast<uintptr_t>(hdc));
    if (it == Table().end() || !win32::detail::Find(it->second)) return nullptr;
    return it->second;
}
