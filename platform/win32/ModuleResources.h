// Compiled-in resources by module. A module (the program or a library loaded into it) registers its
// resources as C++ tables under its instance handle: strings, menus, accelerator tables, bitmaps and dialog
// templates. The loaders look in the module they are given, so a class library that searches its chain of
// modules (FindModuleResource) finds a library's resources only through that library's handle.
//
// The byte resources of Resource.h belong to the whole process; these tables belong to one module.
#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/Menu.h"
#include "platform/win32/Resource.h"
#include "platform/win32/WinTypes.h"

inline const LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline const LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline const LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);

namespace win32 {

// One item of a menu template; an item with Items (or MF_POPUP) is a sub-menu.
struct MenuTemplateItem {
    UINT Flags = MF_STRING;
    UINT Id = 0;
    std::wstring Text;
    std::vector<MenuTemplateItem> Items;
};

// A bitmap resource: top-down rows of 0x00RRGGBB pixels.
struct BitmapResource {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

struct ModuleResources {
    std::map<UINT, std::wstring> Strings;
    std::map<UINT, std::vector<MenuTemplateItem>> Menus;
    std::map<UINT, std::vector<ACCEL>> Accelerators;
    std::map<UINT, BitmapResource> Bitmaps;
    // Dialog templates are in the form of the class library that makes the dialogs.
    std::map<UINT, std::any> Dialogs;
};

// A new module handle of this process, for a library loaded into it. The program's own handle is
// GetModuleHandle(nullptr).
HINSTANCE CreateModuleHandle(const std::string& name);
// The resources of a module, made empty on first use.
ModuleResources& Resources(HINSTANCE module);
// Null when the module has registered nothing.
const ModuleResources* FindResources(HINSTANCE module);
// Whether the module's own tables hold a resource of a numeric name and one of the RT_ types (strings by
// their own id).
bool FindModuleResource(HINSTANCE module, LPCSTR name, LPCSTR type);
// Copies text into a buffer of maxCount units with a terminator and answers the units copied; the narrow
// form never cuts a double-byte character in half. A null buffer answers the length the text has.
int CopyText(const std::string& text, LPSTR buffer, int maxCount);
int CopyText(const std::wstring& text, LPWSTR buffer, int maxCount);
// A new bitmap of the module's bitmap resource; null when the module's tables have none of that id.
HBITMAP LoadModuleBitmap(HINSTANCE module, LPCSTR name);

} // namespace win32

// The narrow form gives the system code page. A missing string answers 0 and an empty buffer.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxCount);
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int maxCount);
// A new menu made from the template; null when the module has none of that id.
HMENU LoadMenu(HINSTANCE module, LPCSTR name);
// The module's table (the same handle on every call); null when the module has none of that id.
HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name);
