// A line of 2D text drawn over the picture in a raster font, on an optional light box with an optional
// underline and a drop shadow to the lower right. It draws itself on a device that is already in pixel
// mode; its x is a pixel in the viewport's own x range and its y counts pixels down from the viewport's
// top edge.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/zorvik/AString.h"

class CFieldscopeText {
public:
    CFieldscopeText(const AString& text, int font, int x, int y, IDraw3DDevice::TextAlignType align);
    CFieldscopeText(const CFieldscopeText&) = default;
    CFieldscopeText& operator=(const CFieldscopeText&) = default;
    virtual ~CFieldscopeText() = default;

    void SetDrawUnderline(bool on) { m_drawUnderline = on; }
    void SetDrawBackGround(bool on) { m_drawBackground = on; }
    void SetDrawShadow(bool on) { m_drawShadow = on; }
    void SetTextFontColor(const float* rgb);
    void SetUnderLineColor(const float* rgb);
    void SetBackGroundColor(const float* rgb);

    // Lays the text out on the device's drawing function and draws it; an empty text draws nothing.
    void RefreshTo(IDraw3DDevice* device);
    // The size of the last layout: the box's height and its width, each plus the shadow offset when the
    // shadow is on.
    void GetTextSize(float& height, float& width) const;

    const AString& GetText() const { return m_text; }
    // What the last layout draws: the text, cut with "..." when it would start left of the window.
    const AString& GetDrawnText() const { return m_drawnText; }
    const float* GetTextPosition() const { return m_textPos; }
    // Corners (left, top), (left, bottom), (right, bottom), (right, top).
    const float (&GetBox() const)[4][3] { return m_box; }

private:
    void InitText3DSize(vgl_DrawFun* df);

    AString m_text;
    int m_x, m_y;
    int m_font;
    float m_textColor[3] = {0, 0, 1};
    bool m_drawBackground = true;
    float m_backgroundColor[3] = {0.9f, 0.9f, 0.9f};
    float m_textPos[3] = {0, 0, 0};
    float m_box[4][3] = {};
    bool m_drawUnderline = true;
    float m_underline[2][3] = {};
    float m_underlineColor[3] = {0, 0, 0};
    bool m_drawShadow = true;
    float m_shadowOffset = 0;
    float m_shadowColor[3] = {0.5f, 0.5f, 0.5f};
    IDraw3DDevice::TextAlignType m_align;
    // The stored text never changes: each layout cuts a copy to fit, so every draw of one object is alike.
    AString m_drawnText;
};
