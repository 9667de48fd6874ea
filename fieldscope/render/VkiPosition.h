// The direction of a distant light while the lighting dialog places it, and the lantern that shows it: a
// small semi-transparent cone drawn over the picture in a screen-centred space of its own, independent of
// the camera. The direction is kept as x, y, z and read as azimuth, elevation and radius (degrees; the
// radius is the direction's length), and each value has the text the dialog's grid shows.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/win32/WinTypes.h"
#include "platform/zorvik/AString.h"

class VkiPosition {
public:
    // The direction (1, 1, 1).
    VkiPosition();

    void SetDirection(const float direction[3]);
    void GetDirection(float direction[3]) const;

    // The length of the direction.
    double GetRadius() const;
    // From the x axis towards the y axis; 0 for a direction along the z axis.
    double GetAzimuth() const;
    // Above the x-y plane; 0 for a zero direction.
    double GetElevation() const;
    void SetFromAngles(double radius, double azimuth, double elevation);
    // 0 x, 1 y, 2 z; 3 azimuth, 4 elevation, 5 radius, each keeping the other two angle values. Any other
    // index is reported and changes nothing.
    void SetComponent(int index, double value);

    // Coordinates whose magnitude is below the tolerance show as 0.
    AString GetXText() const;
    AString GetYText() const;
    AString GetZText() const;
    AString GetAzimuthText() const;
    AString GetElevationText() const;
    AString GetRadiusText() const;

    // A lantern colour that stands out against the background: grey on a light one (byte sum 300 or
    // more), a warm white otherwise. The first colour is not used.
    void SetContrastColor(COLORREF unused, COLORREF background);
    const float* GetContrastColor() const { return m_color; }

    // Draws the lantern on the device, leaving its drawing function's matrices, modes and colour as they
    // were. A window without height draws nothing.
    void DrawLantern(IDraw3DDevice* device) const;

private:
    AString CoordinateText(float value) const;
    AString AngleText(double value) const;

    float m_x = 1, m_y = 1, m_z = 1;
    float m_color[3] = {1.0f, 0.95f, 0.9f};
    double m_tolerance = 1e-15;
};
