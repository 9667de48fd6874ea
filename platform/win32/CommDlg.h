// The common file dialogs. Nobody browses folders here: the responder answers each dialog (a CommonDialog
// wait) with the path chosen, or cancels it. The wait carries what the dialog was asked to show: its
// title as the caption, the filter as the text ("Bitmaps (*.bmp)|*.bmp|..."), the flags, and in its detail
// the kind ("open file" / "save file"), the filter index and the default extension.
//
// An answer's Value is the path; its Data may hold an int, the filter index the user picked (1-based), or a
// bool, the state of the dialog's check box (given back as OFN_READONLY in Flags).
#pragma once

#include "platform/win32/WinTypes.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// CommDlgExtendedError codes.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of description and pattern, each ending with a NUL, the whole ending with a second NUL.
    LPCSTR lpstrFilter = nullptr;
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;
    // In: the initial file name; out: the chosen path.
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    // The text of a check box shown under the file list (the wait's detail names it); null for none.
    LPCSTR lpstrCheckBoxText = nullptr;
};
using LPOPENFILENAME = OPENFILENAME*;

// TRUE with lpstrFile, nFileOffset, nFileExtension and nFilterIndex filled in when a path was chosen; FALSE
// when cancelled (CommDlgExtendedError 0) or when the path does not fit (FNERR_BUFFERTOOSMALL). A path
// without an extension gets the default one.
BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);
// 0 when the last common dialog (a file, print or page-setup dialog) was answered or cancelled; otherwise
// why it failed.
DWORD CommDlgExtendedError();

namespace win32 {
// The error CommDlgExtendedError reports, which every common dialog sets.
DWORD& CommonDialogError();
} // namespace win32
