// Cell symbols: the meter and steel-grade drawers and their manager.
#include "rebarscope/controls/DrawSymbol.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/CodePage.h"
#include "platform/win32/System.h"

namespace rebarscope {

using namespace vcl;

// Draws cell texts that need more than plain output. The manager asks its registered classes in
// order whether they take a text, makes a drawer of the first that does and runs it with a clear
// brush. The meter drawer splits the text into characters and unit tokens, wraps them into lines
// and draws each piece, shrinking the canvas font for a moment where needed. The steel-grade
// drawer looks the whole text up in this table, loads the bitmap and stretches it through a 24-bit
// copy. Font height and brush are put back afterwards, also when drawing throws.
const std::vector<TDiameterSymbolRec> DiameterSymbols = {
    {"ΦA", "SDIAA"}, {"ΦB", "SDIAB"}, {"ΦC", "SDIAC"}, {"ΦD", "SDIAD"}, {"ΦL", "SDIAL"}, {"ΦN", "SDIAN"},
};

namespace {

// The bytes of the character that starts at text[i]: a lead byte takes the byte after it.
size_t CharLength(const std::string& text, size_t i) {
    // A lead byte at the very end counts as one byte, so a step of this length never passes the
    // end of the text.
    return IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Looks at bytes only, so i must be the start of a character; otherwise a trail byte equal to "m"
// would pass for a unit.
bool IsUnitAt(const std::string& text, size_t i, char digit) {
    return (text[i] == 'm' || text[i] == 'M') && i + 1 < text.size() && text[i + 1] == digit;
}

// Font sizes of the reduced glyphs: a share of the canvas font's size, rounded up.
int32_t ReducedSize(TCanvas* canvas, double share) {
    // At 9 points a share of 0.5 gives 4.5 and so 5 points, and 0.7 gives 6.3 and so 7.
    return static_cast<int32_t>(std::ceil(canvas->Font()->Size() * share));
}

// Runs `draw` with the canvas font at `points`, restoring the font's exact height afterwards.
template <class F> void WithFontSize(TCanvas* canvas, int32_t points, F draw) {
    TFont* font = canvas->Font();
    // Height is saved instead of the point size, because a point size is rounded and setting it
    // back could change the font slightly.
    const int32_t height = font->Height();
    font->SetSize(points);
    try {
        draw();
    } catch (...) {
        font->SetHeight(height);
        throw;
    }
    font->SetHeight(height);
}

} // namespace

// Draws nothing, so a drawer that does not override it leaves the cell blank while the manager
// still reports the text as handled.
void TCustomDrawSymbol::Draw(TCanvas*, int32_t, const TRect&, uint8_t, const std::string&) {}

// ---- Text tests ------------------------------------------------------------------------------------------

int32_t DiameterSymbolIndex(const std::string& Text) {
    // The whole text must equal an entry: "ΦL" gives 4, while "ΦL " with a trailing space gives
    // -1.
    for (size_t i = 0; i < DiameterSymbols.size(); ++i)
        if (DiameterSymbols[i].Text == Text) return static_cast<int32_t>(i);
    return -1;
}

bool HasAreaVolumeUnit(const std::string& Text) {
    // Stepping by characters passes over trail bytes: in B0 6D 32 the first step takes two bytes,
    // so the "m" byte 6D is never tested and the "2" alone is no unit.
    for (size_t i = 0; i < Text.size(); i += CharLength(Text, i))
        if (CharLength(Text, i) == 1 && (IsUnitAt(Text, i, '2') || IsUnitAt(Text, i, '3'))) return true;
    return false;
}

bool HasHashSign(const std::string& Text) {
    // "#" is below every trail byte, so a byte search is a character search.
    return Text.find('#') != std::string::npos;
}

// ---- Meter drawer ----------------------------------------------------------------------------------------

bool TMeterDrawSymbol::CanDraw(const std::string& Text) {
    return HasAreaVolumeUnit(Text) || HasHashSign(Text);
}

// "mm2" becomes the text "m" and one square-metre token, as the first "m" is followed by another
// "m". Each token keeps the bytes it came from, so joining all Bytes gives the text back.
TSymbolText TMeterDrawSymbol::TokenizeUnits(const std::string& Text) {
    TSymbolText out;
    for (size_t i = 0; i < Text.size();) {
        const size_t n = CharLength(Text, i);
        if (n == 1 && IsUnitAt(Text, i, '2')) {
            out.push_back({TSymbolChar::scSquareMeter, Text.substr(i, 2)});
            i += 2;
        } else if (n == 1 && IsUnitAt(Text, i, '3')) {
            out.push_back({TSymbolChar::scCubicMeter, Text.substr(i, 2)});
            i += 2;
        } else {
            out.push_back({TSymbolChar::scText, Text.substr(i, n)});
            i += n;
        }
    }
    return out;
}

void TMeterDrawSymbol::Draw(TCanvas* Canvas, int32_t, const TRect& Rect, uint8_t Align,
                            const std::string& Text) {
    int32_t height = 0;
    DrawLines(Canvas, TokenizeUnits(Text), height, Rect.Width(), Rect.Top, Rect.Left, Align);
}

// Must agree with the steps DrawLine takes, or wrapping and alignment would be off. That is why
// "#" is measured at full size here although it is drawn smaller.
int32_t TMeterDrawSymbol::CharWidth(TCanvas* Canvas, const TSymbolChar& c) {
    return c.Kind == TSymbolChar::scText ? Canvas->TextWidth(c.Bytes) : MeterWidth(Canvas);
}

// Breaks between any two characters, not at words. The result is 0 for an empty text or when even
// the first character is too wide.
int32_t TMeterDrawSymbol::FitChars(TCanvas* Canvas, const TSymbolText& Text, int32_t& Width) {
    int32_t available = Width;
    int32_t used = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const TSymbolChar& c = Text[i];
        // Tested before the width, so a line that fills the space exactly still takes its CR LF:
        // "ab" and CR LF in 12 pixels, at 6 a character, give 4 characters and a width of 12.
        // Otherwise the break would move to the next round and make an extra blank line.
        if (c.Kind == TSymbolChar::scText && c.Bytes == "\r" && i + 1 < Text.size() &&
            Text[i + 1].Bytes == "\n" && Text[i + 1].Kind == TSymbolChar::scText) {
            Width = used;
            return static_cast<int32_t>(i + 2);
        }
        const int32_t w = CharWidth(Canvas, c);
        // An exact fit is accepted: three characters of 6 pixels fit in 18, but in 17 only two do
        // and Width becomes 12.
        if (available < w) {
            Width = used;
            return static_cast<int32_t>(i);
        }
        available -= w;
        used += w;
    }
    Width = used;
    return static_cast<int32_t>(Text.size());
}

// Text is taken by value because each round removes the characters it has drawn from the front.
void TMeterDrawSymbol::DrawLines(TCanvas* Canvas, TSymbolText Text, int32_t& TotalHeight, int32_t Width,
                                 int32_t Top, int32_t Left, uint8_t Align) {
    TotalHeight = 0;
    int32_t y = Top;
    int32_t previousHeight = 0;
    while (!Text.empty()) {
        int32_t w = Width;
        const int32_t n = FitChars(Canvas, Text, w);
        // Not even one character fits, so no later round could make progress; stopping here avoids
        // an endless loop and leaves the rest undrawn.
        if (n == 0) break;
        const int32_t x = Align == 1 ? Left + Width - w : Align == 2 ? Left + (Width - w) / 2 : Left;
        y += previousHeight;
        TSymbolText line(Text.begin(), Text.begin() + n);
        // Line ends and trailing spaces would otherwise be put out as glyphs. A line holding only
        // CR LF becomes empty here, and DrawLine then gives it the height of a space.
        while (!line.empty() && line.back().Kind == TSymbolChar::scText &&
               (line.back().Bytes == " " || line.back().Bytes == "\r" || line.back().Bytes == "\n"))
            line.pop_back();
        int32_t height = 0, used = 0;
        DrawLine(Canvas, line, height, used, y, x);
        TotalHeight += height;
        // The next line moves down by the height of this one, so the first line stays at Top.
        previousHeight = height;
        Text.erase(Text.begin(), Text.begin() + n);
    }
}

// Draws from left to right and reports the tallest piece as Height. Units and "#" count with the
// height and, for "#", the width of the full-size font, so reduced glyphs do not pull the
// following text closer.
void TMeterDrawSymbol::DrawLine(TCanvas* Canvas, const TSymbolText& Line, int32_t& Height, int32_t& UsedWidth,
                                int32_t Y, int32_t X) {
    const int32_t startX = X;
    Height = 0;
    for (const TSymbolChar& c : Line) {
        if (c.Kind != TSymbolChar::scText) {
            DrawMeter(Canvas, c.Kind, X, Y);
            X += MeterWidth(Canvas);
            Height = std::max(Height, Canvas->TextHeight("m"));
        } else if (c.Bytes == "#") {
            DrawHash(Canvas, X, Y);
            X += Canvas->TextWidth("#");
            Height = std::max(Height, Canvas->TextHeight("#"));
        } else {
            Canvas->TextOut(X, Y, c.Bytes);
            X += Canvas->TextWidth(c.Bytes);
            Height = std::max(Height, Canvas->TextHeight(c.Bytes));
        }
    }
    // A blank line still takes a line of the font, so that it shows.
    if (Line.empty()) Height = Canvas->TextHeight(" ");
    UsedWidth = X - startX;
}

// The letter is a small "m" even for "M2" or "M3". The digit starts at the same Y as the letter,
// and being smaller it ends higher, which makes it look raised.
void TMeterDrawSymbol::DrawMeter(TCanvas* Canvas, TSymbolChar::TKind Token, int32_t X, int32_t Y) {
    Canvas->TextOut(X, Y, "m");
    const int32_t mWidth = Canvas->TextWidth("m");
    WithFontSize(Canvas, ReducedSize(Canvas, 0.5),
                 [&] { Canvas->TextOut(X + mWidth, Y, Token == TSymbolChar::scSquareMeter ? "2" : "3"); });
}

// Measures "3" for both units, so they take equal room. The second width is added while the font
// is reduced; with a 6-pixel "m" and a 4-pixel digit the result is 10.
int32_t TMeterDrawSymbol::MeterWidth(TCanvas* Canvas) {
    int32_t w = Canvas->TextWidth("m");
    WithFontSize(Canvas, ReducedSize(Canvas, 0.5), [&] { w += Canvas->TextWidth("3"); });
    return w;
}

void TMeterDrawSymbol::DrawHash(TCanvas* Canvas, int32_t X, int32_t Y) {
    WithFontSize(Canvas, ReducedSize(Canvas, 0.7), [&] { Canvas->TextOut(X, Y, "#"); });
}

// ---- Steel-grade drawer ----------------------------------------------------------------------------------

bool TDiaDrawSymbol::CanDraw(const std::string& Text) {
    return DiameterSymbolIndex(Text) != -1;
}

void TDiaDrawSymbol::Draw(TCanvas* Canvas, int32_t Scale, const TRect& Rect, uint8_t Align,
                          const std::string& Text) {
    DrawDiameter(Canvas->Handle(), Scale, Rect, Align, Text);
}

void TDiaDrawSymbol::DrawDiameter(HDC DC, int32_t Scale, const TRect& Rect, uint8_t Align,
                                  const std::string& Text) {
    const int32_t k = DiameterSymbolIndex(Text);
    // Covers direct calls with a text that CanDraw would refuse.
    if (k < 0) return;
    TBitmap bitmap;
    try {
        bitmap.LoadFromResourceName(HInstance, DiameterSymbols[static_cast<size_t>(k)].BitmapName);
    } catch (const EResNotFound&) {
        // Without the resource the cell simply stays without a symbol; painting goes on.
        return;
    }
    // MulDiv rounds to the nearest pixel; a side of 13 at 200 percent becomes 26.
    const int32_t width = MulDiv(bitmap.Width(), Scale, 100);
    const int32_t height = MulDiv(bitmap.Height(), Scale, 100);
    // Placed by the width it is drawn with, so that a scaled symbol stays centred or right-aligned.
    TRect target = Rect;
    if (Align == 1) target.Left = Rect.Right - width;
    // In a cell from 0 to 33 a symbol 26 wide starts at 3, one 13 wide at 10. The top is always
    // the cell's top, and a symbol larger than the cell is not cut to it.
    if (Align == 2) target.Left = (Rect.Left + Rect.Right - width) / 2;
    target.Right = target.Left + width;
    target.Bottom = target.Top + height;
    // StretchBitmapToDC reads this flag and the colour to leave the white ground out.
    bitmap.Transparent = true;
    bitmap.TransparentColor = clWhite;
    DrawBitmapInRect(DC, target, &bitmap);
}

// ---- Manager ---------------------------------------------------------------------------------------------

void TDrawSymbolManager::Register(const TDrawSymbolClass& DrawerClass) {
    // The type_info objects are compared by value, not by address, since one type may have several
    // such objects. An entry without a Type is never seen as a duplicate.
    for (const TDrawSymbolClass& c : FClasses)
        if (c.Type && DrawerClass.Type && *c.Type == *DrawerClass.Type) return;
    FClasses.push_back(DrawerClass);
}

// Order decides when several classes would do. "ΦA m2" goes to the meter drawer, which searches
// inside the text, while the steel-grade table needs the whole text to match.
int32_t TDrawSymbolManager::FindDrawer(const std::string& Text) const {
    for (size_t i = 0; i < FClasses.size(); ++i)
        if (FClasses[i].CanDraw && FClasses[i].CanDraw(Text)) return static_cast<int32_t>(i);
    return -1;
}

void TDrawSymbolManager::Draw(TCanvas* Canvas, int32_t Scale, bool& Handled, const TRect& Rect, uint8_t Align,
                              const std::string& Text) {
    const int32_t i = FindDrawer(Text);
    Handled = i != -1;
    if (!Handled) return;
    TBrush saved;
    // A full copy of the brush is kept, because both colour and style are changed below and the
    // canvas belongs to the caller.
    saved.Assign(Canvas->Brush());
    auto restore = [&] { Canvas->Brush()->Assign(&saved); };
    try {
        Canvas->Brush()->SetColor(clWhite);
        Canvas->Brush()->SetStyle(bsClear);
        std::unique_ptr<TCustomDrawSymbol> drawer = FClasses[static_cast<size_t>(i)].Make();
        drawer->Draw(Canvas, Scale, Rect, Align, Text);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// The function-local static makes registration run once, at the first call, and later calls return
// the same pointer.
TDrawSymbolManager* DrawSymbolManager() {
    static TDrawSymbolManager* manager = [] {
        static TDrawSymbolManager instance;
        RegisterSteelGradeBitmaps();
        instance.Register(DrawSymbolClassOf<TMeterDrawSymbol>());
        instance.Register(DrawSymbolClassOf<TDiaDrawSymbol>());
        return &instance;
    }();
    return manager;
}

namespace {
// Made when the library starts, as the grids expect it to be there.
[[maybe_unused]] const TDrawSymbolManager* const StartUpManager = DrawSymbolManager();
} // namespace

// ---- Bitmap output ---------------------------------------------------------------------------------------

void DrawBitmapInRect(HDC DC, const TRect& Rect, TBitmap* Bitmap) {
    // Height comes before Width in this call, the reverse of StretchDIBits.
    StretchBitmapToDC(DC, Rect.Left, Rect.Top, Bitmap, Rect.Height(), Rect.Width());
}

void StretchBitmapToDC(HDC DC, int32_t X, int32_t Y, TBitmap* Bitmap, int32_t Height, int32_t Width) {
    if (!Bitmap || Bitmap->Empty() || !Bitmap->Handle()) return;
    // No screen of this system has a palette, so the copy is always one of 24 bits.
    BITMAPINFO info{};
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biWidth = Bitmap->Width();
    h.biHeight = Bitmap->Height();
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    // With a null buffer this call only fills in the header, including biSizeImage, which sizes
    // the buffer for the second call.
    GetDIBits(screen, Bitmap->Handle(), 0, static_cast<UINT>(h.biHeight), nullptr, &info, DIB_RGB_COLORS);
    std::vector<uint8_t> bits(h.biSizeImage);
    const int rows = bits.empty() ? 0
                                  : GetDIBits(screen, Bitmap->Handle(), 0, static_cast<UINT>(h.biHeight),
                                              bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // An incomplete or failed copy draws nothing instead of a damaged picture.
    if (rows != h.biHeight) return;
    const int32_t w = Bitmap->Width(), hgt = Bitmap->Height();
    if (!Bitmap->Transparent) {
        StretchDIBits(DC, X, Y, Width, Height, 0, 0, w, hgt, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    // Transparent: a mask (white where the transparent colour is) keeps the device's pixels there, and the
    // picture with black in those places adds the rest.
    const uint32_t key = Bitmap->TransparentRGB();
    // The key holds red in its lowest byte, whereas a 24-bit pixel is stored blue first, hence the
    // crossed comparison in the loop.
    const uint8_t kr = key & 0xFF, kg = (key >> 8) & 0xFF, kb = (key >> 16) & 0xFF;
    std::vector<uint8_t> mask(bits.size(), 0);
    // Rows of such a picture are padded to a multiple of 4 bytes: 13 pixels are 39 bytes and take
    // 40.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    for (int32_t y = 0; y < hgt; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = bits.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
            if (p[0] == kb && p[1] == kg && p[2] == kr) {
                std::fill_n(mask.data() + (p - bits.data()), 3, uint8_t{0xFF});
                std::fill_n(p, 3, uint8_t{0});
            }
        }
    // The mask must go first. It blackens the places of the symbol and keeps the rest, so that
    // combining the picture with OR yields its true colours there and adds nothing elsewhere.
    StretchDIBits(DC, X, Y, Width, Height, 0, 0, w, hgt, mask.data(), &info, DIB_RGB_COLORS, SRCAND);
    StretchDIBits(DC, X, Y, Width, Height, 0, 0, w, hgt, bits.data(), &info, DIB_RGB_COLORS, SRCPAINT);
}

} // namespace rebarscope
