// The grid: the plane seen through the device rectangle, the automatic spacing, and the display lists of
// the rectangular and polar grids, heavy and light.
#include "fieldscope/render/Grid.h"

#include "fieldscope/render/VKIRenderContext.h"
#include "platform/vki/DList.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/Xfm.h"
#include "platform/zorvik/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {
const char* const kSource = "Grid";
// The devices check for an abandoned refresh every this many primitives of a grid list.
constexpr int kCheckInterval = 40;
// The most lines or points one list may hold; a view that would need more draws no grid.
constexpr double kMaxPrimitivesPerList = 1000000.0;
// Grid indices beyond this cannot be told apart as doubles (nor drawn at float precision).
constexpr double kMaxGridIndex = 1e15;

// Also turns away NaN and infinity. The list makers divide by the spacing, so each one passes this
// gate first.
bool IsUsableSpacing(double s) {
    return std::isfinite(s) && s > 0.0;
}

// How many of the whole numbers i0 ... i1 are multiples of 5 (negative ones included).
double MultiplesOf5(double i0, double i1) {
    if (i1 < i0) return 0;
    // For -7 ... 12 this is floor(2.4) - ceil(-1.4) + 1 = 2 + 1 + 1 = 4, the indices -5, 0, 5 and
    // 10.
    return std::floor(i1 / 5.0) - std::ceil(i0 / 5.0) + 1;
}

// Picks the heavy lines, rings and points. It works for negative indices too, since fmod(-10, 5)
// is -0.0 and compares equal to 0.
bool IsMultipleOf5(double index) {
    return std::fmod(index, 5.0) == 0.0;
}

// A kit drawing function recording into the list, with the list's colour and width or point size.
vgl_DrawFun* BeginListDrawing(vgl_DList* list, const float color[3]) {
    // The caller owns the returned drawing function and has to end it with vgl_DrawFunEnd; the
    // list itself stays with RefreshGridDLists.
    vgl_DrawFun* df = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, df);
    df->Color(color);
    return df;
}
} // namespace

// Automatic spacing: numPixels is the screen length that CalculateSpace turns into a round world
// length on each refresh. The angle step is never measured, so a polar grid uses the one given
// here.
CGrid::CGrid(double x0, double x1, double y0, double y1, GridType gridType, IDraw3DDevice::NormType normType,
             int numPixels, double angleStep, GridStyle style)
    : m_normType(normType), m_gridType(gridType), m_gridStyle(style), m_nNumPixels(numPixels),
      m_angularSpacing(angleStep), m_screenRect{x0, x1, y0, y1}, m_isFixedSpacing(false) {}

// Fixed rectangular spacing, one value per local axis. Nothing is measured, so the pixel count
// serves only as the base of the limit on lines per direction, 10 * m_nNumPixels.
CGrid::CGrid(double x0, double x1, double y0, double y1, IDraw3DDevice::NormType normType, double sx,
             double sy, double sz, GridStyle style)
    : m_normType(normType), m_gridType(kRectangular), m_gridStyle(style),
      m_nNumPixels(kMaxNumPixels), m_spacing{sx, sy, sz}, m_screenRect{x0, x1, y0, y1},
      m_isFixedSpacing(true) {}

CGrid::CGrid(double x0, double x1, double y0, double y1, IDraw3DDevice::NormType normType, double radialStep,
             double angleStep, GridStyle style)
    : m_normType(normType), m_gridType(kPolar), m_gridStyle(style), m_nNumPixels(kMaxNumPixels),
      m_radialSpacing(radialStep), m_angularSpacing(angleStep), m_screenRect{x0, x1, y0, y1},
      m_isFixedSpacing(true) {}

// The placement is cloned, so the two grids never share a transform and either may be changed or
// destroyed first.
CGrid::CGrid(const CGrid& other)
    : m_normType(other.m_normType), m_gridType(other.m_gridType), m_gridStyle(other.m_gridStyle),
      m_nNumPixels(other.m_nNumPixels), m_radialSpacing(other.m_radialSpacing),
      m_angularSpacing(other.m_angularSpacing), m_isFixedSpacing(other.m_isFixedSpacing),
      m_pTrans(other.m_pTrans ? std::make_unique<CTransf3D>(*other.m_pTrans) : nullptr) {
    std::copy(std::begin(other.m_lineColor), std::end(other.m_lineColor), m_lineColor);
    std::copy(std::begin(other.m_pointColor), std::end(other.m_pointColor), m_pointColor);
    std::copy(std::begin(other.m_spacing), std::end(other.m_spacing), m_spacing);
    std::copy(std::begin(other.m_screenRect), std::end(other.m_screenRect), m_screenRect);
    std::copy(std::begin(other.m_viewQuad), std::end(other.m_viewQuad), m_viewQuad);
}

CGrid& CGrid::operator=(const CGrid& other) {
    if (this == &other) return *this;
    // Cloning the transform may throw, so it happens in a temporary before any member changes.
    // What follows only copies plain values and moves the pointer, and a failed assignment leaves
    // this grid as it was.
    CGrid copy(other);
    m_normType = copy.m_normType;
    m_gridType = copy.m_gridType;
    m_gridStyle = copy.m_gridStyle;
    std::copy(std::begin(copy.m_lineColor), std::end(copy.m_lineColor), m_lineColor);
    std::copy(std::begin(copy.m_pointColor), std::end(copy.m_pointColor), m_pointColor);
    m_nNumPixels = copy.m_nNumPixels;
    std::copy(std::begin(copy.m_spacing), std::end(copy.m_spacing), m_spacing);
    m_radialSpacing = copy.m_radialSpacing;
    m_angularSpacing = copy.m_angularSpacing;
    std::copy(std::begin(copy.m_screenRect), std::end(copy.m_screenRect), m_screenRect);
    std::copy(std::begin(copy.m_viewQuad), std::end(copy.m_viewQuad), m_viewQuad);
    m_isFixedSpacing = copy.m_isFixedSpacing;
    m_pTrans = std::move(copy.m_pTrans);
    return *this;
}

CGrid::~CGrid() = default;

// Keeps its own copy, so the caller's transform need not outlive the call. Null removes the
// placement, and RefreshTo then draws nothing.
void CGrid::SetCS(const CTransf3D* pTrans) {
    m_pTrans = pTrans ? std::make_unique<CTransf3D>(*pTrans) : nullptr;
}

// A rectangular grid answers with its local x spacing. Automatic grids have the same spacing on
// all three axes; fixed ones may differ.
double CGrid::GetGridSpace() const {
    return m_gridType == kPolar ? m_radialSpacing : m_spacing[0];
}

// Measures again for the current view when the spacing is automatic. If the measurement fails, the
// answer is the spacing held before.
double CGrid::GetGridSpace(IDraw3DDevice* pDev) {
    if (!m_isFixedSpacing) CalculateSpace(pDev);
    return GetGridSpace();
}

// Draws the grid over the current view and needs SetCS beforehand. All early returns come before
// ProjPush, so the projection stack stays balanced. The projection is widened first and the style
// then chooses between lines and points, both of which go through RefreshGridDLists.
void CGrid::RefreshTo(IDraw3DDevice* pDev) {
    CORE_ASSERT_IN(kSource, pDev != NULL);
    CORE_ASSERT_IN(kSource, m_pTrans);
    if (!pDev || !m_pTrans) return;
    if (m_gridType != kRectangular && m_gridType != kPolar) return;
    vgl_DrawFun* df = pDev->GetDrawFun();
    if (!df) return;
    df->SetMode(VGL_ZBUFFER, 0);
    df->ProjPush();
    AdjustProjectionMatrix(pDev);
    if (m_gridStyle == kPoints)
        RefreshPointGridTo(pDev);
    else
        RefreshLineGridTo(pDev);
    df->ProjPop();
    // The 3D passes drawn after a decoration expect z-buffering on.
    df->SetMode(VGL_ZBUFFER, 1);
}

// Unprojects the two ends of a horizontal run of m_nNumPixels pixels and rounds their world
// distance to 1, 2 or 5 times a power of ten. On false the stored spacing is unchanged, and the
// caller draws no grid.
bool CGrid::CalculateSpace(IDraw3DDevice* pDev) {
    CORE_ASSERT_IN(kSource, m_nNumPixels > 0);
    CORE_ASSERT_IN(kSource, pDev != NULL);
    // Without a device or a screen length there is nothing to measure: no grid rather than a spacing of 0.
    if (m_nNumPixels <= 0 || !pDev) return false;
    vgl_DrawFun* df = pDev->GetDrawFun();
    if (!df) return false;

    // Without the rotation, screen x runs along world x and the measure is a plain world length.
    vgl_Xfm* xfm = vgl_XfmBegin();
    df->GetFloat(VGL_MODELVIEWMATRIX, xfm->m);
    vgl_XfmPurge(xfm, VGL_XFM_ROTATION);
    // Both Unproject calls must run between this push and the pop, while the matrix without
    // rotation is loaded; the pop gives the view back its own matrix.
    df->XfmPush();
    df->XfmLoad(xfm->m);
    vgl_XfmEnd(xfm);
    float ax, ay, az, bx, by, bz;
    pDev->Unproject(0, 0, 1, ax, ay, az);
    pDev->Unproject(float(m_nNumPixels), 0, 1, bx, by, bz);
    df->XfmPop();

    const double length = std::fabs(double(bx) - double(ax)) * pDev->CompareResolutionToScreen();
    if (!IsUsableSpacing(length)) return false;
    // p is the power of ten at or below the length and q the rounded leading part. A length of 34
    // gives p = 10, q = 3 and a spacing of 20; 37 gives q = 4 and 50; 96 gives q = 10 and 100.
    const double p = std::pow(10.0, std::floor(std::log10(length)));
    const double q = std::floor(length / p + 0.5);
    const double factor = q < 1.5 ? 1 : q < 3.5 ? 2 : q < 7.5 ? 5 : 10;
    const double spacing = factor * p;
    if (!IsUsableSpacing(spacing)) return false;
    if (m_gridType == kPolar)
        m_radialSpacing = spacing;
    else
        m_spacing[0] = m_spacing[1] = m_spacing[2] = spacing;
    return true;
}

// Moves the near and far planes of an orthographic view outwards until the visible piece of the
// grid plane fits between them; otherwise a tilted grid could be cut off in depth. Other
// projections, and views that miss the plane, stay as they are. RefreshTo undoes the change with
// ProjPop.
void CGrid::AdjustProjectionMatrix(IDraw3DDevice* pDev) {
    vgl_DrawFun* df = pDev->GetDrawFun();
    const double xs[4] = {m_screenRect[0], m_screenRect[1], m_screenRect[1], m_screenRect[0]};
    const double ys[4] = {m_screenRect[2], m_screenRect[2], m_screenRect[3], m_screenRect[3]};
    float m[16];
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    double zMin = 0, zMax = 0;
    for (int i = 0; i < 4; ++i) {
        CPos3D_T<double> p;
        if (!DeviceToView(pDev, xs[i], ys[i], p)) return;
        // The third row of the column-major modelview matrix, which gives the corner's depth in
        // eye space.
        const double z = m[2] * p.x() + m[6] * p.y() + m[10] * p.z() + m[14];
        zMin = i == 0 ? z : std::min(zMin, z);
        zMax = i == 0 ? z : std::max(zMax, z);
    }
    int32_t type = VGL_PROJ_PERSPEC;
    df->GetInteger(VGL_PROJTYPE, &type);
    if (type != VGL_PROJ_ORTHO) return;
    float left, right, bottom, top, nearZ, farZ;
    core_vki::GetProjectionLimits(left, right, bottom, top, nearZ, farZ, df);
    // The eye looks along negative z, so distances are negated depths. With near 1, far 100 and
    // depths from -150 to 5, the new limits are -5 and 150. The existing range is never narrowed.
    df->ProjOrtho(left, right, bottom, top, float(std::min(double(nearZ), -zMax)),
                  float(std::max(double(farZ), -zMin)));
}

// Common path of all four grid kinds: settle the spacing, let the maker for the grid type fill
// both lists, then play them in the order asked for. The spacing must come first because the
// makers read it. A maker that returns false has recorded nothing, and both lists are freed on
// either outcome.
void CGrid::RefreshGridDLists(IDraw3DDevice* pDev, GridDListMaker polar, GridDListMaker rect,
                              bool lightFirst) {
    vgl_DList* heavy = vgl_DListBegin();
    vgl_DList* light = vgl_DListBegin();
    if (m_isFixedSpacing || CalculateSpace(pDev)) {
        if ((this->*(m_gridType == kPolar ? polar : rect))(pDev, heavy, light)) {
            pDev->RefreshDList(lightFirst ? light : heavy, kCheckInterval);
            pDev->RefreshDList(lightFirst ? heavy : light, kCheckInterval);
        }
    }
    vgl_DListEnd(heavy);
    vgl_DListEnd(light);
}

void CGrid::RefreshLineGridTo(IDraw3DDevice* pDev) {
    RefreshGridDLists(pDev, &CGrid::GetPolarGridLineDList, &CGrid::GetRectGridLineDList, false);
}

void CGrid::RefreshPointGridTo(IDraw3DDevice* pDev) {
    RefreshGridDLists(pDev, &CGrid::GetPolarGridPointDList, &CGrid::GetRectGridPointDList, true);
}

// Finds the part of the grid plane the device rectangle covers, in local coordinates: a ... b is
// the range of v and c ... d the range of u. A tilted view gives a skewed quad, and the ranges are
// its bounding box.
bool CGrid::GetExtent(IDraw3DDevice* pDev, double& a, double& b, double& c, double& d) const {
    const double xs[4] = {m_screenRect[0], m_screenRect[1], m_screenRect[1], m_screenRect[0]};
    const double ys[4] = {m_screenRect[2], m_screenRect[2], m_screenRect[3], m_screenRect[3]};
    double us[4], vs[4];
    for (int i = 0; i < 4; ++i) {
        CPos3D_T<double> p;
        if (!DeviceToView(pDev, xs[i], ys[i], p)) return false;
        ToUV(ToLCS(p), us[i], vs[i]);
    }
    a = Min(vs[0], vs[1], vs[2], vs[3]);
    b = Max(vs[0], vs[1], vs[2], vs[3]);
    c = Min(us[0], us[1], us[2], us[3]);
    d = Max(us[0], us[1], us[2], us[3]);
    return true;
}

// Finds the range of radii the view needs. It also stores the view's corners in m_viewQuad, which
// the clipping in SetPoint reads, so it has to run before any clipped point is placed.
bool CGrid::GetPolarExtent(IDraw3DDevice* pDev, double& inner, double& outer) {
    const double xs[4] = {m_screenRect[0], m_screenRect[1], m_screenRect[1], m_screenRect[0]};
    const double ys[4] = {m_screenRect[2], m_screenRect[2], m_screenRect[3], m_screenRect[3]};
    for (int i = 0; i < 4; ++i) {
        CPos3D_T<double> p;
        if (!DeviceToView(pDev, xs[i], ys[i], p)) return false;
        ToUV(ToLCS(p), m_viewQuad[2 * i], m_viewQuad[2 * i + 1]);
    }
    double smallest = 0, farthest = 0;
    for (int i = 0; i < 4; ++i) {
        const double u = m_viewQuad[2 * i], v = m_viewQuad[2 * i + 1];
        const double near = std::min(std::fabs(u), std::fabs(v));
        smallest = i == 0 ? near : std::min(smallest, near);
        // The farthest point of the view from the origin is a corner: its distance, not its largest
        // coordinate, so that the rings reach every corner of the view.
        farthest = std::max(farthest, std::hypot(u, v));
    }
    outer = farthest;
    // With the origin in view the rings start at index 1, as a ring of radius 0 would be a single
    // point. Otherwise the smallest corner coordinate is used: corners (30, 40), (60, 40), (60,
    // 80) and (30, 80) give inner 30 and outer 100.
    inner = PixelInsideView(0, 0, m_viewQuad) ? m_radialSpacing : smallest;
    return true;
}

// Checks spacing, extent, index size and line count before recording anything, so a refusal leaves
// both lists empty.
bool CGrid::GetRectGridLineDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light) {
    const double su = USpacing(), sv = VSpacing();
    if (!IsUsableSpacing(su) || !IsUsableSpacing(sv)) return false;
    double a, b, c, d;
    if (!GetExtent(pDev, a, b, c, d)) return false;
    const double limit = 10.0 * m_nNumPixels;
    const double nu = std::trunc((d - c) / su + 1), nv = std::trunc((b - a) / sv + 1);
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(nu >= 1 && nu <= limit && nv >= 1 && nv <= limit)) return false;
    // Truncation is towards zero. A range of -12 ... 33 with spacing 10 gives the indices -1 ...
    // 3, and the crossing lines run from -10 to 30.
    const double iu = std::trunc(c / su), ju = std::trunc(d / su);
    const double iv = std::trunc(a / sv), jv = std::trunc(b / sv);
    if (!(std::max({std::fabs(iu), std::fabs(ju), std::fabs(iv), std::fabs(jv)}) <= kMaxGridIndex))
        return false;
    const double heavyCount = MultiplesOf5(iv, jv) + MultiplesOf5(iu, ju);
    const double lightCount = (jv - iv + 1) + (ju - iu + 1) - heavyCount;
    if (heavyCount > kMaxPrimitivesPerList || lightCount > kMaxPrimitivesPerList) return false;

    vgl_DrawFun* heavyDf = BeginListDrawing(heavy, m_lineColor);
    vgl_DrawFun* lightDf = BeginListDrawing(light, m_lineColor);
    heavyDf->LineWidth(2);
    lightDf->LineWidth(1);
    heavyDf->LineStyle(VGL_LINESTYLE_SOLID);
    lightDf->LineStyle(VGL_LINESTYLE_SOLID);
    const double c0 = iu * su, d0 = ju * su, a0 = iv * sv, b0 = jv * sv;
    float seg[2][3];
    // The index is a double holding a whole number; the kMaxGridIndex check keeps it where adding
    // 1 is still exact, so the loop ends. Multiplying by the spacing each time avoids the drift of
    // a running sum.
    for (double i = iv; i <= jv; ++i) {
        SetVLine(c0, d0, i * sv, seg);
        (IsMultipleOf5(i) ? heavyDf : lightDf)->PolyLine(VGL_LINESEGS, 2, seg);
    }
    for (double i = iu; i <= ju; ++i) {
        SetHLine(a0, b0, i * su, seg);
        (IsMultipleOf5(i) ? heavyDf : lightDf)->PolyLine(VGL_LINESEGS, 2, seg);
    }
    vgl_DrawFunEnd(heavyDf);
    vgl_DrawFunEnd(lightDf);
    return true;
}

// Records one point per crossing, with the same refusals as the line grid. A point is heavy only
// where both of its indices are multiples of 5, hence the product in the heavy count.
bool CGrid::GetRectGridPointDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light) {
    const double su = USpacing(), sv = VSpacing();
    if (!IsUsableSpacing(su) || !IsUsableSpacing(sv)) return false;
    double a, b, c, d;
    if (!GetExtent(pDev, a, b, c, d)) return false;
    const double limit = 10.0 * m_nNumPixels;
    const double nu = std::trunc((d - c) / su + 1), nv = std::trunc((b - a) / sv + 1);
    if (!(nu >= 1 && nu <= limit && nv >= 1 && nv <= limit)) return false;
    const double iu = std::trunc(c / su), iv = std::trunc(a / sv);
    if (!(std::max(std::fabs(iu) + nu, std::fabs(iv) + nv) <= kMaxGridIndex)) return false;
    // Each axis is bounded, the lattice is not: the lists' sizes are.
    const double heavyCount = MultiplesOf5(iu, iu + nu - 1) * MultiplesOf5(iv, iv + nv - 1);
    if (heavyCount > kMaxPrimitivesPerList || nu * nv - heavyCount > kMaxPrimitivesPerList) return false;

    vgl_DrawFun* heavyDf = BeginListDrawing(heavy, m_pointColor);
    vgl_DrawFun* lightDf = BeginListDrawing(light, m_pointColor);
    heavyDf->PointSize(2);
    lightDf->PointSize(1);
    float point[1][3];
    for (double row = 0; row < nv; ++row) {
        const double j = iv + row;
        for (double col = 0; col < nu; ++col) {
            const double i = iu + col;
            SetPoint(i * su, j * sv, false, point[0]);
            (IsMultipleOf5(i) && IsMultipleOf5(j) ? heavyDf : lightDf)->PolyPoint(1, point);
        }
    }
    vgl_DrawFunEnd(heavyDf);
    vgl_DrawFunEnd(lightDf);
    return true;
}

namespace {
// The rings and angles of a polar grid: ring indices k0 ... k1 - 1 (radius k * spacing) and n angles
// step apart from 0.
struct PolarLayout {
    // k1 is one past the last ring, and step is in radians although the grid keeps its angle step
    // in degrees.
    double k0 = 0, k1 = 0, n = 0, step = 0;
    double Rings() const { return k1 - k0; }
    double HeavyRings() const { return MultiplesOf5(k0, k1 - 1); }
};

// Turns the radii from GetPolarExtent into ring and angle counts; on false the layout is untouched
// and nothing may be drawn from it.
bool LayOutPolar(double inner, double outer, double spacing, double angleStep, int numPixels,
                 PolarLayout& layout) {
    if (!IsUsableSpacing(spacing) || !IsUsableSpacing(angleStep)) return false;
    // The 2 puts the last ring, k1 - 1, beyond the farthest corner. For radii 30 ... 100 and
    // spacing 10, k0 is 3 and k1 is 12, so the rings are 3 ... 11.
    const double k0 = std::trunc(inner / spacing), k1 = std::trunc(outer / spacing) + 2;
    // Enough steps to close the circle: 30 degrees gives 13 angles, the last falling on the first
    // again, and 50 degrees gives 8, which reach past 360.
    const double n = 1 - std::trunc(-360.0 / angleStep);
    if (!std::isfinite(k0) || !std::isfinite(k1) || !(std::fabs(k1) <= kMaxGridIndex)) return false;
    const double rings = std::trunc((k1 * spacing - k0 * spacing) / spacing) + 2;
    if (rings < 0 || rings > 10.0 * numPixels) return false;
    // The ring limit does not bound the chords per ring: the list sizes do.
    if (!(n >= 1 && n <= kMaxPrimitivesPerList)) return false;
    layout = {k0, k1, n, angleStep * std::numbers::pi / 180.0};
    return true;
}
} // namespace

// Each ring is drawn as straight chords, one per angle step, heavy on every fifth ring. The spokes
// are always light; they are the extra 1 in the light count.
bool CGrid::GetPolarGridLineDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light) {
    double inner, outer;
    if (!GetPolarExtent(pDev, inner, outer)) return false;
    PolarLayout g;
    if (!LayOutPolar(inner, outer, m_radialSpacing, m_angularSpacing, m_nNumPixels, g)) return false;
    const double heavyRings = g.HeavyRings();
    if (heavyRings * g.n > kMaxPrimitivesPerList ||
        (g.Rings() - heavyRings + 1) * g.n > kMaxPrimitivesPerList)
        return false;

    vgl_DrawFun* heavyDf = BeginListDrawing(heavy, m_lineColor);
    vgl_DrawFun* lightDf = BeginListDrawing(light, m_lineColor);
    heavyDf->LineWidth(2);
    lightDf->LineWidth(1);
    const double r1 = g.k1 * m_radialSpacing;
    float seg[2][3];
    for (double k = g.k0; k < g.k1; ++k) {
        const double r = k * m_radialSpacing;
        vgl_DrawFun* df = IsMultipleOf5(k) ? heavyDf : lightDf;
        for (double j = 0; j < g.n; ++j) {
            const double t0 = j * g.step, t1 = t0 + g.step;
            if (SetPolarLine(r * std::cos(t0), r * std::sin(t0), r * std::cos(t1), r * std::sin(t1), false,
                             seg))
                df->PolyLine(VGL_LINESEGS, 2, seg);
            // Spokes depend on the angle alone, so they are recorded during the first ring only.
            // Each runs from radius r1, beyond the last ring, to the origin.
            if (k == g.k0 && SetPolarLine(r1 * std::cos(t0), r1 * std::sin(t0), 0, 0, false, seg))
                lightDf->PolyLine(VGL_LINESEGS, 2, seg);
        }
    }
    vgl_DrawFunEnd(heavyDf);
    vgl_DrawFunEnd(lightDf);
    return true;
}

// Records a point where each ring meets each angle. Points outside the view are dropped, so the
// counts checked here are upper bounds.
bool CGrid::GetPolarGridPointDList(IDraw3DDevice* pDev, vgl_DList* heavy, vgl_DList* light) {
    double inner, outer;
    if (!GetPolarExtent(pDev, inner, outer)) return false;
    PolarLayout g;
    if (!LayOutPolar(inner, outer, m_radialSpacing, m_angularSpacing, m_nNumPixels, g)) return false;
    const double heavyRings = g.HeavyRings();
    if (heavyRings * g.n > kMaxPrimitivesPerList || (g.Rings() - heavyRings) * g.n > kMaxPrimitivesPerList)
        return false;

    vgl_DrawFun* heavyDf = BeginListDrawing(heavy, m_pointColor);
    vgl_DrawFun* lightDf = BeginListDrawing(light, m_pointColor);
    heavyDf->PointSize(2);
    lightDf->PointSize(1);
    float point[1][3];
    for (double k = g.k0; k < g.k1; ++k) {
        const double r = k * m_radialSpacing;
        vgl_DrawFun* df = IsMultipleOf5(k) ? heavyDf : lightDf;
        for (double j = 0; j < g.n; ++j) {
            const double t = j * g.step;
            if (SetPoint(r * std::cos(t), r * std::sin(t), true, point[0])) df->PolyPoint(1, point);
        }
    }
    vgl_DrawFunEnd(heavyDf);
    vgl_DrawFunEnd(lightDf);
    return true;
}

// Follows the view direction from a device point to the grid plane and returns the hit in world
// coordinates. For the plane z = 0, a point (3, 4, 10) and direction (0, 0, -1), t is 10 and the
// hit (3, 4, 0).
bool CGrid::DeviceToView(IDraw3DDevice* pDev, double x, double y, CPos3D_T<double>& hit) const {
    float px, py, pz, dx, dy, dz;
    pDev->Unproject(float(x), float(y), 1, px, py, pz);
    pDev->GetViewVector(dx, dy, dz);
    const auto& r = m_pTrans->Matrix();
    const int row = m_normType == IDraw3DDevice::kNormX ? 0 : m_normType == IDraw3DDevice::kNormY ? 1 : 2;
    const CVec3D_T<double> n(r[row][0], r[row][1], r[row][2]);
    const CVec3D_T<double> d(dx, dy, dz);
    const CPos3D_T<double> p(px, py, pz);
    const CVec3D_T<double>& o = m_pTrans->Translation();
    const double nd = n.Dot(d);
    // The view runs parallel to the plane, so there is no single crossing.
    if (nd == 0) return false;
    const double t = n.Dot(o - (p - CPos3D_T<double>())) / nd;
    if (!std::isfinite(t)) return false;
    CPos3D_T<double> local = ToLCS(p + d * t);
    // Rounding may leave the hit slightly off the plane; clearing the normal coordinate puts it
    // exactly on it.
    local[row] = 0;
    hit = ToWCS(local);
    return true;
}

CPos3D_T<double> CGrid::ToWCS(const CPos3D_T<double>& local) const {
    return m_pTrans->Transform(local);
}

// Takes the offset from the local origin and projects it on each matrix row. That undoes ToWCS
// only while the rows are perpendicular unit vectors.
CPos3D_T<double> CGrid::ToLCS(const CPos3D_T<double>& world) const {
    const auto& r = m_pTrans->Matrix();
    const CVec3D_T<double> q = world - (CPos3D_T<double>() + m_pTrans->Translation());
    double l[3];
    for (int i = 0; i < 3; ++i)
        l[i] = r[i][0] * q.x() + r[i][1] * q.y() + r[i][2] * q.z();
    return {l[0], l[1], l[2]};
}

// Places plane coordinates on the local axes in cyclic order: (y, z) for normal x, (z, x) for
// normal y, (x, y) for normal z. ToUV, USpacing and VSpacing must keep the same order, or spacings
// would land on the wrong axis.
CPos3D_T<double> CGrid::FromUV(double u, double v) const {
    switch (m_normType) {
    case IDraw3DDevice::kNormX:
        return {0, u, v};
    case IDraw3DDevice::kNormY:
        return {v, 0, u};
    default:
        return {u, v, 0};
    }
}

void CGrid::ToUV(const CPos3D_T<double>& local, double& u, double& v) const {
    switch (m_normType) {
    case IDraw3DDevice::kNormX:
        u = local.y(), v = local.z();
        break;
    case IDraw3DDevice::kNormY:
        u = local.z(), v = local.x();
        break;
    default:
        u = local.x(), v = local.y();
        break;
    }
}

double CGrid::USpacing() const {
    switch (m_normType) {
    case IDraw3DDevice::kNormX:
        return m_spacing[1];
    case IDraw3DDevice::kNormY:
        return m_spacing[2];
    default:
        return m_spacing[0];
    }
}

double CGrid::VSpacing() const {
    switch (m_normType) {
    case IDraw3DDevice::kNormX:
        return m_spacing[2];
    case IDraw3DDevice::kNormY:
        return m_spacing[0];
    default:
        return m_spacing[1];
    }
}

// Writes the world position of a plane point in float, as the kit takes it. When clipping drops
// the point, out is not written, so the caller must check the result.
bool CGrid::SetPoint(double u, double v, bool clip, float out[3]) const {
    if (clip && !PixelInsideView(u, v, m_viewQuad)) return false;
    const CPos3D_T<double> w = ToWCS(FromUV(u, v));
    for (int i = 0; i < 3; ++i)
        out[i] = float(w[i]);
    return true;
}

// A line of constant v, running along u; SetHLine is its counterpart at constant u.
void CGrid::SetVLine(double ua, double ub, double v, float out[2][3]) const {
    SetPoint(ua, v, false, out[0]);
    SetPoint(ub, v, false, out[1]);
}

void CGrid::SetHLine(double va, double vb, double u, float out[2][3]) const {
    SetPoint(u, va, false, out[0]);
    SetPoint(u, vb, false, out[1]);
}

// With clip set, a segment is dropped only when both ends are outside the view. One that is kept
// keeps its full length.
bool CGrid::SetPolarLine(double u1, double v1, double u2, double v2, bool clip, float out[2][3]) const {
    if (clip && !PixelInsideView(u1, v1, m_viewQuad) && !PixelInsideView(u2, v2, m_viewQuad)) return false;
    SetPoint(u1, v1, false, out[0]);
    SetPoint(u2, v2, false, out[1]);
    return true;
}

// A point is inside when it lies on the same side of all four edges. Comparing the sides with each
// other makes the test work for corners listed in either direction, which changes when the plane
// is seen from behind.
bool CGrid::PixelInsideView(double x, double y, const double quad[8]) {
    const bool s1 = TriangleArea(quad[0], quad[1], quad[2], quad[3], x, y);
    const bool s2 = TriangleArea(quad[2], quad[3], quad[4], quad[5], x, y);
    const bool s3 = TriangleArea(quad[4], quad[5], quad[6], quad[7], x, y);
    const bool s4 = TriangleArea(quad[6], quad[7], quad[0], quad[1], x, y);
    return s1 == s2 && s2 == s3 && s3 == s4;
}

// Tells the sign of the triangle's area, not its size: true for counterclockwise corners and for
// three points on one line. (0, 0), (1, 0), (0, 1) gives 0.5 and so true.
bool CGrid::TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3) {
    return 0.5 * ((y2 - y3) * x1 - (x2 - x3) * y1 + x2 * y3 - y2 * x3) >= 0;
}

double CGrid::Min(double a, double b, double c, double d) {
    return std::min(std::min(a, b), std::min(c, d));
}

double CGrid::Max(double a, double b, double c, double d) {
    return std::max(std::max(a, b), std::max(c, d));
}
