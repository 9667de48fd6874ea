// Layout and drawing of the colour key.
#include "fieldscope/render/ColorKey.h"

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/VKIRenderContext.h"

#include <algorithm>
#include <cmath>

CColorKey::CColorKey(const AString& title, int titleFont, int labelFont, vgl_DrawFun* df, vis_Levels* levels,
                     vis_ColorMap* colorMap, int x, int y)
    : m_x(x), m_y(y), m_title(title), m_titleFont(titleFont), m_labelFont(labelFont), m_colorMap(colorMap),
      m_levels(levels) {
    // The defaults are read before the layout because the level count sets the column's height.
    // Without a drawing function no layout is made: the rectangle keeps its initial value, the
    // corners stay zero and the title is not cut.
    const CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    // A count below one would give the column no height, or a negative one.
    m_numLevels = std::max(1, defaults.GetDefaultNumLevels());
    defaults.GetColorKeyColorSettings(m_backgroundColor, m_textColor);
    if (df) InitColorKeySize(df);
}

int CColorKey::TitleLimit(int width, int bw, int bsp) {
    const int step = bw + bsp;
    if (step <= 0) return -1;
    // Six cells are held back from those that fit: a width of 182 with bw 8 and bsp 1 gives 182 /
    // 9 = 20, less 6 is 14. A width of 45 would give -1, which must become 0 because -1 means that
    // there is no limit.
    return std::max(0, width / step - 6);
}

void CColorKey::InitColorKeySize(vgl_DrawFun* df) {
    int32_t cell[2] = {0, 0}, spacing = 0;
    df->RasFontSelect(m_labelFont);
    df->GetInteger(VGL_CHARSIZE, cell);
    df->GetInteger(VGL_CHARSPACE, &spacing);
    m_bw = cell[0], m_bh = cell[1], m_bsp = spacing;
    df->RasFontSelect(m_titleFont);
    df->GetInteger(VGL_CHARSIZE, cell);
    m_aw = cell[0], m_ah = cell[1];

    const int D = m_numLevels;
    // For bw 8, bh 13, bsp 1, ah 15 and D = 4 the truncated parts are t1 = 4, t2 = 83 and t3 = 3,
    // so W = 3 + 168 + 11 = 182 and H = 13 + 16 + 30 + 83 + 4 = 146.
    const int t1 = int(0.6 * m_bw), t2 = int(1.6 * m_bh * D), t3 = int(0.4 * m_bw);
    const int W = t3 + 21 * m_bw + 11 * m_bsp;
    const int H = m_bh + 2 * m_bw + 2 * m_ah + t2 + t1;
    m_rect = CRect(m_x, m_y, m_x + W, m_y + H);

    int32_t v[4] = {0, 0, 0, 0};
    df->GetInteger(VGL_VIEWPORT, v);
    const float x = float(m_x), bw = float(m_bw), ah = float(m_ah);
    // m_rect counts y down from the top while drawing counts it up, so the viewport height turns
    // one into the other.
    const float Yt = float(v[3] - m_y), Yb = Yt - float(H), Xr = float(m_x + W);
    const float back[4][2] = {{x, Yt}, {x, Yb}, {Xr, Yb}, {Xr, Yt}};
    const float frame[4][2] = {{x + bw, Yt - bw}, {x + bw, Yb + bw}, {Xr - bw, Yb + bw}, {Xr - bw, Yt - bw}};
    for (int i = 0; i < 4; ++i) {
        m_background[i][0] = back[i][0], m_background[i][1] = back[i][1], m_background[i][2] = 0;
        m_frame[i][0] = frame[i][0], m_frame[i][1] = frame[i][1], m_frame[i][2] = 0;
    }
    m_titlePos[0] = x + 2 * bw, m_titlePos[1] = Yt - ah - float(t1) - bw, m_titlePos[2] = 0;
    // The column starts one title height below the title's position and ends bh above the frame's
    // lower line, which leaves room for the lowest label.
    const float columnTop = Yt - 2 * ah - float(t1) - bw;
    m_columnTopLeft[0] = x + 2 * bw, m_columnTopLeft[1] = columnTop, m_columnTopLeft[2] = 0;
    m_columnBottomRight[0] = x + 7 * bw, m_columnBottomRight[1] = columnTop - float(t2);
    m_columnBottomRight[2] = 0;

    const int limit = TitleLimit(W, m_bw, m_bsp);
    if (limit >= 0 && m_title.size() > size_t(limit)) m_title = m_title.Left(size_t(limit));
}

void CColorKey::RefreshTo(IDraw3DDevice* device) {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    VKIRenderContext rc(df);
    if (df->GetMode(VGL_LIGHTING)) rc.Set_LightingCalculations(false);
    df->LineStyle(VGL_LINESTYLE_SOLID);
    df->Color(m_backgroundColor);
    // The box is filled first, since the title, frame, bands and labels are painted over it.
    df->Polygon(VGL_POLYGON, 4, m_background);
    df->Color(m_textColor);
    df->RasFontSelect(m_titleFont);
    df->Text(m_titlePos, m_title.ASCII().c_str());
    df->LineWidth(1);
    df->PolyLine(VGL_LINELOOP, 4, m_frame);
    // Without levels the key ends here, with its box, title and frame drawn.
    if (!m_levels) return;
    int32_t type = 0, count = 0;
    m_levels->Inq(&type, &count);
    // The column is 1.6 label heights tall per level to label, so 15 levels put their labels 1.5
    // heights apart. More levels than that would crowd the rows, hence the second case.
    if (count <= m_numLevels)
        DrawColorKeyCase01(df);
    else
        DrawColorKeyCase02(df);
}

void CColorKey::DrawBands(vgl_DrawFun* df, int bands, float& x1, float& y0, float& height) {
    const float x0 = m_columnTopLeft[0];
    // The extent is handed back before the colours are checked, so the labels find their place
    // even when no band can be drawn.
    x1 = m_columnBottomRight[0];
    y0 = m_columnBottomRight[1];
    height = m_columnTopLeft[1] - m_columnBottomRight[1];
    const int32_t colors = m_colorMap ? m_colorMap->Count() : 0;
    if (colors <= 0) return;
    // The host's map may hold fewer colours than there are bands: bands past its end repeat its last colour
    // rather than read beyond it.
    float last[1][3];
    m_colorMap->GetRGB(1, colors - 1, last);
    for (int i = 0; i < bands; ++i) {
        float rgb[1][3];
        if (i < colors)
            m_colorMap->GetRGB(1, i, rgb);
        else
            std::copy(last[0], last[0] + 3, rgb[0]);
        // One band's upper edge and the next one's lower edge come from the same expression, so
        // neighbours meet without a gap.
        const float lo = y0 + float(i) * height / float(bands),
                    hi = y0 + float(i + 1) * height / float(bands);
        const float band[4][3] = {{x0, hi, 0}, {x0, lo, 0}, {x1, lo, 0}, {x1, hi, 0}};
        df->Color(rgb[0]);
        df->Polygon(VGL_POLYGON, 4, band);
    }
}

void CColorKey::DrawLabel(vgl_DrawFun* df, float x, float y, float value) {
    AString text;
    // The fixed width of 12 pads short numbers on the left: 10 becomes 1.0000e+01 behind two
    // blanks.
    text.Format(L"%12.4e", double(value));
    const float at[3] = {x + 0.6f * float(m_bw), y - 0.3f * float(m_bh), 0};
    df->Text(at, text.ASCII().c_str());
}

void CColorKey::DrawLabels(vgl_DrawFun* df, float x1, float y0, float height, const vis_Levels& values,
                           float lo, float hi) {
    df->Color(m_textColor);
    df->RasFontSelect(m_labelFont);
    // Three values make four steps and five labels; no values leave just lo and hi. Levels are
    // numbered from 1, so j serves directly as the index.
    const int n = values.Count() + 1;
    for (int j = 0; j <= n; ++j) {
        const float value = j == 0 ? lo : j == n ? hi : values.GetValue(j);
        DrawLabel(df, x1, y0 + float(j) * height / float(n), value);
    }
}

void CColorKey::DrawColorKeyCase01(vgl_DrawFun* df) {
    float x1 = 0, y0 = 0, C = 0, lo = 0, hi = 0;
    // Bands and label steps both number one more than the levels, so each level's label sits on
    // the boundary between two bands.
    DrawBands(df, m_levels->Count() + 1, x1, y0, C);
    m_levels->GetMinMax(&lo, &hi);
    DrawLabels(df, x1, y0, C, *m_levels, lo, hi);
}

void CColorKey::DrawColorKeyCase02(vgl_DrawFun* df) {
    float x1 = 0, y0 = 0, C = 0, lo = 0, hi = 0;
    // The bands still follow the caller's levels, but the labels have their own spacing: 40 levels
    // give 41 bands beside 17 labels when 15 are to be labelled, so a label need not meet a band's
    // edge.
    DrawBands(df, m_levels->Count() + 1, x1, y0, C);
    m_levels->GetMinMax(&lo, &hi);
    int32_t type = VIS_LEVELS_LINEAR;
    m_levels->Inq(&type, nullptr);
    vis_Levels* labels = vis_LevelsBegin();
    labels->Define(type, m_numLevels);
    labels->SetMinMax(lo, hi);
    // The values are generated from the type, count and range, so these must be set first.
    labels->Generate(1);
    DrawLabels(df, x1, y0, C, *labels, lo, hi);
    vis_LevelsEnd(labels);
}
