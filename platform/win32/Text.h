// Fonts and text output of the drawing layer. Narrow texts are in the system code page (936, GBK) and
// become Unicode only here; glyphs come from fontconfig and FreeType, rendered one bit per pixel so that
// measured extents and drawn pixels agree exactly. Faces "宋体" (and other Chinese names or the GB2312
// character set) find a font with Chinese glyphs; "MS Sans Serif" and the other classic Latin names map to
// DejaVu faces; "Symbol" maps the symbol character set's letters to Greek. The face "Test Fixed" is a
// synthetic font of box glyphs with fixed widths, for layout tests whose numbers must not depend on fonts.
#pragma once

#include "platform/win32/WinTypes.h"

constexpr int LF_FACESIZE = 32;

constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_REGULAR = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE OEM_CHARSET = 255;

constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct LOGFONTA {
    LONG lfHeight = 0; // negative: character height; positive: cell height (character + internal leading)
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    CHAR lfFaceName[LF_FACESIZE] = {}; // system code page
};
using LOGFONT = LOGFONTA;

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    BYTE tmFirstChar = 0x20;
    BYTE tmLastChar = 0xFF;
    BYTE tmDefaultChar = 0x1F;
    BYTE tmBreakChar = 0x20;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICA;

// The face name is copied up to LF_FACESIZE - 1 bytes.
HFONT CreateFontIndirect(const LOGFONTA* font);
inline HFONT CreateFontIndirectA(const LOGFONTA* font) {
    return CreateFontIndirect(font);
}
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
inline HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    return CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                      outPrecision, clipPrecision, quality, pitchAndFamily, face);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRICA* metrics);
inline BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
    return GetTextMetrics(hdc, metrics);
}
// The face name of the selected font as it was asked for.
int GetTextFace(HDC hdc, int size, LPSTR face);
// Width of the text (sum of advances and the character extra) and the font's cell height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, SIZE* size) {
    return GetTextExtentPoint32A(hdc, text, length, size);
}
inline BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int length, SIZE* size) {
    return GetTextExtentPoint32A(hdc, text, length, size);
}
// Advance widths of the characters first..last (single-byte codes of the system code page).
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths);
inline BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT* widths) {
    return GetCharWidth32A(hdc, first, last, widths);
}
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;

// The text in the text colour; in OPAQUE mode its cell is first filled with the background colour.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length);
inline BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length) {
    return TextOutA(hdc, x, y, text, length);
}
// `dx` holds one advance per byte (a double-byte character advances by the sum of its two entries).
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx);
// With ETO_GLYPH_INDEX the text is glyph indices of the selected font (0 is its missing-glyph box).
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const INT* dx);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                       const INT* dx) {
    return ExtTextOutA(hdc, x, y, options, rect, text, length, dx);
}

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// Lines break at CR/LF (unless DT_SINGLELINE) and, with DT_WORDBREAK, at spaces and between double-byte
// characters; a word wider than the rectangle stays whole. "&x" underlines x and "&&" is "&" unless
// DT_NOPREFIX. DT_VCENTER and DT_BOTTOM apply to single lines. DT_CALCRECT only measures: the rectangle's
// right and bottom are set to hold the text. Returns the height of the text (0 on failure).
int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format);
int DrawTextW(HDC hdc, LPCWSTR text, int length, RECT* rect, UINT format);
inline int DrawText(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format) {
    return DrawTextA(hdc, text, length, rect, format);
}
