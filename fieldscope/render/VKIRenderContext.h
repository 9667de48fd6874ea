// Scope object over a kit drawing function's state: every mode, the transparency, the depth range and the
// polygon mode changed through it are put back, as they were before its first change, when it dies. The
// library's own drawing code and the host's drawings use it so that no early return leaves the drawing
// function changed. Also the colour conversions and the projection-limits read of the kit.
#pragma once

#include "platform/vki/DrawFun.h"
#include "platform/win32/WinTypes.h"

#include <map>

class VKIRenderContext {
public:
    explicit VKIRenderContext(vgl_DrawFun* df);
    ~VKIRenderContext();
    // A copy would put the same values back a second time, after later changes that it never saw.
    VKIRenderContext(const VKIRenderContext&) = delete;
    VKIRenderContext& operator=(const VKIRenderContext&) = delete;

    vgl_DrawFun* GetDrawFun() const { return m_pDf; }

    // Colour, line width and line style are not put back: drawing code sets them before it draws.
    void SetColor(const float rgb[3]);
    void SetColor(float r, float g, float b);
    void SetColor(const COLORREF& color);
    void SetLineWidth(int lWidth);
    void SetLineStyle(int style);

    // 0 opaque ... 1 invisible, clamped.
    void SetTransparency(float transparency);
    void SetOpacity(float opacity) { SetTransparency(1 - opacity); }
    // Normalised depths, near below far, both within 0 ... 1.
    void SetDepthRange(float normalizedNearZ, float normalizedFarZ);
    // 0 face, 1 line, 2 point, 3 none; any other value is refused.
    void SetPolygonMode(int mode);
    void SetPolygonModeToFace() { SetPolygonMode(0); }
    void SetPolygonModeToLine() { SetPolygonMode(1); }
    void SetPolygonModeToPoint() { SetPolygonMode(2); }
    void SetPolygonModeToNone() { SetPolygonMode(3); }

    void SetTextDirectionMode(int mode) { SetStateSaveOld(VGL_TEXTDIRECTION, mode); }
    void SetTextDirectionToRight() { SetTextDirectionMode(0); }
    void SetTextDirectionToLeft() { SetTextDirectionMode(1); }
    void SetTextDirectionToBottom() { SetTextDirectionMode(2); }
    void SetTextDirectionToTop() { SetTextDirectionMode(3); }

    void SetTextAnchorMode(int mode) { SetStateSaveOld(VGL_TEXTANCHORMODE, mode); }
    void SetTextAnchorToCenter() { SetTextAnchorMode(4); }
    void SetTextAnchorToBottomRight() { SetTextAnchorMode(5); }
    void SetTextAnchorToTopRight() { SetTextAnchorMode(6); }
    void SetTextAnchorToBottomLeft() { SetTextAnchorMode(7); }
    void SetTextAnchorToTopLeft() { SetTextAnchorMode(8); }

    void Set_ZBuffering(bool on) { SetStateSaveOld(1, on ? 1 : 0); }
    void Set_DoubleBuffering(bool on) { SetStateSaveOld(2, on ? 1 : 0); }
    void Set_FrontBufferDrawing(bool on) { SetStateSaveOld(3, on ? 1 : 0); }
    void Set_XORDrawMode(bool on) { SetStateSaveOld(4, on ? 1 : 0); }
    void Set_LightingCalculations(bool on) { SetStateSaveOld(5, on ? 1 : 0); }
    void Set_ColorDithering(bool on) { SetStateSaveOld(6, on ? 1 : 0); }
    void Set_PolygonDepthAlteration(bool on) { SetStateSaveOld(7, on ? 1 : 0); }
    void Set_ImageBufferDrawing(bool on) { SetStateSaveOld(8, on ? 1 : 0); }
    void Set_BackFaceCulling(bool on) { SetStateSaveOld(9, on ? 1 : 0); }
    void Set_ClippingRectangle(bool on) { SetStateSaveOld(10, on ? 1 : 0); }
    void Set_FrontBufferReading(bool on) { SetStateSaveOld(11, on ? 1 : 0); }
    void Set_ButtonAndKeyEvents(bool on) { SetStateSaveOld(12, on ? 1 : 0); }
    void Set_LineDrawing(bool on) { SetStateSaveOld(13, on ? 1 : 0); }
    void Set_AlphaBlendedTransparency(bool on) { SetStateSaveOld(14, on ? 1 : 0); }
    void Set_TwoSidedLighting(bool on) { SetStateSaveOld(16, on ? 1 : 0); }
    void Set_ZBufferWriting(bool on) { SetStateSaveOld(17, on ? 1 : 0); }
    void Set_LeftBufferDrawing(bool on) { SetStateSaveOld(18, on ? 1 : 0); }
    void Set_RasterFontDrawMode(bool on) { SetStateSaveOld(19, on ? 1 : 0); }
    void Set_SelectIndexStackMode(bool on) { SetStateSaveOld(20, on ? 1 : 0); }
    void Set_TextPixelSizeMode(bool on) { SetStateSaveOld(22, on ? 1 : 0); }
    void Set_LinePtTextTransMode(bool on) { SetStateSaveOld(23, on ? 1 : 0); }

private:
    // Remembers the mode's value from before the first change made here, then sets the new one.
    void SetStateSaveOld(int mode, int value);

    vgl_DrawFun* m_pDf;
    std::map<int, int> m_savedModes;
    bool m_transparencySaved = false;
    float m_savedTransparency = 0.0f;
    float m_savedDepthRange[2] = {0.0f, 1.0f};
    bool m_depthRangeSaved = false;
    int m_savedPolygonMode = 0;
    bool m_polygonModeSaved = false;
};

namespace core_vki {
// Each channel times 255, truncated and held to 0 ... 255; red in the low byte.
COLORREF VkiColorToCOLORREF(const float rgb[3]);
// Each byte divided by 255.
void COLORREFToVkiColor(COLORREF color, float rgb[3]);
// The projection as a frustum: left, right, bottom, top, near, far. Zeros without a drawing function.
void GetProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ, float& farZ,
                         vgl_DrawFun* df);
} // namespace core_vki
