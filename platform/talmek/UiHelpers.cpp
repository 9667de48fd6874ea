/*
 * Builds window titles, copies menu items from one menu into another, and wraps the session and
 * cursor calls of Win32. The menu merge checks both handles and settles the insert position, then
 * a recursive helper copies the items and builds a new popup for each sub-menu.
 */
#include "platform/talmek/UiHelpers.h"

#include "platform/mfc/Frame.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Input.h"
#include "platform/win32/Session.h"
#include "platform/win32/System.h"

namespace {

bool CopyItems(HMENU base, HMENU from, UINT index, int depth) {
    // Levels 0 to 32 are copied; anything nested deeper makes the whole call return false.
    if (depth > 32) return false;
    const int count = ::GetMenuItemCount(from);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        const UINT state = ::GetMenuState(from, static_cast<UINT>(i), MF_BYPOSITION);
        const int length = ::GetMenuStringW(from, static_cast<UINT>(i), nullptr, 0, MF_BYPOSITION);
        // The reported length leaves out the terminator, so the buffer gets one character more and
        // is trimmed after the read.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        ::GetMenuStringW(from, static_cast<UINT>(i), text.data(), length + 1, MF_BYPOSITION);
        text.resize(static_cast<size_t>(length));
        const UINT at = index + static_cast<UINT>(i);
        if (HMENU sub = ::GetSubMenu(from, i)) {
            HMENU copy = ::CreatePopupMenu();
            // Until InsertMenuW attaches it, the new popup belongs to no menu, so a failed copy
            // must be destroyed here.
            if (!CopyItems(copy, sub, 0, depth + 1)) {
                ::DestroyMenu(copy);
                return false;
            }
            // For a sub-menu the high byte of the state holds its item count, so only the wanted
            // flag bits are kept.
            const UINT flags = MF_BYPOSITION | MF_POPUP | (state & (MF_GRAYED | MF_DISABLED));
            ::InsertMenuW(base, at, flags, reinterpret_cast<UINT_PTR>(copy), text.c_str());
        } else if (state & MF_SEPARATOR) {
            ::InsertMenuW(base, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else {
            const UINT flags =
                MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MFT_RADIOCHECK));
            ::InsertMenuW(base, at, flags, ::GetMenuItemID(from, i), text.c_str());
        }
    }
    return true;
}

} // namespace

AString GetFormattedWindowTitle(const AString& text, const void*, const void*, const void*,
                                const CView* view) {
    if (!view) return text;
    CFrameWnd* frame = view->GetParentFrame();
    if (!frame || !frame->m_hWnd) return text;
    CString title;
    frame->GetWindowText(title);
    if (title.IsEmpty()) return text;
    AString out = i18n::AStr(title);
    out += L" - ";
    out += text;
    return out;
}

bool InsertMenuItemsIntoBaseMenu(CMenu* pBaseMenu, CMenu* pInsertMenu, int index) {
    if (!pBaseMenu || !pInsertMenu || !::IsMenu(pBaseMenu->m_hMenu) || !::IsMenu(pInsertMenu->m_hMenu))
        return false;
    const int count = ::GetMenuItemCount(pBaseMenu->m_hMenu);
    // In a base menu of 5 items, both -1 and 9 become position 5, which appends.
    const UINT at = index < 0 || index > count ? static_cast<UINT>(count) : static_cast<UINT>(index);
    return CopyItems(pBaseMenu->m_hMenu, pInsertMenu->m_hMenu, at, 0);
}

bool TerminalServicesHelper::RegisterForWTSNotification(HWND hWnd) {
    return WTSRegisterSessionNotification(hWnd, NOTIFY_FOR_THIS_SESSION) != FALSE;
}

bool TerminalServicesHelper::UnRegister(HWND hWnd) {
    return WTSUnRegisterSessionNotification(hWnd) != FALSE;
}

bool TerminalServicesHelper::IsRemoteTerminal() {
    return GetSystemMetrics(SM_REMOTESESSION) != 0;
}

// SetCursor returns the cursor it replaces, which the destructor later puts back.
CCursorRestorer::CCursorRestorer() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}

CCursorRestorer::~CCursorRestorer() {
    ::SetCursor(m_previous);
}
