// The colour key: the legend of a colour-mapped value drawn over the picture. A framed box holds a title,
// a column of bands coloured from a kit colour map (one band more than there are levels) and the band
// boundaries labelled with their values. The key is laid out once, when it is made, from the fonts of the
// drawing function it is given, and drawn on a device that is already in pixel mode. Its x is a pixel in
// the viewport's own x range, its y counts pixels down from the viewport's top edge.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/mfc/Geometry.h"
#include "platform/vki/ColorMap.h"
#include "platform/vki/Levels.h"
#include "platform/zorvik/AString.h"

class CColorKey {
public:
    // The number of levels to label and the box and text colours come from the view defaults as they are
    // now; the levels and the colour map stay the caller's and must outlive the key's drawing.
    CColorKey(const AString& title, int titleFont, int labelFont, vgl_DrawFun* df, vis_Levels* levels,
              vis_ColorMap* colorMap, int x, int y);
    CColorKey(const CColorKey&) = default;
    CColorKey& operator=(const CColorKey&) = default;
    virtual ~CColorKey() = default;

    // The box in window coordinates: left x, top y, y growing downward.
    CRect GetRect() const { return m_rect; }
    void RefreshTo(IDraw3DDevice* device);

    // The title as drawn: cut to what the box's width holds.
    const AString& GetTitle() const { return m_title; }
    int GetNumLevelsToLabel() const { return m_numLevels; }
    // How many title characters a box of the width holds with labels of cell width bw and spacing bsp;
    // -1 when the font has no width to measure by (the title is then kept whole).
    static int TitleLimit(int width, int bw, int bsp);

    // The laid-out geometry in pixel-mode coordinates (y up): corners (left, top), (left, bottom),
    // (right, bottom), (right, top); the column's top-left and bottom-right corners.
    const float (&GetBackground() const)[4][3] { return m_background; }
    const float (&GetFrame() const)[4][3] { return m_frame; }
    const float* GetTitlePosition() const { return m_titlePos; }
    const float* GetColumnTopLeft() const { return m_columnTopLeft; }
    const float* GetColumnBottomRight() const { return m_columnBottomRight; }

private:
    void InitColorKeySize(vgl_DrawFun* df);
    // Every boundary labelled with its own level.
    void DrawColorKeyCase01(vgl_DrawFun* df);
    // More levels than labels: evenly spaced labels from a levels object of the key's own.
    void DrawColorKeyCase02(vgl_DrawFun* df);
    // The column's bands, one per colour from the bottom up; the band count and the column's extent.
    void DrawBands(vgl_DrawFun* df, int bands, float& x1, float& y0, float& height);
    void DrawLabel(vgl_DrawFun* df, float x, float y, float value);
    // The boundaries of values.Count() + 1 even steps up the column labelled: lo, the values, hi.
    void DrawLabels(vgl_DrawFun* df, float x1, float y0, float height, const vis_Levels& values, float lo,
                    float hi);

    int m_numLevels = 1;
    float m_backgroundColor[3] = {0, 0, 0};
    float m_textColor[3] = {1, 1, 1};
    int m_x, m_y;
    AString m_title;
    int m_titleFont, m_labelFont;
    int m_bw = 0, m_bh = 0, m_aw = 0, m_ah = 0, m_bsp = 0;
    vis_ColorMap* m_colorMap;
    vis_Levels* m_levels;
    CRect m_rect;
    float m_background[4][3] = {};
    float m_frame[4][3] = {};
    float m_titlePos[3] = {0, 0, 0};
    float m_columnTopLeft[3] = {0, 0, 0};
    float m_columnBottomRight[3] = {0, 0, 0};
};
