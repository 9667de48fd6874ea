// Global memory blocks and the clipboard, kept in the window system's state so a reset forgets them.
#include "platform/win32/Clipboard.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;

namespace {

// Keeps each memory block as a byte vector in a map keyed by its handle's number, and the
// clipboard as a second map from format to handle. A caller allocates a block, writes through the
// locked pointer, opens the clipboard, hands the block over and closes it again. From then on the
// clipboard owns the block: GlobalFree gives the handle back unfreed, and the bytes go when
// another block takes the format or the clipboard is emptied.
std::vector<uint8_t>* Block(HGLOBAL h) {
    auto& blocks = S().GlobalBlocks;
    auto it = blocks.find(reinterpret_cast<uintptr_t>(h));
    return it == blocks.end() ? nullptr : &it->second;
}

// The blocks go before the map is cleared, because that map is the only record of which handles
// the clipboard owns.
void FreeClipboardBlocks() {
    auto& s = S();
    for (auto& [format, h] : s.Clipboard)
        s.GlobalBlocks.erase(reinterpret_cast<uintptr_t>(h));
    s.Clipboard.clear();
}

} // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    if (bytes > win32::MaxGlobalBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto& s = S();
    // The number only grows here, so a later block does not get the handle of a freed one while
    // this state lasts.
    s.NextGlobal += 4;
    // A zero-size block still needs an address to lock.
    s.GlobalBlocks[s.NextGlobal] = std::vector<uint8_t>(std::max<size_t>(bytes, 1), 0);
    return reinterpret_cast<HGLOBAL>(s.NextGlobal);
}

LPVOID GlobalLock(HGLOBAL block) {
    std::vector<uint8_t>* b = Block(block);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // No lock count is kept. The pointer is to the vector's own bytes, which nothing here resizes.
    return b->data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    // The last unlock reports FALSE with no error; blocks are never moved, so every unlock is the last.
    SetLastError(Block(block) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
    return FALSE;
}

size_t GlobalSize(HGLOBAL block) {
    std::vector<uint8_t>* b = Block(block);
    // A block asked for with 0 bytes reports 1, the size it was really given.
    return b ? b->size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    auto& s = S();
    for (auto& [format, h] : s.Clipboard)
        if (h == block) return block; // the clipboard's own blocks are freed by emptying it
    if (!s.GlobalBlocks.erase(reinterpret_cast<uintptr_t>(block))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return block;
    }
    return nullptr;
}

BOOL OpenClipboard(HWND owner) {
    auto& s = S();
    if (owner && !Find(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The same owner may open it again, but opens are not counted: one CloseClipboard ends them
    // all.
    if (s.ClipboardOpen && s.ClipboardOpenBy != owner) return FALSE;
    s.ClipboardOpen = true;
    s.ClipboardOpenBy = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    auto& s = S();
    if (!s.ClipboardOpen) return FALSE;
    s.ClipboardOpen = false;
    s.ClipboardOpenBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!S().ClipboardOpen) return FALSE;
    FreeClipboardBlocks();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    auto& s = S();
    if (!s.ClipboardOpen || !Block(data)) return nullptr;
    auto it = s.Clipboard.find(format);
    // Setting the same handle again must not erase the block that is about to be stored.
    if (it != s.Clipboard.end() && it->second != data)
        s.GlobalBlocks.erase(reinterpret_cast<uintptr_t>(it->second));
    s.Clipboard[format] = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    auto& s = S();
    if (!s.ClipboardOpen) return nullptr;
    auto it = s.Clipboard.find(format);
    return it == s.Clipboard.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return S().Clipboard.count(format) ? TRUE : FALSE;
}

namespace win32 {

std::string ClipboardText() {
    auto& s = S();
    auto it = s.Clipboard.find(CF_TEXT);
    if (it == s.Clipboard.end()) return {};
    const std::vector<uint8_t>* b = Block(it->second);
    if (!b) return {};
    // A block without a terminator ends at its size.
    const auto end = std::find(b->begin(), b->end(), uint8_t{0});
    return std::string(b->begin(), end);
}

void SetClipboardText(const std::string& bytes) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    // The extra byte is the terminator, already zero in a new block: "ab" takes 3 bytes, of which
    // 2 are copied.
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    // When the text is too large for a block, the clipboard stays empty, since the old contents
    // are already gone.
    if (h) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        SetClipboardData(CF_TEXT, h);
    }
    CloseClipboard();
}

} // namespace win32
