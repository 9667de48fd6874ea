// One visible control of a dialog template, for tests that lay out their own dialogs.
#pragma once

#include "platform/win32/Dialog.h"

namespace win32::testing {

inline DialogItemTemplate Item(const char* cls, const char* text, int id, short x, short y, short cx,
                               short cy, DWORD style) {
    DialogItemTemplate item;
    item.ClassName = cls;
    item.Text = text;
    item.Id = static_cast<WORD>(id);
    item.x = x, item.y = y, item.cx = cx, item.cy = cy;
    item.Style = WS_VISIBLE | style;
    return item;
}

} // namespace win32::testing
