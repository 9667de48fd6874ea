// Raster-font text: the font for a scale, its definition in a drawing function, and drawing or measuring
// at a point and in a box.
#include "fieldscope/render/VKIFont.h"

#include "fieldscope/render/VKIRasFontCache.h"
#include "fieldscope/render/VKIRenderContext.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/RasFont.h"
#include "platform/zorvik/Assert.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
// Turns a font description into a kit raster font and draws or measures text with it. The
// constructor fetches the unscaled font from the shared cache. Draw and Measure both go through
// DrawAt for a point or DrawInBox for a box, so a measured rectangle comes from the same
// arithmetic as a drawn one. Both helpers begin with PrepareText, which picks the font for the
// scale and takes the text's length. Drawing then needs SetupFontInDrawFun to define and select
// that font before Text is called.
const char* const kSource = "VKIFont";

// Puts the drawing function's transparency back, as it was when this was made, on every way out.
class TransparencyKeeper {
public:
    // The drawing function is null while measuring, so both the constructor and the destructor
    // test it.
    explicit TransparencyKeeper(vgl_DrawFun* df) : m_pDf(df) {
        if (m_pDf) m_pDf->GetFloat(VGL_TRANSPARENCY, &m_transparency);
    }
    ~TransparencyKeeper() {
        if (m_pDf) m_pDf->Trans(m_transparency);
    }
    TransparencyKeeper(const TransparencyKeeper&) = delete;
    TransparencyKeeper& operator=(const TransparencyKeeper&) = delete;

private:
    vgl_DrawFun* m_pDf;
    float m_transparency = 0.0f;
};

// The path is the direction the text runs in, and up is where the glyph tops point. Vertical text
// is a quarter turn counterclockwise: it runs along +y with its tops towards -x, which is why
// DrawAt's vertical rectangle lies to the left of x.
void SetTextPlane(vgl_DrawFun* df, bool vertical) {
    static const float horizontalPath[3] = {1, 0, 0}, horizontalUp[3] = {0, 1, 0};
    static const float verticalPath[3] = {0, 1, 0}, verticalUp[3] = {-1, 0, 0};
    if (vertical)
        df->TextPlane(verticalPath, verticalUp);
    else
        df->TextPlane(horizontalPath, horizontalUp);
}
} // namespace

VKIFont::VKIFont(const LOGFONTA& font, const IDraw3DDevice* device, bool directionMode)
    : m_logFont(font), m_directionMode(directionMode) {
    // A negative lfHeight asks for a character height and a positive one for a cell height.
    // Forcing the sign makes 12 and -12 ask for the same font.
    double height = -std::fabs(double(m_logFont.lfHeight));
    if (device && device->GetDeviceType() != IDraw3DDevice::kScreen) {
        // In double and clamped before it becomes an int: a printer that is not printing yet answers an
        // unbounded ratio, and a product that is not finite keeps the height as it was.
        const double scaled = height * device->CompareResolutionToScreen();
        // Height 12 at ratio 3 becomes -36; at ratio DBL_MAX the product overflows to infinity and
        // -12 stays.
        if (std::isfinite(scaled)) height = scaled;
    }
    // Stored back, so GetScaledFont later scales the height already adjusted to the device, and
    // GetFontDescription reports it.
    m_logFont.lfHeight = VKIRasFontCache::ClampHeight(height);
    VKIRasFontCache::Instance().GetFont(m_logFont, m_directionMode, m_pRasFont, m_fontIndex, m_charWidth,
                                        m_charHeight);
    if (m_pRasFont) SetRasFontParameters(m_pRasFont);
}

// Measures with the unscaled font; the length at another scale comes from PrepareText.
int VKIFont::GetLength(const AString& text) const {
    if (text.empty() || !m_pRasFont) return 0;
    return vgl_RasFontLength(m_pRasFont, text.ASCII().c_str());
}

void VKIFont::SetRasFontParameters(vgl_RasFont* font) const {
    if (!m_directionMode) {
        vgl_RasFontSetParami(font, 1, 1);
        vgl_RasFontSetPixelSize(font, 1.0f);
    } else {
        vgl_RasFontSetParami(font, 1, 0);
    }
    vgl_RasFontSetParami(font, 3, 0);
    vgl_RasFontSetParami(font, 2, 0);
}

bool VKIFont::GetScaledFont(float scaleFactor, vgl_RasFont*& font, int& index, int& width,
                            int& height) const {
    CORE_ASSERT_IN(kSource, !core::IsZero(scaleFactor));
    // A scale that is not a number scales nothing sensibly: no font.
    if (!std::isfinite(scaleFactor)) return false;
    // A scale of 1 reuses the font held since construction without asking the cache. Zero,
    // reported above, takes the same path rather than asking for a font of height 0.
    if (std::fabs(scaleFactor - 1.0) < 1e-14 || core::IsZero(scaleFactor)) {
        font = m_pRasFont;
        index = m_fontIndex;
        width = m_charWidth;
        height = m_charHeight;
    } else {
        LOGFONTA scaled = m_logFont;
        // Rounded up to a whole pixel: height 12 at scale 1.1 gives 13.2 and asks for -14. The
        // sign of the scale is dropped, so -2 gives the same font as 2.
        scaled.lfHeight =
            VKIRasFontCache::ClampHeight(-std::ceil(std::fabs(double(m_logFont.lfHeight) * scaleFactor)));
        VKIRasFontCache::Instance().GetFont(scaled, m_directionMode, font, index, width, height);
    }
    if (!font) return false;
    SetRasFontParameters(font);
    return true;
}

void VKIFont::SetupFontInDrawFun(vgl_DrawFun* df, vgl_RasFont* font, int index) const {
    if (!font) {
        CORE_ASSERT_IN(kSource, 0);
        return;
    }
    // A font under a reserved index is not defined here, only selected below, so the text appears
    // in whatever font the drawing function already has there.
    if (index >= 0 && index <= 3) {
        static bool ignored = false;
        if (!ignored && !IgnoreAllAsserts_G)
            ProcessAssertFailure_G(kSource, __LINE__, "FontIndices 0-3 are reserved for VKI", ignored);
    } else {
        int32_t numDefinedRasFonts = 0;
        df->GetInteger(VGL_NUMRASFONTS, &numDefinedRasFonts);
        CORE_ASSERT_IN(kSource, numDefinedRasFonts > 0);
        // Holds at least one entry of -1, so when no fonts are defined the search below still
        // runs, finds no match for an index above 3, and the font gets defined.
        std::vector<int32_t> indices(size_t(std::max<int32_t>(numDefinedRasFonts, 1)), -1);
        if (numDefinedRasFonts > 0) df->GetInteger(VGL_RASFONTINDICES, indices.data());
        // The drawing function itself is asked what it holds, because one VKIFont may draw into
        // several of them and each needs its own definition, made just once.
        if (std::find(indices.begin(), indices.end(), index) == indices.end()) df->RasFontDefine(index, font);
    }
    df->RasFontSelect(index);
}

bool VKIFont::PrepareText(const AString& text, float scale, ScaledText& t) const {
    int width = 0;
    // The font is fetched first because the length must be taken in the scaled font. For an empty
    // text the font, index and height are already filled in when this returns false, so a caller
    // must not take them as success.
    if (!GetScaledFont(scale, t.font, t.index, width, t.height) || text.empty()) return false;
    t.narrow = text.ASCII();
    t.length = vgl_RasFontLength(t.font, t.narrow.c_str());
    return true;
}

bool VKIFont::DrawAt(const AString& text, float x, float y, float z, vgl_DrawFun* df, float scale,
                     EDrawDir direction, bool measureOnly, int* height, CRect* rect) {
    TransparencyKeeper keep(df);
    ScaledText t;
    if (!PrepareText(text, scale, t)) return false;
    const float h = float(t.height), w = float(t.length);
    if (height) *height = t.height;
    // SetRect takes left, top, right, bottom, and top is the larger y. A text 40 long and 10 high
    // at (60, 10) gives 60, 20, 100, 10 when horizontal and 50, 50, 60, 10 when vertical.
    if (rect) {
        if (direction == kHorizontal)
            rect->SetRect(int(x), int(y + h), int(x + w), int(y));
        else if (direction == kVertical)
            rect->SetRect(int(x - h), int(y + w), int(x), int(y));
        else {
            CORE_ASSERT_IN(kSource, 0);
            return false;
        }
    }
    if (!measureOnly) {
        VKIRenderContext context(df);
        const bool vertical = direction != kHorizontal;
        if (m_directionMode)
            context.SetTextDirectionMode(vertical ? VGL_TEXTDIRECTION_TOP : VGL_TEXTDIRECTION_RIGHT);
        else
            context.Set_TextPixelSizeMode(true);
        SetupFontInDrawFun(df, t.font, t.index);
        SetTextPlane(df, vertical);
        const float point[3] = {x, y, z};
        df->Text(point, t.narrow.c_str());
    }
    return true;
}

bool VKIFont::DrawInBox(const AString& text, const CRect& box, float z, EVertAlign vertical,
                        EHorizAlign horizontal, vgl_DrawFun* df, float scale, bool measureOnly, int* value,
                        CRect* rect) {
    TransparencyKeeper keep(df);
    ScaledText t;
    if (!PrepareText(text, scale, t)) return false;
    const float h = float(t.height), w = float(t.length);
    // The text is anchored at its lower left corner, so top alignment subtracts the height. In a
    // box from 0 to 200 across and 100 down to 0, a text of 40 x 10 gets y = 91 at the top, and
    // (80, 46) when centred both ways.
    float X = float(box.left), Y = float(box.top) - h + 1;
    if (horizontal == kHCenter)
        X = float((box.left + box.right) * 0.5 - w * 0.5);
    else if (horizontal == kRight)
        X = float(box.right) - w;
    if (vertical == kVCenter)
        Y = float((box.top + box.bottom) * 0.5 - h * 0.5 + 1);
    else if (vertical == kBottom)
        Y = float(box.bottom);
    // Only the rectangle is truncated to whole pixels; the text itself is drawn at the unrounded X
    // and Y, which centring can leave on a half.
    if (rect) rect->SetRect(int(X), int(Y + h), int(X + w), int(Y));
    if (!measureOnly) {
        VKIRenderContext context(df);
        if (!m_directionMode) {
            context.Set_TextPixelSizeMode(true);
            // The size is set only if no error is pending once the mode has been switched on.
            if (df->Error() == 0) df->TextPixelSize(1.0f);
        }
        SetupFontInDrawFun(df, t.font, t.index);
        SetTextPlane(df, false);
        const float point[3] = {X, Y, z};
        df->Text(point, t.narrow.c_str());
        // A box top of 100 and a text at y = 46 answer 54. The value is written only after
        // drawing, so measuring leaves it alone.
        if (value) *value = int(float(box.top) - Y);
    }
    return true;
}

int VKIFont::Draw(const AString& text, float x, float y, float z, vgl_DrawFun* df, float scale,
                  EDrawDir direction, CRect* rect) {
    int height = 0;
    // DrawAt accepts a null drawing function for measuring, so drawing has to refuse it here,
    // before the call.
    if (!df || !DrawAt(text, x, y, z, df, scale, direction, false, &height, rect)) {
        CORE_ASSERT_IN(kSource, 0);
        return 0;
    }
    return height;
}

CRect VKIFont::Measure(const AString& text, float x, float y, float scale, EDrawDir direction) {
    CRect rect(0, 0, 0, 0);
    // No drawing function is needed, and z is passed as 0 because it has no part in the rectangle.
    if (!DrawAt(text, x, y, 0, nullptr, scale, direction, true, nullptr, &rect)) {
        CORE_ASSERT_IN(kSource, 0);
        rect.SetRectEmpty();
    }
    return rect;
}

int VKIFont::Draw(const AString& text, const CRect& box, float z, EVertAlign vertical, EHorizAlign horizontal,
                  vgl_DrawFun* df, float scale, CRect* rect) {
    int value = 0;
    // An answer of 0 does not by itself mean failure: a text aligned to the bottom of a box
    // without height also gives 0.
    if (!df || !DrawInBox(text, box, z, vertical, horizontal, df, scale, false, &value, rect)) {
        CORE_ASSERT_IN(kSource, 0);
        return 0;
    }
    return value;
}

CRect VKIFont::Measure(const AString& text, const CRect& box, EVertAlign vertical, EHorizAlign horizontal,
                       float scale) {
    CRect rect(0, 0, 0, 0);
    if (!DrawInBox(text, box, 0, vertical, horizontal, nullptr, scale, true, nullptr, &rect)) {
        CORE_ASSERT_IN(kSource, 0);
        // Clears the rectangle on failure, so the caller gets an empty one rather than partial
        // bounds.
        rect.SetRectEmpty();
    }
    return rect;
}
