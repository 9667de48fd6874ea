// Resources of a module: named blocks of bytes of a type, as the resource section of a program holds them.
// Code of this process registers its resources at start-up (there is no resource compiler here); the
// lookups then work as they do on a linked module. Bitmap resources are packed device-independent bitmaps:
// a 40-byte header, the colour table its format needs and the rows, bottom row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/win32/WinTypes.h"

DECLARE_HANDLE(HRSRC);
using HGLOBAL = void*;

inline const LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline const LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline const LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);

// Null when the module has no resource of that name and type. Names are compared without regard to the
// case of ASCII letters; every module handle of this process finds the process's resources.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    return FindResource(module, name, type);
}
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes; they stay valid for the life of the process.
LPVOID LockResource(HGLOBAL data);

// The system's bitmap of every check-box and radio-button face, 4 columns by 3 rows of equal cells:
// loaded with a null module handle.
constexpr WORD OBM_CHECKBOXES = 32759;

// A bitmap resource as a bitmap of the drawing layer (a 32-bit top-down section); null when there is none or
// its bytes are not a packed DIB that the bitmap reader takes (BmpFile.h). With a null module
// handle, a name the process has no bitmap of may be a system bitmap (OBM_CHECKBOXES), drawn by the drawing
// layer.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
inline HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    return LoadBitmap(instance, name);
}

namespace win32 {

// Adds (or replaces) a resource of the process. Integer names (MAKEINTRESOURCE) are allowed.
void RegisterResource(LPCSTR type, LPCSTR name, std::vector<uint8_t> bytes);
// A 24-bit bitmap resource from pixels 0x00RRGGBB given top row first.
void RegisterBitmapResource(LPCSTR name, int width, int height, const std::vector<uint32_t>& pixels);

// A cursor resource: hot spot X and Y, width and height (four little-endian 16-bit words), then the AND
// and the XOR masks as CreateCursor takes them (rows padded to 16 bits, top row first). The masks are
// given as text rows: '#' black, 'o' white, '~' inverted, anything else transparent.
void RegisterCursorResource(LPCSTR name, int xHotSpot, int yHotSpot, const std::vector<std::string>& rows);

// The two masks of a picture in the text rows of RegisterCursorResource, rows padded to 16 bits.
struct CursorMasks {
    int Width = 0, Height = 0;
    std::vector<uint8_t> And, Xor;
};
CursorMasks CursorMasksFromRows(const std::vector<std::string>& rows);

} // namespace win32
