// Logical palettes. A palette keeps its entries as pixels (0x00RRGGBB), the form the DIB transfers read
// through DIB_PAL_COLORS.
#include <algorithm>

#include "platform/win32/GdiObjects.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/WinUser.h"

using namespace win32::detail;

// Creates palettes of 1 to 256 entries, selects them into device contexts and reads them back.
// Colours are packed into pixels on the way in and unpacked on the way out, so the entry flags are
// not kept and read back as 0.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto o = std::make_shared<GdiObject>();
    o->Type = OBJ_PAL;
    for (WORD i = 0; i < palette->palNumEntries; ++i) {
        // palPalEntry is declared with one element and the rest follow it in memory, so the caller
        // must supply palNumEntries of them.
        const PALETTEENTRY& e = (&palette->palPalEntry[0])[i];
        o->Palette.push_back(PixelRGB(e.peRed, e.peGreen, e.peBlue));
    }
    return reinterpret_cast<HPALETTE>(AddObject(o));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    DeviceContext* dc = FindDC(hdc);
    ObjectPtr o = FindObject(palette, OBJ_PAL);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ObjectPtr old = dc->St.Palette;
    dc->St.Palette = o;
    // Null without an error code means that no palette was selected before.
    return old ? reinterpret_cast<HPALETTE>(old->Handle) : nullptr;
}

UINT RealizePalette(HDC hdc) {
    // No colours are remapped, so a valid DC answers 0 changed entries.
    return FindDC(hdc) ? 0 : GDI_ERROR;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    ObjectPtr o = FindObject(palette, OBJ_PAL);
    if (!o) return 0;
    const UINT size = static_cast<UINT>(o->Palette.size());
    if (!entries) return size;
    if (start >= size) return 0;
    // start is below size here, so the subtraction cannot wrap: start 250 of 256 with count 10
    // gives 6.
    const UINT n = std::min(count, size - start);
    for (UINT i = 0; i < n; ++i) {
        const uint32_t p = o->Palette[start + i];
        entries[i] = PALETTEENTRY{PixelRed(p), PixelGreen(p), PixelBlue(p), 0};
    }
    return n;
}
