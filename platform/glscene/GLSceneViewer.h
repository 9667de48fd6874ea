// The scene viewer control: a view of a scene through a camera, with its own OpenGL context and picture.
// The drawing, read-back, unprojection and picking are TGLSceneBuffer's; the control adds the context, the
// size, the Windows background colour, invalidation and the events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/glscene/GLSceneBuffer.h"

namespace glscene {

// A Windows colour as an RGB colour vector: 0x00BBGGRR as it stands, and a system colour (0xFF0000nn,
// system colour index nn) resolved to its current value.
TColorVector ResolveColor(int32_t color);

class TGLSceneViewer {
public:
    explicit TGLSceneViewer(int32_t width = 320, int32_t height = 240);
    ~TGLSceneViewer();
    TGLSceneViewer(const TGLSceneViewer&) = delete;
    TGLSceneViewer& operator=(const TGLSceneViewer&) = delete;

    int32_t Width() const { return FBuffer.Width(); }
    int32_t Height() const { return FBuffer.Height(); }
    // The picture is lost and the view invalidated.
    void SetSize(int32_t width, int32_t height);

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
    // Draws the view now (a frozen view keeps its picture).
    void Render();
    // Asks for a render; Paint does it when one was asked for.
    void Invalidate() { FInvalid = true; }
    bool Invalidated() const { return FInvalid; }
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

private:
    // Makes the context current for the scope and restores the previous one afterwards.
    struct CurrentScope;

    std::unique_ptr<GLContext> FContext;
    TGLSceneBuffer FBuffer;
    int32_t FBackgroundColor = 0;
    bool FInvalid = true;
};

} // namespace glscene
