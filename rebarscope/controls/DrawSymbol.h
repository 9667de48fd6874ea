// Drawing of cell texts that hold symbols plain text output cannot show: the area and volume units "m2" and
// "m3" with a small raised digit, a reduced "#", and the steel-grade symbols "ΦA" to "ΦN" of reinforcing
// bars, which are small bitmaps among the library's resources. A process-wide manager keeps the drawer
// classes; a grid hands it a cell's text and draws the text itself when no drawer takes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace rebarscope {

using vcl::TBitmap;
using vcl::TCanvas;
using vcl::TRect;

// Align: 0 left, 1 right, 2 centre. Scale: a percentage for bitmap symbols.
class TCustomDrawSymbol {
public:
    virtual ~TCustomDrawSymbol() = default;
    virtual void Draw(TCanvas* Canvas, int32_t Scale, const TRect& Rect, uint8_t Align,
                      const std::string& Text);
};

// A drawer class: how to make one and whether it draws a text (asked without an instance).
struct TDrawSymbolClass {
    const std::type_info* Type = nullptr;
    std::function<std::unique_ptr<TCustomDrawSymbol>()> Make;
    bool (*CanDraw)(const std::string& Text) = nullptr;
};

template <class T> TDrawSymbolClass DrawSymbolClassOf() {
    return {&typeid(T), [] { return std::unique_ptr<TCustomDrawSymbol>(new T()); }, &T::CanDraw};
}

// One character of a text being drawn by the meter drawer: a character of the code page (one or two bytes)
// or a unit token, which stands for "m2" or "m3" (in either case) and is one character.
struct TSymbolChar {
    enum TKind : uint8_t { scText, scSquareMeter, scCubicMeter };
    TKind Kind = scText;
    std::string Bytes; // the character, or the two bytes the token replaced
    bool operator==(const TSymbolChar&) const = default;
};
using TSymbolText = std::vector<TSymbolChar>;

class TMeterDrawSymbol : public TCustomDrawSymbol {
public:
    static bool CanDraw(const std::string& Text);
    // Scale is not read: the symbols follow the canvas font.
    void Draw(TCanvas* Canvas, int32_t Scale, const TRect& Rect, uint8_t Align,
              const std::string& Text) override;

    // The text as characters, a unit found only where "m" or "M" is a character of its own followed by the
    // character "2" or "3" (so the trail byte of a double-byte character is never taken for one).
    static TSymbolText TokenizeUnits(const std::string& Text);
    // Draws the text as lines wrapped into Width from (Left, Top); TotalHeight gets the lines' height.
    void DrawLines(TCanvas* Canvas, TSymbolText Text, int32_t& TotalHeight, int32_t Width, int32_t Top,
                   int32_t Left, uint8_t Align);
    // How many characters of the text start the next line in Width pixels; Width becomes the width they
    // use. A CR LF ends a line (and belongs to it).
    int32_t FitChars(TCanvas* Canvas, const TSymbolText& Text, int32_t& Width);
    void DrawLine(TCanvas* Canvas, const TSymbolText& Line, int32_t& Height, int32_t& UsedWidth, int32_t Y,
                  int32_t X);
    void DrawMeter(TCanvas* Canvas, TSymbolChar::TKind Token, int32_t X, int32_t Y);
    int32_t MeterWidth(TCanvas* Canvas);
    void DrawHash(TCanvas* Canvas, int32_t X, int32_t Y);

private:
    int32_t CharWidth(TCanvas* Canvas, const TSymbolChar& c);
};

class TDiaDrawSymbol : public TCustomDrawSymbol {
public:
    static bool CanDraw(const std::string& Text);
    void Draw(TCanvas* Canvas, int32_t Scale, const TRect& Rect, uint8_t Align,
              const std::string& Text) override;
    void DrawDiameter(HDC DC, int32_t Scale, const TRect& Rect, uint8_t Align, const std::string& Text);
};

class TDrawSymbolManager {
public:
    // Appends the class unless it is listed already.
    void Register(const TDrawSymbolClass& DrawerClass);
    // The first registered class that draws the text, -1 when none does.
    int32_t FindDrawer(const std::string& Text) const;
    // Handled tells whether a drawer took the text; the text goes out without a background.
    void Draw(TCanvas* Canvas, int32_t Scale, bool& Handled, const TRect& Rect, uint8_t Align,
              const std::string& Text);
    int32_t Count() const { return static_cast<int32_t>(FClasses.size()); }

private:
    std::vector<TDrawSymbolClass> FClasses;
};

// The process's manager, made at start-up with the meter drawer first, then the steel-grade drawer.
TDrawSymbolManager* DrawSymbolManager();

struct TDiameterSymbolRec {
    std::string Text;
    std::string BitmapName;
};
extern const std::vector<TDiameterSymbolRec> DiameterSymbols;

int32_t DiameterSymbolIndex(const std::string& Text);
bool HasAreaVolumeUnit(const std::string& Text);
bool HasHashSign(const std::string& Text);
// The bitmap stretched into (X, Y, Width, Height) through a device-independent copy (which printers take
// too); a transparent bitmap leaves the pixels of its transparent colour out. Coordinates may be negative.
void StretchBitmapToDC(HDC DC, int32_t X, int32_t Y, TBitmap* Bitmap, int32_t Height, int32_t Width);
void DrawBitmapInRect(HDC DC, const TRect& Rect, TBitmap* Bitmap);

// Puts the steel-grade bitmaps among the process's resources (done once, at start-up).
void RegisterSteelGradeBitmaps();

} // namespace rebarscope
