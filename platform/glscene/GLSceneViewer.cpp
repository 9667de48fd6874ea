// The scene viewer control: a windowed control with a wgl context that shares the scene's display lists.
#include "platform/glscene/GLSceneViewer.h"

#include <algorithm>

#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/Wgl.h"
#include "platform/win32/Window.h"

namespace glscene {

// Tested as unsigned because a system colour is negative as an int32_t. 0xFF00000F has the top
// byte FF, so index 15 is looked up with GetSysColor; 0x000000FF has not, and stays pure red.
// GetSysColor answers in the same 0x00BBGGRR order, so both cases share one conversion.
TColorVector ResolveColor(int32_t color) {
    auto c = static_cast<uint32_t>(color);
    if ((c & 0xFF000000u) == 0xFF000000u) c = GetSysColor(static_cast<int>(c & 0xFFu));
    return ColorFromWin(static_cast<int32_t>(c & 0x00FFFFFFu));
}

namespace {

// A function-local static, so the list exists by the time the first viewer registers, even during
// static initialisation. Its pointers are not owned: Init adds a viewer and the destructor removes
// it.
std::vector<TGLSceneViewer*>& LiveViewers() {
    static std::vector<TGLSceneViewer*> viewers;
    return viewers;
}

} // namespace

void InvalidateViewersOf(const TGLScene* scene) {
    // Walks a copy, because Invalidate is virtual and may lead to viewers being made or destroyed.
    // Each pointer is looked up in the live list before it is dereferenced.
    for (TGLSceneViewer* v : std::vector<TGLSceneViewer*>(LiveViewers()))
        if (std::find(LiveViewers().begin(), LiveViewers().end(), v) != LiveViewers().end() && v->Camera() &&
            v->Camera()->Scene() == scene)
            v->Invalidate();
}

// Renders through the window's rendering context while the window lives, straight into its GL context
// after that; whatever was current before comes back afterwards.
struct TGLSceneViewer::CurrentScope {
    explicit CurrentScope(TGLSceneViewer& viewer)
        : PreviousRC(wglGetCurrentContext()), PreviousDC(wglGetCurrentDC()), Previous(GLContext::Current()) {
        if (viewer.WindowAlive() && wglMakeCurrent(viewer.FDC, viewer.FRC)) return;
        viewer.FContext->MakeCurrent();
    }
    ~CurrentScope() {
        // The wgl context is put back only when it was really the GL context in use. If a
        // GLContext had been made current directly, the two differ and Previous is restored
        // instead.
        if (PreviousRC && win32::GLContextOf(PreviousRC) == Previous &&
            wglMakeCurrent(PreviousDC, PreviousRC))
            return;
        if (Previous != nullptr) {
            Previous->MakeCurrent();
        } else {
            wglMakeCurrent(nullptr, nullptr);
            GLContext::ReleaseCurrent();
        }
    }
    HGLRC PreviousRC;
    HDC PreviousDC;
    GLContext* Previous;
};

TGLSceneViewer::TGLSceneViewer(vcl::TComponent* AOwner) : vcl::TWinControl(AOwner) {
    Init();
    SetBounds(0, 0, 100, 100);
}

TGLSceneViewer::TGLSceneViewer(int32_t width, int32_t height, HWND parentWindow)
    : vcl::TWinControl(nullptr), FParentWindow(parentWindow) {
    Init();
    FVisible = parentWindow != nullptr;
    SetBounds(0, 0, std::max(width, 1), std::max(height, 1));
    // Comes last: the window is made at once from the visibility and bounds set above.
    HandleNeeded();
}

void TGLSceneViewer::Init() {
    LiveViewers().push_back(this);
    // The picture covers every pixel: nothing is erased before a paint.
    ControlStyle.Include(vcl::csOpaque);
    // The handler is read at each render, so one assigned after construction still takes effect.
    FBuffer.BeforeRender = [this] {
        if (BeforeRender) BeforeRender(this);
    };
    FBuffer.PostRender = [this] {
        if (PostRender) PostRender(this);
    };
    SetBackgroundColor(0);
}

TGLSceneViewer::~TGLSceneViewer() {
    // Leaves the list first, so that InvalidateViewersOf cannot reach a viewer that is half
    // destroyed.
    std::erase(LiveViewers(), this);
    if (FRC && wglGetCurrentContext() == FRC) wglMakeCurrent(nullptr, nullptr);
    // Destroyed here, while DestroyWnd still resolves to this class and gives the device context
    // back. The rendering context outlives the window and is deleted after it.
    DestroyHandle();
    if (FRC) wglDeleteContext(FRC);
    FRC = nullptr;
    FContext = nullptr;
}

void TGLSceneViewer::CreateParams(vcl::TCreateParams& params) {
    vcl::TWinControl::CreateParams(params);
    params.WinClassName = "TGLSceneViewer";
    // With CS_OWNDC the window keeps one device context for life, so FDC can be held between
    // paints along with its pixel format.
    params.ClassStyle = CS_OWNDC | CS_DBLCLKS;
    params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (!FParent && FParentWindow && IsWindow(FParentWindow)) {
        params.Style = (params.Style & ~WS_POPUP) | WS_CHILD;
        params.WndParent = FParentWindow;
    }
}

void TGLSceneViewer::CreateWnd() {
    vcl::TWinControl::CreateWnd();
    FDC = GetDC(FHandle);
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    // Each new window needs its own pixel format before a rendering context can be created for it
    // or made current on it. The context itself is created only the first time.
    const bool formatSet = SetPixelFormat(FDC, ChoosePixelFormat(FDC, &pfd), &pfd);
    if (formatSet && !FRC) {
        FRC = wglCreateContext(FDC);
        if (FRC) {
            FContext = win32::GLContextOf(FRC);
            // Display lists live in the scene's share group; sharing is fixed before anything is drawn.
            FContext->ShareListsWith(SceneShareContext());
        }
    }
    if (!formatSet || !FRC) {
        // The window is taken down before the throw, so a failed creation leaves no window without
        // a context behind.
        DestroyHandle();
        throw GLContextError("OpenGL: the viewer window has no rendering context", EGL_BAD_CONFIG);
    }
    const vcl::TRect client = ClientRect();
    FBuffer.SetSize(client.Width(), client.Height());
    Invalidate();
}

void TGLSceneViewer::DestroyWnd() {
    // Must precede the base call, since ReleaseDC needs the window handle to be still valid.
    ReleaseWindowDC();
    vcl::TWinControl::DestroyWnd();
}

void TGLSceneViewer::ReleaseWindowDC() {
    if (FDC && FHandle) ReleaseDC(FHandle, FDC);
    FDC = nullptr;
}

bool TGLSceneViewer::WindowAlive() const {
    return FHandle != nullptr && FDC != nullptr && IsWindow(FHandle);
}

void TGLSceneViewer::NeedContext() {
    if (!FRC) HandleNeeded();
    if (!FRC) throw GLContextError("OpenGL: the viewer has no rendering context", EGL_BAD_CONTEXT);
}

void TGLSceneViewer::WndProc(vcl::TMessage& m) {
    // Also covers a window destroyed from outside the control. Clearing FDC makes WindowAlive
    // false and a second release harmless.
    if (m.Msg == WM_DESTROY) ReleaseWindowDC();
    vcl::TWinControl::WndProc(m);
    if (m.Msg == WM_SIZE) {
        // The window system has resized the rendering context's buffer already.
        FBuffer.SetSize(LOWORD(static_cast<uintptr_t>(m.LParam)), HIWORD(static_cast<uintptr_t>(m.LParam)));
        Invalidate();
    }
}

void TGLSceneViewer::PaintWindow(HDC /*dc*/) {
    // Uncovered but unchanged: the last picture is still in the buffer and only needs showing again.
    if (FInvalid)
        Paint();
    else if (FRC && WindowAlive())
        SwapBuffers(FDC);
}

void TGLSceneViewer::Resize() {
    const vcl::TRect client = ClientRect();
    FBuffer.SetSize(client.Width(), client.Height());
    // Without a window nothing else resizes the context's buffer, so it is done here.
    if (!WindowAlive() && FContext) FContext->Resize(FBuffer.Width(), FBuffer.Height());
    Invalidate();
    vcl::TWinControl::Resize();
}

void TGLSceneViewer::SetSize(int32_t width, int32_t height) {
    SetClientSize(std::max(width, 1), std::max(height, 1));
    Invalidate();
}

void TGLSceneViewer::SetCamera(TGLCamera* camera) {
    FBuffer.Camera = camera;
    Invalidate();
}

void TGLSceneViewer::SetBackgroundColor(int32_t color) {
    FBackgroundColor = color;
    // A system colour is resolved at this moment, while FBackgroundColor keeps the value as given.
    FBuffer.BackgroundColor = ResolveColor(color);
    Invalidate();
}

void TGLSceneViewer::Invalidate() {
    // Set even without a window, so that a later Paint call still renders.
    FInvalid = true;
    if (WindowAlive()) InvalidateRect(FHandle, nullptr, FALSE);
}

void TGLSceneViewer::Render() {
    if (IsRendering()) return;
    NeedContext();
    CurrentScope current(*this);
    // Cleared after NeedContext, which may create the window and invalidate, and before drawing,
    // so that an Invalidate from a render handler still brings another paint.
    FInvalid = false;
    FBuffer.Render();
    if (WindowAlive()) SwapBuffers(FDC);
}

void TGLSceneViewer::Paint() {
    if (FInvalid) Render();
}

void TGLSceneViewer::Freeze() {
    NeedContext();
    CurrentScope current(*this);
    FBuffer.Freeze();
}

void TGLSceneViewer::Melt() {
    FBuffer.Melt();
    Invalidate();
}

TGLBitmap32 TGLSceneViewer::CreateSnapShot() {
    NeedContext();
    CurrentScope current(*this);
    return FBuffer.CreateSnapShot();
}

Picture TGLSceneViewer::Capture() {
    // Reads from the viewer's own context directly, so unlike CreateSnapShot it does not have to
    // make it current.
    return Context().ReadPixels();
}

GLContext& TGLSceneViewer::Context() {
    NeedContext();
    return *FContext;
}

std::vector<TGLBaseSceneObject*> TGLSceneViewer::GetPickedObjects(const TGLRect& rect, int32_t maxCount) {
    NeedContext();
    // Picking draws in selection mode and therefore needs the context current; nothing is swapped,
    // so the window keeps its picture.
    CurrentScope current(*this);
    return FBuffer.GetPickedObjects(rect, maxCount);
}

TGLBaseSceneObject* TGLSceneViewer::GetPickedObject(int32_t x, int32_t y) {
    NeedContext();
    CurrentScope current(*this);
    return FBuffer.GetPickedObject(x, y);
}

} // namespace glscene
