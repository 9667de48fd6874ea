// The font layer under the text calls: a font description becomes a face with metrics and one-bit glyphs,
// found through fontconfig and rendered by FreeType, or the synthetic "Test Fixed" face. Text.h is the
// interface for callers; this header is for the drawing layer and for tests that look at single glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Text.h"

namespace win32 {

// A glyph as pixels: Rows x Width bytes (non-zero = ink), placed Left pixels right of the pen position,
// its first row Top pixels above the baseline.
struct Glyph {
    int Advance = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Rows = 0;
    std::vector<uint8_t> Ink;
    bool Missing = false; // the face had no glyph for the character
};

struct FontMetrics {
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0;
    int ExternalLeading = 0;
    int AveWidth = 0;
    int MaxWidth = 0;
    int Weight = FW_NORMAL;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool Fixed = false;
    BYTE CharSet = ANSI_CHARSET;
    int UnderlineOffset = 1; // rows below the baseline
    int LineThickness = 1;
    std::string Family; // of the face found, UTF-8
};

class FontFace {
public:
    virtual ~FontFace() = default;
    const FontMetrics& Metrics() const { return FMetrics; }
    int Height() const { return FMetrics.Ascent + FMetrics.Descent; }
    // A character, from the main face or, when it lacks one, from the Chinese fallback face.
    virtual const Glyph& GlyphOf(char32_t c) = 0;
    // A glyph by its index in the main face; 0 is the face's missing-glyph box.
    virtual const Glyph& GlyphAt(uint32_t index) = 0;
    // Whether the main face has a glyph of its own for the character.
    virtual bool Covers(char32_t c) = 0;
    // Narrow text of this font as Unicode: code page 936, or the symbol set's letters for "Symbol".
    // `units` gets the number of bytes of each character.
    std::u32string Decode(std::string_view bytes, std::vector<int>* units = nullptr) const;

protected:
    FontMetrics FMetrics;
    bool FSymbol = false;
};

// Faces are shared between fonts that ask for the same thing.
std::shared_ptr<FontFace> OpenFontFace(const LOGFONTA& font);

// The synthetic face's numbers for a font height: cell height H (|height|, 16 for 0), ascent H - H / 4,
// single-byte advance (H + 1) / 2 and double-byte advance twice that.
struct TestFixedSizes {
    int Height, Ascent, Single, Double;
};
TestFixedSizes TestFixedFor(LONG height);

} // namespace win32
