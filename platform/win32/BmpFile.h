// Bitmap files: the one reader of BMP files and packed DIBs in the system, and LoadImage over it.
//
// A file is a 14-byte file header ("BM", the file size, the offset of the pixels) followed by a packed DIB:
// a bitmap header (12 bytes in the old core form, 40, 52, 56, 108 or 124 in the info forms), the colour
// masks (BI_BITFIELDS with the 40-byte header), the colour table and the rows. Rows are padded to 4 bytes
// and run bottom-up unless the height is negative. Read are 1-, 4- and 8-bit pixels through their colour
// table, 16 bits (5-5-5 unless masks are given), 24 and 32 bits, uncompressed (BI_RGB) or with colour masks
// (BI_BITFIELDS, 16 and 32 bits). Every size, offset, colour count and row size is checked against the
// bytes at hand before it is used; anything else is refused with a BmpError that says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/Errors.h"
#include "platform/win32/Picture.h"
#include "platform/win32/WinTypes.h"

namespace win32 {

// The largest width or height a bitmap may have.
constexpr int32_t MaxBmpSide = 16384;

class BmpError : public Error {
public:
    using Error::Error;
};

struct BmpImage {
    Picture Pixels;       // top row first, whatever the file's row order
    bool TopDown = false; // the file stored its rows top row first (a negative height)
    int BitCount = 0;     // bits per pixel in the file
};

// A whole BMP file in memory. `what` names it in the error text.
BmpImage DecodeBmp(const uint8_t* data, size_t size, const std::string& what = "data");
// A packed DIB: the bitmap header, masks, colour table and rows, without the file header. The rows follow
// the colour table directly.
BmpImage DecodePackedDib(const uint8_t* data, size_t size, const std::string& what = "data");
// Reads and decodes a file (a UTF-8 path); a missing or unreadable file is a BmpError too.
BmpImage ReadBmpFile(const std::string& path);

} // namespace win32

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Bitmaps only. With LR_LOADFROMFILE the name is a BMP file (a UTF-8 path), otherwise a bitmap resource of
// the module (as LoadBitmap). LR_CREATEDIBSECTION makes a 32-bit DIB section that keeps the file's row
// order; without it the bitmap is a plain colour bitmap. A width and height of 0 keep the image's size;
// others stretch it (nearest pixel). Anything that cannot be read gives null, with ERROR_INVALID_PARAMETER
// for what was asked and ERROR_INVALID_DATA for a file that is not a bitmap this reader takes.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    return LoadImage(instance, name, type, cx, cy, flags);
}
