// Layout and drawing of the text decoration.
#include "fieldscope/render/FieldscopeText.h"

#include "fieldscope/render/VKIRenderContext.h"

#include <cmath>
#include <cstring>

// Lays one line of text out in pixels and draws it through the device's drawing functions.
// RefreshTo drives everything: it returns early without a device, drawing functions or text, then
// has InitText3DSize fill the position, underline, box and shadow members that the drawing steps
// read. Later steps paint over earlier ones, so the text comes last.
CFieldscopeText::CFieldscopeText(const AString& text, int font, int x, int y,
                                 IDraw3DDevice::TextAlignType align)
    : m_text(text), m_x(x), m_y(y), m_font(font), m_align(align), m_drawnText(text) {}

void CFieldscopeText::SetTextFontColor(const float* rgb) {
    std::memcpy(m_textColor, rgb, sizeof m_textColor);
}

void CFieldscopeText::SetUnderLineColor(const float* rgb) {
    std::memcpy(m_underlineColor, rgb, sizeof m_underlineColor);
}

void CFieldscopeText::SetBackGroundColor(const float* rgb) {
    std::memcpy(m_backgroundColor, rgb, sizeof m_backgroundColor);
}

void CFieldscopeText::GetTextSize(float& height, float& width) const {
    const float s = m_drawShadow ? m_shadowOffset : 0.0f;
    // Y grows upwards here, so the height is top minus bottom. Before the first layout the result
    // is zero.
    height = m_box[0][1] - m_box[1][1] + s;
    width = m_box[2][0] - m_box[0][0] + s;
}

void CFieldscopeText::InitText3DSize(vgl_DrawFun* df) {
    df->RasFontSelect(m_font);
    int32_t cell[2] = {0, 0}, g = 0, v[4] = {0, 0, 0, 0};
    df->GetInteger(VGL_CHARSIZE, cell);
    df->GetInteger(VGL_CHARSPACE, &g);
    df->GetInteger(VGL_VIEWPORT, v);
    const float cw = float(cell[0]), ch = float(cell[1]);
    const int32_t n = int32_t(m_text.ASCII().size());
    // n characters have n - 1 gaps: 5 characters of 8 pixels with a gap of 1 take 44.
    const float W = float(n * cell[0] + (n - 1) * g);
    float X0 = float(m_x);
    if (m_align == IDraw3DDevice::kCenter)
        X0 = float(m_x) - 0.5f * W;
    else if (m_align != IDraw3DDevice::kLeft)
        X0 = float(m_x) - W;
    // Turns the distance from the top edge into one from the bottom: in a viewport 600 high, 20
    // becomes 580.
    const float Y0 = float(v[3] - m_y);
    m_drawnText = m_text;
    if (X0 < 1) {
        X0 = 1;
        // The 3 taken off below leaves room for the dots: right-aligned at x = 100 with a step of
        // 10, 7 characters plus "..." fill the 10 places.
        const int32_t step = cell[0] + g;
        // A font without width keeps one character rather than divide by nothing.
        int32_t k = step > 0 ? int32_t(std::trunc(double(m_x) / step - 3.0)) : 1;
        if (k < 1) k = 1;
        m_drawnText = m_text.Left(size_t(k)) + L"...";
    }
    m_textPos[0] = X0, m_textPos[1] = Y0, m_textPos[2] = 0;
    const float underY = Y0 - 0.8f * cw;
    m_underline[0][0] = X0, m_underline[0][1] = underY, m_underline[0][2] = 0;
    m_underline[1][0] = X0 + W, m_underline[1][1] = underY, m_underline[1][2] = 0;
    const float left = X0 - cw, right = X0 + W + cw, top = Y0 + ch + 0.5f * cw;
    // An underline lies 0.8 of a character width below the text position, so the box reaches lower
    // to enclose it.
    const float bottom = m_drawUnderline ? Y0 - 1.5f * cw : Y0 - 0.5f * cw;
    const float corners[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    for (int i = 0; i < 4; ++i)
        m_box[i][0] = corners[i][0], m_box[i][1] = corners[i][1], m_box[i][2] = 0;
    m_shadowOffset = 0.4f * cw;
}

void CFieldscopeText::RefreshTo(IDraw3DDevice* device) {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df || m_text.empty()) return;
    // Repeated at each draw, since the viewport or the font's metrics may have changed.
    InitText3DSize(df);
    df->RasFontSelect(m_font);
    VKIRenderContext rc(df);
    if (df->GetMode(VGL_LIGHTING)) rc.Set_LightingCalculations(false);
    if (m_drawBackground) {
        df->Color(m_backgroundColor);
        df->Polygon(VGL_POLYGON, 4, m_box);
    }
    if (m_drawUnderline) {
        df->Color(m_underlineColor);
        df->LineWidth(1);
        df->PolyLine(VGL_LINESTRIP, 2, m_underline);
    }
    // The shadow is two strips along the box's lower and right edges, so it needs the box and
    // never paints over it.
    if (m_drawShadow && m_drawBackground) {
        const float s = m_shadowOffset;
        const float left = m_box[0][0], top = m_box[0][1], bottom = m_box[1][1], right = m_box[2][0];
        const float bottomStrip[4][3] = {{left + s, bottom, 0},
                                         {left + s, bottom - s, 0},
                                         {right + s, bottom - s, 0},
                                         {right + s, bottom, 0}};
        const float rightStrip[4][3] = {
            {right, top - s, 0}, {right, bottom - s, 0}, {right + s, bottom - s, 0}, {right + s, top - s, 0}};
        df->Color(m_shadowColor);
        df->Polygon(VGL_POLYGON, 4, bottomStrip);
        df->Polygon(VGL_POLYGON, 4, rightStrip);
    }
    df->Color(m_textColor);
    df->RasFontSelect(m_font);
    df->Text(m_textPos, m_drawnText.ASCII().c_str());
}
