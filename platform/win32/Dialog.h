// The dialog manager: dialogs made from templates (sizes in dialog units of the template's font), their
// items made as child windows, keyboard navigation (Tab, Enter for the default button, Esc for IDCANCEL),
// the item helpers, and modal dialogs on the window system's modal loop (which the responder drives).
//
// A template is a C++ table rather than packed bytes; a module registers it under a numeric id in its
// resource tables (ModuleResources::Dialogs) and the class library finds it there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Controls.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | 0x0008;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr int DWLP_MSGRESULT = 0;

#define DIALOG_CLASS_NAME "#32770"

namespace win32 {

struct DialogItemTemplate {
    std::string ClassName; // "BUTTON", "EDIT" ... or any registered class
    std::string Text;      // system code page
    WORD Id = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD Style = WS_VISIBLE;           // WS_CHILD is added
    DWORD ExStyle = 0;
};

// A visible item of a template (WS_VISIBLE added to the style).
DialogItemTemplate DialogItem(const char* className, const char* text, int id, short x, short y, short cx,
                              short cy, DWORD style);

struct DialogTemplate {
    DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD ExStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string Caption;
    std::string FontFace = "MS Shell Dlg";
    WORD PointSize = 8;
    std::vector<DialogItemTemplate> Items;
};

} // namespace win32

using DLGTEMPLATE = win32::DialogTemplate;
using LPCDLGTEMPLATE = const win32::DialogTemplate*;
// Answers TRUE for a message it handled; WM_INITDIALOG answers TRUE to have the first tab stop focused.
using DLGPROC = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// Makes the dialog, its font, its items (each hearing WM_SETFONT), sends WM_INITDIALOG and shows it when the
// template has WS_VISIBLE. Null when an item's class does not exist.
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM initParam);
// The modal form: the owner is disabled while the dialog runs in a modal loop (a responder ModalLoop wait
// named by the caption); answers the EndDialog result, or -1 when the dialog could not be made.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM initParam);
// Marks the dialog ended with the result and hides it; a modal loop then returns. A modeless dialog stays
// until it is destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The window procedure of dialog windows: the dialog procedure first, then the defaults (WM_CLOSE becomes
// IDCANCEL, DM_GETDEFID / DM_SETDEFID, colours).
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Tab, Shift+Tab, Enter and Esc for the dialog; other messages of the dialog and its items are translated
// and dispatched. FALSE for messages of other windows.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// Dialog units to pixels, from the average character width and the height of the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading and trailing blanks are allowed; anything else not a number, or out of range, answers 0 and
// *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other buttons of first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// The next (or previous) tab stop after `control` among the dialog's visible enabled items, wrapping round.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

namespace win32 {

std::string GetDlgItemText(HWND dialog, int id);
// Whether EndDialog was called for the dialog, and with what.
bool DialogEnded(HWND dialog, INT_PTR* result = nullptr);

} // namespace win32
