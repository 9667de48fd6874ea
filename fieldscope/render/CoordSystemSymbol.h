// The symbol of a named coordinate system: its three axes drawn at its origin and orientation in the
// scene, kCSSize pixels long whatever the zoom, with its name beside them.
#pragma once

#include "fieldscope/render/AxesSupport.h"
#include "fieldscope/render/Draw3DDevice.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/Geom3D.h"

class CCSSymbol {
public:
    // The symbol's size in pixels.
    static const short kCSSize;

    CCSSymbol() = default;
    virtual ~CCSSymbol() = default;
    CCSSymbol(const CCSSymbol&) = delete;
    CCSSymbol& operator=(const CCSSymbol&) = delete;

    void SetOrigin(const CVec3D_T<double>& origin);
    // X and Y are the two directions, Z their cross product x x y.
    void SetRotation(const CUnitVector3D_T<double>& xDir, const CUnitVector3D_T<double>& yDir);
    void SetName(const AString& name) { m_name = name; }
    AString GetName() const { return m_name; }

    // Nothing on a window without width.
    void RefreshTo(IDraw3DDevice* device) const;

    // What the last drawing measured and where the symbol stands.
    float GetSize() const { return m_size; }
    const float* GetOrigin() const { return m_origin; }
    const float* GetAxis(int axis) const { return m_axes[axis]; }

private:
    struct Kit : axes_support::TriadObjects {
        Kit();
    };

    mutable float m_size = 0;
    float m_origin[3] = {0, 0, 0};
    float m_axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Kit m_kit;
    AString m_name;
};
