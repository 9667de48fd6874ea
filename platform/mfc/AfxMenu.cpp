/*
 * Gives native menus an object form in which a non-null m_hMenu means ownership, since the
 * destructor destroys whatever it holds. Created and loaded menus come in through Attach, while
 * handles met elsewhere, such as submenus, get a borrowed wrapper from FromHandle, kept in one
 * static map keyed by handle. Borrowed wrappers must therefore have their handle cleared before
 * they are deleted. Attach takes a menu out of that map, which turns it from borrowed into owned.
 * Item texts are UTF-8 outside and wide in the menu calls.
 */
#include "platform/mfc/AfxMenu.h"

#include <map>
#include <memory>

#include "platform/mfc/Module.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/ModuleResources.h"

namespace {

// Temporary wrappers never destroy their menu, not even when the program ends.
struct TemporaryMenus : std::map<HMENU, std::unique_ptr<CMenu>> {
    ~TemporaryMenus() {
        // This body runs before the map base deletes the wrappers, so each destructor finds a null
        // handle and skips DestroyMenu.
        for (auto& [handle, wrapper] : *this)
            wrapper->Detach();
    }
};

TemporaryMenus& Temporary() {
    static TemporaryMenus map;
    return map;
}

} // namespace

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() {
    if (m_hMenu) ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
    if (!hMenu || !::IsMenu(hMenu)) return nullptr;
    auto& temp = Temporary();
    auto it = temp.find(hMenu);
    if (it != temp.end()) return it->second.get();
    // Wrappers of menus that are gone are dropped here; they never own their menu.
    for (auto i = temp.begin(); i != temp.end();) {
        if (!::IsMenu(i->first)) {
            // The handle is cleared before erase, because erase deletes the wrapper and its
            // destructor would call DestroyMenu on a dead handle.
            i->second->m_hMenu = nullptr;
            i = temp.erase(i);
        } else {
            ++i;
        }
    }
    auto wrapper = std::make_unique<CMenu>();
    wrapper->m_hMenu = hMenu;
    CMenu* p = wrapper.get();
    temp[hMenu] = std::move(wrapper);
    return p;
}

BOOL CMenu::Attach(HMENU hMenu) {
    // An object that already holds a menu refuses another; Detach or DestroyMenu must come first.
    if (m_hMenu || !hMenu) return FALSE;
    auto it = Temporary().find(hMenu);
    if (it != Temporary().end()) {
        // Without this the erase below would destroy the very menu being taken over. Pointers that
        // FromHandle gave out for it are invalid afterwards.
        it->second->m_hMenu = nullptr;
        Temporary().erase(it);
    }
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    LPCSTR name = MAKEINTRESOURCE(static_cast<WORD>(nIDResource));
    HMENU h = ::LoadMenu(AfxFindResourceHandle(name, RT_MENU), name);
    return h ? Attach(h) : FALSE;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detach empties the object first, so its destructor cannot destroy the same menu again.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    // A null text becomes an empty string here, but null itself is still passed on below, as for a
    // separator.
    const std::wstring text = CString(lpszNewItem).Wide();
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem ? text.c_str() : nullptr);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    const std::wstring text = CString(lpszNewItem).Wide();
    return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem ? text.c_str() : nullptr);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    const std::wstring text = CString(lpszNewItem).Wide();
    return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem ? text.c_str() : nullptr);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

UINT CMenu::GetMenuItemCount() const {
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}
UINT CMenu::GetMenuItemID(int nPos) const {
    return ::GetMenuItemID(m_hMenu, nPos);
}
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    return ::GetMenuState(m_hMenu, nID, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    // The first call only measures, in wide characters without the terminator, hence the extra one
    // in the buffer. The result counts UTF-8 bytes instead: a one-character text "é" gives n = 1
    // but returns 2.
    const int n = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::GetMenuStringW(m_hMenu, nIDItem, text.data(), n + 1, nFlags);
    text.resize(static_cast<size_t>(n));
    rString = CString(text);
    return rString.GetLength();
}
CMenu* CMenu::GetSubMenu(int nPos) const {
    // An item without a submenu gives a null handle, which FromHandle turns into nullptr. The
    // caller must not delete the wrapper.
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
BOOL CMenu::TrackPopupMenuEx(UINT nFlags, int x, int y, CWnd* pWnd, const TPMPARAMS* lptpm) {
    return ::TrackPopupMenuEx(m_hMenu, nFlags, x, y, pWnd ? pWnd->m_hWnd : nullptr, lptpm);
}
