// Records that window messages point to: the header of control notifications (WM_NOTIFY) and the size limits
// a window is asked for (WM_GETMINMAXINFO).
#pragma once

#include "platform/win32/WinTypes.h"

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
