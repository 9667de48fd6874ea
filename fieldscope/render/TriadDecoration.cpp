// The triad in its own square, viewport and projection: drawn over the picture, z-buffering off.
#include "fieldscope/render/TriadDecoration.h"

#include "fieldscope/render/VKIRenderContext.h"

#include "platform/vki/Triad.h"
#include "platform/vki/VisContext.h"
#include "platform/vki/Xfm.h"

// Draws the axis triad by narrowing the viewport to the square picked by Square, loading an
// orthographic projection and a modelview reduced to its rotation, and then calling the kit's
// triad. The one-argument RefreshTo does the whole drawing; the other multiplies a frame onto the
// current transform and calls it. Projection, viewport and transform are pushed first and popped
// in reverse order, so the caller's view survives.
CTriad::CTriad(TriadType type) : m_type(type) {
    vgl_MatIdentity(m_matrix);
    m_kit.context->size = m_size;
}

void CTriad::Square(TriadType type, const int32_t v[4], int32_t s[4]) {
    const int32_t n = kSquare;
    switch (type) {
    case kLowerLeft:
        s[0] = v[0], s[1] = v[0] + n, s[2] = v[2], s[3] = v[2] + n;
        break;
    case kLowerRight:
        s[0] = v[1] - n, s[1] = v[1], s[2] = v[2], s[3] = v[2] + n;
        break;
    case kUpperRight:
        s[0] = v[1] - n, s[1] = v[1], s[2] = v[3] - n, s[3] = v[3];
        break;
    case kUpperLeft:
        s[0] = v[0], s[1] = v[0] + n, s[2] = v[3] - n, s[3] = v[3];
        break;
    default: {
        // Truncating after the halving keeps the side at 120 for an odd sum: bounds 10 and 651
        // centre on 330.5, and 270.5 to 390.5 becomes 270 to 390.
        const double cx = (v[0] + v[1]) / 2.0, cy = (v[2] + v[3]) / 2.0;
        s[0] = int32_t(cx - n / 2), s[1] = int32_t(cx + n / 2), s[2] = int32_t(cy - n / 2),
        s[3] = int32_t(cy + n / 2);
    }
    }
}

void CTriad::RefreshTo(IDraw3DDevice* device) {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    df->ProjPush();
    df->AttPush(VGL_ATT_VIEWPORT);
    {
        // Puts z-buffering and blending back as they were once the triad is drawn.
        VKIRenderContext state(df);
        if (df->GetMode(VGL_ZBUFFER)) state.Set_ZBuffering(false);
        state.Set_AlphaBlendedTransparency(true);

        m_size = 1.0f;
        // Must be read before Viewport below replaces it, since the square is placed within the
        // caller's viewport.
        df->GetInteger(VGL_VIEWPORT, m_viewport);
        int32_t square[4];
        Square(m_type, m_viewport, square);
        df->Viewport(square[0], square[1], square[2], square[3]);
        // Three units over 120 pixels make one unit 40 pixels, whatever the window's size.
        df->ProjOrtho(-1.5f, 1.5f, -1.5f, 1.5f, -2.0f, 2.0f);

        m_kit.context->vectorType = 1;
        vis_TriadSetObject(m_kit.triad, VGL_DRAWFUN, df);
        m_kit.context->size = m_size;
        vis_TriadSetObject(m_kit.triad, VIS_VISCONTEXT, m_kit.context);

        df->XfmPush();
        df->RasFontSelect(2);
        df->GetFloat(VGL_MODELVIEWMATRIX, m_matrix);
        vgl_XfmSetMatrix(m_kit.xfm, m_matrix);
        vgl_XfmPurge(m_kit.xfm, VGL_XFM_SCALING);
        vgl_XfmPurge(m_kit.xfm, VGL_XFM_TRANSLATION);
        vgl_XfmGetMatrix(m_kit.xfm, m_matrix);
        df->XfmLoad(m_matrix);
        vis_TriadDraw(m_kit.triad, 1, m_position, m_rotation);
        df->XfmPop();
    }
    df->AttPop();
    df->ProjPop();
}

void CTriad::RefreshTo(IDraw3DDevice* device, const CUnitVector3D_T<double>& zDir,
                       const CUnitVector3D_T<double>& yDir) {
    vgl_DrawFun* df = device ? device->GetDrawFun() : nullptr;
    if (!df) return;
    const double z[3] = {zDir.x(), zDir.y(), zDir.z()}, y[3] = {yDir.x(), yDir.y(), yDir.z()};
    const double origin[3] = {0, 0, 0};
    float frame[16];
    axes_support::FrameMatrixZY(z, y, origin, frame);
    df->XfmPush();
    // Multiplied, not loaded: the call below reads back view times frame, so the triad still turns
    // with the view.
    df->XfmMult(frame);
    RefreshTo(device);
    df->XfmPop();
}
