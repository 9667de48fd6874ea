// Colours, fonts, pens, brushes, canvases and bitmaps of the class library.
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/System.h"

namespace vcl {

// Provides the drawing tools of the class library on top of the window system's device contexts.
// Fonts, pens and brushes hold plain properties and make their system object when Handle is first
// called. A canvas gets its context through CreateHandle, and its drawing methods select the tools
// they need with the Require methods between Changing and Changed. A bitmap owns its pixels and a
// memory context for TBitmapCanvas to draw on, and the pixels leave that context before they are
// freed. Colours pass through ColorToRGB, which treats a top byte of FF as a system colour with
// its index in the low byte.
uint32_t ColorToRGB(TColor color) {
    if ((static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u)
        return GetSysColor(static_cast<int>(color & 0xFF)) & 0xFFFFFFu;
    return static_cast<uint32_t>(color) & 0xFFFFFFu;
}

// Makes the font on first use and keeps it in FHandle for later calls. The colour is not part of
// the system font; RequireFont sets it on the context.
HFONT TFont::Handle() {
    if (FHandle) return FHandle;
    LOGFONTA lf;
    lf.lfHeight = FHeight;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == TFontPitch::fpFixed      ? FIXED_PITCH
                          : FPitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                             : DEFAULT_PITCH;
    // Longer names are cut, as the window system's record holds no more.
    const size_t n = std::min(FName.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, FName.data(), n);
    lf.lfFaceName[n] = 0;
    FHandle = CreateFontIndirect(&lf);
    return FHandle;
}

void TFont::SetName(const std::string& name) {
    // An empty name is ignored, so the font keeps the face it had.
    if (name.empty() || name == FName) return;
    FName = name;
    Changed();
}

// Converts the height to points, rounded to nearest, and ignores its sign. At 96 pixels per inch a
// height of -11 gives (792 + 48) / 96 = 8.
int32_t TFont::Size() const {
    const int32_t h = FHeight < 0 ? -FHeight : FHeight;
    return static_cast<int32_t>((h * 72 + ScreenPixelsPerInch / 2) / ScreenPixelsPerInch);
}

void TFont::SetSize(int32_t points) {
    // A negative height asks the window system for the character height without internal leading,
    // which is what a point size means. At 96 pixels per inch 8 points give (768 + 36) / 72 = 11,
    // stored as -11, and Size turns that back into 8.
    SetHeight(-static_cast<int32_t>((points * ScreenPixelsPerInch + 36) / 72));
}

void TFont::SetHeight(int32_t height) {
    if (height == FHeight) return;
    FHeight = height;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == FColor) return;
    FColor = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == FCharset) return;
    FCharset = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == FPitch) return;
    FPitch = pitch;
    Changed();
}

void TFont::Assign(TPersistent* source) {
    if (auto* font = dynamic_cast<TFont*>(source)) {
        // Copying an equal font changes nothing, so no change is reported. Otherwise all fields
        // are copied first and Changed runs once, so listeners never see a half-copied font.
        if (font == this || SameAs(*font)) return;
        FName = font->FName;
        FHeight = font->FHeight;
        FColor = font->FColor;
        FStyle = font->FStyle;
        FCharset = font->FCharset;
        FPitch = font->FPitch;
        Changed();
        return;
    }
    // Reached for a null source or one of another class; the base class decides what happens then.
    TPersistent::Assign(source);
}

bool TFont::SameAs(const TFont& other) const {
    return FName == other.FName && FHeight == other.FHeight && FColor == other.FColor &&
           FStyle == other.FStyle && FCharset == other.FCharset && FPitch == other.FPitch;
}

// ---- TPen -----------------------------------------------------------------------------------------------

void TPen::SetColor(TColor color) {
    if (color == FColor) return;
    FColor = color;
    Changed();
}

void TPen::SetWidth(int32_t width) {
    // Zero and negative widths become 1 before the comparison, so setting 0 on a pen of width 1 is
    // no change.
    width = std::max(width, 1);
    if (width == FWidth) return;
    FWidth = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TPen::SetMode(TPenMode mode) {
    if (mode == FMode) return;
    FMode = mode;
    // The mix is a state of the context, not of the pen object: only listeners need to hear of it.
    if (OnChange) OnChange(this);
}

HPEN TPen::Handle() {
    if (FHandle) return FHandle;
    // Indexed by the numeric value of FStyle, so the entries must stay in the order of TPenStyle.
    static constexpr int styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                     PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    FHandle = CreatePen(styles[static_cast<int>(FStyle)], FWidth, ColorToRGB(FColor));
    return FHandle;
}

void TPen::Assign(TPersistent* source) {
    if (auto* pen = dynamic_cast<TPen*>(source)) {
        if (pen == this) return;
        FColor = pen->FColor;
        FWidth = pen->FWidth;
        FStyle = pen->FStyle;
        FMode = pen->FMode;
        // Reported even when both pens were equal, unlike TFont::Assign, which compares first.
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ---- TBrush ---------------------------------------------------------------------------------------------

void TBrush::SetColor(TColor color) {
    // A clear brush goes on even if the colour is the same, because setting a colour also makes it
    // solid again. A hatched brush keeps its pattern.
    if (color == FColor && FStyle != bsClear) return;
    FColor = color;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (FHandle) return FHandle;
    const COLORREF c = ColorToRGB(FColor);
    switch (FStyle) {
    case bsSolid:
        FHandle = CreateSolidBrush(c);
        break;
    case bsClear:
        // A stock object: deleting it later does nothing.
        FHandle = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        break;
    default: {
        // The index is counted from bsHorizontal, so the hatch styles must follow one another in
        // TBrushStyle in this same order, after bsSolid and bsClear have been handled above.
        static constexpr int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL,
                                          HS_BDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};
        FHandle = CreateHatchBrush(hatches[static_cast<int>(FStyle) - static_cast<int>(bsHorizontal)], c);
    }
    }
    return FHandle;
}

void TBrush::Assign(TPersistent* source) {
    if (auto* brush = dynamic_cast<TBrush*>(source)) {
        if (brush == this) return;
        FColor = brush->FColor;
        FStyle = brush->FStyle;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ---- TCanvas --------------------------------------------------------------------------------------------

namespace {

RECT ToRECT(const TRect& r) {
    return RECT{r.Left, r.Top, r.Right, r.Bottom};
}

} // namespace

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() {
    DeselectObjects();
}

// Gets the context on demand. CreateHandle is expected to call SetHandle; if there is still no
// context afterwards, drawing is refused with an exception, so callers never receive null.
HDC TCanvas::Handle() {
    if (!FHandle) CreateHandle();
    if (!FHandle) throw EInvalidCanvas("Canvas does not allow drawing");
    return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
    if (dc == FHandle) return;
    // Must run while FHandle is still the old context, because the original objects have to go
    // back into the context they came from.
    DeselectObjects();
    FHandle = dc;
    if (FHandle) {
        POINT p{};
        // The new context may already have a current position, so FPenPos is read from it instead
        // of keeping the old one.
        GetCurrentPositionEx(FHandle, &p);
        FPenPos = {p.x, p.y};
    }
}

void TCanvas::DeselectObjects() {
    // Without a context nothing of ours can be selected. This also makes the call harmless in the
    // destructor after the handle was set to null.
    if (!FHandle) return;
    // The originals go back in, so that no object of ours stays selected into a context we hand back.
    if (FOldPen) SelectObject(FHandle, FOldPen);
    if (FOldBrush) SelectObject(FHandle, FOldBrush);
    if (FOldFont) SelectObject(FHandle, FOldFont);
    FOldPen = FOldBrush = FOldFont = nullptr;
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::RequirePen() {
    const HDC dc = Handle();
    const HGDIOBJ old = SelectObject(dc, FPen.Handle());
    // Only the first selection returns the context's original pen. Later calls return a pen of
    // ours, which must not replace the remembered one. RequireBrush and RequireFont work the same
    // way.
    if (!FOldPen) FOldPen = old;
    // The mode is used as an offset from R2_BLACK, so TPenMode must list its values in the order
    // of the window system's R2 codes, starting with black.
    SetROP2(dc, static_cast<int>(FPen.Mode()) + R2_BLACK);
}

void TCanvas::RequireBrush() {
    const HDC dc = Handle();
    const HGDIOBJ old = SelectObject(dc, FBrush.Handle());
    if (!FOldBrush) FOldBrush = old;
    // Hatches and text cells show the brush colour between their lines unless the brush is clear.
    SetBkColor(dc, ColorToRGB(FBrush.Color()));
    SetBkMode(dc, FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::RequireFont() {
    const HDC dc = Handle();
    const HGDIOBJ old = SelectObject(dc, FFont.Handle());
    if (!FOldFont) FOldFont = old;
    SetTextColor(dc, ColorToRGB(FFont.Color()));
}

void TCanvas::MoveTo(int32_t x, int32_t y) {
    MoveToEx(Handle(), x, y, nullptr);
    // Nothing is drawn, so no change events are raised; the stored position just follows the
    // context.
    FPenPos = {x, y};
}

void TCanvas::LineTo(int32_t x, int32_t y) {
    Changing();
    // Besides selecting the pen, this makes sure that FHandle is set, which is why the next line
    // can use it directly.
    RequirePen();
    ::LineTo(FHandle, x, y);
    FPenPos = {x, y};
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    // An empty list returns before Changing, so listeners hear nothing when nothing is drawn.
    if (points.empty()) return;
    std::vector<POINT> p;
    for (const TPoint& q : points)
        p.push_back({q.X, q.Y});
    Changing();
    RequirePen();
    ::Polyline(Handle(), p.data(), static_cast<int>(p.size()));
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    std::vector<POINT> p;
    for (const TPoint& q : points)
        p.push_back({q.X, q.Y});
    Changing();
    RequirePen();
    RequireBrush();
    ::Polygon(Handle(), p.data(), static_cast<int>(p.size()));
    Changed();
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Changing();
    RequirePen();
    RequireBrush();
    ::Rectangle(FHandle, x1, y1, x2, y2);
    Changed();
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Changing();
    RequirePen();
    RequireBrush();
    ::Ellipse(FHandle, x1, y1, x2, y2);
    Changed();
}

void TCanvas::FillRect(const TRect& r) {
    Changing();
    // The brush is also passed explicitly below, but this call sets the background colour and mode
    // that a hatched brush needs between its lines.
    RequireBrush();
    const RECT rc = ToRECT(r);
    ::FillRect(FHandle, &rc, FBrush.Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    Changing();
    RequireBrush();
    const RECT rc = ToRECT(r);
    ::FrameRect(FHandle, &rc, FBrush.Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
    Changing();
    const RECT rc = ToRECT(r);
    ::DrawFocusRect(Handle(), &rc);
    Changed();
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
    Changing();
    RequireFont();
    RequireBrush();
    TextOutA(FHandle, x, y, text.data(), static_cast<int>(text.size()));
    SIZE size{};
    GetTextExtentPoint32A(FHandle, text.data(), static_cast<int>(text.size()), &size);
    FPenPos = {x + size.cx, y};
    Changed();
}

void TCanvas::TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text) {
    Changing();
    RequireFont();
    RequireBrush();
    const RECT rc = ToRECT(r);
    // Text is cut off at r. Unless the brush is clear, the whole of r is filled with the brush
    // colour as well, not just the cells behind the characters.
    const UINT options = ETO_CLIPPED | (FBrush.Style() != bsClear ? ETO_OPAQUE : 0u);
    ExtTextOutA(FHandle, x, y, options, &rc, text.data(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

int32_t TCanvas::DrawText(TRect& r, const std::string& text, UINT format) {
    // With DT_CALCRECT the text is merely measured, so the change events are left out. In either
    // case r is overwritten with the rectangle the window system returns.
    if ((format & DT_CALCRECT) == 0) Changing();
    RequireFont();
    RequireBrush();
    RECT rc = ToRECT(r);
    const int height = DrawTextA(FHandle, text.data(), static_cast<int>(text.size()), &rc, format);
    r = {rc.left, rc.top, rc.right, rc.bottom};
    if ((format & DT_CALCRECT) == 0) Changed();
    return height;
}

TSize TCanvas::TextExtent(const std::string& text) {
    RequireFont();
    SIZE size{};
    GetTextExtentPoint32A(FHandle, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

TColor TCanvas::Pixels(int32_t x, int32_t y) {
    const COLORREF c = GetPixel(Handle(), x, y);
    // A point outside the clipping area has no colour to read and gives clNone.
    return c == CLR_INVALID ? clNone : static_cast<TColor>(c & 0xFFFFFF);
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor color) {
    Changing();
    SetPixelV(Handle(), x, y, ColorToRGB(color));
    Changed();
}

void TCanvas::Draw(int32_t x, int32_t y, TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) return;
    Changing();
    // Asking the source for its canvas handle creates its canvas and memory context if they do not
    // exist yet.
    BitBlt(Handle(), x, y, bitmap->Width(), bitmap->Height(), bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    Changed();
}

void TCanvas::StretchDraw(const TRect& r, TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) return;
    Changing();
    StretchBlt(Handle(), r.Left, r.Top, r.Width(), r.Height(), bitmap->Canvas()->Handle(), 0, 0,
               bitmap->Width(), bitmap->Height(), SRCCOPY);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
    if (!source) return;
    Changing();
    RequireBrush();
    StretchBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), source->Handle(), sourceRect.Left,
               sourceRect.Top, sourceRect.Width(), sourceRect.Height(), SRCCOPY);
    Changed();
}

TRect TCanvas::ClipRect() {
    RECT r{};
    GetClipBox(Handle(), &r);
    return {r.left, r.top, r.right, r.bottom};
}

// ---- TBitmap --------------------------------------------------------------------------------------------

// The bitmap's canvas draws on the bitmap's own memory context.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    // Puts the context's original tools back and lets go of it, which has to happen before the
    // bitmap deletes the context.
    void Release() { SetHandle(nullptr); }

protected:
    // If no memory context could be made this sets null, and TCanvas::Handle then raises
    // EInvalidCanvas.
    void CreateHandle() override { SetHandle(FBitmap->MemoryDC()); }

private:
    TBitmap* FBitmap;
};

namespace {

// The largest side a bitmap may have: far beyond any window, small enough that the pixel count stays sane.
constexpr int32_t MaxBitmapSide = 1 << 14;

} // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The order matters. The canvas object itself is destroyed after this body, so it must let go
    // of the context first. Then the pixels are taken out of the context, because a bitmap cannot
    // be deleted while it is selected.
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
    if (FDC) {
        SelectObject(FDC, FOldBitmap);
        DeleteDC(FDC);
    }
    if (FBitmap) DeleteObject(FBitmap);
}

HDC TBitmap::MemoryDC() {
    if (!FDC) {
        FDC = CreateCompatibleDC(nullptr);
        if (!FDC) return nullptr;
        // An empty bitmap's context keeps its default one-pixel bitmap: it can be drawn on, to no effect.
        if (FBitmap) FOldBitmap = SelectObject(FDC, FBitmap);
    }
    return FDC;
}

// Replaces the pixel memory and keeps the overlapping top left part of the picture; new area is
// white. Going from 3 x 2 to 2 x 4 keeps two rows of two pixels. A side of 0 frees the memory, and
// a side of exactly 16384 is still allowed. Both exceptions come before any member changes, so a
// failure leaves the bitmap as it was.
void TBitmap::SetSize(int32_t width, int32_t height) {
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide)
        throw EInvalidGraphic("Bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                              " is out of range");
    if (width == FWidth && height == FHeight) return;
    HBITMAP next = nullptr;
    uint32_t* bits = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        // A negative height asks for rows from top to bottom, so that row 0 is at the start of the
        // memory, as ScanLine relies on.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        next = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        if (!next) throw EInvalidGraphic("Out of memory for a bitmap");
        bits = static_cast<uint32_t*>(p);
        std::fill(bits, bits + static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFu);
        for (int32_t y = 0; y < std::min(height, FHeight); ++y)
            std::copy_n(FBits + static_cast<size_t>(y) * FWidth, std::min(width, FWidth),
                        bits + static_cast<size_t>(y) * width);
    }
    if (FDC) {
        // The canvas keeps the context; only the bitmap in it changes.
        if (FOldBitmap) SelectObject(FDC, FOldBitmap);
        // For an empty size the default bitmap stays in the context and nothing is remembered, the
        // same state MemoryDC sets up for an empty bitmap.
        FOldBitmap = next ? SelectObject(FDC, next) : nullptr;
    }
    // Possible only now: the old pixels have been copied and are no longer selected into the
    // context.
    if (FBitmap) DeleteObject(FBitmap);
    FBitmap = next;
    FBits = bits;
    FWidth = width;
    FHeight = height;
    if (OnChange) OnChange(this);
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

// Returns a pointer to the first pixel of a row, counted from the top. Pixels take 32 bits each,
// so rows follow one another without padding. The pointer is no longer valid once SetSize replaces
// the memory.
uint32_t* TBitmap::ScanLine(int32_t row) {
    if (row < 0 || row >= FHeight) throw ERangeError("Scan line " + std::to_string(row) + " out of range");
    return FBits + static_cast<size_t>(row) * FWidth;
}

void TBitmap::Assign(TPersistent* source) {
    if (auto* other = dynamic_cast<TBitmap*>(source)) {
        if (other == this) return;
        // Emptying first keeps SetSize from copying old pixels that are about to be overwritten.
        // OnChange can therefore run up to three times, and only the last call sees the finished
        // picture.
        SetSize(0, 0);
        SetSize(other->FWidth, other->FHeight);
        if (FBits) std::copy_n(other->FBits, static_cast<size_t>(FWidth) * FHeight, FBits);
        PixelFormat = other->PixelFormat;
        if (OnChange) OnChange(this);
        return;
    }
    TPersistent::Assign(source);
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
    HBITMAP loaded = LoadBitmap(instance, name.c_str());
    if (!loaded) throw EResNotFound("Resource " + name + " not found");
    BITMAP info{};
    GetObject(loaded, sizeof info, &info);
    // The resource is read into a separate buffer as 32-bit rows from the top, whatever its own
    // format. The bitmap's old contents are untouched until the read has succeeded.
    std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
    BITMAPINFO header{};
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, loaded, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Freed before the row count is checked, so the exception below does not leave the loaded
    // bitmap behind.
    DeleteObject(loaded);
    if (rows != info.bmHeight) throw EResNotFound("Resource " + name + " is no bitmap");
    SetSize(0, 0);
    SetSize(info.bmWidth, info.bmHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        FBits[i] = pixels[i] & 0xFFFFFFu;
    PixelFormat = pf24bit;
    if (OnChange) OnChange(this);
}

// Uses the chosen colour or, for clDefault, the pixel in the bottom left corner. An empty bitmap
// has no such pixel and gives 0.
uint32_t TBitmap::TransparentRGB() {
    if (TransparentColor != clDefault) return ColorToRGB(TransparentColor);
    if (Empty()) return 0;
    const uint32_t p = FBits[static_cast<size_t>(FHeight - 1) * FWidth];
    // Stored pixels have red in the high byte and blue in the low one, while the window system's
    // colours are the reverse, so the two are swapped: a pixel of 0xFF8000 gives 0x0080FF.
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

} // namespace vcl
