// The coordinate-system symbol: a kit triad in the symbol's frame, sized to the screen at every drawing.
#include "fieldscope/render/CoordSystemSymbol.h"

#include "fieldscope/render/VKIRenderContext.h"

#include "platform/vki/Triad.h"
#include "platform/vki/VisContext.h"
#include "platform/vki/Xfm.h"

const short CCSSymbol::kCSSize = 30;

CCSSymbol::Kit::Kit() {
    // The name stands beside the symbol; the axis letters would crowd it.
    vis_TriadSetParami(triad, 0, 0);
}

void CCSSymbol::SetOrigin(const CVec3D_T<double>& origin) {
    for (int i = 0; i < 3; ++i)
        m_origin[i] = float(origin[i]);
}

void CCSSymbol::SetRotation(const CUnitVector3D_T<double>& xDir, const CUnitVector3D_T<double>& yDir) {
    const CVec3D_T<double> z = xDir.Cross(yDir);
    for (int i = 0; i < 3; ++i) {
        m_axes[0][i] = float(xDir[i]);
        m_axes[1][i] = float(yDir[i]);
        m_axes[2][i] = float(z[i]);
    }
}

void CCSSymbol::RefreshTo(IDraw3DDevice* device) const {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    float lim[6] = {0, 0, 0, 0, 0, 0};
    int32_t win[2] = {0, 0};
    df->GetFloat(VGL_PROJLIMITS, lim);
    df->GetInteger(VGL_WINDOWSIZE, win);
    if (win[0] <= 0) return;
    m_size = float(kCSSize) * (lim[1] - lim[0]) / float(win[0]);
    m_kit.context->size = m_size;

    // Puts z-buffering and blending back as they were once the symbol is drawn.
    VKIRenderContext state(df);
    if (df->GetMode(VGL_ZBUFFER)) state.Set_ZBuffering(false);
    state.Set_AlphaBlendedTransparency(true);

    m_kit.context->vectorType = 1;
    vis_TriadSetObject(m_kit.triad, VGL_DRAWFUN, df);
    m_kit.context->size = m_size;
    vis_TriadSetObject(m_kit.triad, VIS_VISCONTEXT, m_kit.context);

    df->RasFontSelect(2);
    df->XfmPush();
    double axes[3][3], origin[3];
    for (int i = 0; i < 3; ++i) {
        origin[i] = m_origin[i];
        for (int axis = 0; axis < 3; ++axis)
            axes[axis][i] = m_axes[axis][i];
    }
    float m[16];
    axes_support::FrameMatrix(axes[0], axes[1], axes[2], origin, m);
    df->XfmMult(m);
    int32_t projection = VGL_PROJ_ORTHO;
    df->GetInteger(VGL_PROJTYPE, &projection);
    if (projection == VGL_PROJ_ORTHO) {
        // Without the model's scaling the size measured in view units stays kCSSize pixels.
        df->GetFloat(VGL_MODELVIEWMATRIX, m);
        vgl_XfmSetMatrix(m_kit.xfm, m);
        vgl_XfmPurge(m_kit.xfm, VGL_XFM_SCALING);
        vgl_XfmGetMatrix(m_kit.xfm, m);
        df->XfmLoad(m);
    }
    const float position[3] = {0, 0, 0};
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    vis_TriadDraw(m_kit.triad, 1, position, identity);
    df->Color(0, 0, 0);
    const float s = m_size / 3;
    const float at[3] = {s, s, s};
    df->Text(at, m_name.ASCII().c_str());
    df->XfmPop();
}
