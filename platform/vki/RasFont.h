// Raster fonts of the kit: fixed-cell bitmap fonts for 8-bit text. Three built-in fonts are rendered once
// per process from the monospaced system face through FreeType (no antialiasing, so every glyph pixel is
// either set or not); the glyphs of byte values 32 to 255 are the Latin-1 characters.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One face at one size: cell metrics and a cell-sized mask per byte value.
struct vgl_RasFontFace {
    int32_t width = 0;    // cell width in pixels (the glyph box)
    int32_t height = 0;   // cell height in pixels
    int32_t spacing = 0;  // pixels between two cells
    int32_t baseline = 0; // rows from the cell's bottom to the baseline
    // glyphs[c] holds width * height bytes (1 set, 0 clear), top row first.
    std::vector<std::vector<uint8_t>> glyphs;
    // Proportional faces: the advance of each byte value (256 entries; spacing is then 0). Empty for a
    // fixed-cell face, whose characters advance by width + spacing.
    std::vector<int32_t> advances;
};

// Built-in font kinds: 1 large, 2 medium, 3 small.
constexpr int32_t VGL_RASFONT_LARGE = 1;
constexpr int32_t VGL_RASFONT_MEDIUM = 2;
constexpr int32_t VGL_RASFONT_SMALL = 3;

struct vgl_RasFont {
    std::shared_ptr<const vgl_RasFontFace> face; // null until loaded
    int32_t kind = 0;
    int32_t params[8] = {};
    float pixelSize = 1.0f;
};

vgl_RasFont* vgl_RasFontBegin();
void vgl_RasFontEnd(vgl_RasFont* font);
// Loads a built-in font (kind 1, 2 or 3).
void vgl_RasFontLoad(vgl_RasFont* font, int32_t kind);
// Loads a font of the window system (face, size, weight, italics as the HFONT asks), measured by its text
// metrics and drawn from the glyphs the window system renders. A bad handle raises an error and leaves the
// font as it was.
void vgl_RasFontLoadWIN(vgl_RasFont* font, HFONT hfont);
// Integer parameters 1 to 7 are kept with the font for the code that sets them.
void vgl_RasFontSetParami(vgl_RasFont* font, int32_t type, int32_t value);
void vgl_RasFontSetPixelSize(vgl_RasFont* font, float size);
// Cell width and height; 0, 0 for a font that is not loaded.
void vgl_RasFontMetrics(const vgl_RasFont* font, int32_t* width, int32_t* height);
int32_t vgl_RasFontSpacing(const vgl_RasFont* font);
// Pixel length of a text: n * width + (n - 1) * spacing for n bytes of a fixed-cell face, the sum of the
// advances for a proportional one, 0 for an empty text.
int32_t vgl_RasFontLength(const vgl_RasFont* font, const char* text);

// The built-in face of a kind (null for an unknown kind or when no face can be rendered).
std::shared_ptr<const vgl_RasFontFace> vgl_RasFontBuiltinFace(int32_t kind);

// A text rendered into a mask, bottom row first, as the drawing backends place it.
struct vgl_TextMask {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bits; // width * height bytes, bottom row first
};
// Renders the text in the face, each font pixel repeated scale times in x and y (scale >= 1).
vgl_TextMask vgl_RasFontRender(const vgl_RasFontFace& face, const char* text, int32_t scale);
