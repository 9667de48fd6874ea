// The standard controls as window classes of the window system: "BUTTON", "EDIT", "STATIC", "LISTBOX",
// "COMBOBOX", "SCROLLBAR", the trackbar and the tab control. Each keeps its own state, takes the mouse and
// keys, tells its parent what happened (WM_COMMAND notifications, WM_HSCROLL / WM_VSCROLL, WM_NOTIFY) and
// paints itself plainly with the drawing layer, asking its parent for colours through WM_CTLCOLOR....
//
// The classes exist without registration: the first window made of one of these names registers it.
#pragma once

#include "platform/win32/ControlMessages.h"
#include "platform/win32/WinNotify.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

// ---- Class names -----------------------------------------------------------------------------------------
#define WC_BUTTON "BUTTON"
#define WC_EDIT "EDIT"
#define WC_STATIC "STATIC"
#define WC_LISTBOX "LISTBOX"
#define WC_COMBOBOX "COMBOBOX"
#define WC_SCROLLBAR "SCROLLBAR"
#define TRACKBAR_CLASS "msctls_trackbar32"
#define WC_TABCONTROL "SysTabControl32"

// ---- Dialog codes the controls answer to WM_GETDLGCODE ---------------------------------------------------
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
// Marks a push button that is not the default now but may become it. DM_SETDEFID restyles just
// those buttons that answer with this bit or with DLGC_DEFPUSHBUTTON.
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- Buttons ---------------------------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0000;
// The button types are numbers, not flags, so mask with BS_TYPEMASK and compare the whole value.
// Testing a style against BS_CHECKBOX (2) as a bit would also match BS_AUTOCHECKBOX (3),
// BS_AUTO3STATE (6) and BS_GROUPBOX (7).
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_TYPEMASK = 0x000F;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;

constexpr WPARAM BST_UNCHECKED = 0x0000;
constexpr WPARAM BST_CHECKED = 0x0001;
constexpr WPARAM BST_INDETERMINATE = 0x0002;
// The check state is a number in the low two bits, 0 to 2. This bit and BST_FOCUS lie above it and
// can be combined with it, so mask them off before comparing a BM_GETSTATE answer with
// BST_CHECKED.
constexpr WPARAM BST_PUSHED = 0x0004;
constexpr WPARAM BST_FOCUS = 0x0008;

// Notification codes travel in the high word of WM_COMMAND's wParam. As this one is 0, the wParam
// of a click equals the bare control id.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

// ---- Edits (beyond ControlMessages.h) --------------------------------------------------------------------
constexpr DWORD ES_NUMBER = 0x2000;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;

// ---- Statics ---------------------------------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
// Covers the alignment, which is a number and not a set of flags. SS_NOTIFY and SS_SUNKEN lie
// outside the mask and may be added to any type.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_SUNKEN = 0x1000;

// ---- List boxes (beyond ControlMessages.h) ---------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
// LBS_NOTIFY and LBS_SORT together with the window styles WS_VSCROLL (0x00200000) and WS_BORDER
// (0x00800000).
constexpr DWORD LBS_STANDARD = 0x00A00003;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- Combo boxes -----------------------------------------------------------------------------------------
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;

constexpr LRESULT CB_OKAY = 0;
// Index 0 is a valid entry, so a failed search or an empty selection has to be tested against this
// value and not against zero.
constexpr LRESULT CB_ERR = -1;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

constexpr WORD CBN_SELCHANGE = 1;
// The same number as BN_KILLFOCUS. Notification codes are unique only within one kind of control,
// so a handler must look at the sender's id or handle as well.
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;

// ---- Scroll-bar controls ---------------------------------------------------------------------------------
constexpr DWORD SBS_HORZ = 0x0000;
// Horizontal is the absence of this bit, as SBS_HORZ is 0 and cannot be tested for.
constexpr DWORD SBS_VERT = 0x0001;

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// ---- Trackbars -------------------------------------------------------------------------------------------
constexpr DWORD TBS_HORZ = 0x0000;
// Differs from SBS_VERT, which is 1, so the orientation styles of scroll bars and trackbars cannot
// be exchanged.
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_NOTICKS = 0x0010;

// Numbers from WM_USER up are private to a window class. Send these only to a trackbar, since
// another class may give the same number another meaning.
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
// In the Win32 contract both ends are packed into lParam as 16-bit words. Wider ranges go through
// TBM_SETRANGEMIN and TBM_SETRANGEMAX.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;

// These come in the low word of wParam with WM_HSCROLL or WM_VSCROLL, and have the same values as
// the scroll bar's SB_ codes, so lParam, the control's handle, tells the senders apart.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// Notification codes of WM_NOTIFY are negative numbers held in an unsigned field. The cast gives
// 0xFFFFFFF0 here, so that comparisons and case labels match without mixing signs.
constexpr UINT NM_RELEASEDCAPTURE = static_cast<UINT>(-16);

// ---- Tab controls ----------------------------------------------------------------------------------------
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;

// The TCIF_ bits go into TCITEM::mask and name the fields that take part in a get or set.
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_PARAM = 0x0008;

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// In the Win32 contract this is sent before the selection moves and a nonzero answer refuses the
// move, while TCN_SELCHANGE follows once it has moved.
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// Carries one tab's data in both directions. Fields whose bit is absent from mask are not part of
// the exchange, and since mask starts at 0 the caller has to set it.
struct TCITEM {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    // For TCM_GETITEM this is the caller's buffer, with its size in cchTextMax. For setting and
    // inserting it is the text to read.
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

namespace win32 {

// Registers the control classes that are not registered yet; window creation calls it for these names.
void RegisterControlClasses();
// Whether the name is one of the standard control classes (ASCII case ignored).
bool IsControlClassName(LPCSTR name);

} // namespace win32
