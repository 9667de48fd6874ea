// The polar axes decoration: the axes of a spherical coordinate system, X, Y and Z as long arrows with
// their letters and two short arrows, with the caller's labels, that show where the two angles grow. Its
// size is fixed in model units and its colours are its own.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/zorvik/AString.h"

#include <memory>

namespace axes_support {
class GlyphObjects;
}

class CPolarAxes3D {
public:
    // At (0, 0, 0) with length 1.
    CPolarAxes3D();
    // At origin (three floats), the axis arrows length long.
    CPolarAxes3D(const float* origin, float length);
    virtual ~CPolarAxes3D();
    // The kit objects belong to one object only.
    CPolarAxes3D(const CPolarAxes3D&) = delete;
    CPolarAxes3D& operator=(const CPolarAxes3D&) = delete;

    // In the device's current transform moved to the origin: everything, letters and labels included,
    // stands relative to it. firstLabel goes beside the arrow on the X axis, secondLabel beside the one on
    // the Z axis; both are cut to the defaults' label size.
    void RefreshTo(IDraw3DDevice* device, AString firstLabel, AString secondLabel);

    // The points of the last drawing, relative to the origin: the X, Y and Z letters, the two labels.
    const float* GetLetterPoint(int axis) const { return m_letterPos[axis]; }
    const float* GetLabelPoint(int which) const { return m_anglePos[which]; }
    float GetLength() const { return m_length; }
    const float* GetOrigin() const { return m_origin; }

private:
    void Init();
    void InitArrow();
    void DrawArrow(vgl_DrawFun* df, const float offset[3], float angle, char about, int colorIndex,
                   float length, const float heads[2]);

    // The transform, visualisation context, colour map and glyph.
    std::unique_ptr<axes_support::GlyphObjects> m_kit;
    float m_matrix[16];
    float m_colors[4][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
    float m_origin[3] = {0, 0, 0};
    float m_letterPos[3][3] = {};
    float m_anglePos[2][3] = {};
    float m_length = 1;
    float m_angleOffset = 0;
    float m_angleLength = 0;
    float m_axisHeads[2] = {0, 0};
    float m_angleHeads[2] = {0, 0};
};
