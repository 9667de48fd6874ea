// Colours, fonts, pens, brushes, canvases and bitmaps of the class library. A colour is 0x00BBGGRR, or a
// system colour 0xFF0000nn that stands for the window system's colour nn and is resolved when drawn. The
// drawing objects keep their description as values and make the window system's object on first use; a
// canvas selects them into its device context before every drawing call that needs them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Resource.h"
#include "platform/win32/Text.h"

namespace vcl {

using TColor = int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SysColor(int index) {
    return clSystemColor | index;
}

constexpr TColor clScrollBar = SysColor(0);
constexpr TColor clBackground = SysColor(1);
constexpr TColor clActiveCaption = SysColor(2);
constexpr TColor clInactiveCaption = SysColor(3);
constexpr TColor clMenu = SysColor(4);
constexpr TColor clWindow = SysColor(5);
constexpr TColor clWindowFrame = SysColor(6);
constexpr TColor clMenuText = SysColor(7);
constexpr TColor clWindowText = SysColor(8);
constexpr TColor clCaptionText = SysColor(9);
constexpr TColor clHighlight = SysColor(13);
constexpr TColor clHighlightText = SysColor(14);
constexpr TColor clBtnFace = SysColor(15);
constexpr TColor clBtnShadow = SysColor(16);
constexpr TColor clGrayText = SysColor(17);
constexpr TColor clBtnText = SysColor(18);
constexpr TColor clBtnHighlight = SysColor(20);
constexpr TColor cl3DDkShadow = SysColor(21);
constexpr TColor cl3DLight = SysColor(22);
constexpr TColor clInfoText = SysColor(23);
constexpr TColor clInfoBk = SysColor(24);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The RGB value of a colour: system colours come from the window system's colour table.
uint32_t ColorToRGB(TColor color);

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
constexpr auto fsBold = TFontStyle::fsBold;
constexpr auto fsItalic = TFontStyle::fsItalic;
constexpr auto fsUnderline = TFontStyle::fsUnderline;
constexpr auto fsStrikeOut = TFontStyle::fsStrikeOut;

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

using TFontCharset = uint8_t;
// The window system's character sets, so that code seeing both namespaces finds one name.
using ::ANSI_CHARSET;
using ::DEFAULT_CHARSET;
using ::GB2312_CHARSET;

// Screen resolution the font sizes are converted with.
constexpr int32_t ScreenPixelsPerInch = 96;

// What a font, a pen and a brush share: the window-system object made from the description on first use
// and freed after every change, and the change event.
template <typename HandleType> class TGraphicsObject : public TPersistent {
public:
    TGraphicsObject() = default;
    ~TGraphicsObject() override { FreeHandle(); }
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;

    TNotifyEvent OnChange;

protected:
    void Changed() {
        FreeHandle();
        if (OnChange) OnChange(this);
    }
    void FreeHandle() {
        if (FHandle) DeleteObject(FHandle);
        FHandle = nullptr;
    }

    HandleType FHandle = nullptr;
};

// A font description: face name, size in points (or height in pixels: negative heights are character
// heights, as the window system takes them), colour, style and character set. Setting any of them raises
// OnChange.
class TFont : public TGraphicsObject<HFONT> {
public:
    // The window system's font of this description, made on first use and remade after a change.
    HFONT Handle();

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name);
    // Points; setting the size sets Height = -size * 96 / 72 (rounded) and the other way round.
    int32_t Size() const;
    void SetSize(int32_t points);
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t height);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset charset);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch pitch);

    void Assign(TPersistent* source) override;
    bool SameAs(const TFont& other) const;

private:
    std::string FName = "MS Sans Serif";
    int32_t FHeight = -11; // 8 points
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = TFontPitch::fpDefault;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
constexpr auto psSolid = TPenStyle::psSolid;
constexpr auto psDash = TPenStyle::psDash;
constexpr auto psDot = TPenStyle::psDot;
constexpr auto psDashDot = TPenStyle::psDashDot;
constexpr auto psDashDotDot = TPenStyle::psDashDotDot;
constexpr auto psClear = TPenStyle::psClear;
constexpr auto psInsideFrame = TPenStyle::psInsideFrame;

// How the pen mixes with what is under it, in the order of the window system's mixes (R2_BLACK ...).
enum class TPenMode {
    pmBlack,
    pmNotMerge,
    pmMaskNotPen,
    pmNotCopy,
    pmMaskPenNot,
    pmNot,
    pmXor,
    pmNotMask,
    pmMask,
    pmNotXor,
    pmNop,
    pmMergeNotPen,
    pmCopy,
    pmMergePenNot,
    pmMerge,
    pmWhite
};
constexpr auto pmBlack = TPenMode::pmBlack;
constexpr auto pmNot = TPenMode::pmNot;
constexpr auto pmXor = TPenMode::pmXor;
constexpr auto pmNotXor = TPenMode::pmNotXor;
constexpr auto pmCopy = TPenMode::pmCopy;
constexpr auto pmWhite = TPenMode::pmWhite;

// A pen: colour, width, style and mix. Setting any of them raises OnChange.
class TPen : public TGraphicsObject<HPEN> {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // At least 1.
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t width);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode mode);
    HPEN Handle();

    void Assign(TPersistent* source) override;

private:
    TColor FColor = clBlack;
    int32_t FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

enum class TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
constexpr auto bsSolid = TBrushStyle::bsSolid;
constexpr auto bsClear = TBrushStyle::bsClear;
constexpr auto bsHorizontal = TBrushStyle::bsHorizontal;
constexpr auto bsVertical = TBrushStyle::bsVertical;
constexpr auto bsFDiagonal = TBrushStyle::bsFDiagonal;
constexpr auto bsBDiagonal = TBrushStyle::bsBDiagonal;
constexpr auto bsCross = TBrushStyle::bsCross;
constexpr auto bsDiagCross = TBrushStyle::bsDiagCross;

// A brush: colour and style. A clear brush fills nothing and lets text show what is under it.
class TBrush : public TGraphicsObject<HBRUSH> {
public:
    TColor Color() const { return FColor; }
    // Choosing a colour makes a clear brush solid again.
    void SetColor(TColor color);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle style);
    HBRUSH Handle();

    void Assign(TPersistent* source) override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

class TBitmap;
using TSize = SIZE;

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class EInvalidCanvas : public Exception {
public:
    using Exception::Exception;
};

// A resource that the module does not have.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// The module whose resources this library's code loads: the process (every module handle finds them).
inline const HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));

// Drawing on a device context with the canvas's pen, brush and font. The canvas does not own a context it
// is handed; a canvas that makes its own (a bitmap's) does so in CreateHandle. Whatever the canvas selected
// into a context is taken out again when the handle changes, so the context can be released safely.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Raises EInvalidCanvas when there is no context and none can be made.
    HDC Handle();
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TPen* Pen() { return &FPen; }
    TBrush* Brush() { return &FBrush; }
    TFont* Font() { return &FFont; }

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int32_t x, int32_t y);
    // Up to, not including, (x, y), which becomes the pen position.
    void LineTo(int32_t x, int32_t y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    // Outline with the pen, inside with the brush; right and bottom are outside.
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // With the brush only.
    void FillRect(const TRect& r);
    // A one-pixel border in the brush colour.
    void FrameRect(const TRect& r);
    void DrawFocusRect(const TRect& r);
    // Texts are bytes of the system code page. With a solid brush the text cell is filled with the brush
    // colour first; with a clear brush only the glyphs are drawn.
    void TextOut(int32_t x, int32_t y, const std::string& text);
    // The text at (x, y), clipped to r (which a solid brush fills first).
    void TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text);
    // Laid out in r by DrawText's formats (DT_*); returns the text's height.
    int32_t DrawText(TRect& r, const std::string& text, UINT format);
    TSize TextExtent(const std::string& text);
    int32_t TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int32_t TextHeight(const std::string& text) { return TextExtent(text).cy; }
    TColor Pixels(int32_t x, int32_t y);
    void SetPixel(int32_t x, int32_t y, TColor color);
    void Draw(int32_t x, int32_t y, TBitmap* bitmap);
    void StretchDraw(const TRect& r, TBitmap* bitmap);
    // Copies source's sourceRect onto dest (sizes may differ).
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
    // What can be drawn on, in the canvas's coordinates.
    TRect ClipRect();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void CreateHandle() {}
    void Changing();
    void Changed();
    // Selects what the next call draws with.
    void RequirePen();
    void RequireBrush();
    void RequireFont();

private:
    void DeselectObjects();

    HDC FHandle = nullptr;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TPoint FPenPos;
    HGDIOBJ FOldPen = nullptr;
    HGDIOBJ FOldBrush = nullptr;
    HGDIOBJ FOldFont = nullptr;
};

enum class TPixelFormat { pfDevice, pf1bit, pf8bit, pf24bit, pf32bit };
constexpr auto pf24bit = TPixelFormat::pf24bit;
constexpr auto pf32bit = TPixelFormat::pf32bit;

// A picture in memory: a 32-bit top-down section of the window system with a canvas of its own. ScanLine
// gives a row's pixels (0x00RRGGBB, the high byte free for an alpha value).
class TBitmap : public TPersistent {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    void SetWidth(int32_t width) { SetSize(width, FHeight); }
    void SetHeight(int32_t height) { SetSize(FWidth, height); }
    // Keeps what overlaps; new pixels are white. Raises EInvalidGraphic for sizes it cannot hold.
    void SetSize(int32_t width, int32_t height);
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    // Every format is kept as 32 bits; the value is what the caller asked for.
    TPixelFormat PixelFormat = pf32bit;
    // The section; null while the bitmap is empty.
    HBITMAP Handle() const { return FBitmap; }
    TCanvas* Canvas();
    uint32_t* ScanLine(int32_t row);
    // Copies another bitmap's size and pixels.
    void Assign(TPersistent* source) override;
    // Replaces the picture by the module's bitmap resource of that name; raises EResNotFound when the
    // module has none (or its bytes are no bitmap).
    void LoadFromResourceName(HINSTANCE instance, const std::string& name);
    // A transparent bitmap is drawn without the pixels of TransparentColor; clDefault means the colour of
    // the bottom-left pixel.
    bool Transparent = false;
    TColor TransparentColor = clDefault;
    // The colour left out when the bitmap is drawn transparent, as 0x00BBGGRR.
    uint32_t TransparentRGB();
    TNotifyEvent OnChange;

private:
    friend class TBitmapCanvas;
    HDC MemoryDC();

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    HBITMAP FBitmap = nullptr;
    uint32_t* FBits = nullptr;
    HDC FDC = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
};

} // namespace vcl
