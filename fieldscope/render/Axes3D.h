// The rectangular axes decoration: X, Y and Z as coloured arrows with labels. Automatic axes measure the
// visible area at every drawing and run as far as they can while their labels stay on the screen; fixed
// axes have a length in inches of screen or in model units.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/Geom3D.h"

#include <memory>

namespace axes_support {
class GlyphObjects;
}

class CAxes3D {
public:
    // Labels longer than the defaults' label size are cut (see axes_support::CutLabel).
    CAxes3D(const AString& xLabel, const AString& yLabel, const AString& zLabel, IDraw3DDevice::NormType norm,
            bool fixedLength, float length, bool modelUnits);
    // The labels "X", "Y" and "Z".
    CAxes3D(IDraw3DDevice::NormType norm, bool fixedLength, float length, bool modelUnits);
    virtual ~CAxes3D();
    // The kit objects belong to one axes object only.
    CAxes3D(const CAxes3D&) = delete;
    CAxes3D& operator=(const CAxes3D&) = delete;

    // The fixed length and its unit; axes built with an automatic length stay automatic.
    void SetAxesLength(float length, bool modelUnits);

    // At the model origin in the device's current transform.
    void RefreshTo(IDraw3DDevice* device);
    // In the frame at origin whose Z axis is zDir, Y axis yDir and X axis yDir x zDir.
    void RefreshTo(IDraw3DDevice* device, const CPos3D_T<double>& origin, const CUnitVector3D_T<double>& zDir,
                   const CUnitVector3D_T<double>& yDir);

    // Kept from construction; the drawing does not depend on it.
    IDraw3DDevice::NormType GetNorm() const { return m_norm; }
    // What the last drawing measured, for the decorations that place things beside the axes.
    bool IsAxisVisible(int axis) const { return m_visible[axis]; }
    float GetAxisLength(int axis) const { return m_lengths[axis]; }
    const float* GetLabelPosition(int axis) const { return m_labelPos[axis]; }
    float GetArrowHeadSize() const { return m_arrowSize[0]; }
    const AString& GetLabel(int axis) const { return axis == 0 ? m_xLabel : axis == 1 ? m_yLabel : m_zLabel; }

    // Width in pixels of a text of n characters in a font of that cell width and spacing; 0 for none.
    static int LabelPixelWidth(int characters, int charWidth, int charSpacing);
    // World length of a fixed length in inches: 25.4 k u, where k, the integer part of the window's pixels
    // per millimetre, comes from its width in pixels and in centimetres. 0 (nothing to draw) when the
    // width in centimetres is 0 or below, or k is out of range.
    static float InchLength(float inches, int windowPixels, float windowCm, float unitsPerPixel);

private:
    void Init();
    // Measures lengths, label places and visibility for this drawing; false when nothing is visible.
    bool SetAxesLength(IDraw3DDevice* device);
    // Where the ray from origin through end leaves the box lo..hi (x, y, depth); false when the axis
    // must be hidden. width is the axis' own label width, right the right projection limit.
    static bool ExtendToScreen(const float origin[3], const float end[3], const float lo[3],
                               const float hi[3], float width, float right, float& length, float& labelPos);
    void DrawAxis(vgl_DrawFun* df, int axis, float angle, char about);

    bool m_fixedLength;
    bool m_modelUnits;
    float m_length;
    IDraw3DDevice::NormType m_norm;
    bool m_visible[3] = {true, true, true};
    float m_colors[3][3];
    float m_matrix[16];
    float m_labelPos[3][3] = {};
    float m_arrowSize[2] = {0, 0};
    float m_lengths[3] = {1, 1, 1};
    float m_start[3] = {0, 0, 0};
    // The transform, visualisation context, colour map and glyph.
    std::unique_ptr<axes_support::GlyphObjects> m_kit;
    AString m_xLabel, m_yLabel, m_zLabel;
};
