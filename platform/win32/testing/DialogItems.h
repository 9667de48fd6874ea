// One visible control of a dialog template, for tests that lay out their own dialogs.
#pragma once

#include "platform/win32/Dialog.h"

namespace win32::testing {

inline DialogItemTemplate Item(const char* cls, const char* text, int id, short x, short y, short cx,
                               short cy, DWORD style) {
    return DialogItem(cls, text, id, x, y, cx, cy, style);
}

} // namespace win32::testing
