// The raster-font cache: lookup by face, style and height, the kit fonts made from window-system fonts,
// the built-in fallback, and the clean-up when the library unloads.
#include "fieldscope/render/VKIRasFontCache.h"

#include "platform/vki/Error.h"
#include "platform/win32/Gdi.h"
#include "platform/zorvik/Assert.h"

#include <algorithm>
#include <cmath>

namespace {
const char* const kSource = "VKIRasFontCache";
// Window-system fonts beyond this many point to a caller making a new font for every draw.
constexpr std::size_t kManyFonts = 100;
} // namespace

VKIRasFontCache& VKIRasFontCache::Instance() {
    // Made on first use; the screen measure in the constructor makes the window system's tables first,
    // so they outlive the cache and its fonts can still be deleted at exit.
    static VKIRasFontCache cache;
    return cache;
}

VKIRasFontCache::VKIRasFontCache() {
    if (HDC screen = GetDC(nullptr)) {
        const int x = GetDeviceCaps(screen, LOGPIXELSX), y = GetDeviceCaps(screen, LOGPIXELSY);
        if (x > 0) m_pixelsPerPointX = x / 72.0;
        if (y > 0) m_pixelsPerPointY = y / 72.0;
        ReleaseDC(nullptr, screen);
    }
}

VKIRasFontCache::~VKIRasFontCache() {
    Empty();
}

void VKIRasFontCache::Empty() {
    for (auto& [face, variants] : m_fonts)
        for (auto& [key, sizes] : variants)
            for (SizeVariant& variant : sizes)
                vgl_RasFontEnd(variant.rasFont);
    m_fonts.clear();
    // The kit fonts keep their own glyphs; the window-system fonts are no longer needed.
    for (HFONT font : m_LoadedFonts)
        DeleteObject(font);
    m_LoadedFonts.clear();
    vgl_RasFontEnd(m_pBuiltinFont);
    m_pBuiltinFont = nullptr;
    m_nextIndex = kFirstFontIndex;
}

LONG VKIRasFontCache::ClampHeight(double height) {
    if (!(height >= -kMaxFontHeight && height <= kMaxFontHeight)) {
        static bool ignored = false;
        if (!ignored && !IgnoreAllAsserts_G)
            ProcessAssertFailure_G(kSource, __LINE__, "Font height req is more than VKI limit. Adjusting!!!",
                                   ignored);
        if (std::isnan(height)) return 0;
        height = std::clamp<double>(height, -kMaxFontHeight, kMaxFontHeight);
    }
    return LONG(height);
}

void VKIRasFontCache::GetFont(const LOGFONTA& font, bool directionMode, vgl_RasFont*& rasFont, int& fontIndex,
                              int& width, int& height) {
    LOGFONTA request = font;
    request.lfHeight = ClampHeight(double(font.lfHeight));
    const LONG H = request.lfHeight;
    fontIndex = 1;
    width = height = 0;
    rasFont = nullptr;

    request.lfFaceName[LF_FACESIZE - 1] = 0;
    if (request.lfFaceName[0] != 0) {
        const AString face(request.lfFaceName);
        const VariantKey key{request.lfWeight, request.lfItalic, request.lfUnderline};
        auto& variants = m_fonts[face];
        auto variantIter = variants.find(key);
        if (variantIter != variants.end()) {
            CORE_ASSERT_IN(kSource, (*variantIter).first.mWeight == key.mWeight);
            CORE_ASSERT_IN(kSource, (*variantIter).first.mItalic == key.mItalic);
            CORE_ASSERT_IN(kSource, (*variantIter).first.mUnderline == key.mUnderline);
            for (const SizeVariant& variant : variantIter->second) {
                if (variant.height != H) continue;
                rasFont = variant.rasFont;
                width = variant.widthInPixels;
                height = variant.heightInPixels;
                fontIndex = directionMode ? variant.directionIndex : variant.pixelSizeIndex;
                return;
            }
        }
        SizeVariant variant{};
        if (MakeVariant(request, key, variant)) {
            variants[key].push_back(variant);
            rasFont = variant.rasFont;
            width = variant.widthInPixels;
            height = variant.heightInPixels;
            fontIndex = directionMode ? variant.directionIndex : variant.pixelSizeIndex;
            return;
        }
        if (variants.empty()) m_fonts.erase(face);
    }
    CORE_ASSERT_IN(kSource, fontIndex >= 10);
    GetBuiltinFont(rasFont, width, height);
}

bool VKIRasFontCache::MakeVariant(const LOGFONTA& font, const VariantKey& key, SizeVariant& variant) {
    HFONT hfont = CreateFontIndirectA(&font);
    if (!hfont) {
        CORE_ASSERT_IN(kSource, 0);
        return false;
    }
    CORE_ASSERT_IN(kSource, m_LoadedFonts.size() < kManyFonts);
    m_LoadedFonts.push_back(hfont);
    vgl_RasFont* rasFont = vgl_RasFontBegin();
    vgl_RasFontSetParami(rasFont, 5, 1);
    vgl_RasFontLoadWIN(rasFont, hfont);
    int32_t w = 0, h = 0;
    vgl_RasFontMetrics(rasFont, &w, &h);
    if (!rasFont->face || w <= 0 || h <= 0) {
        // The kit could not take the font: its error is cleared, the font falls back to the built-in one.
        CORE_ASSERT_IN(kSource, 0);
        vut_ErrorClear();
        vgl_RasFontEnd(rasFont);
        return false;
    }
    variant.rasFont = rasFont;
    variant.key = key;
    variant.height = font.lfHeight;
    variant.widthInPixels = w;
    variant.heightInPixels = h;
    variant.widthInPoints = int(w / m_pixelsPerPointX);
    variant.heightInPoints = int(h / m_pixelsPerPointY);
    variant.directionIndex = m_nextIndex;
    variant.pixelSizeIndex = m_nextIndex + 1;
    m_nextIndex += 2;
    return true;
}

void VKIRasFontCache::GetBuiltinFont(vgl_RasFont*& rasFont, int& width, int& height) {
    if (!m_pBuiltinFont) {
        m_pBuiltinFont = vgl_RasFontBegin();
        vgl_RasFontLoad(m_pBuiltinFont, VGL_RASFONT_SMALL);
        int32_t w = 0, h = 0;
        vgl_RasFontMetrics(m_pBuiltinFont, &w, &h);
        m_builtinWidth = w;
        m_builtinHeight = h;
        m_builtinWidthInPoints = int(w / m_pixelsPerPointX);
        m_builtinHeightInPoints = int(h / m_pixelsPerPointY);
    }
    rasFont = m_pBuiltinFont;
    width = m_builtinWidth;
    height = m_builtinHeight;
}
