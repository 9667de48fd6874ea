// The scene viewer control: a windowed control of the class library that shows a scene through a camera.
// The drawing, read-back, unprojection and picking are TGLSceneBuffer's; the control adds the window (its
// paint renders, the picture follows the client size), a wgl context that shares the scene's display
// lists and swaps into the window's pixels, the Windows background colour, invalidation and the events.
// Parent, alignment, popup menu, cursor and the mouse, wheel and key handlers (with the shift state) are
// the class library's, so a viewport derives from this control and overrides them.
//
// The rendering context is made with the first window and kept for the control's life: a window made
// again later (a new parent) draws through the same context, and once the window is gone the control
// renders straight into the context's offscreen buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/glscene/GLSceneBuffer.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/WinTypes.h"

namespace glscene {

// A Windows colour as an RGB colour vector: 0x00BBGGRR as it stands, and a system colour (0xFF0000nn,
// system colour index nn) resolved to its current value.
TColorVector ResolveColor(int32_t color);

// Invalidates every live viewer whose camera belongs to the scene.
void InvalidateViewersOf(const TGLScene* scene);

class TGLSceneViewer : public vcl::TWinControl {
public:
    // A control of 100 x 100 pixels; its window is made when its parent's is (or when it first renders).
    explicit TGLSceneViewer(vcl::TComponent* AOwner);
    // A control without owner whose window is made at once: without a parent window a hidden top-level
    // window whose client area is width x height, with one a visible child at the parent's client origin.
    explicit TGLSceneViewer(int32_t width = 320, int32_t height = 240, HWND parentWindow = nullptr);
    ~TGLSceneViewer() override;

    // Sizes the client area; the picture is lost and the view invalidated.
    void SetSize(int32_t width, int32_t height);

    TGLCamera* Camera() const { return FBuffer.Camera; }
    void SetCamera(TGLCamera* camera);
    TGLSceneBuffer& Buffer() { return FBuffer; }

    // A Windows colour (see ResolveColor).
    int32_t BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(int32_t color);

    // Raised around every render; a render asked for from inside them is ignored.
    vcl::TNotifyEvent BeforeRender;
    vcl::TNotifyEvent PostRender;
    // Kept for callers that set them; an offscreen picture has no tearing and one buffer.
    bool VSync = false;
    bool DoubleBuffered = true;

    bool IsRendering() const { return FBuffer.Rendering(); }
    bool HasBuffer() const { return FRC != nullptr; }
    // Draws the view now (a frozen view keeps its picture) and swaps it into the window.
    void Render();
    // Asks for a render: the window is invalidated and its next paint renders.
    void Invalidate() override;
    bool Invalidated() const { return FInvalid; }
    // Renders when a render was asked for.
    void Paint();
    void Freeze();
    void Melt();
    bool Frozen() const { return FBuffer.Frozen(); }

    TGLBitmap32 CreateSnapShot();
    // The picture the control shows, read from its context.
    Picture Capture();
    TVector3 ScreenToWorld(int32_t x, int32_t y) const { return FBuffer.ScreenToWorld(x, y); }
    std::vector<TGLBaseSceneObject*> GetPickedObjects(const TGLRect& rect, int32_t maxCount = 64);
    TGLBaseSceneObject* GetPickedObject(int32_t x, int32_t y);

    // The offscreen context behind the rendering context (made with the window when needed).
    GLContext& Context();
    HGLRC RenderingContext() const { return FRC; }

    void WndProc(vcl::TMessage& message) override;

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC dc) override;
    void Resize() override;

private:
    // Makes the context current for the scope and restores the previous one afterwards.
    struct CurrentScope;
    void Init();
    bool WindowAlive() const;
    void ReleaseWindowDC();
    // A rendering context exists afterwards (the window is made for it when there is none yet).
    void NeedContext();

    HWND FParentWindow = nullptr; // a window of the window system that is not a control
    HDC FDC = nullptr;
    HGLRC FRC = nullptr;
    GLContext* FContext = nullptr; // the rendering context's, owned by it
    TGLSceneBuffer FBuffer;
    int32_t FBackgroundColor = 0;
    bool FInvalid = true;
};

} // namespace glscene
