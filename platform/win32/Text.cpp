// Text calls over the font layer: fonts as drawing objects, metrics and extents, glyph output with the DC's
// colours, alignment and clipping, and DrawText's line layout.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win32/Font.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/Picture.h"
#include "platform/win32/System.h"

using namespace win32::detail;
using win32::FontFace;
using win32::Glyph;

namespace {

// Measures and draws text for device contexts, using glyphs and metrics from the font layer. The
// narrow and wide entry points turn their input into characters or glyphs and hand them to a
// shared core: TextOutCore places one run by the DC's alignment, DrawTextCore lays out lines in a
// rectangle. Both cores finish in DrawRun, which paints background, glyphs and font lines onto a
// canvas. Font, colours, character spacing, alignment and current position live in the DC's state,
// so setters affect later calls. Measuring and drawing add up the same advances and must stay in
// step.
std::shared_ptr<FontFace> FaceOfDC(DeviceContext& dc) {
    if (!dc.St.Font) return nullptr;
    return FaceOf(*dc.St.Font);
}

// Characters of a text with, for each, whether it was double-byte in the code page (Chinese text breaks
// between such characters).
struct Chars {
    // Text and Double run in parallel: entry i of one belongs to entry i of the other, so code
    // that adds or removes a character must do so in both.
    std::u32string Text;
    std::vector<bool> Double;
};

// The face decodes the bytes in its own code page and reports how many bytes each character took;
// two marks it as double-byte. The length must not be negative here, as the cast would turn it
// into a huge size.
Chars FromNarrow(const FontFace& face, const char* text, int length) {
    Chars c;
    std::vector<int> units;
    c.Text = face.Decode(std::string_view(text, static_cast<size_t>(length)), &units);
    for (int u : units)
        c.Double.push_back(u == 2);
    return c;
}

// Wide text has no byte counts, so each code from 0x80 up is treated as double-byte. Lines may
// therefore break beside any such character, accented Latin letters included.
Chars FromWide(const wchar_t* text, int length) {
    Chars c;
    for (int i = 0; i < length; ++i) {
        c.Text.push_back(static_cast<char32_t>(text[i]));
        c.Double.push_back(static_cast<unsigned>(text[i]) >= 0x80);
    }
    return c;
}

// A negative length means the text ends at its terminator; otherwise the length is taken as given
// and no terminator is needed.
int NarrowLength(const char* text, int length) {
    return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

int WideLength(const wchar_t* text, int length) {
    return length < 0 ? static_cast<int>(std::wcslen(text)) : length;
}

// The extra spacing is added after the last character too, exactly as DrawRun does, so measured
// and drawn widths agree.
int Width(FontFace& face, const std::u32string& s, int extra) {
    int w = 0;
    for (char32_t c : s)
        w += face.GlyphOf(c).Advance + extra;
    return w;
}

struct Output {
    Canvas* C = nullptr;
    uint32_t Colour = 0;
};

// Top counts the rows from the glyph's upper edge down to the baseline: with the baseline at 20
// and Top 9, row 0 lands on y 11. Any non-zero ink byte sets the pixel to the full text colour;
// nothing is blended.
void DrawGlyph(Output& out, const Glyph& g, int penX, int baseline) {
    Canvas& c = *out.C;
    for (int row = 0; row < g.Rows; ++row) {
        const int y = baseline - g.Top + row;
        // The bounding box rejects whole rows cheaply; InClip below still tests each pixel,
        // because the clip region may consist of several rectangles.
        if (y < c.ClipBox.top || y >= c.ClipBox.bottom) continue;
        const uint8_t* ink = g.Ink.data() + static_cast<size_t>(row) * static_cast<size_t>(g.Width);
        for (int col = 0; col < g.Width; ++col) {
            if (!ink[col]) continue;
            const int x = penX + g.Left + col;
            if (c.InClip(x, y)) c.Row(y)[x] = MonoOf(c, out.Colour);
        }
    }
}

// Draws glyphs on a baseline from penX (surface pixels); `advances` (one per glyph) replaces the font's.
// Returns the width drawn.
int DrawRun(Canvas& c, DeviceContext& dc, FontFace& face, const std::vector<const Glyph*>& glyphs,
            const std::vector<int>* advances, int penX, int top, bool opaque) {
    // The width must be known before anything is drawn, as the background box needs it. A given
    // advance replaces both the glyph's own advance and the extra spacing, since the extra belongs
    // to the last branch of the conditional only. The pen loop below repeats this expression and
    // must match it.
    int width = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
        width += advances ? (*advances)[i] : glyphs[i]->Advance + dc.St.CharExtra;
    const int height = face.Height();
    // The background goes first, or it would cover the glyphs. It spans the advances, so ink that
    // overhangs the first or last glyph falls outside the box.
    if (opaque) {
        BrushPaint bk;
        bk.Style = BS_SOLID;
        bk.Colour = ToPixel(dc.St.BkColour);
        FillBox(c, {penX, top, penX + width, top + height}, bk, R2_COPYPEN);
    }
    Output out{&c, ToPixel(dc.St.TextColour)};
    const int baseline = top + face.Metrics().Ascent;
    int x = penX;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        DrawGlyph(out, *glyphs[i], x, baseline);
        x += advances ? (*advances)[i] : glyphs[i]->Advance + dc.St.CharExtra;
    }
    const auto& m = face.Metrics();
    BrushPaint ink;
    ink.Style = BS_SOLID;
    ink.Colour = out.Colour;
    if (m.Underline) {
        const int y = baseline + m.UnderlineOffset;
        FillBox(c, {penX, y, penX + width, y + m.LineThickness}, ink, R2_COPYPEN);
    }
    // The strike line sits a third of the ascent above the baseline: 4 pixels for an ascent of 12.
    if (m.StrikeOut) {
        const int y = baseline - m.Ascent / 3;
        FillBox(c, {penX, y, penX + width, y + m.LineThickness}, ink, R2_COPYPEN);
    }
    return width;
}

// Turns the reference point into the run's top left corner in logical units, and converts to
// surface pixels only for drawing. FALSE means a missing DC or font; having nothing to draw on, or
// an empty clip, still counts as success.
BOOL TextOutCore(HDC hdc, int x, int y, UINT options, const RECT* rect,
                 const std::vector<const Glyph*>& glyphs, const std::vector<int>* advances) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return FALSE;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return FALSE;
    int width = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
        width += advances ? (*advances)[i] : glyphs[i]->Advance + dc->St.CharExtra;
    const UINT align = dc->St.TextAlign;
    const bool updateCP = align & TA_UPDATECP;
    // With TA_UPDATECP the caller's x and y are ignored and the text starts from the DC's current
    // position.
    POINT ref = updateCP ? dc->St.Position : POINT{x, y};
    int left = ref.x;
    // TA_CENTER contains the bit of TA_RIGHT, so centring has to be compared in full and tested
    // first. For a reference x of 100 and a width of 30, centred text starts at 85 and
    // right-aligned text at 70.
    if ((align & TA_CENTER) == TA_CENTER)
        left = ref.x - width / 2;
    else if (align & TA_RIGHT)
        left = ref.x - width;
    int top = ref.y;
    // The same overlap exists here: TA_BASELINE includes the TA_BOTTOM bit, so it needs the full
    // comparison and the first place.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = ref.y - face->Metrics().Ascent;
    else if (align & TA_BOTTOM)
        top = ref.y - face->Height();
    // The position moves before the canvas is opened, so it advances even when nothing can be
    // drawn. Right-aligned text moves it to the run's left edge, so that the next right-aligned
    // run ends where this one begins.
    if (updateCP) {
        if ((align & TA_CENTER) == TA_CENTER)
            ; // centred text leaves the position where it was
        else if (align & TA_RIGHT)
            dc->St.Position.x = left;
        else
            dc->St.Position.x = left + width;
    }
    Canvas c;
    if (!OpenCanvas(*dc, c)) return TRUE;
    auto surface = [&](int lx, int ly) {
        const POINT d = ToDevice(*dc, POINT{lx, ly});
        return POINT{d.x + c.Origin.x, d.y + c.Origin.y};
    };
    // The rectangle is filled whatever the background mode is, and also for an empty text, so a
    // call without characters can serve as a plain fill.
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        const POINT a = surface(rect->left, rect->top), b = surface(rect->right, rect->bottom);
        const RECT box{a.x, a.y, b.x, b.y};
        if (options & ETO_OPAQUE) {
            BrushPaint bk;
            bk.Style = BS_SOLID;
            bk.Colour = ToPixel(dc->St.BkColour);
            FillBox(c, box, bk, R2_COPYPEN);
        }
        if (options & ETO_CLIPPED) {
            // ClipRects and ClipBox are derived from Clip and must be refreshed after every change
            // to it; DrawGlyph, for one, reads ClipBox directly.
            c.Clip.Intersect(box);
            c.ClipRects = c.Clip.Rects();
            c.ClipBox = c.Clip.Bounds();
            if (c.ClipRects.empty()) return TRUE;
        }
    }
    const POINT at = surface(left, top);
    DrawRun(c, *dc, *face, glyphs, advances, at.x, at.y, dc->St.BkMode == OPAQUE);
    return TRUE;
}

// The result holds pointers to glyphs of the face, so the face must outlive it, and a glyph must
// stay in place while later ones are looked up.
std::vector<const Glyph*> GlyphsOf(FontFace& face, const std::u32string& s) {
    std::vector<const Glyph*> out;
    out.reserve(s.size());
    for (char32_t c : s)
        out.push_back(&face.GlyphOf(c));
    return out;
}

} // namespace

// ---- Fonts -----------------------------------------------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONTA* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto o = std::make_shared<GdiObject>();
    o->Type = OBJ_FONT;
    o->Font = *font;
    // Forces a terminator into the last byte, as the caller's structure may carry a name that
    // fills the whole array. CreateFont relies on this too, because strncpy adds no terminator to
    // a name that is cut off.
    o->Font.lfFaceName[LF_FACESIZE - 1] = 0;
    return reinterpret_cast<HFONT>(AddObject(o));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    LOGFONTA f;
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    f.lfItalic = italic ? 1 : 0;
    f.lfUnderline = underline ? 1 : 0;
    f.lfStrikeOut = strikeOut ? 1 : 0;
    f.lfCharSet = static_cast<BYTE>(charSet);
    f.lfOutPrecision = static_cast<BYTE>(outPrecision);
    f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    f.lfQuality = static_cast<BYTE>(quality);
    f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&f);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRICA* tm) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !tm) return FALSE;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return FALSE;
    const auto& m = face->Metrics();
    *tm = TEXTMETRICA{};
    tm->tmHeight = m.Ascent + m.Descent;
    tm->tmAscent = m.Ascent;
    tm->tmDescent = m.Descent;
    tm->tmInternalLeading = m.InternalLeading;
    tm->tmExternalLeading = m.ExternalLeading;
    tm->tmAveCharWidth = m.AveWidth;
    tm->tmMaxCharWidth = m.MaxWidth;
    tm->tmWeight = m.Weight;
    tm->tmItalic = m.Italic ? 1 : 0;
    tm->tmUnderlined = m.Underline ? 1 : 0;
    tm->tmStruckOut = m.StrikeOut ? 1 : 0;
    // The pitch bit is set for variable-pitch fonts.
    tm->tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (m.Fixed ? 0 : TMPF_FIXED_PITCH));
    // A font created with the default character set is reported as GB2312, so callers never see
    // DEFAULT_CHARSET here.
    tm->tmCharSet = m.CharSet == DEFAULT_CHARSET ? GB2312_CHARSET : m.CharSet;
    return TRUE;
}

// The count returned includes the terminator. A null buffer asks for the size needed; a short one
// gets a truncated name. "Arial" with a size of 4 gives "Ari" and returns 4.
int GetTextFace(HDC hdc, int size, LPSTR face) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !dc->St.Font) return 0;
    const char* name = dc->St.Font->Font.lfFaceName;
    const int n = static_cast<int>(strnlen(name, LF_FACESIZE));
    if (!face) return n + 1;
    if (size <= 0) return 0;
    const int copy = std::min(n, size - 1);
    std::memcpy(face, name, static_cast<size_t>(copy));
    face[copy] = 0;
    return copy + 1;
}

// Unlike DrawText, a negative length is an error here and does not mean terminated text. Null text
// is accepted with length 0 and measures as width 0 with the full font height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !size || length < 0 || (!text && length > 0)) return FALSE;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return FALSE;
    const Chars c = FromNarrow(*face, text ? text : "", length);
    *size = {Width(*face, c.Text, dc->St.CharExtra), face->Height()};
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !size || length < 0 || (!text && length > 0)) return FALSE;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return FALSE;
    const Chars c = FromWide(text ? text : L"", length);
    *size = {Width(*face, c.Text, dc->St.CharExtra), face->Height()};
    return TRUE;
}

// Works on single bytes, hence the upper limit of 0xFF. The caller's array needs last - first + 1
// entries. A byte that decodes to nothing gets width 0, and the DC's extra spacing is not
// included.
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !widths || last < first || last > 0xFF) return FALSE;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return FALSE;
    for (UINT code = first; code <= last; ++code) {
        const char byte = static_cast<char>(code);
        const std::u32string s = face->Decode(std::string_view(&byte, 1));
        widths[code - first] = s.empty() ? 0 : face->GlyphOf(s[0]).Advance;
    }
    return TRUE;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
    DeviceContext* dc = FindDC(hdc);
    // Spacing may be negative, so -1 could be a real previous value; the smallest int reports the
    // failure instead.
    if (!dc) return static_cast<int>(0x80000000);
    return std::exchange(dc->St.CharExtra, extra);
}

int GetTextCharacterExtra(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    return dc ? dc->St.CharExtra : static_cast<int>(0x80000000);
}

UINT SetTextAlign(HDC hdc, UINT align) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return GDI_ERROR;
    return std::exchange(dc->St.TextAlign, align);
}

UINT GetTextAlign(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    return dc ? dc->St.TextAlign : GDI_ERROR;
}

// ---- Output ----------------------------------------------------------------------------------------------

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
    // A negative length becomes 0 before the cast to unsigned, which would otherwise turn it into
    // an enormous count.
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, length < 0 ? 0 : static_cast<UINT>(length), nullptr);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length) {
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, length < 0 ? 0 : static_cast<UINT>(length), nullptr);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || (!text && length > 0)) return FALSE;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return FALSE;
    std::vector<int> units;
    const std::u32string s = face->Decode(std::string_view(text ? text : "", length), &units);
    std::vector<int> advances;
    // dx has one entry per byte, whereas the core wants one per character, so a double-byte
    // character gets the sum of its two entries. Characters of 1 and 2 bytes with dx 8, 7, 7 give
    // the advances 8 and 14.
    if (dx) {
        size_t at = 0;
        for (int u : units) {
            int a = 0;
            for (int k = 0; k < u; ++k)
                a += dx[at + static_cast<size_t>(k)];
            at += static_cast<size_t>(u);
            advances.push_back(a);
        }
    }
    return TextOutCore(hdc, x, y, options, rect, GlyphsOf(*face, s), dx ? &advances : nullptr);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const INT* dx) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || (!text && length > 0)) return FALSE;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return FALSE;
    // With ETO_GLYPH_INDEX the values are glyph numbers of the font and skip the character lookup.
    // Each value yields exactly one glyph, so dx can be used as it is.
    std::vector<const Glyph*> glyphs;
    for (UINT i = 0; i < length; ++i)
        glyphs.push_back(options & ETO_GLYPH_INDEX ? &face->GlyphAt(static_cast<uint32_t>(text[i]))
                                                   : &face->GlyphOf(static_cast<char32_t>(text[i])));
    std::vector<int> advances;
    if (dx) advances.assign(dx, dx + length);
    return TextOutCore(hdc, x, y, options, rect, glyphs, dx ? &advances : nullptr);
}

// ---- DrawText --------------------------------------------------------------------------------------------

namespace {

struct Line {
    std::u32string Text;
    int Underline = -1; // index of the character a prefix marks
};

// Removes prefix marks: "&&" is "&", "&x" marks x.
void StripPrefixes(Chars& c, std::vector<int>& marked) {
    Chars out;
    for (size_t i = 0; i < c.Text.size(); ++i) {
        // Marks are recorded as positions in the stripped text: "A&&B &C" becomes "A&B C" with
        // position 4 marked. The second sign of a pair falls through to be copied, while a single
        // one at the very end disappears without marking anything.
        if (c.Text[i] == U'&') {
            if (i + 1 < c.Text.size() && c.Text[i + 1] == U'&') {
                ++i;
            } else {
                if (i + 1 < c.Text.size()) marked.push_back(static_cast<int>(out.Text.size()));
                continue;
            }
        }
        out.Text.push_back(c.Text[i]);
        out.Double.push_back(c.Double[i]);
    }
    c = std::move(out);
}

// Splits the characters into paragraphs at line ends, wraps each at the limit if asked to, and
// finally shortens lines that are too wide. There is always at least one line, so an empty text
// still takes up one line height.
std::vector<Line> LayOut(FontFace& face, int extra, const Chars& chars, const std::vector<int>& marked,
                         UINT format, int limit) {
    std::vector<Line> lines;
    const bool single = format & DT_SINGLELINE;
    const bool wrap = (format & DT_WORDBREAK) && !single;
    // Converts a position in the whole text into one within the line. If several marks fall in the
    // same line, the last one wins.
    auto mark = [&](Line& line, size_t from, size_t to) {
        for (int m : marked)
            if (static_cast<size_t>(m) >= from && static_cast<size_t>(m) < to)
                line.Underline = static_cast<int>(static_cast<size_t>(m) - from);
    };
    size_t i = 0;
    const size_t n = chars.Text.size();
    auto advance = [&](size_t k) { return face.GlyphOf(chars.Text[k]).Advance + extra; };
    while (i <= n) {
        // One paragraph: up to the next line feed.
        size_t end = i;
        // In single-line mode CR and LF do not end the paragraph; they are left out when the line
        // is copied below.
        while (end < n && (single || (chars.Text[end] != U'\n' && chars.Text[end] != U'\r')))
            ++end;
        size_t start = i;
        do {
            size_t stop = end;
            if (wrap) {
                int width = 0;
                size_t lastBreak = 0;
                bool haveBreak = false;
                // lastBreak is the latest place where a new line may start: next to a space or a
                // double-byte character. With advances of 10 and a limit of 50, "abc def"
                // overflows at "e" and breaks before "d". A space never triggers the break, and a
                // word without a break place stays whole even if too wide. Since k must exceed
                // start, every break moves forward and the outer loop ends.
                for (size_t k = start; k < end; ++k) {
                    if (k > start) {
                        const bool space = chars.Text[k] == U' ' || chars.Text[k - 1] == U' ';
                        if (space || chars.Double[k] || chars.Double[k - 1]) {
                            lastBreak = k;
                            haveBreak = true;
                        }
                    }
                    width += advance(k);
                    if (width > limit && chars.Text[k] != U' ' && haveBreak) {
                        stop = lastBreak;
                        break;
                    }
                }
            }
            Line line;
            // Spaces at the end of a wrapped line are dropped, so they do not shift centred or
            // right-aligned text.
            size_t trimmed = stop;
            while (wrap && trimmed > start && chars.Text[trimmed - 1] == U' ')
                --trimmed;
            for (size_t k = start; k < trimmed; ++k)
                if (!single || (chars.Text[k] != U'\n' && chars.Text[k] != U'\r'))
                    line.Text.push_back(chars.Text[k]);
            mark(line, start, trimmed);
            lines.push_back(std::move(line));
            start = stop;
            // Skips the spaces at the break, so the next line starts with a word; if only spaces
            // remain, no further line is made.
            while (wrap && start < end && chars.Text[start] == U' ')
                ++start;
        } while (start < end);
        if (end >= n) break;
        // CR LF counts once.
        i = end + 1;
        if (chars.Text[end] == U'\r' && i < n && chars.Text[i] == U'\n') ++i;
        // A line end that closes the text adds no empty line: "a" with a line feed is one line,
        // while two line feeds between "a" and "b" give three.
        if (i == n) break;
    }
    if (format & DT_END_ELLIPSIS)
        for (Line& line : lines) {
            // Characters are removed until the rest and the dots fit: with advances of 10 and a
            // limit of 50, "abcdefg" becomes "ab...". If even the dots are too wide, they remain
            // alone.
            if (Width(face, line.Text, extra) <= limit) continue;
            const std::u32string dots = U"...";
            while (!line.Text.empty() && Width(face, line.Text + dots, extra) > limit)
                line.Text.pop_back();
            line.Text += dots;
            // A mark that now falls on the dots or beyond is dropped; its index would otherwise
            // underline a dot or lie past the glyphs.
            if (line.Underline >= static_cast<int>(line.Text.size()) - 3) line.Underline = -1;
        }
    return lines;
}

// Takes the characters by value because the prefix marks are stripped in place. Apart from the
// early failures, each path returns the height of all lines, whether or not anything was drawn.
int DrawTextCore(HDC hdc, Chars chars, RECT* rect, UINT format) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !rect) return 0;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return 0;
    std::vector<int> marked;
    if (!(format & DT_NOPREFIX)) StripPrefixes(chars, marked);
    // The signs are still removed from the text; only the underlines are given up.
    if (format & DT_HIDEPREFIX) marked.clear();
    const int extra = dc->St.CharExtra;
    const int limit = rect->right - rect->left;
    const std::vector<Line> lines = LayOut(*face, extra, chars, marked, format, limit);
    const int lineHeight =
        face->Height() + ((format & DT_EXTERNALLEADING) ? face->Metrics().ExternalLeading : 0);
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring only: left and top stay, right and bottom are moved to fit the text, and no canvas
    // is needed. Wrapping still used the old width, so a long unbreakable word can make the
    // rectangle wider.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, Width(*face, l.Text, extra));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    // Vertical alignment applies to single-line text only. A line of height 16 in a rectangle of
    // height 30 is centred 7 below its top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    Canvas c;
    if (!OpenCanvas(*dc, c)) return total;
    auto surface = [&](int lx, int ly) {
        const POINT d = ToDevice(*dc, POINT{lx, ly});
        return POINT{d.x + c.Origin.x, d.y + c.Origin.y};
    };
    // Text is confined to the rectangle unless DT_NOCLIP is given. The derived clip fields are
    // refreshed here as in TextOutCore.
    if (!(format & DT_NOCLIP)) {
        const POINT a = surface(rect->left, rect->top), b = surface(rect->right, rect->bottom);
        c.Clip.Intersect(RECT{a.x, a.y, b.x, b.y});
        c.ClipRects = c.Clip.Rects();
        c.ClipBox = c.Clip.Bounds();
        if (c.ClipRects.empty()) return total;
    }
    int y = top;
    // Each line is aligned on its own. A centred line wider than the rectangle starts left of it
    // and overhangs both sides.
    for (const Line& l : lines) {
        const int width = Width(*face, l.Text, extra);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (limit - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        const POINT at = surface(x, y);
        const std::vector<const Glyph*> glyphs = GlyphsOf(*face, l.Text);
        DrawRun(c, *dc, *face, glyphs, nullptr, at.x, at.y, dc->St.BkMode == OPAQUE);
        // Adds up the advances before the marked glyph to find its left edge, then draws a
        // one-pixel line as wide as its own advance, without the extra spacing.
        if (l.Underline >= 0) {
            int ux = at.x;
            for (int k = 0; k < l.Underline; ++k)
                ux += glyphs[static_cast<size_t>(k)]->Advance + extra;
            BrushPaint ink;
            ink.Style = BS_SOLID;
            ink.Colour = ToPixel(dc->St.TextColour);
            const int uy = at.y + face->Metrics().Ascent + face->Metrics().UnderlineOffset;
            FillBox(c, {ux, uy, ux + glyphs[static_cast<size_t>(l.Underline)]->Advance, uy + 1}, ink,
                    R2_COPYPEN);
        }
        y += lineHeight;
    }
    return total;
}

} // namespace

int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format) {
    // The face is needed before the core runs, since the bytes can only be decoded in its code
    // page. The rectangle is checked later, in the core.
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !text) return 0;
    std::shared_ptr<FontFace> face = FaceOfDC(*dc);
    if (!face) return 0;
    return DrawTextCore(hdc, FromNarrow(*face, text, NarrowLength(text, length)), rect, format);
}

int DrawTextW(HDC hdc, LPCWSTR text, int length, RECT* rect, UINT format) {
    // Wide text needs no font for its conversion, so only the DC and the text are checked here;
    // the core returns 0 if the font is missing.
    if (!FindDC(hdc) || !text) return 0;
    return DrawTextCore(hdc, FromWide(text, WideLength(text, length)), rect, format);
}
