// The readers' fuzz targets link the window system's code-page functions alone, not the window system
// they belong to; those functions report failures through the last-error value, kept here for them.
#include "platform/win32/System.h"

namespace {
thread_local DWORD LastError = 0;
} // namespace

DWORD GetLastError() {
    return LastError;
}

void SetLastError(DWORD error) {
    LastError = error;
}
