// The scene viewer control over an offscreen context.
#include "platform/glscene/GLSceneViewer.h"

namespace glscene {

namespace {
// Classic Windows system colours (COLORREF 0x00BBGGRR) by index; unknown indexes are black.
uint32_t SystemColor(uint32_t index) {
    static const uint32_t table[] = {
        0xC8C8C8, // 0 scroll bar
        0xA56E3A, // 1 desktop background
        0x6A240A, // 2 active caption
        0x808080, // 3 inactive caption
        0xC8D0D4, // 4 menu
        0xFFFFFF, // 5 window
        0x000000, // 6 window frame
        0x000000, // 7 menu text
        0x000000, // 8 window text
        0xFFFFFF, // 9 caption text
        0xC8D0D4, // 10 active border
        0xC8D0D4, // 11 inactive border
        0x808080, // 12 application workspace
        0x6A240A, // 13 highlight
        0xFFFFFF, // 14 highlight text
        0xC8D0D4, // 15 button face
        0x808080, // 16 button shadow
        0x808080, // 17 grey text
        0x000000, // 18 button text
        0xC8D0D4, // 19 inactive caption text
        0xFFFFFF, // 20 button highlight
    };
    return index < std::size(table) ? table[index] : 0;
}
} // namespace

TColorVector ResolveColor(int32_t color) {
    auto c = static_cast<uint32_t>(color);
    if ((c & 0xFF000000u) == 0xFF000000u) c = SystemColor(c & 0xFFu);
    return ColorFromWin(static_cast<int32_t>(c & 0x00FFFFFFu));
}

struct TGLSceneViewer::CurrentScope {
    explicit CurrentScope(GLContext& context) : Previous(GLContext::Current()) { context.MakeCurrent(); }
    ~CurrentScope() {
        if (Previous != nullptr)
            Previous->MakeCurrent();
        else
            GLContext::ReleaseCurrent();
    }
    GLContext* Previous;
};

TGLSceneViewer::TGLSceneViewer(int32_t width, int32_t height)
    : FContext(CreateSceneContext(std::max(width, 1), std::max(height, 1))) {
    FBuffer.SetSize(width, height);
    FBuffer.BeforeRender = [this] {
        if (BeforeRender) BeforeRender();
    };
    FBuffer.PostRender = [this] {
        if (PostRender) PostRender();
    };
    SetBackgroundColor(0);
}

TGLSceneViewer::~TGLSceneViewer() = default;

void TGLSceneViewer::SetSize(int32_t width, int32_t height) {
    FBuffer.SetSize(width, height);
    FContext->Resize(FBuffer.Width(), FBuffer.Height());
    Invalidate();
}

void TGLSceneViewer::SetCamera(TGLCamera* camera) {
    FBuffer.Camera = camera;
    Invalidate();
}

void TGLSceneViewer::SetBackgroundColor(int32_t color) {
    FBackgroundColor = color;
    FBuffer.BackgroundColor = ResolveColor(color);
    Invalidate();
}

void TGLSceneViewer::Render() {
    if (IsRendering()) return;
    CurrentScope current(*FContext);
    FInvalid = false;
    FBuffer.Render();
}

void TGLSceneViewer::Paint() {
    if (FInvalid) Render();
}

void TGLSceneViewer::Freeze() {
    CurrentScope current(*FContext);
    FBuffer.Freeze();
}

void TGLSceneViewer::Melt() {
    FBuffer.Melt();
    Invalidate();
}

TGLBitmap32 TGLSceneViewer::CreateSnapShot() {
    CurrentScope current(*FContext);
    return FBuffer.CreateSnapShot();
}

Picture TGLSceneViewer::Capture() {
    return FContext->ReadPixels();
}

std::vector<TGLBaseSceneObject*> TGLSceneViewer::GetPickedObjects(const TGLRect& rect, int32_t maxCount) {
    CurrentScope current(*FContext);
    return FBuffer.GetPickedObjects(rect, maxCount);
}

TGLBaseSceneObject* TGLSceneViewer::GetPickedObject(int32_t x, int32_t y) {
    CurrentScope current(*FContext);
    return FBuffer.GetPickedObject(x, y);
}

} // namespace glscene
