// Drawing objects and device contexts: the handle tables, stock objects, DC state and its stack,
// coordinate origins, regions and clip regions, and the raster core (pen and blit mixes, brushes, filling
// through the clip) that the drawing calls end in.
#include "platform/win32/GdiObjects.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "platform/win32/Errors.h"
#include "platform/win32/Font.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

namespace win32::detail {

namespace {

// Handle numbers from one counter lead to shared drawing objects and to owned device contexts,
// kept in process-wide maps. A DC's state holds shared pointers to its pen, brush, font, palette
// and bitmap, so deleting a handle does not destroy an object that is still selected. Bitmaps also
// carry a selection count, which SelectObject, SaveDC, RestoreDC and FreeDC adjust. To draw,
// points go through ToDevice, OpenCanvas supplies the pixels and the clip in surface coordinates,
// PaintOfBrush resolves the brush, and FillBox or FillMask writes the result. Clip regions are
// stored in device units and moved by the canvas origin when a canvas is opened.
struct Tables {
    std::map<uintptr_t, ObjectPtr> Objects;
    std::map<uintptr_t, std::unique_ptr<DeviceContext>> DCs;
    std::map<int, HGDIOBJ> Stock;
    std::map<int, HGDIOBJ> SysBrushes;
    // Starts far above 31, because BrushFromHandle reads the values 1 to 31 as system colour
    // numbers instead of handles.
    uintptr_t Next = 0x01000000;
};

// A function-local static is built on first use, so the tables are ready even when another
// static's initialiser asks for them.
Tables& T() {
    static Tables t;
    return t;
}

// Objects and DCs draw from the same counter, so a number never names one of each. Numbers go up
// and are not handed back on deletion, so a stale handle fails its lookup instead of finding a
// newer object.
uintptr_t NewHandle() {
    T().Next += 4;
    return T().Next;
}

uintptr_t Key(const void* h) {
    return reinterpret_cast<uintptr_t>(h);
}

// A width of 0 or less becomes 1, and just widths above 1 count as geometric. FullStyle keeps the
// style as passed, while Style holds the masked value that callers may still change. The colour
// loses its top byte.
ObjectPtr MakePen(int style, int width, COLORREF colour) {
    auto o = std::make_shared<GdiObject>();
    o->Type = OBJ_PEN;
    o->Pen.Style = style & PS_STYLE_MASK;
    o->Pen.FullStyle = static_cast<DWORD>(style);
    o->Pen.Width = std::max(1, width);
    o->Pen.Geometric = width > 1;
    o->Pen.Colour = colour & 0xFFFFFF;
    return o;
}

ObjectPtr MakeBrush(UINT style, COLORREF colour, int hatch) {
    auto o = std::make_shared<GdiObject>();
    o->Type = OBJ_BRUSH;
    o->Brush.Style = style;
    o->Brush.Colour = colour & 0xFFFFFF;
    o->Brush.Hatch = hatch;
    return o;
}

ObjectPtr MakeFont(LONG height, LONG weight, BYTE charset, const char* face) {
    auto o = std::make_shared<GdiObject>();
    o->Type = OBJ_FONT;
    o->Font.lfHeight = height;
    o->Font.lfWeight = weight;
    o->Font.lfCharSet = charset;
    // Copies at most LF_FACESIZE - 1 bytes, so a long name is cut and the last byte of the field
    // is not written.
    std::strncpy(o->Font.lfFaceName, face, LF_FACESIZE - 1);
    return o;
}

ObjectPtr MakeStock(int index) {
    // The system fonts of a Chinese system are the Song face at 12 pixels.
    static const char song[] = "\xcb\xce\xcc\xe5"; // "宋体" in code page 936
    switch (index) {
    case WHITE_BRUSH:
        return MakeBrush(BS_SOLID, RGB(255, 255, 255), 0);
    case LTGRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(192, 192, 192), 0);
    case GRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(128, 128, 128), 0);
    case DKGRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(64, 64, 64), 0);
    case BLACK_BRUSH:
        return MakeBrush(BS_SOLID, RGB(0, 0, 0), 0);
    case NULL_BRUSH:
        return MakeBrush(BS_NULL, 0, 0);
    case WHITE_PEN:
        return MakePen(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN:
        return MakePen(PS_SOLID, 1, 0);
    case NULL_PEN:
        return MakePen(PS_NULL, 1, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        // A negative height asks for the character height without internal leading, here 12
        // pixels.
        return MakeFont(-12, FW_NORMAL, ANSI_CHARSET, "Courier New");
    case ANSI_VAR_FONT:
        return MakeFont(-11, FW_NORMAL, ANSI_CHARSET, "MS Sans Serif");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
        return MakeFont(-12, FW_NORMAL, GB2312_CHARSET, song);
    case DEFAULT_PALETTE: {
        auto o = std::make_shared<GdiObject>();
        o->Type = OBJ_PAL;
        return o;
    }
    case DC_BRUSH: {
        auto o = MakeBrush(BS_SOLID, RGB(255, 255, 255), 0);
        // The flag makes PaintOfBrush take the colour from the DC being drawn on, so this one
        // shared object can paint differently in different DCs. The white given here is what
        // GetObject reports.
        o->Brush.DcBrush = true;
        return o;
    }
    case DC_PEN: {
        auto o = MakePen(PS_SOLID, 1, 0);
        o->Pen.DcPen = true;
        return o;
    }
    default:
        return nullptr;
    }
}

// The one-pixel monochrome bitmap a new memory DC starts with.
ObjectPtr DefaultBitmap() {
    // Built once and held by this static. The Stock flag makes DeleteObject leave it alone, which
    // matters because its handle is also given out for bitmaps of zero size.
    static ObjectPtr bitmap = [] {
        auto o = std::make_shared<GdiObject>();
        o->Type = OBJ_BITMAP;
        o->Stock = true;
        o->Bitmap = MakeBitmap(1, 1, 1);
        o->Handle = AddObject(o);
        return o;
    }();
    return bitmap;
}

// Goes through the handle table, so a new DC holds the same objects GetStockObject gives out, and
// selecting something else returns their usual handles.
ObjectPtr Stock(int index) {
    return FindObject(GetStockObject(index));
}

void InitState(DcState& s, bool memory) {
    s = DcState{};
    s.Pen = Stock(BLACK_PEN);
    s.Brush = Stock(WHITE_BRUSH);
    s.Font = Stock(SYSTEM_FONT);
    s.Palette = Stock(DEFAULT_PALETTE);
    if (memory) s.Bitmap = DefaultBitmap();
}

// The table takes ownership, so the handle is copied out before dc is moved from.
HDC AddDC(std::unique_ptr<DeviceContext> dc) {
    const uintptr_t h = NewHandle();
    dc->Handle = reinterpret_cast<HDC>(h);
    HDC out = dc->Handle;
    T().DCs.emplace(h, std::move(dc));
    return out;
}

// Swaps the bitmap of a state and moves the selection count with it: the old one loses a holder
// and the new one gains it. Passing null just releases. Writing s.Bitmap directly would leave a
// bitmap that can no longer be deleted or selected elsewhere, or one deletable while in use.
void Select(DcState& s, const ObjectPtr& bitmap) {
    if (s.Bitmap && s.Bitmap->Bitmap) --s.Bitmap->Bitmap->SelectedCount;
    s.Bitmap = bitmap;
    if (s.Bitmap && s.Bitmap->Bitmap) ++s.Bitmap->Bitmap->SelectedCount;
}

int RegionType(const Region& r) {
    if (r.IsEmpty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

// Every pixel takes a full 32-bit word, even in a monochrome bitmap, where bitsPixel affects how
// values are interpreted and not how they are stored. Top points into Storage and Stride counts
// pixels, so Storage must not be resized afterwards. Pixels start at 0, which is black. Sizes are
// not checked here.
std::shared_ptr<BitmapData> MakeBitmap(int width, int height, WORD bitsPixel) {
    auto b = std::make_shared<BitmapData>();
    b->Width = width;
    b->Height = height;
    b->BitsPixel = bitsPixel;
    b->Storage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    b->Top = b->Storage.data();
    b->Stride = width;
    return b;
}

// Returns a shared pointer, so the object outlives a DeleteObject made while the caller still uses
// it. Unknown and null handles give null.
ObjectPtr FindObject(const void* handle) {
    auto it = T().Objects.find(Key(handle));
    return it == T().Objects.end() ? nullptr : it->second;
}

// A handle of another type is treated like an unknown one. Extended pens are stored as OBJ_PEN, so
// they are found under that type and not under OBJ_EXTPEN.
ObjectPtr FindObject(const void* handle, DWORD type) {
    ObjectPtr o = FindObject(handle);
    return o && o->Type == type ? o : nullptr;
}

HGDIOBJ AddObject(ObjectPtr object) {
    const uintptr_t h = NewHandle();
    // The object knows its own handle, which lets SelectObject and GetCurrentObject turn a state's
    // pointer back into one.
    object->Handle = reinterpret_cast<HGDIOBJ>(h);
    T().Objects.emplace(h, object);
    return object->Handle;
}

// Opens the face on first use and keeps it with the font object. An empty result is not remembered
// as a failure, so the next call tries again.
std::shared_ptr<FontFace> FaceOf(GdiObject& font) {
    if (!font.Face) font.Face = OpenFontFace(font.Font);
    return font.Face;
}

// The pointer is owned by the table and is valid until FreeDC removes the entry.
DeviceContext* FindDC(HDC hdc) {
    auto it = T().DCs.find(Key(hdc));
    return it == T().DCs.end() ? nullptr : it->second.get();
}

// A null window gives a Screen DC, for which OpenCanvas returns false. The paint clip is just
// stored here.
HDC NewWindowDC(HWND hwnd, bool wholeWindow, std::optional<Region> paintClip) {
    auto dc = std::make_unique<DeviceContext>();
    dc->Kind = hwnd ? DcKind::Window : DcKind::Screen;
    dc->Hwnd = hwnd;
    dc->WholeWindow = wholeWindow;
    dc->PaintClip = std::move(paintClip);
    InitState(dc->St, false);
    return AddDC(std::move(dc));
}

HDC NewPrinterDC(std::shared_ptr<PrintJob> job) {
    auto dc = std::make_unique<DeviceContext>();
    dc->Kind = DcKind::Printer;
    dc->Job = std::move(job);
    InitState(dc->St, false);
    return AddDC(std::move(dc));
}

// The saved states hold bitmap counts of their own, so they are released along with the live
// state. Skipping them would leave those bitmaps undeletable after the DC is gone.
void FreeDC(HDC hdc) {
    auto it = T().DCs.find(Key(hdc));
    if (it == T().DCs.end()) return;
    Select(it->second->St, nullptr);
    for (DcState& s : it->second->Saved)
        Select(s, nullptr);
    T().DCs.erase(it);
}

bool Canvas::InClip(int x, int y) const {
    if (x < ClipBox.left || y < ClipBox.top || x >= ClipBox.right || y >= ClipBox.bottom) return false;
    // With one rectangle the bounding box is the clip itself, so the test above has already
    // settled it. ClipRects and ClipBox must match Clip, as OpenCanvas leaves them.
    if (ClipRects.size() == 1) return true;
    return Clip.Contains({x, y});
}

// Resets the canvas, then fills in pixels and clip for the kind of DC. False means there is
// nothing to draw on: no bitmap, no window surface, no printer page, a Screen DC or a canvas that
// is not valid. Pass false for withClipRegion to get the area before the DC's own clip is applied.
bool OpenCanvas(DeviceContext& dc, Canvas& canvas, bool withClipRegion) {
    canvas = Canvas{};
    if (dc.Kind == DcKind::Memory) {
        if (!dc.St.Bitmap || !dc.St.Bitmap->Bitmap) return false;
        BitmapData& b = *dc.St.Bitmap->Bitmap;
        canvas.Top = b.Top;
        canvas.Stride = b.Stride;
        canvas.Width = b.Width;
        canvas.Height = b.Height;
        canvas.Mono = b.BitsPixel == 1;
        canvas.Clip = Region(RECT{0, 0, b.Width, b.Height});
    } else if (dc.Kind == DcKind::Window) {
        if (!WindowSurface(dc, canvas)) return false;
    } else if (dc.Kind == DcKind::Printer) {
        BitmapData* page = PrinterPage(dc);
        if (!page) return false;
        canvas.Top = page->Top;
        canvas.Stride = page->Stride;
        canvas.Width = page->Width;
        canvas.Height = page->Height;
        canvas.Clip = Region(RECT{0, 0, page->Width, page->Height});
    } else {
        return false;
    }
    if (withClipRegion && dc.St.Clip) {
        Region clip = *dc.St.Clip;
        // The DC's clip is in device units and the canvas clip in surface coordinates, so a copy
        // is moved by the origin. The stored region stays as it was.
        clip.Offset(canvas.Origin.x, canvas.Origin.y);
        canvas.Clip.Intersect(clip);
    }
    // Both are derived from Clip and have to be taken after its last change, or the fills would
    // use the old area.
    canvas.ClipRects = canvas.Clip.Rects();
    canvas.ClipBox = canvas.Clip.Bounds();
    return canvas.Valid();
}

// Origins shift but never scale. With the window origin at 3 and the viewport origin at 20,
// logical x = 10 becomes 10 - 3 + 20 = 27. DPtoLP is the inverse.
POINT ToDevice(const DeviceContext& dc, POINT p) {
    return {p.x - dc.St.WindowOrg.x + dc.St.ViewportOrg.x, p.y - dc.St.WindowOrg.y + dc.St.ViewportOrg.y};
}

// Corners are mapped as they come, so a rectangle with reversed sides stays reversed and the
// caller has to order it.
RECT ToDevice(const DeviceContext& dc, const RECT& r) {
    const POINT a = ToDevice(dc, POINT{r.left, r.top}), b = ToDevice(dc, POINT{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// COLORREF keeps red in the low byte and a pixel keeps it in bits 16 to 23, so RGB(255, 0, 0),
// which is 0x0000FF, becomes 0xFF0000. ToColorRef goes the other way.
uint32_t ToPixel(COLORREF c) {
    return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ToColorRef(uint32_t p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

uint32_t Rop2Mix(int rop2, uint32_t pen, uint32_t dest) {
    // The mix code less one is a truth table: bit 3 for (pen 1, dest 1), 2 for (1, 0), 1 for (0, 1), 0 for
    // (0, 0).
    const unsigned table = static_cast<unsigned>(rop2 - 1) & 15u;
    uint32_t out = 0;
    if (table & 8) out |= pen & dest;
    if (table & 4) out |= pen & ~dest;
    if (table & 2) out |= ~pen & dest;
    if (table & 1) out |= ~pen & ~dest;
    // The complements set the unused top byte, so it is cut off.
    return out & 0xFFFFFF;
}

// The table byte sits in bits 16 to 23 of the code. Bit i of it is the result where pattern,
// source and destination bits spell i as p, s, d. SRCAND has 0x88, bits 7 and 3: p&s&d together
// with ~p&s&d, which is s&d. The common codes return early with the operand as given.
uint32_t Rop3Mix(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    const unsigned table = (rop >> 16) & 0xFF;
    switch (table) {
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    case 0xAA:
        return d;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFF;
    default:
        break;
    }
    uint32_t out = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out & 0xFFFFFF;
}

// Gives the brush colour at a canvas position, or false where the brush leaves the pixel
// untouched. FillBox and FillMask must not write when it returns false, since that is how hatch
// gaps stay transparent.
bool BrushPaint::At(int x, int y, uint32_t& out) const {
    switch (Style) {
    case BS_SOLID:
        out = Colour;
        return true;
    case BS_HATCHED: {
        // The remainder of a negative number is negative in C++, so 8 is added before the second
        // one. One pixel left of the origin gives -1, then 7, and the pattern continues unbroken.
        const int hx = ((x - Org.x) % 8 + 8) % 8, hy = ((y - Org.y) % 8 + 8) % 8;
        bool line = false;
        switch (Hatch) {
        case HS_HORIZONTAL:
            line = hy == 7;
            break;
        case HS_VERTICAL:
            line = hx == 7;
            break;
        case HS_FDIAGONAL:
            line = hx == hy;
            break;
        case HS_BDIAGONAL:
            line = hx == 7 - hy;
            break;
        case HS_CROSS:
            line = hx == 7 || hy == 7;
            break;
        // CreateHatchBrush admits six styles, so what arrives here from it is HS_DIAGCROSS, both
        // diagonals together.
        default:
            line = hx == hy || hx == 7 - hy;
            break;
        }
        if (line) {
            out = Colour;
            return true;
        }
        if (!Opaque) return false;
        out = Back;
        return true;
    }
    case BS_PATTERN: {
        if (!Pattern || Pattern->Width <= 0 || Pattern->Height <= 0) return false;
        const int px = ((x - Org.x) % Pattern->Width + Pattern->Width) % Pattern->Width;
        const int py = ((y - Org.y) % Pattern->Height + Pattern->Height) % Pattern->Height;
        const uint32_t p = Pattern->Row(py)[px] & 0xFFFFFF;
        // A monochrome pattern takes its colours from the DC: set pixels become the background
        // colour and clear ones the text colour. A colour pattern is used as it is.
        out = Pattern->BitsPixel == 1 ? (p ? Back : Fore) : p;
        return true;
    }
    default:
        return false;
    }
}

// Takes a snapshot of the brush and of the DC colours it depends on, so later changes to the DC do
// not reach a paint already made. With a null brush the style stays at BrushPaint's default.
BrushPaint PaintOfBrush(const DeviceContext& dc, const Canvas& canvas, const GdiObject* brush) {
    BrushPaint p;
    p.Back = ToPixel(dc.St.BkColour);
    p.Fore = ToPixel(dc.St.TextColour);
    p.Opaque = dc.St.BkMode == OPAQUE;
    // The brush origin is in device units, and adding the canvas origin puts it in the same
    // coordinates as the x and y passed to At.
    p.Org = {canvas.Origin.x + dc.St.BrushOrg.x, canvas.Origin.y + dc.St.BrushOrg.y};
    if (!brush) return p;
    p.Style = brush->Brush.Style;
    p.Colour = ToPixel(brush->Brush.DcBrush ? dc.St.DcBrushColour : brush->Brush.Colour);
    p.Hatch = brush->Brush.Hatch;
    p.Pattern = brush->Brush.Pattern;
    return p;
}

ObjectPtr BrushFromHandle(HBRUSH brush) {
    const uintptr_t v = Key(brush);
    // Window classes may give a background as a system colour number plus one. The value 6
    // therefore means colour 5, and 31 means 30, the highest that GetSysColorBrush accepts.
    if (v >= 1 && v <= 31) return FindObject(GetSysColorBrush(static_cast<int>(v - 1)), OBJ_BRUSH);
    return FindObject(brush, OBJ_BRUSH);
}

namespace {} // namespace

uint32_t MonoOf(const Canvas& canvas, uint32_t p) {
    if (!canvas.Mono) return p & 0xFFFFFF;
    // A monochrome surface keeps the nearer of black and white.
    const int sum = PixelRed(p) + PixelGreen(p) + PixelBlue(p);
    // The threshold is 3 * 128: a grey of 128 sums to 384 and turns white, while 127 sums to 381
    // and turns black.
    return sum >= 384 ? 0xFFFFFF : 0;
}

// The box is in surface coordinates, with right and bottom excluded, and is cut against each clip
// rectangle in turn. Those rectangles must not overlap, because a mix such as R2_XORPEN would undo
// itself on a pixel visited twice.
void FillBox(Canvas& canvas, const RECT& box, const BrushPaint& paint, int rop2) {
    if (paint.Style == BS_NULL || rop2 == R2_NOP) return;
    for (const RECT& c : canvas.ClipRects) {
        const int l = std::max(c.left, box.left), r = std::min(c.right, box.right);
        const int t = std::max(c.top, box.top), b = std::min(c.bottom, box.bottom);
        if (l >= r || t >= b) continue;
        for (int y = t; y < b; ++y) {
            uint32_t* row = canvas.Row(y);
            // A plain copy of one colour does not depend on the old pixels or the position, so the
            // row is filled without reading it.
            if (paint.Style == BS_SOLID && rop2 == R2_COPYPEN) {
                std::fill(row + l, row + r, MonoOf(canvas, paint.Colour));
                continue;
            }
            for (int x = l; x < r; ++x) {
                uint32_t p = 0;
                if (paint.At(x, y, p)) row[x] = MonoOf(canvas, Rop2Mix(rop2, p, row[x] & 0xFFFFFF));
            }
        }
    }
}

// Works like FillBox for a shape given as one coverage byte per pixel. Coverage below 128 is
// skipped and the rest is painted in full, so edges come out hard, without blending.
void FillMask(Canvas& canvas, const Mask& mask, const BrushPaint& paint, int rop2) {
    if (paint.Style == BS_NULL || rop2 == R2_NOP) return;
    for (const RECT& c : canvas.ClipRects) {
        const int l = std::max(c.left, mask.Box.left), r = std::min(c.right, mask.Box.right);
        const int t = std::max(c.top, mask.Box.top), b = std::min(c.bottom, mask.Box.bottom);
        for (int y = t; y < b; ++y) {
            uint32_t* row = canvas.Row(y);
            // The row is counted from the top of the mask and not from the clipped top, so a shape
            // cut by the clip keeps its alignment.
            const uint8_t* cover = mask.Cover.data() + static_cast<ptrdiff_t>(y - mask.Box.top) * mask.Stride;
            for (int x = l; x < r; ++x) {
                if (cover[x - mask.Box.left] < 128) continue;
                uint32_t p = 0;
                if (paint.At(x, y, p)) row[x] = MonoOf(canvas, Rop2Mix(rop2, p, row[x] & 0xFFFFFF));
            }
        }
    }
}

} // namespace win32::detail

using namespace win32::detail;
using win32::Region;

// ---- Objects ---------------------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    // Stock objects are made on first request and remembered by index, so repeated calls return
    // the same handle. An unknown index gives null and is not remembered.
    auto& stock = T().Stock;
    if (auto it = stock.find(index); it != stock.end()) return it->second;
    ObjectPtr o = MakeStock(index);
    if (!o) return nullptr;
    o->Stock = true;
    HGDIOBJ h = AddObject(o);
    stock.emplace(index, h);
    return h;
}

HBRUSH GetSysColorBrush(int index) {
    // The upper limit matches BrushFromHandle, which maps the values 1 to 31 to these indices.
    if (index < 0 || index > 30) return nullptr;
    auto& brushes = T().SysBrushes;
    if (auto it = brushes.find(index); it != brushes.end()) return reinterpret_cast<HBRUSH>(it->second);
    // The system colour is read once, when the brush is first requested.
    ObjectPtr o = MakeBrush(BS_SOLID, GetSysColor(index), 0);
    o->Stock = true;
    HGDIOBJ h = AddObject(o);
    brushes.emplace(index, h);
    return reinterpret_cast<HBRUSH>(h);
}

// Puts the object in the slot for its type and returns the handle it displaced. A region is the
// exception: it is copied into the clip and the result is a region type, not a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = FindDC(hdc);
    ObjectPtr o = FindObject(object);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcState& s = dc->St;
    auto swap = [&](ObjectPtr& slot) {
        ObjectPtr old = slot;
        slot = o;
        return old ? old->Handle : nullptr;
    };
    switch (o->Type) {
    case OBJ_PEN:
        return swap(s.Pen);
    case OBJ_BRUSH:
        return swap(s.Brush);
    case OBJ_FONT:
        return swap(s.Font);
    case OBJ_PAL:
        return swap(s.Palette);
    case OBJ_BITMAP: {
        if (dc->Kind != DcKind::Memory) return nullptr;
        // Has to come before the count test, since a bitmap already in this DC has a count above
        // zero and would be refused.
        if (s.Bitmap == o) return o->Handle;
        // A bitmap lives in one DC at a time; the default bitmap is shared by all.
        if (o->Bitmap->SelectedCount > 0 && o != DefaultBitmap()) return nullptr;
        ObjectPtr old = s.Bitmap;
        // Bitmaps go through Select instead of swap so that the counts follow.
        Select(s, o);
        return old ? old->Handle : nullptr;
    }
    case OBJ_REGION: {
        const int type = SelectClipRgn(hdc, reinterpret_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(type));
    }
    default:
        return nullptr;
    }
}

// Removes the handle. A DC that has a pen, brush, font or palette selected still holds its pointer
// and keeps drawing with it. A selected bitmap is refused instead, and one held by a saved state
// counts as selected.
BOOL DeleteObject(HGDIOBJ object) {
    ObjectPtr o = FindObject(object);
    if (!o) return FALSE;
    // Tested before the selection count, so deleting a stock object reports success and does
    // nothing.
    if (o->Stock) return TRUE;
    if (o->Type == OBJ_BITMAP && o->Bitmap->SelectedCount > 0) return FALSE;
    T().Objects.erase(Key(object));
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    // DCs live in a separate table, and since handle numbers are not shared between the two the
    // order of the lookups cannot change the answer.
    if (DeviceContext* dc = FindDC(reinterpret_cast<HDC>(object)))
        return dc->Kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    ObjectPtr o = FindObject(object);
    if (!o) return 0;
    if (o->Type == OBJ_PEN && o->Pen.Extended) return OBJ_EXTPEN;
    return o->Type;
}

namespace {

// A null buffer asks for the size needed. Otherwise at most size bytes are written and counted in
// the result, so a buffer too small for the structure gets its first bytes. A size of zero or less
// writes nothing and returns 0.
template <class T> int Copy(const T& value, int size, LPVOID buffer) {
    if (!buffer) return static_cast<int>(sizeof(T));
    const int n = std::min<int>(size, static_cast<int>(sizeof(T)));
    if (n <= 0) return 0;
    std::memcpy(buffer, &value, static_cast<size_t>(n));
    return n;
}

} // namespace

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    ObjectPtr o = FindObject(object);
    if (!o) return 0;
    switch (o->Type) {
    case OBJ_PEN: {
        if (o->Pen.Extended) {
            EXTLOGPEN e;
            e.elpPenStyle = o->Pen.FullStyle;
            e.elpWidth = static_cast<DWORD>(o->Pen.Width);
            e.elpBrushStyle = BS_SOLID;
            e.elpColor = o->Pen.Colour;
            return Copy(e, size, buffer);
        }
        LOGPEN p;
        // Reports the style the pen was requested with. A wide dashed pen from CreatePen draws
        // solid but still reads back as dashed.
        p.lopnStyle = o->Pen.FullStyle;
        p.lopnWidth = {o->Pen.Geometric ? o->Pen.Width : (o->Pen.Width > 1 ? o->Pen.Width : 1), 0};
        p.lopnColor = o->Pen.Colour;
        return Copy(p, size, buffer);
    }
    case OBJ_BRUSH: {
        LOGBRUSH b;
        b.lbStyle = o->Brush.Style;
        b.lbColor = o->Brush.Colour;
        b.lbHatch = static_cast<ULONG_PTR>(o->Brush.Hatch);
        return Copy(b, size, buffer);
    }
    case OBJ_FONT:
        return Copy(o->Font, size, buffer);
    case OBJ_BITMAP: {
        const BitmapData& d = *o->Bitmap;
        BITMAP bm;
        bm.bmWidth = d.Width;
        bm.bmHeight = d.Height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = d.BitsPixel;
        // Describes the packed layout callers expect and not the words held in memory. Monochrome
        // rows are padded to 16 bits, so a width of 17 gives (32 / 16) * 2 = 4 bytes.
        bm.bmWidthBytes = d.BitsPixel == 1 ? ((d.Width + 15) / 16) * 2 : d.Width * 4;
        if (d.IsDib) {
            // The start of memory and not Top: for a bottom-up bitmap this is the bottom row, the
            // same address CreateDIBSection handed out.
            bm.bmBits = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(d.Storage.data()));
            // The longer structure is given just to callers with room for it. A null buffer
            // therefore gets the size of BITMAP, even for a DIB.
            if (buffer && size >= static_cast<int>(sizeof(DIBSECTION))) {
                DIBSECTION ds;
                ds.dsBm = bm;
                ds.dsBmih = d.Dib;
                return Copy(ds, size, buffer);
            }
        }
        return Copy(bm, size, buffer);
    }
    case OBJ_PAL: {
        const WORD entries = static_cast<WORD>(o->Palette.size());
        return Copy(entries, size, buffer);
    }
    default:
        return 0;
    }
}

// Returns what the live state holds. A DC that is not a memory DC normally has no bitmap, which
// gives null, as does a type without a slot here.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return nullptr;
    const ObjectPtr* slot = nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        slot = &dc->St.Pen;
        break;
    case OBJ_BRUSH:
        slot = &dc->St.Brush;
        break;
    case OBJ_FONT:
        slot = &dc->St.Font;
        break;
    case OBJ_PAL:
        slot = &dc->St.Palette;
        break;
    case OBJ_BITMAP:
        slot = &dc->St.Bitmap;
        break;
    default:
        return nullptr;
    }
    return *slot ? (*slot)->Handle : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    const int s = style & PS_STYLE_MASK;
    // Turns away PS_USERSTYLE and PS_ALTERNATE, which ExtCreatePen has to judge.
    if (s > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ObjectPtr o = MakePen(s, width, colour);
    // Wide pens draw solid: only one-pixel pens are styled, as on the classic display.
    if (o->Pen.Geometric && s != PS_NULL && s != PS_INSIDEFRAME) o->Pen.Style = PS_SOLID;
    return reinterpret_cast<HPEN>(AddObject(o));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return nullptr;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int s = static_cast<int>(style & PS_STYLE_MASK);
    const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    // A pen that is not geometric must be exactly one pixel wide, PS_ALTERNATE is for such pens
    // alone, and custom dash arrays are refused.
    if (s == PS_USERSTYLE || (!geometric && width != 1) || (s == PS_ALTERNATE && geometric)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ObjectPtr o = MakePen(brush->lbStyle == BS_NULL ? PS_NULL : s, static_cast<int>(width), brush->lbColor);
    o->Pen.Extended = true;
    o->Pen.FullStyle = style;
    // Set from the style, because MakePen judges by width and would treat a geometric pen of width
    // 1 as cosmetic.
    o->Pen.Geometric = geometric;
    o->Pen.EndCap = static_cast<int>(style & PS_ENDCAP_MASK);
    o->Pen.Join = static_cast<int>(style & PS_JOIN_MASK);
    return reinterpret_cast<HPEN>(AddObject(o));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return reinterpret_cast<HBRUSH>(AddObject(MakeBrush(BS_SOLID, colour, 0)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HBRUSH>(AddObject(MakeBrush(BS_HATCHED, colour, hatch)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    ObjectPtr b = FindObject(bitmap, OBJ_BITMAP);
    if (!b) return nullptr;
    ObjectPtr o = MakeBrush(BS_PATTERN, 0, 0);
    const BitmapData& src = *b->Bitmap;
    // The brush gets its own copy of the pixels, so the bitmap can be changed or deleted
    // afterwards. Copying row by row turns a bottom-up source into a top-down pattern, since Row
    // follows each bitmap's own stride.
    o->Brush.Pattern = MakeBitmap(src.Width, src.Height, src.BitsPixel);
    for (int y = 0; y < src.Height; ++y)
        std::copy(src.Row(y), src.Row(y) + src.Width, o->Brush.Pattern->Row(y));
    return reinterpret_cast<HBRUSH>(AddObject(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush->lbColor);
    case BS_NULL:
        return reinterpret_cast<HBRUSH>(AddObject(MakeBrush(BS_NULL, 0, 0)));
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        // For a pattern brush lbHatch carries a bitmap handle and not a hatch style.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF colour) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    // Shows up through the DC_BRUSH stock object, when PaintOfBrush next reads it. Other brushes
    // keep their own colour.
    return std::exchange(dc->St.DcBrushColour, colour & 0xFFFFFF);
}

COLORREF SetDCPenColor(HDC hdc, COLORREF colour) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->St.DcPenColour, colour & 0xFFFFFF);
}

// The origin is in device units. The window and viewport origins are not added to it, so moving
// those does not shift a pattern.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->St.BrushOrg;
    dc->St.BrushOrg = {x, y};
    return TRUE;
}

// ---- Bitmaps ---------------------------------------------------------------------------------------------

namespace {

// The largest bitmap side and area made, so that a bad size cannot ask for gigabytes.
constexpr int MaxBitmapSide = 32768;
// This is 67,108,864 pixels, or 256 MiB at 4 bytes each. A bitmap of 32768 by 2048 just fits and
// one more row does not.
constexpr int64_t MaxBitmapPixels = int64_t{1} << 26;

bool SizeOk(int width, int height) {
    return width > 0 && height > 0 && width <= MaxBitmapSide && height <= MaxBitmapSide &&
           int64_t{width} * height <= MaxBitmapPixels;
}

HBITMAP AddBitmap(std::shared_ptr<BitmapData> data) {
    auto o = std::make_shared<GdiObject>();
    o->Type = OBJ_BITMAP;
    o->Bitmap = std::move(data);
    return reinterpret_cast<HBITMAP>(AddObject(o));
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // A zero size is not an error: the caller gets the shared one-pixel bitmap, whose handle
    // survives DeleteObject.
    if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(DefaultBitmap()->Handle);
    if (!SizeOk(width, height) || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto data = MakeBitmap(width, height, static_cast<WORD>(bitsPerPixel));
    // Without source bits the bitmap stays at zero, which is black.
    if (bits) {
        const auto* src = static_cast<const uint8_t*>(bits);
        if (bitsPerPixel == 1) {
            // Source rows are padded to 16 bits and the leftmost pixel is the highest bit of its
            // byte. Column 10 is in byte 1, shifted down by 7 - 2 = 5.
            const int rowBytes = ((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    data->Row(y)[x] = (src[y * rowBytes + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
        } else {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    uint32_t p = 0;
                    // The source need not be aligned to 4 bytes, so the pixel is copied out
                    // instead of read through a pointer.
                    std::memcpy(&p, src + (static_cast<size_t>(y) * width + x) * 4, 4);
                    data->Row(y)[x] = p & 0xFFFFFF;
                }
        }
    }
    return AddBitmap(std::move(data));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(DefaultBitmap()->Handle);
    if (!SizeOk(width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A new memory DC holds the monochrome default bitmap, so asking for a compatible bitmap
    // before selecting a colour one gives a monochrome result. Window and screen DCs give 32 bits.
    const bool mono = dc->Kind == DcKind::Memory && dc->St.Bitmap && dc->St.Bitmap->Bitmap->BitsPixel == 1;
    return AddBitmap(MakeBitmap(width, height, mono ? 1 : 32));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE section, DWORD) {
    // Cleared first, so the caller finds null after any of the failures below.
    if (bits) *bits = nullptr;
    if (!info || section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biPlanes != 1 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biHeight == INT32_MIN ||
        !SizeOk(width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto data = MakeBitmap(width, height, 32);
    data->IsDib = true;
    data->Dib = h;
    // Just the basic header is kept, so the stored size must say so even when the caller passed a
    // longer one.
    data->Dib.biSize = sizeof(BITMAPINFOHEADER);
    data->Dib.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    // For 4 by 3, Top is 8 pixels in and Stride is -4: row 0 starts at 8 and row 2 at 8 - 2 * 4 =
    // 0. Code that goes through Row therefore sees y downwards for both orientations.
    if (h.biHeight > 0) {
        // Bottom-up: memory starts with the bottom row.
        data->Top = data->Storage.data() + static_cast<ptrdiff_t>(height - 1) * width;
        data->Stride = -width;
    }
    // The caller writes straight into the pixels the fills use, so the top byte may hold anything,
    // and the mixing code masks it off. The pointer is good as long as the bitmap exists.
    if (bits) *bits = data->Storage.data();
    return AddBitmap(std::move(data));
}

// ---- Device contexts -------------------------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A fresh DC with default state on each call, so settings do not carry over and the caller has
    // to release it.
    return NewWindowDC(hwnd, false, std::nullopt);
}

HDC GetWindowDC(HWND hwnd) {
    if (hwnd && !Find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return NewWindowDC(hwnd, true, std::nullopt);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    // A clip region is not accepted, and when both arguments are bad that error is the one
    // reported. Of the flags, DCX_WINDOW alone has an effect.
    if ((hwnd && !Find(hwnd)) || clip) {
        SetLastError(clip ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return NewWindowDC(hwnd, (flags & DCX_WINDOW) != 0, std::nullopt);
}

int ReleaseDC(HWND, HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    // Memory and printer DCs are refused and stay alive; they are ended with DeleteDC.
    if (!dc || dc->Kind == DcKind::Memory || dc->Kind == DcKind::Printer) return 0;
    FreeDC(hdc);
    return 1;
}

// The source DC is checked for existence but nothing is taken from it: the new one starts with
// default state and the one-pixel bitmap.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !FindDC(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_unique<DeviceContext>();
    dc->Kind = DcKind::Memory;
    InitState(dc->St, true);
    Select(dc->St, DefaultBitmap());
    return AddDC(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    if (!FindDC(hdc)) return FALSE;
    FreeDC(hdc);
    return TRUE;
}

HWND WindowFromDC(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    return dc && dc->Kind == DcKind::Window && Find(dc->Hwnd) ? dc->Hwnd : nullptr;
}

int SaveDC(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    dc->Saved.push_back(dc->St);
    // The saved copy points to the same bitmap, so it counts as another holder. Otherwise the
    // bitmap could be deleted or selected elsewhere while a saved state still expects it.
    if (dc->St.Bitmap) ++dc->St.Bitmap->Bitmap->SelectedCount;
    return static_cast<int>(dc->Saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    const int depth = static_cast<int>(dc->Saved.size());
    // Levels count from 1, and negative values count back from the newest. With three states
    // saved, -1 means level 3 and -3 means level 1. Zero is out of range and fails without
    // changing anything.
    const int level = savedDC < 0 ? depth + savedDC + 1 : savedDC;
    if (level < 1 || level > depth) return FALSE;
    // States above the wanted level are discarded, and their bitmap counts go with them.
    while (static_cast<int>(dc->Saved.size()) > level) {
        Select(dc->Saved.back(), nullptr);
        dc->Saved.pop_back();
    }
    // The live state's bitmap has to be released before the assignment below overwrites the
    // pointer.
    Select(dc->St, nullptr);
    dc->St = std::move(dc->Saved.back()); // keeps the count the saved copy held
    dc->Saved.pop_back();
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    if (dc->Kind == DcKind::Printer) return PrinterCaps(*dc, index);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const bool mono = dc->Kind == DcKind::Memory && dc->St.Bitmap && dc->St.Bitmap->Bitmap->BitsPixel == 1;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // At 96 pixels and 25.4 millimetres to the inch, millimetres are width * 254 / 960: 1920
        // pixels give 508.
        return MulDiv(width, 254, 960);
    case VERTSIZE:
        return MulDiv(height, 254, 960);
    case HORZRES:
    case DESKTOPHORZRES:
        return width;
    case VERTRES:
    case DESKTOPVERTRES:
        return height;
    case BITSPIXEL:
        return mono ? 1 : 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
        return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

// ---- Attributes ------------------------------------------------------------------------------------------

namespace {

// The field function must return a reference into the state, because the new value is stored
// through it. The old value is returned, or invalid for an unknown DC.
template <class V, class F> V Exchange(HDC hdc, V invalid, F field, V value) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return invalid;
    return std::exchange(field(dc->St), value);
}

template <class V, class F> V Read(HDC hdc, V invalid, F field) {
    DeviceContext* dc = FindDC(hdc);
    return dc ? field(dc->St) : invalid;
}

} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF c) {
    // The top byte is dropped, so a colour reads back as plain RGB. This colour also fills the
    // clear pixels of monochrome pattern brushes.
    return Exchange(
        hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.TextColour; }, c & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
    return Read(hdc, CLR_INVALID, [](DcState& s) { return s.TextColour; });
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
    return Exchange(
        hdc, CLR_INVALID, [](DcState& s) -> COLORREF& { return s.BkColour; }, c & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
    return Read(hdc, CLR_INVALID, [](DcState& s) { return s.BkColour; });
}
int SetBkMode(HDC hdc, int mode) {
    // A bad mode returns 0 and leaves the state unchanged, as in the other mode setters here.
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    return Exchange(
        hdc, 0, [](DcState& s) -> int& { return s.BkMode; }, mode);
}
int GetBkMode(HDC hdc) {
    return Read(hdc, 0, [](DcState& s) { return s.BkMode; });
}
int SetROP2(HDC hdc, int rop2) {
    // Keeps the stored code within 1 to 16, the range that Rop2Mix turns into a four-bit table.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return Exchange(
        hdc, 0, [](DcState& s) -> int& { return s.Rop2; }, rop2);
}
int GetROP2(HDC hdc) {
    return Read(hdc, 0, [](DcState& s) { return s.Rop2; });
}
int SetPolyFillMode(HDC hdc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return Exchange(
        hdc, 0, [](DcState& s) -> int& { return s.PolyFill; }, mode);
}
int GetPolyFillMode(HDC hdc) {
    return Read(hdc, 0, [](DcState& s) { return s.PolyFill; });
}
int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return Exchange(
        hdc, 0, [](DcState& s) -> int& { return s.StretchMode; }, mode);
}
int GetStretchBltMode(HDC hdc) {
    return Read(hdc, 0, [](DcState& s) { return s.StretchMode; });
}
int SetMapMode(HDC hdc, int mode) {
    // One logical unit is one pixel throughout, as ToDevice assumes, so other modes are refused
    // and there is nothing to store.
    if (!FindDC(hdc) || mode != MM_TEXT) return 0;
    return MM_TEXT;
}
int GetMapMode(HDC hdc) {
    return FindDC(hdc) ? MM_TEXT : 0;
}

namespace {

BOOL SetOrigin(HDC hdc, bool viewport, int x, int y, bool offset, POINT* previous) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    POINT& o = viewport ? dc->St.ViewportOrg : dc->St.WindowOrg;
    // Copied out before the change, because o refers to the origin about to be overwritten.
    if (previous) *previous = o;
    if (offset)
        o = {o.x + x, o.y + y};
    else
        o = {x, y};
    return TRUE;
}

} // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
    return SetOrigin(hdc, true, x, y, false, previous);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !origin) return FALSE;
    *origin = dc->St.ViewportOrg;
    return TRUE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
    return SetOrigin(hdc, true, dx, dy, true, previous);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) {
    return SetOrigin(hdc, false, x, y, false, previous);
}
BOOL GetWindowOrgEx(HDC hdc, POINT* origin) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !origin) return FALSE;
    *origin = dc->St.WindowOrg;
    return TRUE;
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
    return SetOrigin(hdc, false, dx, dy, true, previous);
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || (!points && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = ToDevice(*dc, points[i]);
    return TRUE;
}

// Undoes ToDevice in place: with the window origin at 3 and the viewport origin at 20, device 27
// becomes 27 + 3 - 20 = 10. A count of zero or less succeeds and touches nothing.
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || (!points && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = {points[i].x + dc->St.WindowOrg.x - dc->St.ViewportOrg.x,
                     points[i].y + dc->St.WindowOrg.y - dc->St.ViewportOrg.y};
    return TRUE;
}

// ---- Regions ---------------------------------------------------------------------------------------------

namespace {

HRGN AddRegion(Region r) {
    auto o = std::make_shared<GdiObject>();
    o->Type = OBJ_REGION;
    o->Rgn = std::move(r);
    return reinterpret_cast<HRGN>(AddObject(o));
}

// Swaps reversed sides, so callers may name any two opposite corners.
RECT Ordered(int l, int t, int r, int b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

} // namespace

namespace win32 {

Region RegionOf(HRGN region) {
    ObjectPtr o = FindObject(region, OBJ_REGION);
    // Gives a copy, so the caller's region does not follow later changes to the handle. A bad
    // handle looks the same as an empty region.
    return o ? o->Rgn : Region();
}

} // namespace win32

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return AddRegion(Region(Ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Builds the ellipse from one span per row, taking the pixels whose centres lie inside. For a 4 by
// 4 box, row 0 has dy = -0.75 and half = 1.32, which gives columns 1 and 2. A box without width or
// height gives an empty region, not a failure.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    const RECT r = Ordered(left, top, right, bottom);
    Region out;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    if (rx > 0 && ry > 0)
        for (int y = r.top; y < r.bottom; ++y) {
            const double dy = (y + 0.5 - cy) / ry;
            if (dy * dy > 1) continue;
            const double half = rx * std::sqrt(1 - dy * dy);
            const int l = static_cast<int>(std::ceil(cx - half - 0.5)),
                      rr = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
            out.Unite(RECT{l, y, rr, y + 1});
        }
    return AddRegion(std::move(out));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Too few points still produce a valid handle, to an empty region.
    if (!points || count < 3) return AddRegion(Region());
    int top = points[0].y, bottom = points[0].y;
    for (int i = 0; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    Region out;
    for (int y = top; y < bottom; ++y) {
        // Sampling at the middle of the row means no vertex, which has whole coordinates, lies
        // exactly on the line.
        const double sy = y + 0.5;
        std::vector<std::pair<double, int>> xs;
        for (int i = 0; i < count; ++i) {
            const POINT a = points[i], b = points[(i + 1) % count];
            // Skips edges that stay on one side of the line. That includes horizontal ones, so the
            // division below never has a zero divisor.
            if ((a.y <= sy) == (b.y <= sy)) continue;
            const double x = a.x + (sy - a.y) * (b.x - a.x) / double(b.y - a.y);
            xs.emplace_back(x, b.y > a.y ? 1 : -1);
        }
        std::sort(xs.begin(), xs.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += xs[i].second;
            // Crossings are sorted from left to right. Winding stays inside while the sum of
            // directions is not zero; the other mode fills from the first crossing to the second,
            // skips to the third, and so on.
            const bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside) continue;
            // Takes pixels whose centres are at or after the left crossing and before the right
            // one. Crossings at 2.5 and 5.5 give columns 2 to 4, so shapes sharing an edge do not
            // overlap.
            const int l = static_cast<int>(std::ceil(xs[i].first - 0.5)),
                      r = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
            out.Unite(RECT{l, y, r, y + 1});
        }
    }
    return AddRegion(std::move(out));
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    ObjectPtr o = FindObject(region, OBJ_REGION);
    if (!o) return FALSE;
    o->Rgn = Region(Ordered(left, top, right, bottom));
    return TRUE;
}

// The destination handle must already exist and may be one of the sources, since the result is
// built apart and stored last. RGN_COPY ignores b, so b may be null there.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    ObjectPtr d = FindObject(dest, OBJ_REGION), ra = FindObject(a, OBJ_REGION);
    ObjectPtr rb = mode == RGN_COPY ? ra : FindObject(b, OBJ_REGION);
    if (!d || !ra || !rb || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    Region out = ra->Rgn;
    switch (mode) {
    case RGN_AND:
        out.Intersect(rb->Rgn);
        break;
    case RGN_OR:
        out.Unite(rb->Rgn);
        break;
    case RGN_DIFF:
        out.Subtract(rb->Rgn);
        break;
    case RGN_XOR: {
        // Exclusive or is the union less the common part, which is computed from ra before out
        // changes.
        Region both = ra->Rgn;
        both.Intersect(rb->Rgn);
        out.Unite(rb->Rgn);
        out.Subtract(both);
        break;
    }
    default:
        break;
    }
    d->Rgn = std::move(out);
    return RegionType(d->Rgn);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    ObjectPtr o = FindObject(region, OBJ_REGION);
    if (!o) return ERROR;
    o->Rgn.Offset(dx, dy);
    return RegionType(o->Rgn);
}

int GetRgnBox(HRGN region, RECT* rect) {
    ObjectPtr o = FindObject(region, OBJ_REGION);
    if (!o || !rect) return ERROR;
    *rect = o->Rgn.Bounds();
    return RegionType(o->Rgn);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    ObjectPtr o = FindObject(region, OBJ_REGION);
    return o && o->Rgn.Contains({x, y}) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    ObjectPtr o = FindObject(region, OBJ_REGION);
    return o && rect && o->Rgn.Intersects(Ordered(rect->left, rect->top, rect->right, rect->bottom)) ? TRUE
                                                                                                     : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    ObjectPtr ra = FindObject(a, OBJ_REGION), rb = FindObject(b, OBJ_REGION);
    return ra && rb && ra->Rgn == rb->Rgn ? TRUE : FALSE;
}

// ---- Clipping --------------------------------------------------------------------------------------------

namespace {

// The whole surface of the DC in device units, which an absent clip region means.
Region DeviceArea(DeviceContext& dc) {
    Canvas c;
    // A DC without a canvas gets a very large area instead. Its limits stay well inside the range
    // of int, which leaves room for offsets.
    if (!OpenCanvas(dc, c, false)) return Region(RECT{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28});
    Region r = c.Clip;
    r.Offset(-c.Origin.x, -c.Origin.y);
    return r;
}

} // namespace

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    if (!region) {
        if (mode != RGN_COPY) return ERROR;
        // Removing the clip is different from storing an empty one: with none the whole surface is
        // open, with an empty one nothing is drawn.
        dc->St.Clip.reset();
        return SIMPLEREGION;
    }
    ObjectPtr o = FindObject(region, OBJ_REGION);
    if (!o || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    // Combining needs a real region to start from, so an absent clip is replaced by the whole
    // surface.
    Region current = dc->St.Clip ? *dc->St.Clip : DeviceArea(*dc);
    Region out = o->Rgn;
    switch (mode) {
    case RGN_AND:
        out = current;
        out.Intersect(o->Rgn);
        break;
    case RGN_OR:
        out = current;
        out.Unite(o->Rgn);
        break;
    case RGN_DIFF:
        out = current;
        out.Subtract(o->Rgn);
        break;
    case RGN_XOR: {
        Region both = current;
        both.Intersect(o->Rgn);
        out = current;
        out.Unite(o->Rgn);
        out.Subtract(both);
        break;
    }
    default:
        break;
    }
    // The DC keeps its own copy, so changing or deleting the region handle later has no effect on
    // the clip. The region is taken in device units, without applying the origins.
    dc->St.Clip = std::move(out);
    return RegionType(*dc->St.Clip);
}

int SelectClipRgn(HDC hdc, HRGN region) {
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    Region current = dc->St.Clip ? *dc->St.Clip : DeviceArea(*dc);
    // The rectangle is logical and is converted once, here. Moving the origins afterwards does not
    // move the clip.
    current.Intersect(ToDevice(*dc, Ordered(left, top, right, bottom)));
    dc->St.Clip = std::move(current);
    return RegionType(*dc->St.Clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    // A hole needs something around it, so without a clip the whole surface is made explicit
    // first.
    Region current = dc->St.Clip ? *dc->St.Clip : DeviceArea(*dc);
    current.Subtract(ToDevice(*dc, Ordered(left, top, right, bottom)));
    dc->St.Clip = std::move(current);
    return RegionType(*dc->St.Clip);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    // With no clip there is no edge to move, and the whole surface stays open.
    if (!dc->St.Clip) return SIMPLEREGION;
    dc->St.Clip->Offset(dx, dy);
    return RegionType(*dc->St.Clip);
}

int GetClipBox(HDC hdc, RECT* rect) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !rect) return ERROR;
    Canvas c;
    Region visible;
    if (OpenCanvas(*dc, c)) {
        visible = c.Clip;
        // The canvas clip is in surface coordinates. Taking off the canvas origin gives device
        // units, and the window and viewport origins below turn those into logical ones.
        visible.Offset(-c.Origin.x, -c.Origin.y);
    } else if (dc->Kind == DcKind::Screen) {
        visible = Region(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
        if (dc->St.Clip) visible.Intersect(*dc->St.Clip);
    }
    RECT b = visible.Bounds();
    b.left += dc->St.WindowOrg.x - dc->St.ViewportOrg.x;
    b.right += dc->St.WindowOrg.x - dc->St.ViewportOrg.x;
    b.top += dc->St.WindowOrg.y - dc->St.ViewportOrg.y;
    b.bottom += dc->St.WindowOrg.y - dc->St.ViewportOrg.y;
    *rect = visible.IsEmpty() ? RECT{} : b;
    return RegionType(visible);
}

int GetClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = FindDC(hdc);
    ObjectPtr o = FindObject(region, OBJ_REGION);
    // The three results are -1 for a bad handle, 0 for no clip, with the region left untouched,
    // and 1 for a copied clip.
    if (!dc || !o) return -1;
    if (!dc->St.Clip) return 0;
    o->Rgn = *dc->St.Clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DeviceContext* dc = FindDC(hdc);
    Canvas c;
    if (!dc || !OpenCanvas(*dc, c)) return FALSE;
    const POINT d = ToDevice(*dc, POINT{x, y});
    // InClip works in surface coordinates, so the canvas origin is added after the logical point
    // has become a device point.
    return c.InClip(d.x + c.Origin.x, d.y + c.Origin.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    DeviceContext* dc = FindDC(hdc);
    Canvas c;
    if (!dc || !rect || !OpenCanvas(*dc, c)) return FALSE;
    RECT d = ToDevice(*dc, *rect);
    // Ordered after the mapping, because ToDevice keeps reversed sides reversed.
    d = Ordered(d.left + c.Origin.x, d.top + c.Origin.y, d.right + c.Origin.x, d.bottom + c.Origin.y);
    return c.Clip.Intersects(d) ? TRUE : FALSE;
}
