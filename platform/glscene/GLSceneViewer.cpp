// The scene viewer control: a window with a wgl context that shares the scene's display lists.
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

namespace {

constexpr const char* ViewerClass = "TGLSceneViewer";

// The class goes with the window system, which tests may reset; it is registered again when missing.
void RegisterViewerClass() {
    WNDCLASSEX existing;
    if (GetClassInfoEx(nullptr, ViewerClass, &existing)) return;
    WNDCLASSEX wc;
    wc.style = CS_OWNDC;
    wc.lpszClassName = ViewerClass;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_NCCREATE) {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* viewer = reinterpret_cast<TGLSceneViewer*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (!viewer) return DefWindowProc(hwnd, msg, wParam, lParam);
        return viewer->HandleMessage(hwnd, msg, wParam, lParam);
    };
    RegisterClassEx(&wc);
}

} // namespace

TColorVector ResolveColor(int32_t color) {
    auto c = static_cast<uint32_t>(color);
    if ((c & 0xFF000000u) == 0xFF000000u) c = GetSysColor(static_cast<int>(c & 0xFFu));
    return ColorFromWin(static_cast<int32_t>(c & 0x00FFFFFFu));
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

TGLSceneViewer::TGLSceneViewer(int32_t width, int32_t height, HWND parent) {
    RegisterViewerClass();
    FBuffer.SetSize(width, height);
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS : WS_POPUP;
    FWindow = CreateWindowEx(0, ViewerClass, "", style, 0, 0, FBuffer.Width(), FBuffer.Height(), parent,
                             nullptr, nullptr, this);
    if (!FWindow) throw GLContextError("OpenGL: the viewer window cannot be created", EGL_BAD_NATIVE_WINDOW);
    FDC = GetDC(FWindow);
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    if (!SetPixelFormat(FDC, ChoosePixelFormat(FDC, &pfd), &pfd) || !(FRC = wglCreateContext(FDC))) {
        DestroyWindow(FWindow);
        throw GLContextError("OpenGL: the viewer window has no rendering context", EGL_BAD_CONFIG);
    }
    FContext = win32::GLContextOf(FRC);
    // Display lists live in the scene's share group; sharing is fixed before anything is drawn.
    FContext->ShareListsWith(SceneShareContext());
    FBuffer.BeforeRender = [this] {
        if (BeforeRender) BeforeRender();
    };
    FBuffer.PostRender = [this] {
        if (PostRender) PostRender();
    };
    SetBackgroundColor(0);
}

TGLSceneViewer::~TGLSceneViewer() {
    if (FRC && wglGetCurrentContext() == FRC) wglMakeCurrent(nullptr, nullptr);
    if (FRC) wglDeleteContext(FRC);
    const HWND window = WindowAlive() ? FWindow : nullptr;
    DropWindow();
    if (window) {
        SetWindowLongPtr(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

bool TGLSceneViewer::WindowAlive() const {
    return FWindow != nullptr && IsWindow(FWindow);
}

void TGLSceneViewer::DropWindow() {
    if (FDC) ReleaseDC(FWindow, FDC);
    FDC = nullptr;
    FWindow = nullptr;
}

LRESULT TGLSceneViewer::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // the picture covers the whole client area
    case WM_SIZE:
        FBuffer.SetSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        Invalidate();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        // Uncovered but unchanged: the last picture is still in the buffer and only needs showing again.
        if (FInvalid)
            Paint();
        else if (FRC)
            SwapBuffers(FDC);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        DropWindow();
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void TGLSceneViewer::SetSize(int32_t width, int32_t height) {
    if (WindowAlive()) {
        // WM_SIZE brings the new size to the buffer; the window system resizes the framebuffer.
        RECT r{0, 0, std::max(width, 1), std::max(height, 1)};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLong(FWindow, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLong(FWindow, GWL_EXSTYLE)));
        SetWindowPos(FWindow, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        FBuffer.SetSize(width, height);
        FContext->Resize(FBuffer.Width(), FBuffer.Height());
    }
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

void TGLSceneViewer::Invalidate() {
    FInvalid = true;
    if (WindowAlive()) InvalidateRect(FWindow, nullptr, FALSE);
}

void TGLSceneViewer::Render() {
    if (IsRendering()) return;
    CurrentScope current(*this);
    FInvalid = false;
    FBuffer.Render();
    if (WindowAlive()) SwapBuffers(FDC);
}

void TGLSceneViewer::Paint() {
    if (FInvalid) Render();
}

void TGLSceneViewer::Freeze() {
    CurrentScope current(*this);
    FBuffer.Freeze();
}

void TGLSceneViewer::Melt() {
    FBuffer.Melt();
    Invalidate();
}

TGLBitmap32 TGLSceneViewer::CreateSnapShot() {
    CurrentScope current(*this);
    return FBuffer.CreateSnapShot();
}

Picture TGLSceneViewer::Capture() {
    return FContext->ReadPixels();
}

std::vector<TGLBaseSceneObject*> TGLSceneViewer::GetPickedObjects(const TGLRect& rect, int32_t maxCount) {
    CurrentScope current(*this);
    return FBuffer.GetPickedObjects(rect, maxCount);
}

TGLBaseSceneObject* TGLSceneViewer::GetPickedObject(int32_t x, int32_t y) {
    CurrentScope current(*this);
    return FBuffer.GetPickedObject(x, y);
}

} // namespace glscene
