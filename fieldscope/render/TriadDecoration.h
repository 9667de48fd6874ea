// The orientation triad: the view's axes in a 120 x 120 pixel square at a corner or in the middle of the
// window. It turns with the view but neither moves nor scales with the model.
#pragma once

#include "fieldscope/render/AxesSupport.h"
#include "fieldscope/render/Draw3DDevice.h"
#include "platform/zorvik/Geom3D.h"

#include <cstdint>

class CTriad {
public:
    // Any value other than the four corners places the square in the middle.
    enum TriadType : int { kLowerLeft = 0, kLowerRight = 1, kUpperRight = 2, kUpperLeft = 3, kMiddle = 4 };
    static constexpr int kSquare = 120;

    explicit CTriad(TriadType type = kLowerRight);
    virtual ~CTriad() = default;
    CTriad(const CTriad&) = delete;
    CTriad& operator=(const CTriad&) = delete;

    void SetType(TriadType type) { m_type = type; }
    TriadType GetType() const { return m_type; }

    // With the view's current rotation.
    void RefreshTo(IDraw3DDevice* device);
    // The frame whose Z axis is zDir, Y axis yDir and X axis yDir x zDir, as the view shows it.
    void RefreshTo(IDraw3DDevice* device, const CUnitVector3D_T<double>& zDir,
                   const CUnitVector3D_T<double>& yDir);

    // The square (x0, x1, y0, y1) of a type within a viewport (x0, x1, y0, y1).
    static void Square(TriadType type, const int32_t viewport[4], int32_t square[4]);

private:
    TriadType m_type;
    float m_rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_size = 1.0f;
    float m_position[3] = {0, 0, 0};
    int32_t m_viewport[4] = {0, 0, 0, 0};
    float m_matrix[16];
    axes_support::TriadObjects m_kit;
};
