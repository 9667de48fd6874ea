// Built-in raster fonts rendered with FreeType from the face fontconfig gives for the monospace family.
#include "platform/vki/RasFont.h"

#include "platform/vki/Error.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>

namespace {
// Pixel sizes of the three built-in kinds.
int32_t KindPixelSize(int32_t kind) {
    // The answer 0 stands for an unknown kind, and callers test for it before rendering.
    switch (kind) {
    case VGL_RASFONT_LARGE:
        return 16;
    case VGL_RASFONT_MEDIUM:
        return 13;
    case VGL_RASFONT_SMALL:
        return 10;
    default:
        return 0;
    }
}

// Asks fontconfig for the file of the best match; the family name is a wish, so another font may
// come back. An empty string means that no file was found.
std::string MonospaceFile() {
    // A configuration of our own, freed at once: the fonts are rendered once per process.
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
    if (pattern) {
        // Both substitutions have to be applied before FcFontMatch, which expects a completed
        // pattern.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* path = nullptr;
        // The path points into the matched pattern, so it is copied before that pattern is
        // destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

std::shared_ptr<const vgl_RasFontFace> RenderFace(int32_t pixelSize) {
    const std::string file = MonospaceFile();
    if (file.empty()) return nullptr;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return nullptr;
    FT_Face ftFace = nullptr;
    std::shared_ptr<vgl_RasFontFace> face;
    if (!FT_New_Face(library, file.c_str(), 0, &ftFace) &&
        !FT_Set_Pixel_Sizes(ftFace, 0, FT_UInt(pixelSize))) {
        face = std::make_shared<vgl_RasFontFace>();
        const FT_Size_Metrics& m = ftFace->size->metrics;
        // FreeType gives these metrics in 64ths of a pixel. Adding 63 rounds up so that no row is
        // lost: 787, about 12.3 pixels, becomes 13. The descender is negative below the baseline
        // and is negated first.
        const int32_t ascender = int32_t((m.ascender + 63) >> 6);
        const int32_t descender = int32_t((-m.descender + 63) >> 6);
        // Adding 32 rounds to the nearest pixel. The font-wide maximum serves only if the letter M
        // cannot be loaded.
        int32_t advance = int32_t((m.max_advance + 32) >> 6);
        if (FT_Load_Char(ftFace, 'M', FT_LOAD_DEFAULT) == 0)
            advance = int32_t((ftFace->glyph->advance.x + 32) >> 6);
        // The last column of an advance is the gap between cells; it is the font's spacing.
        face->spacing = 1;
        // An advance of 8 gives a cell 7 wide plus a gap of 1.
        face->width = std::max(1, advance - face->spacing);
        face->height = ascender + descender;
        // The baseline is counted up from the bottom of the cell.
        face->baseline = descender;
        face->glyphs.assign(256, std::vector<uint8_t>(size_t(face->width * face->height), 0));
        // Codes up to the space keep the blank cell assigned above, as does a character that
        // FreeType cannot load.
        for (int c = 33; c < 256; ++c) {
            if (c >= 127 && c < 160) continue; // control characters stay blank
            if (FT_Load_Char(ftFace, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
                continue;
            const FT_GlyphSlot g = ftFace->glyph;
            const FT_Bitmap& bm = g->bitmap;
            auto& cell = face->glyphs[size_t(c)];
            // At small sizes a glyph's bitmap can reach into the gap column (a zero's right side): it moves
            // left into its bearing rather than lose that side.
            const int32_t overflow = g->bitmap_left + int32_t(bm.width) - face->width;
            // In a cell 7 wide, a bitmap 7 wide with bearing 1 overflows by 1 and moves to column
            // 0. The shift never exceeds the bearing, so the glyph is not pushed out on the left;
            // what still sticks out is dropped by the bounds test below.
            const int32_t left = g->bitmap_left - std::clamp(overflow, 0, std::max(0, g->bitmap_left));
            for (unsigned row = 0; row < bm.rows; ++row)
                for (unsigned col = 0; col < bm.width; ++col) {
                    // Monochrome bitmaps pack eight pixels to a byte, leftmost in the highest bit:
                    // column 10 is byte 1, mask 0x20. Rows are a pitch apart, which can be more
                    // than the bytes in use.
                    const uint8_t byte = bm.buffer[row * unsigned(std::abs(bm.pitch)) + col / 8];
                    if (!(byte & (0x80 >> (col % 8)))) continue;
                    const int32_t x = left + int32_t(col);
                    const int32_t y = ascender - g->bitmap_top + int32_t(row); // from the cell's top
                    if (x >= 0 && x < face->width && y >= 0 && y < face->height)
                        cell[size_t(y * face->width + x)] = 1;
                }
        }
    }
    // The face belongs to the library and is released before it; it is null if the file could not
    // be opened.
    if (ftFace) FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return face;
}

// Raises the error in the name of the public function that was called, which then returns early.
bool Check(const void* p, const char* function) {
    if (p) return true;
    vut_ErrorRaise(function, VUT_ENULLOBJECT, "null raster font");
    return false;
}
} // namespace

std::shared_ptr<const vgl_RasFontFace> vgl_RasFontBuiltinFace(int32_t kind) {
    // Each kind is rendered on first use and then shared by all fonts that load it. A failed
    // rendering is kept as null too, so it is not tried again.
    static std::map<int32_t, std::shared_ptr<const vgl_RasFontFace>> faces;
    const int32_t size = KindPixelSize(kind);
    if (size == 0) return nullptr;
    auto it = faces.find(kind);
    if (it == faces.end()) it = faces.emplace(kind, RenderFace(size)).first;
    return it->second;
}

vgl_RasFont* vgl_RasFontBegin() {
    return new vgl_RasFont;
}
void vgl_RasFontEnd(vgl_RasFont* font) {
    delete font;
}

void vgl_RasFontLoad(vgl_RasFont* font, int32_t kind) {
    if (!Check(font, "vgl_RasFontLoad")) return;
    if (KindPixelSize(kind) == 0) {
        vut_ErrorRaise("vgl_RasFontLoad", VUT_EBADENUM, "built-in font kind must be 1, 2 or 3");
        return;
    }
    // The kind is known to be valid here, so null can only mean that rendering failed. The font
    // then keeps the face it had.
    auto face = vgl_RasFontBuiltinFace(kind);
    if (!face) {
        vut_ErrorRaise("vgl_RasFontLoad", VUT_EMEMORY, "the monospace face could not be rendered");
        return;
    }
    font->face = std::move(face);
    font->kind = kind;
}

void vgl_RasFontSetParami(vgl_RasFont* font, int32_t type, int32_t value) {
    if (!Check(font, "vgl_RasFontSetParami")) return;
    // The type is used directly as an index into params, so it must be checked first.
    if (type < 1 || type > 7) {
        vut_ErrorRaise("vgl_RasFontSetParami", VUT_EBADENUM, "raster font parameter must be 1 to 7");
        return;
    }
    font->params[type] = value;
}

void vgl_RasFontSetPixelSize(vgl_RasFont* font, float size) {
    if (!Check(font, "vgl_RasFontSetPixelSize")) return;
    // Written as a negation so that a NaN is rejected as well.
    if (!(size > 0)) {
        vut_ErrorRaise("vgl_RasFontSetPixelSize", VUT_EVALUE, "pixel size must be positive");
        return;
    }
    font->pixelSize = size;
}

void vgl_RasFontMetrics(const vgl_RasFont* font, int32_t* width, int32_t* height) {
    if (!Check(font, "vgl_RasFontMetrics")) return;
    // A font without a face measures 0 by 0, and either pointer may be null.
    if (width) *width = font->face ? font->face->width : 0;
    if (height) *height = font->face ? font->face->height : 0;
}

int32_t vgl_RasFontSpacing(const vgl_RasFont* font) {
    if (!Check(font, "vgl_RasFontSpacing")) return 0;
    return font->face ? font->face->spacing : 0;
}

namespace {
// Where each character starts and the whole length of a text in a face.
int32_t Layout(const vgl_RasFontFace& face, const char* text, std::vector<int32_t>* starts) {
    const int32_t n = int32_t(std::strlen(text));
    if (n == 0) return 0;
    // Without an advance table all cells are equally wide. Three characters of width 7 and spacing
    // 1 start at 0, 8 and 16 and are 23 long, as no gap follows the last one.
    if (face.advances.empty()) {
        if (starts)
            for (int32_t i = 0; i < n; ++i)
                starts->push_back(i * (face.width + face.spacing));
        return n * face.width + (n - 1) * face.spacing;
    }
    int32_t x = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (starts) starts->push_back(x);
        // The cast keeps characters above 127 from becoming negative indices where char is signed.
        // The length is the sum of the advances, including the last one.
        x += face.advances[static_cast<uint8_t>(text[i])];
    }
    return x;
}
} // namespace

int32_t vgl_RasFontLength(const vgl_RasFont* font, const char* text) {
    // Only a null font raises an error; a null text or a font without a face simply measures 0.
    if (!Check(font, "vgl_RasFontLength") || !text || !font->face) return 0;
    return Layout(*font->face, text, nullptr);
}

void vgl_RasFontLoadWIN(vgl_RasFont* font, HFONT hfont) {
    static const char* const function = "vgl_RasFontLoadWIN";
    if (!Check(font, function)) return;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        vut_ErrorRaise(function, VUT_EMEMORY, "no device context to measure the font");
        return;
    }
    // The font selected before is remembered so that it can be put back, and a null here also
    // marks a missing or unselectable font.
    HGDIOBJ previous = hfont ? SelectObject(dc, hfont) : nullptr;
    TEXTMETRICA tm;
    INT widths[256] = {};
    if (!previous || !GetTextMetrics(dc, &tm) || !GetCharWidth32A(dc, 0, 255, widths) || tm.tmHeight < 1 ||
        tm.tmHeight > 1024) {
        DeleteDC(dc);
        vut_ErrorRaise(function, VUT_EVALUE, "not a usable font of the window system");
        return;
    }
    auto face = std::make_shared<vgl_RasFontFace>();
    face->height = tm.tmHeight;
    face->baseline = tm.tmDescent;
    // The advances already contain the space between characters. A filled advance table is what
    // makes Layout place the characters one by one.
    face->spacing = 0;
    face->advances.assign(256, 0);
    // The cell must hold the widest character plus the overhang, the extra width that synthesized
    // styles can add. The loop widens it if a single advance asks for more; codes below 32 keep
    // advance 0.
    int32_t cell = std::max<int32_t>(1, tm.tmMaxCharWidth + tm.tmOverhang);
    for (int c = 32; c < 256; ++c) {
        face->advances[size_t(c)] = std::clamp<int32_t>(widths[c], 0, 1024);
        cell = std::max(cell, face->advances[size_t(c)] + tm.tmOverhang);
    }
    // With the height limited to 1024 above, the bitmap takes at most 2048 x 1024 pixels of 4
    // bytes, 8 MiB.
    cell = std::min(cell, 2048);
    face->width = cell;

    // Each glyph is drawn white on black into a bitmap of one cell and read back as its mask.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = cell;
    info.bmiHeader.biHeight = -face->height; // top row first
    // At 32 bits a row needs no padding, so pixel i of the bitmap and element i of a glyph are the
    // same place.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        SelectObject(dc, previous);
        DeleteDC(dc);
        vut_ErrorRaise(function, VUT_EMEMORY, "no bitmap to render the font");
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const RECT box{0, 0, cell, face->height};
    const auto* pixels = static_cast<const uint32_t*>(bits);
    face->glyphs.assign(256, std::vector<uint8_t>(size_t(cell) * size_t(face->height), 0));
    for (int c = 33; c < 256; ++c) {
        const char ch = char(c);
        // ETO_OPAQUE fills the whole box with the background colour first, which wipes out the
        // previous character.
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, &ch, 1, nullptr);
        auto& glyph = face->glyphs[size_t(c)];
        // Only the three colour bytes are compared, and a pixel that is not fully black counts as
        // set, partly lit edges included.
        for (size_t i = 0; i < glyph.size(); ++i)
            glyph[i] = (pixels[i] & 0x00FFFFFF) != 0;
    }
    // GDI objects must not be deleted while selected into a device context, so the old ones go
    // back in first.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Assigned only now, so every failure above leaves the font with its former face. This face is
    // not in the built-in cache, and kind 0 matches none of the built-in kinds.
    font->face = face;
    font->kind = 0;
}

// Paints the text into one mask, magnified by whole steps; a scale below 1 counts as 1. An empty
// text or a face without width gives back the mask untouched.
vgl_TextMask vgl_RasFontRender(const vgl_RasFontFace& face, const char* text, int32_t scale) {
    vgl_TextMask mask;
    std::vector<int32_t> starts;
    const int32_t w = Layout(face, text, &starts);
    const int32_t n = int32_t(starts.size());
    scale = std::max(1, scale);
    if (n == 0 || face.width == 0 || w <= 0) return mask;
    // Two characters of width 7 and spacing 1 are 15 long, so scale 2 makes the mask 30 wide.
    mask.width = w * scale;
    mask.height = face.height * scale;
    mask.bits.assign(size_t(mask.width) * size_t(mask.height), 0);
    for (int32_t i = 0; i < n; ++i) {
        const auto& cell = face.glyphs[static_cast<uint8_t>(text[i])];
        const int32_t x0 = starts[size_t(i)];
        // A cell can be wider than its character's advance and reach over the next one. Only set
        // pixels are written, so overlapping cells add up instead of erasing each other, and
        // columns past the text's length are cut off.
        for (int32_t y = 0; y < face.height; ++y)
            for (int32_t x = 0; x < face.width && x0 + x < w; ++x) {
                if (!cell[size_t(y * face.width + x)]) continue;
                const int32_t row = face.height - 1 - y; // bottom row first
                // Each face pixel becomes a block of scale by scale: at scale 2, column 3 of row 2
                // fills columns 6 and 7 of rows 4 and 5.
                for (int32_t sy = 0; sy < scale; ++sy)
                    for (int32_t sx = 0; sx < scale; ++sx)
                        mask.bits[size_t((row * scale + sy) * mask.width + (x0 + x) * scale + sx)] = 1;
            }
    }
    return mask;
}
