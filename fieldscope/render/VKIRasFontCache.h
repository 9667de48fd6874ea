// The process-wide cache that turns window-system fonts into kit raster fonts, once each, and hands out
// the index under which a drawing function knows each of them. Fonts are kept by face, then by weight,
// italics and underline, then by character height; each size variant owns two indices, one for text
// drawn in the kit's direction mode and one for text drawn in its pixel-size mode. The cache is made on
// first use and emptied when the library unloads; only the user-interface thread uses it.
#pragma once

#include "platform/vki/RasFont.h"
#include "platform/win32/Text.h"
#include "platform/zorvik/AString.h"

#include <compare>
#include <cstddef>
#include <list>
#include <map>
#include <vector>

class VKIRasFontCache {
public:
    // The first index handed out: 0 to 3 belong to the devices' built-in fonts.
    static const int kFirstFontIndex = 20;
    // The kit's largest character height, in pixels either way.
    static const int kMaxFontHeight = 128;

    static VKIRasFontCache& Instance();
    ~VKIRasFontCache();
    VKIRasFontCache(const VKIRasFontCache&) = delete;
    VKIRasFontCache& operator=(const VKIRasFontCache&) = delete;

    // The raster font of the description (lfHeight a character height in pixels, made negative by the
    // caller), with the index for the direction-mode flag and the character width and height in pixels.
    // A description without a face, or one the window system cannot make, gets the built-in font under
    // index 1.
    void GetFont(const LOGFONTA& font, bool directionMode, vgl_RasFont*& rasFont, int& fontIndex, int& width,
                 int& height);

    // A requested height held to the kit's range (reported when it lies outside), safe for any double.
    static LONG ClampHeight(double height);

    // Frees every raster font and deletes every window-system font made so far; indices start again.
    // Fonts handed out before are gone: only the unloading library (and a test) empties the cache.
    void Empty();
    // The window-system fonts made so far.
    const std::vector<HFONT>& LoadedFonts() const { return m_LoadedFonts; }

private:
    struct VariantKey {
        LONG mWeight;
        BYTE mItalic;
        BYTE mUnderline;
        friend auto operator<=>(const VariantKey&, const VariantKey&) = default;
    };
    struct SizeVariant {
        vgl_RasFont* rasFont;
        VariantKey key;
        LONG height; // as requested
        int widthInPoints, heightInPoints;
        int widthInPixels, heightInPixels;
        int directionIndex, pixelSizeIndex;
    };

    VKIRasFontCache();
    bool MakeVariant(const LOGFONTA& font, const VariantKey& key, SizeVariant& variant);
    void GetBuiltinFont(vgl_RasFont*& rasFont, int& width, int& height);

    std::map<AString, std::map<VariantKey, std::list<SizeVariant>>> m_fonts;
    std::vector<HFONT> m_LoadedFonts;
    int m_nextIndex = kFirstFontIndex;
    vgl_RasFont* m_pBuiltinFont = nullptr;
    int m_builtinWidth = 0, m_builtinHeight = 0;
    int m_builtinWidthInPoints = 0, m_builtinHeightInPoints = 0;
    double m_pixelsPerPointX = 1.0, m_pixelsPerPointY = 1.0;
};
