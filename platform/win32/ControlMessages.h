// The numbers of the standard controls: styles and messages of edits, list boxes, month calendars and tree
// views, and the common notification codes. The values are the ones programs are written against, since
// callers send these messages by number.
#pragma once

#include "platform/win32/Clock.h"
#include "platform/win32/Message.h"
#include "platform/win32/WinNotify.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

// ---- Edits -----------------------------------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;
// ES_LEFT is zero, so it cannot be tested as a bit: text is left-aligned when neither the centre
// nor the right bit is set. The other edit styles are single bits, combined with OR.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// Both names stand for one number, so a switch can have a case for just one of them; a second
// label with the same value does not compile.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

// Edit notifications (WM_COMMAND, high word).
constexpr WORD EN_CHANGE = 0x0300;
// The Edit control sends this just before EN_CHANGE for the same change, although its number is
// the higher one.
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;

// ---- List boxes ------------------------------------------------------------------------------------------
constexpr LRESULT LB_OKAY = 0;
// Negative because 0 is a good answer (the first row, or LB_OKAY). Compare results with LB_ERR
// itself; a test for zero would take the first row for a failure.
constexpr LRESULT LB_ERR = -1;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

// ---- Month calendars -------------------------------------------------------------------------------------
constexpr UINT MCM_FIRST = 0x1000;
// Month calendar messages are offsets from MCM_FIRST, so MCM_HITTEST is 0x1000 + 14 = 0x100E.
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;
constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;
constexpr UINT MCM_GETMINREQRECT = MCM_FIRST + 9;
constexpr UINT MCM_GETTODAY = MCM_FIRST + 13;
constexpr UINT MCM_HITTEST = MCM_FIRST + 14;

// A hit code is built in layers: bits 16 and 17 give the area, the low word the spot within it,
// and the top byte the direction. MCHT_TODAYLINK (0x00030000) holds the bits of both MCHT_TITLE
// and MCHT_CALENDAR, so mask out the area and compare it whole instead of testing one bit.
constexpr UINT MCHT_NOWHERE = 0x00000000;
constexpr UINT MCHT_TITLE = 0x00010000;
constexpr UINT MCHT_CALENDAR = 0x00020000;
constexpr UINT MCHT_TODAYLINK = 0x00030000;
constexpr UINT MCHT_NEXT = 0x01000000;
constexpr UINT MCHT_PREV = 0x02000000;
constexpr UINT MCHT_TITLEBK = MCHT_TITLE;
constexpr UINT MCHT_TITLEMONTH = MCHT_TITLE | 0x0001;
constexpr UINT MCHT_TITLEYEAR = MCHT_TITLE | 0x0002;
// Both title buttons share the low word 0x0003 and differ in the direction bit alone: next is
// 0x01010003, previous 0x02010003.
constexpr UINT MCHT_TITLEBTNNEXT = MCHT_NEXT | MCHT_TITLE | 0x0003;
constexpr UINT MCHT_TITLEBTNPREV = MCHT_PREV | MCHT_TITLE | 0x0003;
constexpr UINT MCHT_CALENDARBK = MCHT_CALENDAR;
constexpr UINT MCHT_CALENDARDATE = MCHT_CALENDAR | 0x0001;
constexpr UINT MCHT_CALENDARDATENEXT = MCHT_CALENDARDATE | MCHT_NEXT;
constexpr UINT MCHT_CALENDARDATEPREV = MCHT_CALENDARDATE | MCHT_PREV;
constexpr UINT MCHT_CALENDARDAY = MCHT_CALENDAR | 0x0002;
constexpr UINT MCHT_CALENDARWEEKNUM = MCHT_CALENDAR | 0x0003;

// The caller fills in pt before sending MCM_HITTEST; uHit comes back as one of the MCHT_ codes,
// and st as the date when the spot has one. cbSize is preset, so keep it when reusing the struct.
struct MCHITTESTINFO {
    UINT cbSize = sizeof(MCHITTESTINFO);
    POINT pt;
    UINT uHit = 0;
    SYSTEMTIME st;
};

// The pointer travels as an LPARAM. SendMessage returns after the message has been handled, so a
// struct on the caller's stack lives long enough.
inline DWORD MonthCal_HitTest(HWND hwnd, MCHITTESTINFO* info) {
    return static_cast<DWORD>(SendMessage(hwnd, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline BOOL MonthCal_GetMinReqRect(HWND hwnd, RECT* rect) {
    return static_cast<BOOL>(SendMessage(hwnd, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(rect)));
}
inline BOOL MonthCal_GetCurSel(HWND hwnd, SYSTEMTIME* time) {
    return static_cast<BOOL>(SendMessage(hwnd, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(time)));
}
// The conversion to LPARAM drops the const, so nothing but convention tells the receiver of
// MCM_SETCURSEL to leave the time alone.
inline BOOL MonthCal_SetCurSel(HWND hwnd, const SYSTEMTIME* time) {
    return static_cast<BOOL>(SendMessage(hwnd, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(time)));
}

// ---- Notifications and tree views ------------------------------------------------------------------------

constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// Common notification codes are negative numbers held in the unsigned code field of NMHDR: -3
// becomes 0xFFFFFFFD. Compare them as UINT, since a signed or wider type may not match.
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);

// Tree view styles are single bits and may be combined freely with OR.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
