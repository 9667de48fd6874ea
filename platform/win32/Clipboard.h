// Global memory blocks and the clipboard. A block is asked for by size and reached through GlobalLock; the
// clipboard holds one block per format and owns what it is given, freeing it when it is emptied. Texts
// (CF_TEXT) are bytes of the system code page with a terminating zero. The clipboard and every block go
// with ResetWindowSystem.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/WinTypes.h"

using HGLOBAL = HANDLE;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;

// Blocks are always zeroed. Null when the size is beyond what a block may hold.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Null for an unknown handle.
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null on success, the handle back when it names no block.
HGLOBAL GlobalFree(HGLOBAL block);

// Only one window (or the null window) has the clipboard open at a time.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every block the clipboard holds; the clipboard must be open.
BOOL EmptyClipboard();
// The clipboard takes the block (it must be open); a block set for a format replaces the one before.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace win32 {

// The largest block GlobalAlloc gives.
constexpr size_t MaxGlobalBlock = size_t{1} << 28;

// The CF_TEXT bytes on the clipboard up to their terminator, empty when there are none.
std::string ClipboardText();
// Empties the clipboard and puts the bytes on it as CF_TEXT.
void SetClipboardText(const std::string& bytes);

} // namespace win32
