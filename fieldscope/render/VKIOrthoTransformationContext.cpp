// The matrix and viewport scope objects.
#include "fieldscope/render/VKIOrthoTransformationContext.h"

#include "platform/zorvik/Assert.h"

// Each object saves one piece of the drawing function's state when built and pops it when
// destroyed, so nested objects must end in reverse order. The model-view object gathers its steps
// in a matrix of its own and reloads the whole product after each one; the projection and viewport
// objects act once, in their constructors. The drawing function is borrowed and must outlive them,
// and a null one skips both push and pop.
VKIModelViewContext::VKIModelViewContext(vgl_DrawFun* df, bool load) : m_pDf(df), m_pXfm(vgl_XfmBegin()) {
    if (m_pDf) m_pDf->XfmPush();
    if (load) LoadMatrix();
}

VKIModelViewContext::~VKIModelViewContext() {
    if (m_pDf) m_pDf->XfmPop();
    vgl_XfmEnd(m_pXfm);
}

void VKIModelViewContext::MultTranslate(float x, float y, float z) {
    vgl_Xfm step;
    vgl_XfmTranslate(&step, x, y, z);
    Mult(step);
}

void VKIModelViewContext::MultScale(float x, float y, float z) {
    vgl_Xfm step;
    vgl_XfmScale(&step, x, y, z);
    Mult(step);
}

// Without a drawing function the product still accumulates; only the load is skipped.
void VKIModelViewContext::Mult(const vgl_Xfm& step) {
    vgl_XfmMult(m_pXfm, &step);
    LoadMatrix();
}

void VKIModelViewContext::LoadMatrix() {
    if (m_pDf) m_pDf->XfmLoad(m_pXfm->m);
}

VKIOrthoTransformationContext::VKIOrthoTransformationContext(vgl_DrawFun* df, float left, float right,
                                                             float bottom, float top, float nearZ, float farZ)
    : m_pDf(df) {
    CORE_ASSERT_IN("VKIOrthoTransformationContext", m_pDf);
    if (!m_pDf) return;
    m_pDf->ProjPush();
    m_pDf->ProjOrtho(left, right, bottom, top, nearZ, farZ);
}

VKIOrthoTransformationContext::VKIOrthoTransformationContext(vgl_DrawFun* df) : m_pDf(df) {
    CORE_ASSERT_IN("VKIOrthoTransformationContext", m_pDf);
    if (m_pDf) m_pDf->ProjPush();
}

VKIOrthoTransformationContext::~VKIOrthoTransformationContext() {
    // Pairs with the push in either constructor, since m_pDf never changes in between.
    if (m_pDf) m_pDf->ProjPop();
}

VKIViewportContext::VKIViewportContext(vgl_DrawFun* df, const CRect& viewport) : m_pDf(df) {
    Push(viewport);
}

VKIViewportContext::VKIViewportContext(vgl_DrawFun* df) : m_pDf(df) {
    CRect whole;
    // With a null df the rectangle stays unset, but Push then returns before reading it.
    GetWindowViewport(whole, df);
    Push(whole);
}

void VKIViewportContext::Push(const CRect& viewport) {
    if (!m_pDf) return;
    m_pDf->AttPush(VGL_ATT_VIEWPORT);
    // Viewport takes both x limits, then both y limits, unlike CRect's left, top, right, bottom.
    m_pDf->Viewport(viewport.left, viewport.right, viewport.bottom, viewport.top);
}

VKIViewportContext::~VKIViewportContext() {
    if (m_pDf) m_pDf->AttPop();
}

void VKIViewportContext::GetWindowViewport(CRect& viewport, const vgl_DrawFun* df) {
    if (!df) return;
    int32_t size[2] = {0, 0};
    // The kit's queries are not const; asking changes nothing.
    const_cast<vgl_DrawFun*>(df)->GetInteger(VGL_WINDOWSIZE, size);
    // An 800 by 600 window gives CRect(0, 600, 800, 0), which Push passes on as Viewport(0, 800,
    // 0, 600).
    viewport = CRect(0, size[1], size[0], 0);
}
