// Scope objects over a kit drawing function's matrices and viewport: each pushes on construction and pops
// on destruction, so drawing code can change them freely for its own span. They live on the stack and are
// never copied (a copy would pop twice).
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/Xfm.h"

// The model-view becomes this context's own transform: the identity (when asked to load it) and then
// the product of the context's multiplications alone, not of the matrix that was current before.
class VKIModelViewContext {
public:
    VKIModelViewContext(vgl_DrawFun* df, bool load);
    ~VKIModelViewContext();
    VKIModelViewContext(const VKIModelViewContext&) = delete;
    VKIModelViewContext& operator=(const VKIModelViewContext&) = delete;

    void MultTranslate(float x, float y, float z);
    void MultScale(float x, float y, float z);

private:
    // Multiplies the context's transform by the step and loads the product.
    void Mult(const vgl_Xfm& step);
    void LoadMatrix();

    vgl_DrawFun* m_pDf;
    vgl_Xfm* m_pXfm;
};

// Pushes the projection, and with the six limits also loads that orthographic projection.
class VKIOrthoTransformationContext {
public:
    VKIOrthoTransformationContext(vgl_DrawFun* df, float left, float right, float bottom, float top,
                                  float nearZ, float farZ);
    explicit VKIOrthoTransformationContext(vgl_DrawFun* df);
    ~VKIOrthoTransformationContext();
    VKIOrthoTransformationContext(const VKIOrthoTransformationContext&) = delete;
    VKIOrthoTransformationContext& operator=(const VKIOrthoTransformationContext&) = delete;

private:
    vgl_DrawFun* m_pDf;
};

// Pushes the viewport and sets it to the rectangle, whose y runs upward (its top is the larger y), or to
// the whole window. Without a drawing function it does nothing.
class VKIViewportContext {
public:
    VKIViewportContext(vgl_DrawFun* df, const CRect& viewport);
    explicit VKIViewportContext(vgl_DrawFun* df);
    ~VKIViewportContext();
    VKIViewportContext(const VKIViewportContext&) = delete;
    VKIViewportContext& operator=(const VKIViewportContext&) = delete;

    // The whole window: left 0, top the window height, right the window width, bottom 0. Leaves the
    // rectangle as it is without a drawing function.
    static void GetWindowViewport(CRect& viewport, const vgl_DrawFun* df);

private:
    void Push(const CRect& viewport);

    vgl_DrawFun* m_pDf;
};
