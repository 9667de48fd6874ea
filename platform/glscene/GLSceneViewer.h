// The scene viewer control: a window that shows a scene through a camera. The drawing, read-back,
// unprojection and picking are TGLSceneBuffer's; the control adds the window (WM_PAINT renders, the size
// follows the window), a wgl context that shares the scene's display lists and swaps into the window's
// pixels, the Windows background colour, invalidation and the events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/glscene/GLSceneBuffer.h"
#include "platform/win32/WinTypes.h"

namespace glscene {

// A Windows colour as an RGB colour vector: 0x00BBGGRR as it stands, and a system colour (0xFF0000nn,
// system colour index nn) resolved to its current value.
TColorVector ResolveColor(int32_t color);

class TGLSceneViewer {
public:
    // Without a parent the viewer is a hidden top-level window whose client area is width x height; with
    // one it is a visible child at the parent's client origin.
    explicit TGLSceneViewer(int32_t width = 320, int32_t height = 240, HWND parent = nullptr);
    ~TGLSceneViewer();
    TGLSceneViewer(const TGLSceneViewer&) = delete;
    TGLSceneViewer& operator=(const TGLSceneViewer&) = delete;

    int32_t Width() const { return FBuffer.Width(); }
    int32_t Height() const { return FBuffer.Height(); }
    // Sizes the window's client area; the picture is lost and the view invalidated.
    void SetSize(int32_t width, int32_t height);
    // The viewer's window; null once the window has been destroyed (the viewer then renders offscreen).
    HWND Handle() const { return FWindow; }

    TGLCamera* Camera() const { return FBuffer.Camera; }
    void SetCamera(TGLCamera* camera);
    TGLSceneBuffer& Buffer() { return FBuffer; }

    // A Windows colour (see ResolveColor).
    int32_t BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(int32_t color);

    // Raised around every render; a render asked for from inside them is ignored.
    std::function<void()> BeforeRender;
    std::function<void()> PostRender;
    // Kept for callers that set them; an offscreen picture has no tearing and one buffer.
    bool VSync = false;
    bool DoubleBuffered = true;

    bool IsRendering() const { return FBuffer.Rendering(); }
    bool HasBuffer() const { return FContext != nullptr; }
    // Draws the view now (a frozen view keeps its picture) and swaps it into the window.
    void Render();
    // Asks for a render: the window is invalidated and its next WM_PAINT calls Paint.
    void Invalidate();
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

    GLContext& Context() { return *FContext; }
    HGLRC RenderingContext() const { return FRC; }

    // The window procedure of the viewer's window.
    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // Makes the context current for the scope and restores the previous one afterwards.
    struct CurrentScope;
    bool WindowAlive() const;
    void DropWindow();

    HWND FWindow = nullptr;
    HDC FDC = nullptr;
    HGLRC FRC = nullptr;
    GLContext* FContext = nullptr; // the rendering context's, owned by it
    TGLSceneBuffer FBuffer;
    int32_t FBackgroundColor = 0;
    bool FInvalid = true;
};

} // namespace glscene
