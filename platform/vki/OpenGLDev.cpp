// The on-window OpenGL device over the window system's wgl layer and window device contexts.
#include "platform/vki/OpenGLDev.h"

#include "platform/vki/Error.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Wgl.h"
#include "platform/win32/Window.h"

namespace {
// One flag for all devices. Only SetWindow reads it, so clearing it stops new connections while
// devices that already have a context go on drawing.
bool Connected = false;
} // namespace

vgl_OpenGLDev::vgl_OpenGLDev() = default;

vgl_OpenGLDev::~vgl_OpenGLDev() {
    Disconnect();
}

void vgl_OpenGLDev::Disconnect() {
    // Every handle is tested and then nulled, so this also serves a half-finished SetWindow and
    // may run twice. The context goes before the device context it was made on.
    if (FContext) {
        if (wglGetCurrentContext() == FContext) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(FContext);
    }
    if (FDc) ReleaseDC(FHwnd, FDc);
    FHwnd = nullptr;
    FDc = nullptr;
    FContext = nullptr;
    FWidth = FHeight = 0;
    ResetViewport();
}

void vgl_OpenGLDev::SetWindow(void* handle) {
    static const char* const function = "vgl_DrawFunSetWindow";
    // The old window is let go first, so each failure below leaves the device without one. A null
    // handle stops after this with the old errors cleared.
    Disconnect();
    ClearLastError();
    if (!handle) return;
    if (!Connected) {
        Raise(function, VUT_EOPERATION, "the OpenGL layer is not connected to the window system");
        return;
    }
    HWND hwnd = static_cast<HWND>(handle);
    if (!IsWindow(hwnd) || !(FDc = GetDC(hwnd))) {
        FDc = nullptr;
        Raise(function, VUT_EVALUE, "not a window");
        return;
    }
    // Stored before the steps that can fail, because Disconnect needs the window handle to release
    // FDc.
    FHwnd = hwnd;
    PIXELFORMATDESCRIPTOR want;
    want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    want.iPixelType = PFD_TYPE_RGBA;
    want.cColorBits = 24;
    want.cDepthBits = 24;
    const int format = ChoosePixelFormat(FDc, &want);
    if (format == 0 || !SetPixelFormat(FDc, format, &want)) {
        Disconnect();
        Raise(function, VUT_EOPERATION, "the window takes no OpenGL pixel format");
        return;
    }
    FContext = wglCreateContext(FDc);
    if (!FContext || !wglMakeCurrent(FDc, FContext)) {
        Disconnect();
        Raise(function, VUT_EMEMORY, "no OpenGL context for the window");
        return;
    }
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    RECT client;
    GetClientRect(FHwnd, &client);
    FWidth = client.right;
    FHeight = client.bottom;
    // Texture names mean something only in the context that made them, and this context is new.
    // The size above has to be stored before the viewport is reset, and the viewport reset before
    // the state is sent to the context.
    ForgetTextureNames();
    ResetViewport();
    ApplyAll();
    SelectEyeBuffer();
}

void vgl_OpenGLDev::SelectEyeBuffer() {
    // The left eye is chosen only when the visual has the stereo flag and VGL_LEFTBUFFER is on.
    // Whatever changes one of these, or the context, calls this again; without a context there is
    // nothing to select yet.
    GLContext* gl = win32::GLContextOf(FContext);
    if (!gl) return;
    const bool left = (FVisual & VGL_VISUAL_STEREO) != 0 && vgl_GLDraw::GetMode(VGL_LEFTBUFFER) != 0;
    // A buffer that cannot be made becomes a kit error here instead of an exception running
    // through the drawing calls.
    try {
        gl->SelectSecondBuffer(left);
    } catch (const GLContextError&) {
        Raise("vgl_DrawFunSetMode", VUT_EMEMORY, "no left-eye buffer for the stereo visual");
    }
}

void vgl_OpenGLDev::SetMode(int32_t mode, int32_t value) {
    vgl_GLDraw::SetMode(mode, value);
    if (mode == VGL_LEFTBUFFER) SelectEyeBuffer();
}

void vgl_OpenGLDev::AttPop() {
    // A pop may bring back another VGL_LEFTBUFFER without passing through SetMode, so the eye is
    // chosen afresh.
    vgl_GLDraw::AttPop();
    SelectEyeBuffer();
}

Picture vgl_OpenGLDev::LeftEyePixels() const {
    GLContext* gl = win32::GLContextOf(FContext);
    return gl ? gl->ReadSecondPixels() : Picture();
}

void vgl_OpenGLDev::FollowClientSize() {
    if (!FHwnd) return;
    RECT client;
    if (!GetClientRect(FHwnd, &client)) return;
    // An unchanged size returns here, which lets a viewport set by the caller last until the
    // window is really resized.
    if (client.right == FWidth && client.bottom == FHeight) return;
    FWidth = client.right;
    FHeight = client.bottom;
    ResetViewport();
    // The context's buffer has followed the window already; only the viewport needs the new size.
    const GLContext* gl = win32::GLContextOf(FContext);
    if (gl && gl->IsCurrent()) ApplyAll();
}

// Makes this device's context the current one or raises an error in the name of the calling
// function. The checks run from no context to destroyed window to failed switch, so the wgl calls
// are reached only with a window that still exists.
bool vgl_OpenGLDev::Bind(const char* function) {
    if (!FContext) {
        Raise(function, VUT_EOPERATION, "the OpenGL device has no window");
        return false;
    }
    if (!IsWindow(FHwnd)) {
        Raise(function, VUT_EOPERATION, "the OpenGL device's window has been destroyed");
        return false;
    }
    // A render buffer may have made its own context current behind wgl's back.
    const GLContext* gl = win32::GLContextOf(FContext);
    if (wglGetCurrentContext() != FContext || wglGetCurrentDC() != FDc || !gl || !gl->IsCurrent()) {
        if (!wglMakeCurrent(FDc, FContext)) {
            Raise(function, VUT_EOPERATION, "the window's OpenGL context cannot be made current");
            return false;
        }
    }
    // Done after the switch, so that a viewport changed by a resize is sent to this device's
    // context.
    FollowClientSize();
    return true;
}

void vgl_OpenGLDev::GetInteger(int32_t type, int32_t* values) {
    // Following the window first lets a query after a resize answer with the new size even if
    // nothing has been drawn since.
    FollowClientSize();
    vgl_GLDraw::GetInteger(type, values);
}

void vgl_OpenGLDev::GetFloat(int32_t type, float* values) {
    FollowClientSize();
    vgl_GLDraw::GetFloat(type, values);
}

void vgl_OpenGLDev::Flush() {
    if (!Bind("vgl_DrawFunFlush")) return;
    glFlush();
    // Drawn without double buffering, the picture shows as soon as drawing is flushed.
    if (!GetMode(VGL_DBUFFER)) SwapBuffers(FDc);
}

void vgl_OpenGLDev::Swap() {
    if (!Bind("vgl_DrawFunSwap")) return;
    if (!SwapBuffers(FDc))
        Raise("vgl_DrawFunSwap", VUT_EOPERATION, "the picture cannot be shown in the window");
}

void vgl_OpenGLDev::PositionWindow(int32_t, int32_t, int32_t, int32_t) {
    Raise("vgl_DrawFunPositionWindow", VUT_EOPERATION, "the window belongs to the window system");
}

void vgl_OpenGLDev::VisualWindow(int32_t flags) {
    // Disconnect leaves the flags alone, so flags set before a window is given still count when
    // SetWindow selects the eye buffer.
    FVisual = flags;
    SelectEyeBuffer();
}

void vgl_OpenGLDev::OpenWindow(const char*) {
    Raise("vgl_DrawFunOpenWindow", VUT_EOPERATION, "an OpenGL device draws on a window set for it");
}

void vgl_OpenGLDev::CloseWindow() {
    Disconnect();
}

void vgl_OpenGLDev::MakeCurrent() {
    // The result can be dropped because Bind has already raised the error.
    Bind("vgl_DrawFunMakeCurrent");
}

void vgl_OpenGLDevConnectWIN() {
    Connected = true;
}

void vgl_OpenGLDevDisconnect() {
    Connected = false;
}

bool vgl_OpenGLDevIsConnected() {
    return Connected;
}

vgl_OpenGLDev* vgl_OpenGLDevBegin() {
    return new vgl_OpenGLDev;
}

void vgl_OpenGLDevEnd(vgl_OpenGLDev* device) {
    delete device;
}

void vgl_OpenGLDevDrawFun(vgl_OpenGLDev* device, vgl_DrawFun* df) {
    if (!device || !df) {
        vut_ErrorRaise("vgl_OpenGLDevDrawFun", VUT_ENULLOBJECT, "null OpenGL device or drawing function");
        return;
    }
    df->SetBackend(device);
}
