// Faces for font descriptions: the Windows face names map to installed fonts through fontconfig, FreeType
// renders glyphs one bit per pixel (so that what is measured is what is drawn), and a synthetic face of
// fixed widths serves layout tests.
#include "platform/win32/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/win32/CodePage.h"

namespace win32 {

namespace {

// Turns a font description into a face that measures and draws glyphs, and keeps each face for
// later requests. OpenFontFace builds either a synthetic box face or a FreeType one, whose
// constructor maps the name to a family, lets fontconfig choose the file and works out the metrics
// before any glyph is rendered. Text passes through Decode to become characters, which GlyphOf
// then looks up one by one. Rendered glyphs stay in maps inside their face, so references to them
// hold as long as the face does.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string FaceName(const LOGFONTA& f) {
    // A name may fill the whole array without a terminator, so the length is bounded by
    // LF_FACESIZE.
    return std::string(f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE));
}

bool IsSymbolFont(const LOGFONTA& f) {
    return f.lfCharSet == SYMBOL_CHARSET || Lower(FaceName(f)) == "symbol";
}

// The letters and common signs of the symbol character set; other bytes keep their code.
char32_t SymbolChar(uint8_t b) {
    // Both tables follow Latin letter order, not Greek: 'C' gives chi and 'Q' gives theta, while J
    // and V hold variant letter forms.
    static const char32_t upper[26] = {U'Α', U'Β', U'Χ', U'Δ', U'Ε', U'Φ', U'Γ', U'Η', U'Ι',
                                       U'ϑ', U'Κ', U'Λ', U'Μ', U'Ν', U'Ο', U'Π', U'Θ', U'Ρ',
                                       U'Σ', U'Τ', U'Υ', U'ς', U'Ω', U'Ξ', U'Ψ', U'Ζ'};
    static const char32_t lower[26] = {U'α', U'β', U'χ', U'δ', U'ε', U'φ', U'γ', U'η', U'ι',
                                       U'ϕ', U'κ', U'λ', U'μ', U'ν', U'ο', U'π', U'θ', U'ρ',
                                       U'σ', U'τ', U'υ', U'ϖ', U'ω', U'ξ', U'ψ', U'ζ'};
    if (b >= 'A' && b <= 'Z') return upper[b - 'A'];
    if (b >= 'a' && b <= 'z') return lower[b - 'a'];
    switch (b) {
    case 0x22:
        return U'∀';
    case 0x24:
        return U'∃';
    case 0x27:
        return U'∋';
    case 0x2A:
        return U'∗';
    case 0x2D:
        return U'−';
    case 0x40:
        return U'≅';
    case 0x5C:
        return U'∴';
    case 0x5E:
        return U'⊥';
    case 0x7E:
        return U'∼';
    case 0xA3:
        return U'≤';
    case 0xA5:
        return U'∞';
    case 0xB0:
        return U'°';
    case 0xB1:
        return U'±';
    case 0xB3:
        return U'≥';
    case 0xB4:
        return U'×';
    case 0xB8:
        return U'÷';
    case 0xB9:
        return U'≠';
    case 0xBA:
        return U'≡';
    case 0xBB:
        return U'≈';
    case 0xC6:
        return U'∅';
    case 0xD6:
        return U'√';
    default:
        return b;
    }
}

// Chinese face names (any name outside ASCII) and Chinese character sets need a face with Chinese glyphs;
// fontconfig would otherwise answer a Latin face for an unknown name.
bool WantsChinese(const LOGFONTA& f) {
    if (f.lfCharSet == GB2312_CHARSET || f.lfCharSet == CHINESEBIG5_CHARSET) return true;
    // The cast matters where char is signed, since bytes from 0x80 up would then compare as
    // negative.
    for (char c : FaceName(f))
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// The family fontconfig is asked for; empty lets the language decide.
std::string FamilyFor(const LOGFONTA& f) {
    const std::string name = Lower(FaceName(f));
    // This comes before the name table, so a Chinese character set wins even over a name such as
    // "arial"; Match then searches by language alone.
    if (name.empty() || WantsChinese(f)) return {};
    if (name == "courier new" || name == "courier" || name == "fixedsys" || name == "terminal" ||
        name == "lucida console" || name == "consolas")
        return "DejaVu Sans Mono";
    if (name == "times new roman" || name == "times" || name == "ms serif" || name == "georgia")
        return "DejaVu Serif";
    if (name == "ms sans serif" || name == "ms shell dlg" || name == "ms shell dlg 2" || name == "system" ||
        name == "arial" || name == "tahoma" || name == "verdana" || name == "microsoft sans serif" ||
        name == "segoe ui" || name == "symbol")
        return "DejaVu Sans";
    // Names without a substitute go to fontconfig as they are, and it answers its closest font
    // when the family is not installed.
    return AnsiToUtf8(FaceName(f));
}

FT_Library Library() {
    // The library is set up once, on first use. If that fails it stays null, Open then answers
    // null, and faces fall back to blank glyphs of half an em.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

struct FaceFile {
    std::string Path;
    int Index = 0;
};

// Fontconfig's best file for a family (may be empty), language, weight and slant.
FaceFile Match(const std::string& family, bool chinese, int weight, bool italic) {
    FaceFile out;
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (chinese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Fontconfig has its own weight scale, so the 1 to 1000 value is converted.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the match, so it is copied before the match is destroyed. With
            // no match the path stays empty, which Open takes as no face.
            out.Path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.Index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

class FreeTypeFace : public FontFace {
public:
    // The order of steps counts: open the faces, take metrics from the outlines, swap in faces
    // with bitmaps, set the pixel sizes, and measure 'x' last, because that already renders a
    // glyph.
    FreeTypeFace(const LOGFONTA& f, bool symbol) {
        FSymbol = symbol;
        const int weight = f.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(f.lfWeight, 1, 1000);
        const bool chinese = WantsChinese(f);
        FaceFile file = Match(FamilyFor(f), chinese, weight, f.lfItalic != 0);
        FMain = Open(file);
        FaceFile cjk;
        if (!chinese) {
            // Chinese characters in a Latin font come from a Chinese face, as font linking does.
            cjk = Match({}, true, weight, f.lfItalic != 0);
            // When the Chinese search lands on the main file there is nothing to add, so no second
            // face is opened.
            if (!cjk.Path.empty() && cjk.Path != file.Path) FFallback = Open(cjk);
        }
        FItalicWanted = f.lfItalic != 0;
        FBoldWanted = weight >= FW_SEMIBOLD;

        // Metrics come from the main face, or from the fallback when the main one did not open.
        // With neither, the fixed numbers below keep the arithmetic going.
        FT_Face face = FMain ? FMain : FFallback;
        const int upem = face && face->units_per_EM ? face->units_per_EM : 2048;
        int winAscent = face ? face->ascender : 1901, winDescent = face ? -face->descender : 483;
        // The OS/2 table's Windows ascent and descent replace the general ones, unless both are
        // zero.
        if (face)
            if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
                os2 && os2->usWinAscent + os2->usWinDescent > 0) {
                winAscent = os2->usWinAscent;
                winDescent = os2->usWinDescent;
            }
        // The sum is a divisor below, so it is kept at 1 or more.
        const int total = std::max(1, winAscent + winDescent);
        int em = 0;
        // A negative height gives the em size and a positive one the whole cell. With no face, -12
        // gives em 12, ascent 11 and descent 3, a cell of 14; 16 gives em 14, ascent 13 and
        // descent 3.
        if (f.lfHeight < 0) {
            em = std::max<int>(1, -f.lfHeight);
            FMetrics.Ascent = Round(double(winAscent) * em / upem);
            FMetrics.Descent = Round(double(winDescent) * em / upem);
        } else {
            const int cell = f.lfHeight == 0 ? 16 : f.lfHeight;
            em = std::max(1, Round(double(cell) * upem / total));
            FMetrics.Ascent = Round(double(winAscent) * cell / total);
            // Descent is the remainder rather than a second rounding, so the two always add up to
            // the requested cell.
            FMetrics.Descent = cell - FMetrics.Ascent;
        }
        FEm = em;
        FMetrics.InternalLeading = std::max(0, FMetrics.Ascent + FMetrics.Descent - em);
        FMetrics.Weight = weight;
        FMetrics.Italic = FItalicWanted;
        FMetrics.Underline = f.lfUnderline != 0;
        FMetrics.StrikeOut = f.lfStrikeOut != 0;
        FMetrics.CharSet = f.lfCharSet;
        FMetrics.LineThickness = std::max(1, Round(em / 14.0));
        // The underline is kept inside the descent but at least one pixel below the baseline: with
        // em 12, descent 3 and thickness 1 the offset is min(2, 1) = 1.
        FMetrics.UnderlineOffset =
            std::max(1, std::min(FMetrics.Descent - FMetrics.LineThickness, Round(em / 10.0)));
        // Small Chinese text reads only from the hand-made bitmaps a font carries for that size: rendered to
        // one bit from outlines, thin strokes drop out (the top stroke of a character goes missing). Plain
        // weights and slants only, since the bitmaps cannot be made bold or slanted.
        const std::string family = face && face->family_name ? face->family_name : "";
        if (!FBoldWanted && !FItalicWanted) {
            if (chinese) FMain = WithStrike(FMain, file, em);
            if (FFallback) FFallback = WithStrike(FFallback, cjk, em);
            // WithStrike may have closed the old face, so the pointer is taken afresh; the family
            // name was copied beforehand for the same reason.
            face = FMain ? FMain : FFallback;
        }
        // A size belongs to one FT_Face, so it is set after the swap. Width 0 means the same as
        // the height.
        for (FT_Face ft : {FMain, FFallback})
            if (ft) FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em));
        if (face) {
            FMetrics.Family = family;
            FMetrics.Fixed = FT_IS_FIXED_WIDTH(face);
            FMetrics.MaxWidth = Round(double(face->max_advance_width) * em / upem);
        }
        // This needs the pixel sizes set above. Without any face it comes out as half an em.
        FMetrics.AveWidth = GlyphOf(U'x').Advance;
        if (FMetrics.MaxWidth <= 0) FMetrics.MaxWidth = FMetrics.AveWidth;
    }

    ~FreeTypeFace() override {
        if (FMain) FT_Done_Face(FMain);
        if (FFallback) FT_Done_Face(FFallback);
    }

    // The main face is tried first, then the fallback, and last the main face's glyph 0, which is
    // marked Missing. The map does not move its entries, so a returned reference survives later
    // lookups.
    const Glyph& GlyphOf(char32_t c) override {
        if (auto it = FByChar.find(c); it != FByChar.end()) return it->second;
        Glyph g;
        FT_UInt index = FMain ? FT_Get_Char_Index(FMain, c) : 0;
        if (index || !FFallback) {
            g = Render(FMain, index);
        } else {
            const FT_UInt other = FT_Get_Char_Index(FFallback, c);
            g = other ? Render(FFallback, other) : Render(FMain, 0);
            index = other;
        }
        g.Missing = index == 0;
        return FByChar.emplace(c, std::move(g)).first->second;
    }

    // The index counts within the main face, or within the fallback only when there is no main
    // one. Indexes and character codes overlap as numbers, so each has its own map.
    const Glyph& GlyphAt(uint32_t index) override {
        if (auto it = FByIndex.find(index); it != FByIndex.end()) return it->second;
        Glyph g = Render(FMain ? FMain : FFallback, index);
        g.Missing = index == 0;
        return FByIndex.emplace(index, std::move(g)).first->second;
    }

    // Only the main face counts: a character that GlyphOf draws from the fallback is still
    // reported as not covered.
    bool Covers(char32_t c) override { return FMain && FT_Get_Char_Index(FMain, c) != 0; }

private:
    // The caller owns the returned face and must close it; null stands for no path, no library or
    // a file that does not open.
    static FT_Face Open(const FaceFile& file) {
        if (file.Path.empty() || !Library()) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(Library(), file.Path.c_str(), file.Index, &face) != 0) return nullptr;
        return face;
    }

    // Only an exact height counts, because bitmaps are not scaled. A null face has none.
    static bool HasStrike(FT_Face face, int em) {
        for (int k = 0; face && k < face->num_fixed_sizes; ++k)
            if (face->available_sizes[k].height == em) return true;
        return false;
    }

    // The face itself when it has bitmaps for em pixels, or a face of the same family in the same file
    // that has them (a collection's bitmap member), which then replaces it.
    static FT_Face WithStrike(FT_Face face, const FaceFile& file, int em) {
        // A face that needs no swap, or whose file holds no other member, is returned unchanged
        // and stays open.
        if (!face || HasStrike(face, em) || face->num_faces < 2 || !face->family_name) return face;
        const std::string family = face->family_name;
        for (FT_Long i = 0; i < face->num_faces; ++i) {
            if (i == face->face_index) continue;
            FT_Face other = nullptr;
            if (FT_New_Face(Library(), file.Path.c_str(), i, &other) != 0) continue;
            // The family is compared as a prefix, so a bitmap member with a longer name still
            // fits. The test for U+4E00, a basic Chinese character, keeps out members without
            // Chinese glyphs.
            if (other->family_name && std::string(other->family_name).rfind(family, 0) == 0 &&
                HasStrike(other, em) && FT_Get_Char_Index(other, 0x4E00) != 0) {
                // The old face is closed only once a replacement is found, so the caller must
                // store the result over the pointer it passed.
                FT_Done_Face(face);
                return other;
            }
            FT_Done_Face(other);
        }
        return face;
    }

    Glyph Render(FT_Face face, FT_UInt index) {
        Glyph g;
        if (!face) {
            // Text without a usable face still advances, by half an em per character, and draws
            // nothing.
            g.Advance = std::max(1, FEm / 2);
            return g;
        }
        // Bold and italic are imitated only where the matched face lacks them, or they would be
        // applied twice.
        const bool synthBold = FBoldWanted && !(face->style_flags & FT_STYLE_FLAG_BOLD);
        const bool synthItalic = FItalicWanted && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
        // The matrix is 16.16 fixed point: 0x3800 is 0.21875, so a point 16 pixels above the
        // baseline moves 3.5 pixels to the right.
        FT_Matrix shear{0x10000, synthItalic ? 0x3800 : 0, 0, 0x10000};
        // A transform stays on the face between loads, so null is passed to remove it for upright
        // glyphs.
        FT_Set_Transform(face, synthItalic ? &shear : nullptr, nullptr);
        // Bitmaps are used only when they match the size and need no added slant or weight.
        const FT_Int32 outlines = HasStrike(face, FEm) && !synthBold && !synthItalic ? 0 : FT_LOAD_NO_BITMAP;
        // The second attempt allows bitmaps again, for glyphs that cannot be loaded as outlines.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | outlines) != 0 &&
            FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) {
            g.Advance = std::max(1, FEm / 2);
            return g;
        }
        FT_GlyphSlot slot = face->glyph;
        // Advances come in 64ths of a pixel, and adding 32 rounds them: 480, or 7.5 pixels,
        // becomes 8.
        g.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && synthBold) {
            // A strength of 64 is one pixel, and the advance grows by the same pixel so that bold
            // letters do not touch.
            FT_Outline_Embolden(&slot->outline, 64);
            g.Advance += 1;
        }
        // Embedded bitmaps are ready to copy. If rendering fails, the glyph keeps its advance but
        // has no ink.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.Left = slot->bitmap_left;
        g.Top = slot->bitmap_top;
        g.Width = static_cast<int>(bm.width);
        g.Rows = static_cast<int>(bm.rows);
        g.Ink.assign(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Rows), 0);
        for (int y = 0; y < g.Rows; ++y) {
            // Rows are stepped by the pitch, since they can be padded beyond the visible width.
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.Width; ++x) {
                bool ink = false;
                // One-bit rows hold eight pixels per byte, leftmost in the highest bit: x = 10 is
                // bit 5 of byte 1.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
                else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                    ink = row[x] >= 128;
                g.Ink[static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x)] = ink;
            }
        }
        return g;
    }

    FT_Face FMain = nullptr;
    FT_Face FFallback = nullptr;
    int FEm = 12;
    bool FBoldWanted = false;
    bool FItalicWanted = false;
    std::map<char32_t, Glyph> FByChar;
    std::map<uint32_t, Glyph> FByIndex;
};

// Box glyphs of fixed advances: every character that is not a space is the frame of its cell.
class TestFixedFace : public FontFace {
public:
    explicit TestFixedFace(const LOGFONTA& f) : FSizes(TestFixedFor(f.lfHeight)) {
        FSymbol = false;
        FMetrics.Ascent = FSizes.Ascent;
        FMetrics.Descent = FSizes.Height - FSizes.Ascent;
        FMetrics.AveWidth = FSizes.Single;
        FMetrics.MaxWidth = FSizes.Double;
        FMetrics.Weight = f.lfWeight == FW_DONTCARE ? FW_NORMAL : f.lfWeight;
        FMetrics.Italic = f.lfItalic != 0;
        FMetrics.Underline = f.lfUnderline != 0;
        FMetrics.StrikeOut = f.lfStrikeOut != 0;
        FMetrics.CharSet = f.lfCharSet;
        FMetrics.Fixed = true;
        FMetrics.UnderlineOffset = 1;
        FMetrics.Family = "Test Fixed";
    }

    const Glyph& GlyphOf(char32_t c) override {
        if (auto it = FGlyphs.find(c); it != FGlyphs.end()) return it->second;
        // Everything outside ASCII is twice as wide, so layout tests can predict mixed Latin and
        // Chinese text by counting.
        const int advance = c < 0x80 ? FSizes.Single : FSizes.Double;
        Glyph g = Box(advance, c == U' ' || c == U'\t');
        return FGlyphs.emplace(c, std::move(g)).first->second;
    }
    // Here an index is simply a character code, with 0 standing for '?'.
    const Glyph& GlyphAt(uint32_t index) override { return GlyphOf(index == 0 ? U'?' : index); }
    bool Covers(char32_t) override { return true; }

private:
    Glyph Box(int advance, bool blank) const {
        Glyph g;
        g.Advance = advance;
        // Spaces, and cells too small for a frame, keep their advance without ink.
        if (blank || advance < 3 || FSizes.Ascent < 3) return g;
        g.Left = 1;
        // One column stays free on each side. At height 16 a single-width cell of 8 gets a box 6
        // wide and 11 high that stands on the baseline.
        g.Width = advance - 2;
        g.Top = FSizes.Ascent - 1;
        g.Rows = FSizes.Ascent - 1;
        g.Ink.assign(static_cast<size_t>(g.Width * g.Rows), 0);
        for (int y = 0; y < g.Rows; ++y)
            for (int x = 0; x < g.Width; ++x)
                if (y == 0 || y == g.Rows - 1 || x == 0 || x == g.Width - 1)
                    g.Ink[static_cast<size_t>(y * g.Width + x)] = 1;
        return g;
    }

    TestFixedSizes FSizes;
    std::map<char32_t, Glyph> FGlyphs;
};

} // namespace

// The sign is ignored, so -13 and 13 give the same sizes: height 13, ascent 13 - 3 = 10, widths 7
// and 14. Zero counts as 16.
TestFixedSizes TestFixedFor(LONG height) {
    const int h = height == 0 ? 16 : std::clamp<int>(height < 0 ? -height : height, 1, 1000);
    const int single = (h + 1) / 2;
    return {h, h - h / 4, single, 2 * single};
}

// When asked for, units receives the number of bytes behind each character, so positions can be
// mapped back to the input: 'A' followed by a two-byte character gives 1, 2.
std::u32string FontFace::Decode(std::string_view bytes, std::vector<int>* units) const {
    std::u32string out;
    if (units) units->clear();
    if (FSymbol) {
        for (char c : bytes) {
            out.push_back(SymbolChar(static_cast<uint8_t>(c)));
            if (units) units->push_back(1);
        }
        return out;
    }
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        // A lead byte takes the next byte with it, whatever that is; a lead byte at the very end
        // of the text is converted alone.
        const size_t n = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        if (n == 1 && b < 0x80) {
            out.push_back(b);
        } else {
            const std::wstring w = ToWide(bytes.substr(i, n), CP_GBK);
            // Bytes that do not convert to exactly one wide character become the replacement
            // character, so out and units stay the same length.
            out.push_back(w.size() == 1 ? static_cast<char32_t>(w[0]) : U'\uFFFD');
        }
        if (units) units->push_back(static_cast<int>(n));
        i += n;
    }
    return out;
}

std::shared_ptr<FontFace> OpenFontFace(const LOGFONTA& f) {
    using Key = std::tuple<std::string, LONG, LONG, BYTE, BYTE, BYTE, BYTE>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<FontFace>> cache;
    // Fontconfig's configuration lives until the program ends; giving it back then keeps leak checkers quiet.
    static const bool ready = [] {
        FcInit();
        std::atexit([] { FcFini(); });
        return true;
    }();
    (void)ready;
    const bool test = Lower(FaceName(f)) == "test fixed";
    // The synthetic face is never treated as a symbol font, even with the symbol character set.
    const bool symbol = !test && IsSymbolFont(f);
    // Underline and strike-out are drawn by the text layer; they do not change the face.
    const Key key{Lower(FaceName(f)), f.lfHeight,    f.lfWeight,   f.lfItalic,
                  f.lfCharSet,        f.lfUnderline, f.lfStrikeOut};
    // The lock is held while a face is built, so two threads asking for the same font share one
    // face. The line flags belong to the key because each face stores them in its metrics.
    std::lock_guard guard(lock);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<FontFace> face;
    if (test)
        face = std::make_shared<TestFixedFace>(f);
    else
        face = std::make_shared<FreeTypeFace>(f, symbol);
    // The cache keeps its own reference, so a face outlives the callers that let go of it.
    cache.emplace(key, face);
    return face;
}

} // namespace win32
