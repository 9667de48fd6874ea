// Text in any window-system font, drawn into a kit drawing function at a point or aligned in a box,
// horizontal or reading upward, and measured first. The kit draws text only in raster fonts defined in
// the drawing function under an index, so the font comes from the process-wide raster-font cache, which
// also gives the index. Rectangles here have y upward: top is the larger y.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/mfc/Geometry.h"
#include "platform/win32/Text.h"
#include "platform/zorvik/AString.h"

#include <string>

struct vgl_DrawFun;
struct vgl_RasFont;

class VKIFont {
public:
    // 0 horizontal; any other value vertical, reading upward.
    enum EDrawDir : int { kHorizontal = 0, kVertical = 1 };
    enum EVertAlign : int { kTop = 0, kVCenter = 1, kBottom = 2 };
    enum EHorizAlign : int { kLeft = 0, kHCenter = 1, kRight = 2 };

    // The description's height becomes a character height in pixels, scaled on a device other than the
    // screen by its resolution against the screen. directionMode draws through the kit's text direction
    // mode, otherwise through its text pixel-size mode.
    VKIFont(const LOGFONTA& font, const IDraw3DDevice* device, bool directionMode);

    int GetCharWidthA() const { return m_charWidth; }
    // The text's length in pixels; 0 for an empty text.
    int GetLength(const AString& text) const;

    // Draws at (x, y, z): the character height of the font used, or 0 when nothing could be drawn.
    int Draw(const AString& text, float x, float y, float z, vgl_DrawFun* df, float scale, EDrawDir direction,
             CRect* rect);
    // The rectangle the text would take at (x, y); empty when it cannot be measured.
    CRect Measure(const AString& text, float x, float y, float scale, EDrawDir direction);
    // Draws aligned in the box: the box's top minus the text's y, or 0 when nothing was drawn.
    int Draw(const AString& text, const CRect& box, float z, EVertAlign vertical, EHorizAlign horizontal,
             vgl_DrawFun* df, float scale, CRect* rect);
    CRect Measure(const AString& text, const CRect& box, EVertAlign vertical, EHorizAlign horizontal,
                  float scale);

    const LOGFONTA& GetFontDescription() const { return m_logFont; }
    int GetFontIndex() const { return m_fontIndex; }
    int GetCharHeight() const { return m_charHeight; }

private:
    // The raster font, index and metrics for a scale, with the raster font's parameters set for this
    // font's mode; false when there is none.
    bool GetScaledFont(float scaleFactor, vgl_RasFont*& font, int& index, int& width, int& height) const;
    void SetRasFontParameters(vgl_RasFont* font) const;
    // A text in the font for a scale: its 8-bit characters, pixel length and the character height.
    struct ScaledText {
        vgl_RasFont* font = nullptr;
        int index = 0, height = 0, length = 0;
        std::string narrow;
    };
    bool PrepareText(const AString& text, float scale, ScaledText& t) const;
    void SetupFontInDrawFun(vgl_DrawFun* df, vgl_RasFont* font, int index) const;
    bool DrawAt(const AString& text, float x, float y, float z, vgl_DrawFun* df, float scale,
                EDrawDir direction, bool measureOnly, int* height, CRect* rect);
    bool DrawInBox(const AString& text, const CRect& box, float z, EVertAlign vertical,
                   EHorizAlign horizontal, vgl_DrawFun* df, float scale, bool measureOnly, int* value,
                   CRect* rect);

    LOGFONTA m_logFont;
    vgl_RasFont* m_pRasFont = nullptr; // owned by the cache
    int m_fontIndex = 1;
    int m_charWidth = 0;
    int m_charHeight = 0;
    bool m_directionMode;
};
