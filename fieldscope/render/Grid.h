// A grid the host draws in a plane of a local coordinate system: rectangular or polar, as lines or as
// points, over the part of the plane seen through a rectangle of the device. The spacing is either fixed
// or chosen before every draw from a screen length in pixels; every fifth line, ring or point is heavier.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/zorvik/Geom3D.h"

#include <memory>

struct vgl_DList;
struct vgl_DrawFun;

class CGrid {
public:
    // Fixed int underlying types: a host may hand over other values, which draw nothing.
    enum GridType : int { kRectangular = 0, kPolar = 1 };
    // 0 points; any other value lines.
    enum GridStyle : int { kPoints = 0, kLines = 1 };

    // The screen length of a fixed grid, which also bounds the number of its lines.
    static const int kMaxNumPixels = 1000;

    // Automatic spacing: numPixels on the screen decide it at every draw; angleStep (degrees) is the polar
    // angle between two spokes.
    CGrid(double x0, double x1, double y0, double y1, GridType gridType, IDraw3DDevice::NormType normType,
          int numPixels, double angleStep, GridStyle style);
    // Rectangular grid with a fixed spacing along local x, y and z.
    CGrid(double x0, double x1, double y0, double y1, IDraw3DDevice::NormType normType, double sx, double sy,
          double sz, GridStyle style);
    // Polar grid with a fixed ring spacing and angle step (degrees).
    CGrid(double x0, double x1, double y0, double y1, IDraw3DDevice::NormType normType, double radialStep,
          double angleStep, GridStyle style);
    // Each grid owns its own copy of the coordinate system.
    CGrid(const CGrid& other);
    CGrid& operator=(const CGrid& other);
    virtual ~CGrid();

    // Keeps a copy of the coordinate system (null drops the present one).
    void SetCS(const CTransf3D* pTrans);
    // The ring spacing of a polar grid, otherwise the x spacing.
    double GetGridSpace() const;
    // The same after choosing an automatic spacing for the device.
    double GetGridSpace(IDraw3DDevice* pDev);
    void RefreshTo(IDraw3DDevice* pDev);

private:
    bool CalculateSpace(IDraw3DDevice* pDev);
    void AdjustProjectionMatrix(IDraw3DDevice* pDev);
    void RefreshLineGridTo(IDraw3DDevice* pDev);
    void RefreshPointGridTo(IDraw3DDevice* pDev);
    using GridDListMaker = bool (CGrid::*)(IDraw3DDevice*, vgl_DList*, vgl_DList*);
    // Builds the heavy and light lists with the maker of the grid's type and sends them to the device.
    void RefreshGridDLists(IDraw3DDevice* pDev, GridDListMaker polar, GridDListMaker rect, bool lightFirst);
    bool GetExtent(IDraw3DDevice* pDev, double& a, double& b, double& c, double& d) const;
    bool GetPolarExtent(IDraw3DDevice* pDev, double& inner, double& outer);
    bool GetRectGridLineDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light);
    bool GetRectGridPointDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light);
    bool GetPolarGridLineDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light);
    bool GetPolarGridPointDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light);
    // The plane's point seen at the device point (x, y); false when the ray runs parallel to the plane.
    bool DeviceToView(IDraw3DDevice* pDev, double x, double y, CPos3D_T<double>& hit) const;
    CPos3D_T<double> ToWCS(const CPos3D_T<double>& local) const;
    CPos3D_T<double> ToLCS(const CPos3D_T<double>& world) const;
    // The local point of an in-plane (u, v) pair, and the pair of a local point.
    CPos3D_T<double> FromUV(double u, double v) const;
    void ToUV(const CPos3D_T<double>& local, double& u, double& v) const;
    // Segments and points in (u, v), as world floats; false when clipping refuses them.
    bool SetPoint(double u, double v, bool clip, float out[3]) const;
    void SetVLine(double ua, double ub, double v, float out[2][3]) const;
    void SetHLine(double va, double vb, double u, float out[2][3]) const;
    bool SetPolarLine(double u1, double v1, double u2, double v2, bool clip, float out[2][3]) const;
    static bool PixelInsideView(double x, double y, const double quad[8]);
    static bool TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3);
    static double Min(double a, double b, double c, double d);
    static double Max(double a, double b, double c, double d);
    // The spacings along the in-plane axes u and v.
    double USpacing() const;
    double VSpacing() const;

    IDraw3DDevice::NormType m_normType;
    GridType m_gridType;
    GridStyle m_gridStyle;
    float m_lineColor[3] = {225.0f / 255.0f, 225.0f / 255.0f, 225.0f / 255.0f};
    float m_pointColor[3] = {0.0f, 0.0f, 0.0f};
    int m_nNumPixels;
    double m_spacing[3] = {0.0, 0.0, 0.0};
    double m_radialSpacing = 0.0;
    double m_angularSpacing = 0.0;
    double m_screenRect[4];
    double m_viewQuad[8] = {};
    bool m_isFixedSpacing;
    std::unique_ptr<CTransf3D> m_pTrans;
};
