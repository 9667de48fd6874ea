// Menus and accelerator tables: handle tables of plain records.
#include "platform/win32/Menu.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/ModuleResources.h"
#include "platform/win32/Responder.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"

namespace {

// MakeItem sets SubMenu exactly when MF_POPUP is set, and Id is then 0. The handle is not cleared
// when the sub-menu is destroyed through its own handle, so it has to be looked up through
// FindMenu before use.
struct MenuItem {
    UINT Flags = 0; // MF_SEPARATOR, MF_POPUP, MF_CHECKED, MF_GRAYED, MF_DISABLED, MFT_RADIOCHECK ...
    UINT_PTR Id = 0;
    HMENU SubMenu = nullptr;
    std::wstring Text;
};

struct MenuData {
    bool Popup = false;
    std::vector<MenuItem> Items;
};

// Flags that describe the item's kind and state, as opposed to the verbs of the functions.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK |
                             MF_HILITE | MF_DEFAULT | MFT_RADIOCHECK | MF_RIGHTJUSTIFY;

// Menus and accelerator tables live in separate maps with separate counters, so a number is only
// meaningful together with the kind of handle it came from. Bars links a window to a menu in Menus
// without owning it.
struct Tables {
    std::map<uintptr_t, std::unique_ptr<MenuData>> Menus;
    uintptr_t NextMenu = 0x10000;
    std::map<uintptr_t, std::vector<ACCEL>> Accels;
    uintptr_t NextAccel = 0x20000;
    std::map<HWND, HMENU> Bars;
};

// The tables are built on the first call, so they are ready even when a menu is created during the
// start-up of another static object.
Tables& T() {
    static Tables tables;
    return tables;
}

// Turns a handle into its record, or null for a null, unknown or destroyed handle. The record sits
// behind a unique_ptr, so the pointer stays good while other menus are added, until this menu
// itself is destroyed.
MenuData* FindMenu(HMENU menu) {
    auto it = T().Menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == T().Menus.end() ? nullptr : it->second.get();
}

// The counter only rises: the first menu gets 0x10000, the next 0x10001. The handle of a destroyed
// menu is therefore not given to a later one, and stale handles simply fail in FindMenu.
HMENU NewMenu(bool popup) {
    const uintptr_t h = T().NextMenu++;
    auto data = std::make_unique<MenuData>();
    data->Popup = popup;
    T().Menus[h] = std::move(data);
    return reinterpret_cast<HMENU>(h);
}

// Result of Locate. A null Menu means not found. Menu may be a sub-menu of the one searched, so
// callers must edit through it and not through the handle they were given. Index holds only until
// that item list changes.
struct Located {
    MenuData* Menu = nullptr;
    size_t Index = 0;
};

// The item named by position or by command id; by command the sub-menus are searched depth first.
Located Locate(HMENU menu, UINT item, UINT flags, int depth = 0) {
    // A menu can be put inside itself, since MakeItem checks only that the sub-menu exists. The
    // depth limit ends the search in that case.
    MenuData* data = FindMenu(menu);
    if (!data || depth > 32) return {};
    // Positions count only within the given menu; sub-menus are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= data->Items.size()) return {};
        return {data, item};
    }
    // The first match in item order wins, with a sub-menu's contents searched where it stands.
    // With items 10, popup {20, 30}, 30, looking for 30 gives index 1 of the popup, not index 2 of
    // the outer menu. A popup item itself has no command id and can be reached only by position.
    for (size_t i = 0; i < data->Items.size(); ++i) {
        const MenuItem& it = data->Items[i];
        if (it.SubMenu) {
            if (Located found = Locate(it.SubMenu, item, flags, depth + 1); found.Menu) return found;
        } else if (!(it.Flags & MF_SEPARATOR) && it.Id == item) {
            return {data, i};
        }
    }
    return {};
}

// Fills an item from the arguments shared by the append, insert and modify calls. It touches no
// menu, so callers run it before changing anything and a false result leaves the menu as it was.
bool MakeItem(UINT flags, UINT_PTR idNewItem, LPCWSTR text, MenuItem& item) {
    // Drops the addressing bit, which says where the item goes and is no part of its state:
    // MF_BYPOSITION | MF_GRAYED (0x401) is stored as 0x001.
    item.Flags = flags & (kStateFlags | MF_SEPARATOR | MF_POPUP);
    if (flags & MF_POPUP) {
        HMENU sub = reinterpret_cast<HMENU>(idNewItem);
        // A popup item must name a live menu when it is made; a null or destroyed handle is
        // refused here.
        if (!FindMenu(sub)) return false;
        item.SubMenu = sub;
        item.Id = 0;
    } else {
        item.Id = idNewItem;
    }
    if (!(flags & MF_SEPARATOR) && text) item.Text = text;
    return true;
}

void DestroyTree(HMENU menu, int depth = 0) {
    auto it = T().Menus.find(reinterpret_cast<uintptr_t>(menu));
    if (it == T().Menus.end() || depth > 32) return;
    // The record leaves the table before its sub-menus are visited. A menu reached a second time,
    // through a cycle or because two items share it, is then no longer found and the call returns,
    // while the local pointer keeps the item list alive for the loop.
    std::unique_ptr<MenuData> data = std::move(it->second);
    T().Menus.erase(it);
    for (const MenuItem& item : data->Items)
        if (item.SubMenu) DestroyTree(item.SubMenu, depth + 1);
}

std::wstring Wide(LPCSTR text) {
    return text ? win32::ToWide(text) : std::wstring();
}

// Shared by the append and insert calls. By position, any index at or past the end appends; by
// command, the new item goes before the match, and an unknown id fails instead of appending.
BOOL InsertAt(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
    MenuData* data = FindMenu(menu);
    if (!data) return FALSE;
    MenuItem item;
    if (!MakeItem(flags, idNewItem, text, item)) return FALSE;
    size_t index = data->Items.size();
    if (flags & MF_BYPOSITION) {
        if (position < data->Items.size()) index = position;
    } else {
        Located at = Locate(menu, position, MF_BYCOMMAND);
        if (!at.Menu) return FALSE;
        // The match may lie in a sub-menu, and the new item must then go into that sub-menu's
        // list.
        data = at.Menu;
        index = at.Index;
    }
    data->Items.insert(data->Items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return TRUE;
}

// Appends one line per item and recurses with two more spaces of indent. A popup "File" holding a
// checked item 101 "Open" gives "popup<TAB>File", then "  101<TAB>Open [checked]". A destroyed
// sub-menu adds no lines below its own.
void DescribeInto(HMENU menu, const std::string& indent, std::string& out, int depth) {
    MenuData* data = FindMenu(menu);
    if (!data || depth > 32) return;
    for (const MenuItem& item : data->Items) {
        out += indent;
        if (item.Flags & MF_SEPARATOR) {
            out += "-\n";
            continue;
        }
        out += item.SubMenu ? std::string("popup") : std::to_string(item.Id);
        out += '\t';
        out += win32::FromWide(item.Text);
        // The radio bit changes only how a checked item is shown; without MF_CHECKED it prints
        // nothing.
        if (item.Flags & MF_CHECKED) out += (item.Flags & MFT_RADIOCHECK) ? " [radio]" : " [checked]";
        // Disabled and grayed items read the same here, matching Pickable, which refuses both.
        if (item.Flags & (MF_GRAYED | MF_DISABLED)) out += " [grayed]";
        out += '\n';
        if (item.SubMenu) DescribeInto(item.SubMenu, indent + "  ", out, depth + 1);
    }
}

// Tells the owner about the menu and each sub-menu, in the order they would open.
void InitPopups(HWND owner, HMENU menu, int index, int depth) {
    if (depth > 32 || !FindMenu(menu)) return;
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(static_cast<WORD>(index), 0));
    MenuData* data = FindMenu(menu); // the owner may have changed the menu
    if (!data) return;
    // The handles are copied first because each message sent below lets the owner insert or delete
    // items, which would invalidate an iterator into the list. A sub-menu destroyed meanwhile is
    // skipped by the check at the top of the recursive call.
    std::vector<HMENU> subs;
    for (const MenuItem& item : data->Items)
        if (item.SubMenu) subs.push_back(item.SubMenu);
    for (size_t i = 0; i < subs.size(); ++i)
        InitPopups(owner, subs[i], static_cast<int>(i), depth + 1);
}

// True when the id names a command that is neither grayed nor disabled. If several items share the
// id, the first one Locate meets decides.
bool Pickable(HMENU menu, UINT id) {
    Located at = Locate(menu, id, MF_BYCOMMAND);
    return at.Menu && !(at.Menu->Items[at.Index].Flags & (MF_GRAYED | MF_DISABLED));
}

std::vector<ACCEL>* FindAccel(HACCEL table) {
    auto it = T().Accels.find(reinterpret_cast<uintptr_t>(table));
    return it == T().Accels.end() ? nullptr : &it->second;
}

bool Down(int vk) {
    // The high bit of GetKeyState means the key is held; the low bit is the toggle state and must
    // not count.
    return (GetKeyState(vk) & 0x8000) != 0;
}

} // namespace

HMENU CreateMenu() {
    return NewMenu(false);
}
HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu) {
    if (!FindMenu(menu)) return FALSE;
    // Windows that use this menu as their bar lose it before the records go. erase returns the
    // next iterator, which keeps the loop valid while entries are removed.
    for (auto it = T().Bars.begin(); it != T().Bars.end();)
        it = it->second == menu ? T().Bars.erase(it) : std::next(it);
    DestroyTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return FindMenu(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
    // The largest UINT is past the end of the list, so InsertAt appends. MF_BYPOSITION has to be
    // forced, or that number would be looked up as a command id.
    return InsertAt(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idNewItem, text);
}
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR text) {
    const std::wstring w = Wide(text);
    return AppendMenuW(menu, flags, idNewItem, text ? w.c_str() : nullptr);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
    return InsertAt(menu, position, flags, idNewItem, text);
}
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR text) {
    const std::wstring w = Wide(text);
    return InsertAt(menu, position, flags, idNewItem, text ? w.c_str() : nullptr);
}

// Replaces the whole item: flags, id and text not passed again are lost, not kept. The flags serve
// twice, for addressing the old item in Locate and for the state of the new one in MakeItem.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text) {
    Located at = Locate(menu, position, flags);
    if (!at.Menu) return FALSE;
    MenuItem item;
    if (!MakeItem(flags, idNewItem, text, item)) return FALSE;
    MenuItem& old = at.Menu->Items[at.Index];
    // A sub-menu replaced by something else goes with the item, as it would with DeleteMenu.
    if (old.SubMenu && old.SubMenu != item.SubMenu) DestroyTree(old.SubMenu);
    old = std::move(item);
    return TRUE;
}
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR text) {
    const std::wstring w = Wide(text);
    return ModifyMenuW(menu, position, flags, idNewItem, text ? w.c_str() : nullptr);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Located at = Locate(menu, position, flags);
    if (!at.Menu) return FALSE;
    at.Menu->Items.erase(at.Menu->Items.begin() + static_cast<std::ptrdiff_t>(at.Index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Located at = Locate(menu, position, flags);
    if (!at.Menu) return FALSE;
    // The handle is read before the erase, as the item holding it is gone afterwards. The item
    // goes first, so the parent does not keep a handle to a destroyed menu.
    HMENU sub = at.Menu->Items[at.Index].SubMenu;
    at.Menu->Items.erase(at.Menu->Items.begin() + static_cast<std::ptrdiff_t>(at.Index));
    if (sub) DestroyTree(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    MenuData* data = FindMenu(menu);
    return data ? static_cast<int>(data->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuData* data = FindMenu(menu);
    if (!data || position < 0 || static_cast<size_t>(position) >= data->Items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = data->Items[static_cast<size_t>(position)];
    if (item.SubMenu) return static_cast<UINT>(-1);
    if (item.Flags & MF_SEPARATOR) return 0;
    return static_cast<UINT>(item.Id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuData* data = FindMenu(menu);
    if (!data || position < 0 || static_cast<size_t>(position) >= data->Items.size()) return nullptr;
    return data->Items[static_cast<size_t>(position)].SubMenu;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    Located at = Locate(menu, id, flags);
    if (!at.Menu) return static_cast<UINT>(-1);
    const MenuItem& item = at.Menu->Items[at.Index];
    UINT state = item.Flags & (kStateFlags | MF_SEPARATOR | MF_POPUP);
    if (item.SubMenu) {
        // The count has to fit in the eight bits above the flags, so it is capped at 255.
        // GetMenuItemCount gives -1 only for a sub-menu that is already destroyed.
        const int count = std::min(GetMenuItemCount(item.SubMenu), 255);
        // Only the low byte of the flags survives, to make room for the count: a plain popup with
        // 3 items gives 0x0310, that is 3 << 8 plus MF_POPUP.
        state = (state & 0xFF) | (static_cast<UINT>(count) << 8);
    }
    return state;
}

int GetMenuStringW(HMENU menu, UINT id, LPWSTR buffer, int maxCount, UINT flags) {
    Located at = Locate(menu, id, flags);
    if (!at.Menu) {
        // A missing item still leaves a terminated, empty string in the buffer when there is room
        // for one.
        if (buffer && maxCount > 0) buffer[0] = 0;
        return 0;
    }
    return win32::CopyText(at.Menu->Items[at.Index].Text, buffer, maxCount);
}

int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int maxCount, UINT flags) {
    Located at = Locate(menu, id, flags);
    if (!at.Menu) {
        if (buffer && maxCount > 0) buffer[0] = 0;
        return 0;
    }
    // The text is converted before it is cut, so maxCount and the returned length count narrow
    // characters in the code page, not wide ones.
    return win32::CopyText(win32::FromWide(at.Menu->Items[at.Index].Text), buffer, maxCount);
}

// The check argument carries both the addressing bit and the new state, so MF_BYPOSITION |
// MF_CHECKED (0x408) checks the item at that position.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    Located at = Locate(menu, id, check);
    if (!at.Menu) return static_cast<DWORD>(-1);
    MenuItem& item = at.Menu->Items[at.Index];
    const DWORD old = item.Flags & MF_CHECKED;
    // The radio bit is cleared too, so an item marked by CheckMenuRadioItem turns into a plain
    // check mark or none. Other state, such as grayed, is kept.
    item.Flags = (item.Flags & ~(MF_CHECKED | MFT_RADIOCHECK)) | (check & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    Located at = Locate(menu, id, enable);
    if (!at.Menu) return -1;
    MenuItem& item = at.Menu->Items[at.Index];
    const BOOL old = static_cast<BOOL>(item.Flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together: passing MF_ENABLED, which is 0, clears them, and moving
    // from grayed to disabled leaves no trace of the former.
    item.Flags = (item.Flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    MenuData* data = nullptr;
    size_t lo = 0, hi = 0;
    if (flags & MF_BYPOSITION) {
        data = FindMenu(menu);
        if (!data || first > last || last >= data->Items.size() || check < first || check > last)
            return FALSE;
        lo = first;
        hi = last;
    } else {
        // By command, the group is the set of ids in the menu that holds the check item; equal ids
        // in other menus are untouched.
        Located at = Locate(menu, check, MF_BYCOMMAND);
        if (!at.Menu || check < first || check > last) return FALSE;
        data = at.Menu;
        lo = 0;
        // The whole list is scanned, since ids in the range may stand anywhere in it. Locate found
        // an item here, so the list is not empty and the subtraction cannot wrap.
        hi = data->Items.size() - 1;
    }
    for (size_t i = lo; i <= hi; ++i) {
        MenuItem& item = data->Items[i];
        if (item.SubMenu || (item.Flags & MF_SEPARATOR)) continue;
        const bool inRange = (flags & MF_BYPOSITION) || (item.Id >= first && item.Id <= last);
        if (!inRange) continue;
        const bool on = (flags & MF_BYPOSITION) ? i == check : item.Id == check;
        // With first 10, last 12 and check 11, items 10 and 12 lose both marks and 11 gets both.
        // Popups and separators inside the range are skipped.
        item.Flags &= ~(MF_CHECKED | MFT_RADIOCHECK);
        if (on) item.Flags |= MF_CHECKED | MFT_RADIOCHECK;
    }
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    auto it = T().Bars.find(hwnd);
    // The entry is checked on each read because it can outlive its window, or its menu when that
    // was destroyed as part of another menu's tree.
    if (it != T().Bars.end() && IsWindow(hwnd) && FindMenu(it->second)) return it->second;
    return nullptr;
}

// A null menu takes the bar away. Neither that nor a replacement destroys the former menu, which
// stays with the caller. Child windows are refused.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    if (!IsWindow(hwnd) || (menu && !FindMenu(menu))) return FALSE;
    if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) return FALSE;
    if (menu)
        T().Bars[hwnd] = menu;
    else
        T().Bars.erase(hwnd);
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
    if (!FindMenu(menu) || !IsWindow(owner)) return FALSE;
    const bool notify = !(flags & TPM_NONOTIFY);
    // These messages must come before the description is built, so that checks, greying and
    // renames made by the owner show in the request and count when the answer is tested.
    if (notify) {
        SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        InitPopups(owner, menu, 0, 0);
    }
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::PopupMenu;
    request.Owner = owner;
    request.Flags = flags;
    request.Caption = "popup menu at " + std::to_string(x) + "," + std::to_string(y);
    request.Text = win32::DescribeMenu(menu);
    request.Detail = request.Text;
    const win32::Answer answer = win32::GetResponder().Ask(request);
    // Sent before the answer is tested, so the owner sees the end of the menu loop even when the
    // test below throws.
    if (notify) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    const UINT chosen = static_cast<UINT>(answer.Result);
    // 0 stands for a dismissed menu and needs no item. Everything else is looked up in the menu as
    // it is now, after the owner has handled its messages.
    if (chosen != 0 && !Pickable(menu, chosen))
        throw win32::UnansweredWaitError("popup menu answer " + std::to_string(chosen) +
                                         " is no enabled item of the menu:\n" + request.Text);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen == 0) return FALSE;
    // The owner may have been destroyed while it handled the messages above, so it is tested
    // again. The high word 0 marks a menu command, where TranslateAccelerator sends 1.
    if (IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uintptr_t h = T().NextAccel++;
    // The entries are copied, so the caller may free its array after the call.
    T().Accels[h] = std::vector<ACCEL>(entries, entries + count);
    return reinterpret_cast<HACCEL>(h);
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
    const std::vector<ACCEL>* data = FindAccel(table);
    if (!data) return 0;
    if (!entries) return static_cast<int>(data->size());
    // With 5 entries and a count of 3, the first 3 are copied and 3 is returned. A zero or
    // negative count copies nothing and gives 0.
    const int n = std::min(count, static_cast<int>(data->size()));
    if (n <= 0) return 0;
    std::copy_n(data->begin(), n, entries);
    return n;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    return T().Accels.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

// Returns 1 when the message was used up as a command and 0 when the caller should go on handling
// it. The first matching entry wins. Menus are not consulted, so a grayed item with the same id
// does not stop the command.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    const std::vector<ACCEL>* data = FindAccel(table);
    if (!data || !msg || !IsWindow(hwnd)) return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg) return 0;
    const bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT), alt = Down(VK_MENU);
    for (const ACCEL& a : *data) {
        bool match = false;
        if (a.fVirt & FVIRTKEY) {
            // The modifiers must match exactly, both held and not held: an entry for S with
            // FCONTROL fires on Ctrl+S but not on Ctrl+Shift+S.
            match = keyDown && a.key == msg->wParam && ctrl == ((a.fVirt & FCONTROL) != 0) &&
                    shift == ((a.fVirt & FSHIFT) != 0) && alt == ((a.fVirt & FALT) != 0);
        } else {
            // Ctrl and Shift are not compared, because they have already shaped the character: "a"
            // and "A" arrive as different wParam values.
            match = charMsg && a.key == msg->wParam && alt == ((a.fVirt & FALT) != 0);
        }
        if (!match) continue;
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        // Leaving at once also matters for the loop: the command's handler may destroy this table,
        // and the entries are not touched after the send.
        return 1;
    }
    return 0;
}

namespace win32 {

// Gives an empty string for an invalid or empty menu. TrackPopupMenuEx uses this text both for its
// request and for the message of the error it throws.
std::string DescribeMenu(HMENU menu) {
    std::string out;
    DescribeInto(menu, "", out, 0);
    return out;
}

} // namespace win32
