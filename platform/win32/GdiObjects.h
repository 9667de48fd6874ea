// The records behind drawing handles and device contexts, and the raster core that every drawing call ends
// in. Internal to platform/win32; Gdi.h and Text.h are the interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/win32/Region.h"
#include "platform/win32/Text.h"

namespace win32 {
class FontFace;
}

namespace win32::detail {

// Pixels of a bitmap, 0x00RRGGBB. Rows are `Stride` pixels apart and may run upwards (a bottom-up DIB
// section keeps the memory layout its caller sees).
struct BitmapData {
    int Width = 0;
    int Height = 0;
    WORD BitsPixel = 32; // 1 for monochrome bitmaps, whose pixels are only 0 and 0xFFFFFF
    std::vector<uint32_t> Storage;
    uint32_t* Top = nullptr; // row 0
    ptrdiff_t Stride = 0;
    bool IsDib = false;
    BITMAPINFOHEADER Dib;
    int SelectedCount = 0;

    uint32_t* Row(int y) { return Top + y * Stride; }
    const uint32_t* Row(int y) const { return Top + y * Stride; }
};
std::shared_ptr<BitmapData> MakeBitmap(int width, int height, WORD bitsPixel);

struct PenData {
    int Style = PS_SOLID; // PS_SOLID ... PS_ALTERNATE
    int Width = 1;
    COLORREF Colour = 0;
    bool Geometric = false;
    bool Extended = false; // made by ExtCreatePen
    DWORD FullStyle = 0;
    int EndCap = PS_ENDCAP_ROUND;
    int Join = PS_JOIN_ROUND;
    bool DcPen = false; // takes the DC's pen colour
};

struct BrushData {
    UINT Style = BS_SOLID;
    COLORREF Colour = 0;
    int Hatch = 0;
    std::shared_ptr<BitmapData> Pattern;
    bool DcBrush = false; // takes the DC's brush colour
};

struct GdiObject {
    DWORD Type = 0; // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_PAL
    HGDIOBJ Handle = nullptr;
    bool Stock = false;
    PenData Pen;
    BrushData Brush;
    std::shared_ptr<BitmapData> Bitmap;
    LOGFONTA Font;
    std::shared_ptr<FontFace> Face; // resolved on first use
    Region Rgn;
    std::vector<DWORD> Palette;
};
using ObjectPtr = std::shared_ptr<GdiObject>;

ObjectPtr FindObject(const void* handle);
ObjectPtr FindObject(const void* handle, DWORD type);
HGDIOBJ AddObject(ObjectPtr object);
// The face of a font object, resolved once.
std::shared_ptr<FontFace> FaceOf(GdiObject& font);

struct DcState {
    ObjectPtr Pen, Brush, Font, Bitmap, Palette;
    COLORREF TextColour = 0;
    COLORREF BkColour = 0xFFFFFF;
    COLORREF DcBrushColour = 0xFFFFFF;
    COLORREF DcPenColour = 0;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    UINT TextAlign = 0;
    int PolyFill = ALTERNATE;
    int StretchMode = BLACKONWHITE;
    int CharExtra = 0;
    POINT Position;
    POINT ViewportOrg, WindowOrg, BrushOrg;
    std::optional<Region> Clip; // device units
};

struct PrintJob; // Printer.cpp

enum class DcKind { Memory, Window, Screen, Printer };

struct DeviceContext {
    HDC Handle = nullptr;
    DcKind Kind = DcKind::Memory;
    HWND Hwnd = nullptr;
    bool WholeWindow = false;
    std::optional<Region> PaintClip; // client coordinates: what a paint DC may touch
    DcState St;
    std::vector<DcState> Saved;
    std::shared_ptr<PrintJob> Job; // printer DCs
};

DeviceContext* FindDC(HDC hdc);
HDC NewWindowDC(HWND hwnd, bool wholeWindow, std::optional<Region> paintClip);
void FreeDC(HDC hdc);
HDC NewPrinterDC(std::shared_ptr<PrintJob> job);
// The page a printer DC draws on: null outside a page and for printers that keep no pixels.
BitmapData* PrinterPage(const DeviceContext& dc);
int PrinterCaps(const DeviceContext& dc, int index);

// Where a DC's pixels are for one drawing call: device (0, 0) is at Origin, and nothing outside Clip (pixel
// coordinates of the surface) may change.
struct Canvas {
    uint32_t* Top = nullptr;
    ptrdiff_t Stride = 0;
    int Width = 0;
    int Height = 0;
    bool Mono = false;
    POINT Origin;
    Region Clip;
    std::vector<RECT> ClipRects;
    RECT ClipBox;

    bool Valid() const { return Top != nullptr && !ClipRects.empty(); }
    uint32_t* Row(int y) const { return Top + y * Stride; }
    bool InClip(int x, int y) const;
};
// False when the DC has nothing to draw on (a bad handle, a screen DC, a window without a surface).
bool OpenCanvas(DeviceContext& dc, Canvas& canvas, bool withClipRegion = true);
// The surface and origin of a window DC: filled in by the window surfaces.
bool WindowSurface(DeviceContext& dc, Canvas& canvas);

// Logical to device units.
POINT ToDevice(const DeviceContext& dc, POINT p);
RECT ToDevice(const DeviceContext& dc, const RECT& r);

uint32_t ToPixel(COLORREF c);
// What a surface keeps of a pixel value (black or white on a monochrome one).
uint32_t MonoOf(const Canvas& canvas, uint32_t pixel);
COLORREF ToColorRef(uint32_t pixel);
uint32_t Rop2Mix(int rop2, uint32_t pen, uint32_t dest);
uint32_t Rop3Mix(DWORD rop, uint32_t pattern, uint32_t source, uint32_t dest);

// What a brush puts at a surface pixel; false where it leaves the pixel alone (null brushes, the gaps of a
// transparent hatch).
struct BrushPaint {
    UINT Style = BS_NULL;
    uint32_t Colour = 0;
    uint32_t Back = 0;
    uint32_t Fore = 0; // text colour, for monochrome patterns
    bool Opaque = false;
    int Hatch = 0;
    std::shared_ptr<BitmapData> Pattern;
    POINT Org;

    bool At(int x, int y, uint32_t& out) const;
};
BrushPaint PaintOfBrush(const DeviceContext& dc, const Canvas& canvas, const GdiObject* brush);
// A brush handle as FillRect takes it: an object or a system colour index + 1.
ObjectPtr BrushFromHandle(HBRUSH brush);

// Fills a surface rectangle through the clip with a brush and a pen mix.
void FillBox(Canvas& canvas, const RECT& box, const BrushPaint& paint, int rop2);

// A coverage mask over a box of the surface: non-zero bytes are covered.
struct Mask {
    RECT Box;
    int Stride = 0;
    std::vector<uint8_t> Cover;
};
void FillMask(Canvas& canvas, const Mask& mask, const BrushPaint& paint, int rop2);

} // namespace win32::detail
