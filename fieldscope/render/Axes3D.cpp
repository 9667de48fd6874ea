// The rectangular axes: length computation against the visible box, then the arrows and labels.
#include "fieldscope/render/Axes3D.h"

#include "fieldscope/render/AxesSupport.h"
#include "fieldscope/render/FieldscopeDefaults.h"

#include "platform/vki/ColorMap.h"
#include "platform/vki/Glyph.h"
#include "platform/vki/VisContext.h"
#include "platform/vki/Xfm.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kAxesFont = 2;
} // namespace

CAxes3D::CAxes3D(const AString& xLabel, const AString& yLabel, const AString& zLabel,
                 IDraw3DDevice::NormType norm, bool fixedLength, float length, bool modelUnits)
    : m_fixedLength(fixedLength), m_modelUnits(modelUnits), m_length(length), m_norm(norm) {
    // The labels are cut once here, so measuring and drawing later work on the same text.
    const int size = CFieldscopeDefaults::GetDefaults().GetAxes3DLabelSize();
    m_xLabel = axes_support::CutLabel(xLabel, size);
    m_yLabel = axes_support::CutLabel(yLabel, size);
    m_zLabel = axes_support::CutLabel(zLabel, size);
    Init();
}

CAxes3D::CAxes3D(IDraw3DDevice::NormType norm, bool fixedLength, float length, bool modelUnits)
    : CAxes3D(AString("X"), AString("Y"), AString("Z"), norm, fixedLength, length, modelUnits) {}

// The colours must be read from the defaults before the kit objects are built, because they are
// handed over there.
void CAxes3D::Init() {
    const CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    defaults.GetAxes3DColor(m_colors);
    vgl_MatIdentity(m_matrix);
    m_kit = std::make_unique<axes_support::GlyphObjects>(1, defaults.GetAxes3DLineWidth(), m_colors);
}

// Defined here because the header only declares GlyphObjects, and destroying the unique_ptr needs
// the complete type.
CAxes3D::~CAxes3D() = default;

void CAxes3D::SetAxesLength(float length, bool modelUnits) {
    m_length = length;
    m_modelUnits = modelUnits;
}

// Counts n cells and n - 1 gaps: 3 characters of width 8 with spacing 1 give 2 * 9 + 8 = 26
// pixels.
int CAxes3D::LabelPixelWidth(int characters, int charWidth, int charSpacing) {
    if (characters <= 0) return 0;
    return (characters - 1) * (charSpacing + charWidth) + charWidth;
}

float CAxes3D::InchLength(float inches, int windowPixels, float windowCm, float unitsPerPixel) {
    if (!(windowCm > 0) || windowPixels <= 0) return 0;
    // For 640 pixels over 20 cm this is floor(3.2) = 3 pixels per millimetre; 1 inch at 0.1 units
    // per pixel then gives 25.4 * 3 * 0.1 = 7.62. The negated comparisons here and above also turn
    // NaN away.
    const double k = std::floor(double(windowPixels) * 0.1 / double(windowCm));
    if (!(k >= 1) || !std::isfinite(k)) return 0;
    return float(double(inches) * 25.4 * k * double(unitsPerPixel));
}

// Tries the six faces in turn and takes the first one the ray points to whose hit point lies
// within the box's other two ranges. The length is the distance from the origin to that point.
// Both outputs are left untouched when the result is false.
bool CAxes3D::ExtendToScreen(const float origin[3], const float end[3], const float lo[3], const float hi[3],
                             float width, float right, float& length, float& labelPos) {
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = end[i] - origin[i];
    // Faces in order: low x, high x, low y, high y, low depth, high depth.
    for (int face = 0; face < 6; ++face) {
        const int a = face / 2;
        const bool low = face % 2 == 0;
        // A direction component of 0 skips both faces of that pair, so the division below never
        // has a zero divisor.
        if (low ? !(d[a] < 0) : !(d[a] > 0)) continue;
        const float plane = low ? lo[a] : hi[a];
        // An axis whose origin is already beyond the side it points to has no room on the screen.
        if (a < 2 && (low ? !(origin[a] > plane) : !(origin[a] < plane))) return false;
        const float s = (plane - origin[a]) / d[a];
        float p[3];
        // The coordinate on the face is set to the plane itself, which keeps rounding out of it.
        for (int i = 0; i < 3; ++i)
            p[i] = i == a ? plane : origin[i] + s * d[i];
        bool inside = true;
        for (int i = 0; i < 3; ++i)
            if (i != a && (p[i] < lo[i] || p[i] > hi[i])) inside = false;
        if (!inside) continue;
        length = std::sqrt((p[0] - origin[0]) * (p[0] - origin[0]) + (p[1] - origin[1]) * (p[1] - origin[1]) +
                           (p[2] - origin[2]) * (p[2] - origin[2]));
        // The text runs rightwards from its position, so it is shifted to stay inside the limits.
        // With limits -32 to 32, all labels 2 wide and the origin at 0, an X axis pointing right
        // ends at 31 and its label starts at 30, ending at 32. Pointing left, the label position
        // is 32 along the axis, so the text covers -32 to -30.
        if (face == 0)
            labelPos = length + 0.5f * width;
        else if (face == 1 || p[0] + width > right)
            labelPos = length - 0.5f * width;
        else
            labelPos = length;
        return true;
    }
    // The ray met no face within the other ranges, for example because the origin lies outside the
    // box in another direction.
    return false;
}

// Reads the font cell, projection and model transform current at the call, so the font must
// already be selected and the caller's frame already applied. Chooses between a fixed length, a
// share of the width in perspective, and a fit to the visible box in other projections.
bool CAxes3D::SetAxesLength(IDraw3DDevice* device) {
    vgl_DrawFun* df = device->GetDrawFun();
    float lim[6] = {0, 0, 0, 0, 0, 0};
    int32_t win[2] = {0, 0};
    df->GetFloat(VGL_PROJLIMITS, lim);
    df->GetInteger(VGL_WINDOWSIZE, win);
    // Cleared before the early returns, so a drawing that cannot be measured does not leave axes
    // marked visible from the one before.
    std::fill(m_visible, m_visible + 3, false);
    if (win[0] <= 0 || win[1] <= 0) return false;

    const float w = lim[1] - lim[0];
    // World units per pixel, which turns the font's pixel sizes into lengths comparable with the
    // projection limits.
    const float u = w / float(win[0]);
    int32_t cell[2] = {0, 0}, spacing = 0;
    df->GetInteger(VGL_CHARSIZE, cell);
    df->GetInteger(VGL_CHARSPACE, &spacing);
    const AString* labels[3] = {&m_xLabel, &m_yLabel, &m_zLabel};
    float widths[3];
    float widest = 0;
    for (int i = 0; i < 3; ++i) {
        widths[i] = float(LabelPixelWidth(int(labels[i]->size()), cell[0], spacing)) * u;
        widest = std::max(widest, widths[i]);
    }
    // Margins for the labels: half the widest one at the left and right, one and a half character
    // heights at the bottom and top.
    const float h = 0.5f * widest;
    const float t = 1.5f * float(cell[1]) * u;
    // Each branch below writes only the component along the axis, so the other two must be 0.
    for (auto& position : m_labelPos)
        std::fill(position, position + 3, 0.0f);

    int32_t projection = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &projection);
    if (m_fixedLength) {
        float cm[2] = {0, 0};
        df->GetFloat(VGL_WINDOWSIZECM, cm);
        const float length = m_modelUnits ? m_length : InchLength(m_length, win[0], cm[0], u);
        // Only a length in inches can fail here; one in model units is taken as given.
        if (!m_modelUnits && !(length > 0)) return false;
        for (int i = 0; i < 3; ++i) {
            m_visible[i] = true;
            m_lengths[i] = length;
            m_labelPos[i][i] = length + float(cell[0]) * u;
        }
        m_arrowSize[0] = 0.006f * w;
    } else if (projection == VGL_PROJ_PERSPEC) {
        // Perspective axes are not fitted to the window: at a width of 100 each is 65 long,
        // wherever the origin lies.
        const float a = 0.65f * w;
        for (int i = 0; i < 3; ++i) {
            m_visible[i] = true;
            m_lengths[i] = a;
            m_labelPos[i][i] = a - 0.25f * widest;
        }
        m_arrowSize[0] = 0.014f * a;
    } else {
        // Splits the model transform in two: r keeps only the rotation and tr only the
        // translation. Without scaling, distances along the axes are in view units, like the
        // projection limits.
        float m[16], r[16], tr[16];
        df->GetFloat(VGL_MODELVIEWMATRIX, m);
        vgl_XfmSetMatrix(m_kit->xfm, m);
        vgl_XfmPurge(m_kit->xfm, VGL_XFM_SCALING);
        vgl_XfmPurge(m_kit->xfm, VGL_XFM_TRANSLATION);
        vgl_XfmGetMatrix(m_kit->xfm, r);
        vgl_XfmSetMatrix(m_kit->xfm, m);
        vgl_XfmPurge(m_kit->xfm, VGL_XFM_SCALING);
        vgl_XfmPurge(m_kit->xfm, VGL_XFM_ROTATION);
        vgl_XfmGetMatrix(m_kit->xfm, tr);
        // The third coordinate is depth, the negated view z. The depth bounds lie equally far on
        // both sides of the origin, so the sign of an axis' depth component does not change its
        // length.
        const float origin[3] = {tr[12], tr[13], -tr[14]};
        const float lo[3] = {lim[0] + h, lim[2] + t, -tr[14] - 0.5f * w};
        const float hi[3] = {lim[1] - h, lim[3] - t, -tr[14] + 0.5f * w};
        for (int i = 0; i < 3; ++i) {
            const float end[3] = {r[4 * i] + origin[0], r[4 * i + 1] + origin[1], r[4 * i + 2] + origin[2]};
            float length = 0, labelPos = 0;
            m_visible[i] = ExtendToScreen(origin, end, lo, hi, widths[i], lim[1], length, labelPos);
            // A hidden axis keeps the length of an earlier drawing, so its visibility must be
            // checked before that length is used.
            if (m_visible[i]) {
                m_lengths[i] = length;
                m_labelPos[i][i] = labelPos;
            }
        }
        m_arrowSize[0] = 0.006f * w;
    }
    m_arrowSize[1] = 3.2f * m_arrowSize[0];
    return m_visible[0] || m_visible[1] || m_visible[2];
}

// The glyph is drawn along Z, so 90 degrees about Y turns it onto X and -90 about X onto Y; Z
// passes 0 for about and needs no turn. The label is drawn after the pop because its position is
// given in the unrotated frame.
void CAxes3D::DrawAxis(vgl_DrawFun* df, int axis, float angle, char about) {
    if (!m_visible[axis]) return;
    df->XfmPush();
    if (about) {
        vgl_XfmRotate(m_kit->xfm, angle, about);
        vgl_XfmGetMatrix(m_kit->xfm, m_matrix);
        df->XfmMult(m_matrix);
    }
    m_kit->context->colorIndex = axis;
    const float length = m_lengths[axis];
    vis_GlyphArrow2D(m_kit->glyph, m_start, length, m_arrowSize[0], m_arrowSize[1], length, 1, 1, 1, 0, 1);
    vis_GlyphArrow3D(m_kit->glyph, m_start, length, m_arrowSize[0], m_arrowSize[1], length, 1, 0, 1, 0, 1);
    df->XfmPop();
    df->Text(m_labelPos[axis], GetLabel(axis).ASCII().c_str());
}

void CAxes3D::RefreshTo(IDraw3DDevice* device) {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    // Selected before measuring, since label widths and margins come from the current font's cell.
    df->RasFontSelect(kAxesFont);
    // Leaves before anything is pushed, so the transform stacks stay balanced.
    if (!SetAxesLength(device)) return;
    vis_GlyphSetObject(m_kit->glyph, VGL_DRAWFUN, df);
    df->XfmPush();
    int32_t projection = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &projection);
    const bool ortho = projection == VGL_PROJ_ORTHO;
    // Automatic perspective axes and fixed lengths in model units keep the scaling: under a scale
    // of 2, a model length of 10 spans 20 view units.
    if ((ortho && !m_fixedLength) || (m_fixedLength && !m_modelUnits)) {
        // Lengths were measured in view units: drop the model's scaling.
        df->GetFloat(VGL_MODELVIEWMATRIX, m_matrix);
        vgl_XfmSetMatrix(m_kit->xfm, m_matrix);
        vgl_XfmPurge(m_kit->xfm, VGL_XFM_SCALING);
        vgl_XfmGetMatrix(m_kit->xfm, m_matrix);
        df->XfmLoad(m_matrix);
    }
    if (ortho) {
        // The tips may stand outside the depth range; widen it for the axes alone, so that what is drawn
        // after them keeps the depth mapping of what is already in the z-buffer.
        float lim[6] = {0, 0, 0, 0, 0, 0};
        df->GetFloat(VGL_PROJLIMITS, lim);
        // Read again because the scaling may just have been dropped, and the tips' depths must
        // match the transform they are drawn with.
        df->GetFloat(VGL_MODELVIEWMATRIX, m_matrix);
        float nearZ = lim[4], farZ = lim[5];
        for (int i = 0; i < 3; ++i) {
            if (!m_visible[i]) continue;
            // View depth of the tip: a length of 30 with a z component of 1 and a translation of
            // -20 gives -(30 - 20) = -10, which pulls a near limit of 1 down to -10.
            const float depth = -(m_lengths[i] * m_matrix[2 + 4 * i] + m_matrix[14]);
            nearZ = std::min(nearZ, depth);
            farZ = std::max(farZ, depth);
        }
        df->ProjPush();
        df->ProjOrtho(lim[0], lim[1], lim[2], lim[3], nearZ, farZ);
    }
    DrawAxis(df, 0, 90.0f, 'y');
    DrawAxis(df, 1, -90.0f, 'x');
    DrawAxis(df, 2, 0.0f, 0);
    if (ortho) df->ProjPop();
    df->XfmPop();
}

// Applies the frame on top of the current transform and then draws as usual, so measuring sees the
// moved origin and turned axes. The push and pop leave the caller's transform as it was.
void CAxes3D::RefreshTo(IDraw3DDevice* device, const CPos3D_T<double>& origin,
                        const CUnitVector3D_T<double>& zDir, const CUnitVector3D_T<double>& yDir) {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    const double z[3] = {zDir.x(), zDir.y(), zDir.z()}, y[3] = {yDir.x(), yDir.y(), yDir.z()};
    const double at[3] = {origin.x(), origin.y(), origin.z()};
    float frame[16];
    axes_support::FrameMatrixZY(z, y, at, frame);
    df->XfmPush();
    df->XfmMult(frame);
    RefreshTo(device);
    df->XfmPop();
}
