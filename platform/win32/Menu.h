// Menus and accelerator tables. A menu is a list of items (commands, separators, sub-menus) behind a handle;
// nothing draws it. TrackPopupMenu asks the responder which item the user picks, after telling the owner
// (WM_INITMENUPOPUP) so that it can check, grey and rename items first; the responder's log then shows every
// item's id, text, check and grey state as the user would have seen them.
//
// Item texts are kept as wide text; the narrow functions take and give the system code page.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

DECLARE_HANDLE(HACCEL);

// ---- Item flags ------------------------------------------------------------------------------------------
constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;

// ---- TrackPopupMenu flags --------------------------------------------------------------------------------
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
    UINT cbSize = sizeof(TPMPARAMS);
    RECT rcExclude;
};

// ---- Menus -----------------------------------------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, `idNewItem` is the sub-menu's handle; the menu then owns it.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR text);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
// Inserts before the item at `position` (MF_BYPOSITION, -1 or past the end appends) or before the item of
// that command id.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR text);
// RemoveMenu keeps a sub-menu alive (the caller gets it back through GetSubMenu first); DeleteMenu
// destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// -1 for an invalid menu.
int GetMenuItemCount(HMENU menu);
// The command id at a position; -1 (as UINT) for a sub-menu or a bad position, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's state flags (MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP ...); for a sub-menu the high byte is
// its item count. -1 (as UINT) when there is no such item. By command, sub-menus are searched too.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// Copies the text (at most maxCount - 1 characters and a terminator) and answers its length; a null buffer
// answers the length only.
int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int maxCount, UINT flags);
int GetMenuStringW(HMENU menu, UINT id, LPWSTR buffer, int maxCount, UINT flags);
// Answer the former state (MF_CHECKED or MF_UNCHECKED; MF_ENABLED, MF_GRAYED or MF_DISABLED), or -1 (as
// DWORD / UINT) when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
// Checks the one item of [first, last] at `check` with a radio mark and clears the others.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);

// The menu bar of a top-level window.
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);

// Sends WM_ENTERMENULOOP, WM_INITMENUPOPUP for the menu and each of its sub-menus (as they would open while
// the user looks for the item), asks the responder for a PopupMenu answer, then WM_EXITMENULOOP. The chosen
// command is posted to the owner as WM_COMMAND, or returned with TPM_RETURNCMD (0 when dismissed).
// TPM_NONOTIFY sends none of these messages. An answer that names no enabled command item of the menu is a
// script fault: a user could not pick it, so win32::UnansweredWaitError is thrown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);

// ---- Accelerators ----------------------------------------------------------------------------------------
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
static_assert(sizeof(ACCEL) == 6, "accelerator entries are 6 bytes");

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// A null destination answers the number of entries; otherwise copies at most `count` and answers how many.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key message that matches an entry (virtual keys with exactly its Ctrl, Shift and Alt state; character
// entries by their character) is sent to `hwnd` as WM_COMMAND with 1 in the high word of wParam.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

namespace win32 {

// How an item is shown to the user: "id<TAB>text", then " [checked]", " [radio]", " [grayed]" as they
// apply; sub-menus are "popup<TAB>text" and their items follow indented by two spaces. One line per item,
// in order, separators as "-".
std::string DescribeMenu(HMENU menu);

} // namespace win32
