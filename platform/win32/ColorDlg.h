// The common colour dialog. Nobody mixes colours here: the responder answers it (a CommonDialog wait whose
// detail is "colour" and whose text is the colour it opens with, as "RRGGBB" in hexadecimal) with IDOK and
// the colour chosen, or cancels it. The answer's Data holds the colour (a COLORREF or an int), or its
// Value the colour as a number (decimal, or hexadecimal after "0x").
#pragma once

#include "platform/win32/WinTypes.h"

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    // In (with CC_RGBINIT): the colour it opens with; out: the colour chosen.
    COLORREF rgbResult = 0;
    // Sixteen custom colours the dialog may show; may be null.
    COLORREF* lpCustColors = nullptr;
    DWORD Flags = 0;
};
using LPCHOOSECOLOR = CHOOSECOLOR*;

// TRUE with rgbResult set when a colour was chosen; FALSE when cancelled or for a bad structure
// (CommDlgExtendedError tells which).
BOOL ChooseColor(LPCHOOSECOLOR cc);
