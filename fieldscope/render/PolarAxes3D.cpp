// The polar axes: three axis arrows with their letters, two angle arrows with the caller's labels.
#include "fieldscope/render/PolarAxes3D.h"

#include "fieldscope/render/AxesSupport.h"
#include "fieldscope/render/FieldscopeDefaults.h"

#include "platform/vki/ColorMap.h"
#include "platform/vki/Glyph.h"
#include "platform/vki/VisContext.h"
#include "platform/vki/Xfm.h"

#include <algorithm>

// Draws three long arrows with letters and two short labelled ones around an origin. Both
// constructors run Init, which can hand m_colors to the kit because the member initialisers have
// already run. RefreshTo then does the drawing: InitArrow derives the sizes and text points from
// m_length, and DrawArrow runs five times inside one pushed transform. The arrows take their
// colour from the kit's map through the context's index, the texts from the drawing function's
// current colour.
CPolarAxes3D::CPolarAxes3D() {
    Init();
}

CPolarAxes3D::CPolarAxes3D(const float* origin, float length) : m_length(length) {
    if (origin) std::copy(origin, origin + 3, m_origin);
    Init();
}

void CPolarAxes3D::Init() {
    vgl_MatIdentity(m_matrix);
    m_kit = std::make_unique<axes_support::GlyphObjects>(2, 1, m_colors);
}

CPolarAxes3D::~CPolarAxes3D() = default;

void CPolarAxes3D::InitArrow() {
    const float l = m_length;
    // The letters stand just past the arrow tips: 0.2 of the head length 0.11 L is 0.022 L, so
    // with L = 20 they are at 20.44.
    const float e = l + 0.2f * 0.11f * l;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            m_letterPos[axis][i] = axis == i ? e : 0.0f;
    m_angleOffset = 0.8f * l;
    m_angleLength = 0.14f * l;
    m_axisHeads[0] = 0.022f * l;
    m_axisHeads[1] = 0.11f * l;
    m_angleHeads[0] = 0.011f * l;
    m_angleHeads[1] = 0.055f * l;
    const float first[3] = {m_angleOffset, 0.168f * l, 0}, second[3] = {0.168f * l, 0, m_angleOffset};
    std::copy(first, first + 3, m_anglePos[0]);
    std::copy(second, second + 3, m_anglePos[1]);
}

// The glyph runs along +Z from (0, 0, 0), so about 'y' by 90 turns it to +X, about 'x' by -90 to
// +Y, and about 0 leaves it on Z.
void CPolarAxes3D::DrawArrow(vgl_DrawFun* df, const float offset[3], float angle, char about, int colorIndex,
                             float length, const float heads[2]) {
    df->XfmPush();
    if (offset) {
        vgl_XfmTranslate(m_kit->xfm, offset[0], offset[1], offset[2]);
        vgl_XfmGetMatrix(m_kit->xfm, m_matrix);
        df->XfmMult(m_matrix);
    }
    // Rotating after the translation turns the arrow about its own start; the other order would
    // swing the offset on Z over to X.
    if (about) {
        vgl_XfmRotate(m_kit->xfm, angle, about);
        vgl_XfmGetMatrix(m_kit->xfm, m_matrix);
        df->XfmMult(m_matrix);
    }
    m_kit->context->colorIndex = colorIndex;
    const float start[3] = {0, 0, 0};
    vis_GlyphArrow3D(m_kit->glyph, start, length, heads[0], heads[1], length, 1, 1, 1, 0, 1);
    df->XfmPop();
}

void CPolarAxes3D::RefreshTo(IDraw3DDevice* device, AString firstLabel, AString secondLabel) {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    InitArrow();
    // Set on each drawing, so one object can draw on several devices in turn.
    vis_GlyphSetObject(m_kit->glyph, VGL_DRAWFUN, df);
    df->RasFontSelect(2);
    df->XfmPush();
    vgl_XfmTranslate(m_kit->xfm, m_origin[0], m_origin[1], m_origin[2]);
    vgl_XfmGetMatrix(m_kit->xfm, m_matrix);
    df->XfmMult(m_matrix);

    static const char* const letters[3] = {"X", "Y", "Z"};
    const float angles[3] = {90.0f, -90.0f, 0.0f};
    const char abouts[3] = {'y', 'x', 0};
    for (int axis = 0; axis < 3; ++axis) {
        df->Color(m_colors[axis]);
        df->Text(m_letterPos[axis], letters[axis]);
        DrawArrow(df, nullptr, angles[axis], abouts[axis], axis, m_length, m_axisHeads);
    }

    const int size = CFieldscopeDefaults::GetDefaults().GetAxes3DLabelSize();
    firstLabel = axes_support::CutLabel(firstLabel, size);
    secondLabel = axes_support::CutLabel(secondLabel, size);
    df->Color(m_colors[3]);
    df->RasFontSelect(1);
    df->Text(m_anglePos[0], firstLabel.ASCII().c_str());
    df->Text(m_anglePos[1], secondLabel.ASCII().c_str());

    const float onX[3] = {m_angleOffset, 0, 0}, onZ[3] = {0, 0, m_angleOffset};
    // Starts at 0.8 L on X and grows towards +Y to 0.14 L, short of its label at 0.168 L.
    DrawArrow(df, onX, -90.0f, 'x', 0, m_angleLength, m_angleHeads);
    DrawArrow(df, onZ, 90.0f, 'y', 2, m_angleLength, m_angleHeads);
    df->XfmPop();
}
