// wgl over the offscreen GL contexts: each rendering context owns a GLContext whose framebuffer follows
// the client area of its window, and SwapBuffers moves the finished picture into the window's surface.
#include "platform/win32/Wgl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "platform/win32/Gdi.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/WindowSystem.h"

using namespace win32::detail;

namespace {

// Format numbers start at 1 because a window's PixelFormat of 0 means that none has been set. The
// stereo format must stay the next number, since IsFormat accepts one unbroken range and
// FormatCount returns its upper end.
constexpr int OnlyFormat = 1;
constexpr int StereoFormat = 2;

int FormatCount() {
    return S().StereoAvailable ? StereoFormat : OnlyFormat;
}
bool IsFormat(int format) {
    return format >= OnlyFormat && format <= FormatCount();
}

// CurrentOn here and the thread's own CurrentContext describe the same fact from two sides, so
// wglMakeCurrent and wglDeleteContext have to change them together. CurrentOn is what lets another
// thread see that the context is taken.
struct RenderingContext {
    std::unique_ptr<GLContext> Gl;
    int PixelFormat = OnlyFormat;
    HWND Window = nullptr;     // where it was last made current
    uint64_t LastUse = 0;      // orders contexts made current on one window
    std::thread::id CurrentOn; // default id: current nowhere
};

// Never destroyed: contexts a program leaves behind must not outlive the EGL display in static destruction.
std::map<uintptr_t, std::unique_ptr<RenderingContext>>& Contexts() {
    static auto* table = new std::map<uintptr_t, std::unique_ptr<RenderingContext>>;
    return *table;
}
// Stepped by 4 before use, so the first handle is 0x9004. Numbers are not reused after a delete,
// so an old handle finds nothing instead of a newer context.
uintptr_t NextHandle = 0x9000;
uint64_t UseCounter = 0;

// Held as a handle, not a pointer: each use looks it up again through FindContext, which gives
// null once the context is gone.
thread_local HGLRC CurrentContext = nullptr;
thread_local HDC CurrentDC = nullptr;

RenderingContext* FindContext(HGLRC handle) {
    if (!handle) return nullptr;
    auto it = Contexts().find(reinterpret_cast<uintptr_t>(handle));
    return it == Contexts().end() ? nullptr : it->second.get();
}

// Null for the desktop as well as for a DC whose window is not found; callers answer both with
// ERROR_INVALID_HANDLE.
Window* WindowOf(HDC hdc) {
    Window* w = Find(WindowFromDC(hdc));
    return w && !w->IsDesktop ? w : nullptr;
}

// The shifts describe pixels of the form 0xAARRGGBB: alpha from bit 24, red from 16, green from 8,
// blue from 0. The two formats differ in PFD_STEREO alone.
PIXELFORMATDESCRIPTOR Describe(int format) {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_SWAP_COPY;
    if (format == StereoFormat) pfd.dwFlags |= PFD_STEREO;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cRedBits = 8;
    pfd.cRedShift = 16;
    pfd.cGreenBits = 8;
    pfd.cGreenShift = 8;
    pfd.cBlueBits = 8;
    pfd.cBlueShift = 0;
    pfd.cAlphaBits = 8;
    pfd.cAlphaShift = 24;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// A framebuffer cannot be empty: a window with no client area gets one pixel that nobody sees.
void FitToClient(RenderingContext& rc, const Window& w) {
    // Right and bottom serve as width and height, which relies on a client rectangle that starts
    // at (0, 0). A client area of 0 by 300 gives a buffer of 1 by 300.
    const RECT c = ClientRectOf(w);
    rc.Gl->Resize(std::max(1, static_cast<int>(c.right)), std::max(1, static_cast<int>(c.bottom)));
}

void Fail(DWORD error) {
    SetLastError(error);
}

} // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
    if (!WindowOf(hdc)) {
        Fail(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Size and version are checked before any other field is read. Nothing is stored on the window
    // here; that takes SetPixelFormat.
    if (!pfd || pfd->nSize != sizeof(PIXELFORMATDESCRIPTOR) || pfd->nVersion != 1) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Format 1 is the closest match to any RGBA request for a window: depth, stencil, colour bits and
    // buffering are all at least what a viewer asks for. A stereo request gets the stereo format when there
    // is one, else format 1, which the caller finds lacks PFD_STEREO.
    if (pfd->iPixelType != PFD_TYPE_RGBA || (pfd->dwFlags & PFD_DRAW_TO_BITMAP)) {
        Fail(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    // PFD_STEREO_DONTCARE outweighs PFD_STEREO: with both set the caller gets format 1 even when
    // stereo is available.
    const bool stereo = (pfd->dwFlags & PFD_STEREO) && !(pfd->dwFlags & PFD_STEREO_DONTCARE);
    return stereo && S().StereoAvailable ? StereoFormat : OnlyFormat;
}

int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
    if (!WindowOf(hdc)) {
        Fail(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A null descriptor only asks for the number of formats, so the format number is not checked
    // then.
    if (pfd) {
        if (!IsFormat(format)) {
            Fail(ERROR_INVALID_PIXEL_FORMAT);
            return 0;
        }
        const PIXELFORMATDESCRIPTOR d = Describe(format);
        // A caller that passes a smaller size gets just the leading fields; one that passes a
        // larger size keeps its own bytes after the structure.
        std::memcpy(pfd, &d, std::min<size_t>(bytes, sizeof d));
    }
    return FormatCount();
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    Window* w = WindowOf(hdc);
    if (!w) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A window's format is fixed by the first successful call. Setting 1 again succeeds, but 2
    // after 1 fails.
    if (!IsFormat(format) || (w->PixelFormat != 0 && w->PixelFormat != format)) {
        Fail(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    w->PixelFormat = format;
    return TRUE;
}

int GetPixelFormat(HDC hdc) {
    Window* w = WindowOf(hdc);
    if (!w) {
        Fail(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (w->PixelFormat == 0) Fail(ERROR_INVALID_PIXEL_FORMAT);
    return w->PixelFormat;
}

HGLRC wglCreateContext(HDC hdc) {
    Window* w = WindowOf(hdc);
    if (!w) {
        Fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (w->PixelFormat == 0) {
        Fail(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto rc = std::make_unique<RenderingContext>();
    const RECT c = ClientRectOf(*w);
    try {
        rc->Gl = std::make_unique<GLContext>(std::max(1, static_cast<int>(c.right)),
                                             std::max(1, static_cast<int>(c.bottom)));
    } catch (const GLContextError&) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    rc->PixelFormat = w->PixelFormat;
    // Recorded already at creation, so ClientSizeChanged and SwapBuffers find the context before
    // it is first made current. Its LastUse of 0 ranks it behind any context that has been
    // current.
    rc->Window = w->Handle;
    NextHandle += 4;
    Contexts()[NextHandle] = std::move(rc);
    return reinterpret_cast<HGLRC>(NextHandle);
}

BOOL wglDeleteContext(HGLRC context) {
    RenderingContext* rc = FindContext(context);
    if (!rc) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Another thread's CurrentContext is thread-local and cannot be cleared from here, so that
    // thread has to release the context first.
    if (rc->CurrentOn != std::thread::id() && rc->CurrentOn != std::this_thread::get_id()) {
        Fail(ERROR_BUSY);
        return FALSE;
    }
    // The release comes before the erase below, which destroys the GLContext.
    if (CurrentContext == context) {
        GLContext::ReleaseCurrent();
        CurrentContext = nullptr;
        CurrentDC = nullptr;
    }
    Contexts().erase(reinterpret_cast<uintptr_t>(context));
    return TRUE;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context) {
    RenderingContext* previous = FindContext(CurrentContext);
    // Releasing ignores the DC and succeeds even when nothing was current.
    if (!context) {
        if (previous) previous->CurrentOn = std::thread::id();
        if (CurrentContext) GLContext::ReleaseCurrent();
        CurrentContext = nullptr;
        CurrentDC = nullptr;
        return TRUE;
    }
    RenderingContext* rc = FindContext(context);
    Window* w = WindowOf(hdc);
    if (!rc || !w) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A context is tied to a pixel format, not to its window: it may move to any window with the
    // same format number.
    if (w->PixelFormat != rc->PixelFormat) {
        Fail(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    if (rc->CurrentOn != std::thread::id() && rc->CurrentOn != std::this_thread::get_id()) {
        Fail(ERROR_BUSY);
        return FALSE;
    }
    // The checks above return with the previous context still current; from here on a failure
    // leaves the thread with none. The bookkeeping for the new context waits until both calls have
    // succeeded.
    try {
        FitToClient(*rc, *w);
        rc->Gl->MakeCurrent();
    } catch (const GLContextError&) {
        // As wgl does when it fails, the thread is left with no current context.
        if (previous) previous->CurrentOn = std::thread::id();
        GLContext::ReleaseCurrent();
        CurrentContext = nullptr;
        CurrentDC = nullptr;
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (previous && previous != rc) previous->CurrentOn = std::thread::id();
    rc->CurrentOn = std::this_thread::get_id();
    rc->Window = w->Handle;
    // Incremented first, so a context that has been current has at least 1.
    rc->LastUse = ++UseCounter;
    CurrentContext = context;
    CurrentDC = hdc;
    return TRUE;
}

HGLRC wglGetCurrentContext() {
    return CurrentContext;
}

HDC wglGetCurrentDC() {
    return CurrentDC;
}

BOOL wglShareLists(HGLRC source, HGLRC shared) {
    RenderingContext* from = FindContext(source);
    RenderingContext* to = FindContext(shared);
    if (!from || !to || from == to) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    try {
        // The second context joins the lists of the first, matching the argument order of
        // wglShareLists.
        to->Gl->ShareListsWith(*from->Gl);
    } catch (const GLContextError&) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

PROC wglGetProcAddress(LPCSTR name) {
    if (!name || !CurrentContext) return nullptr;
    return reinterpret_cast<PROC>(eglGetProcAddress(name));
}

BOOL SwapBuffers(HDC hdc) {
    Window* w = WindowOf(hdc);
    if (!w) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The context current here if it renders into this window, else the one that did most recently.
    RenderingContext* rc = FindContext(CurrentContext);
    if (!rc || rc->Window != w->Handle) {
        rc = nullptr;
        // Contexts that tie, such as several never made current, resolve to the lowest handle,
        // because the map is ordered and the comparison is strict.
        for (auto& [handle, candidate] : Contexts())
            if (candidate->Window == w->Handle && (!rc || candidate->LastUse > rc->LastUse))
                rc = candidate.get();
    }
    if (!rc) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    POINT origin;
    Picture* surface = SurfaceOf(w->Handle, origin);
    if (!surface) return FALSE;
    Picture frame;
    try {
        // Read before the surface is written, so a failed read leaves the window's old picture in
        // place.
        frame = rc->Gl->ReadPixels();
    } catch (const GLContextError&) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const RECT visible = VisibleRectInSurface(w->Handle);
    // The copied area, in surface coordinates, is the overlap of the visible part, the client area
    // and the frame. With origin.x 100, Client.left 4, a frame 300 wide and a visible right edge
    // of 350, left is 104 and right 350, so frame columns 0 to 245 are copied.
    const int left = std::max(static_cast<int>(visible.left), static_cast<int>(origin.x + w->Client.left));
    const int top = std::max(static_cast<int>(visible.top), static_cast<int>(origin.y + w->Client.top));
    const int right = std::min({static_cast<int>(visible.right), static_cast<int>(origin.x + w->Client.right),
                                static_cast<int>(origin.x + w->Client.left + frame.Width)});
    const int bottom =
        std::min({static_cast<int>(visible.bottom), static_cast<int>(origin.y + w->Client.bottom),
                  static_cast<int>(origin.y + w->Client.top + frame.Height)});
    const int fx = origin.x + w->Client.left, fy = origin.y + w->Client.top; // frame (0, 0) in the surface
    for (int y = top; y < bottom; ++y)
        std::copy(frame.Row(y - fy) + (left - fx), frame.Row(y - fy) + (right - fx), surface->Row(y) + left);
    return TRUE;
}

namespace win32 {

void SetStereoAvailable(bool available) {
    // Windows and contexts that already have format 2 keep it when this is turned off, since
    // wglMakeCurrent only compares their numbers.
    S().StereoAvailable = available;
}
bool StereoAvailable() {
    return S().StereoAvailable;
}

// The table keeps ownership: the pointer is valid until wglDeleteContext, and an unknown handle
// gives null.
GLContext* GLContextOf(HGLRC context) {
    RenderingContext* rc = FindContext(context);
    return rc ? rc->Gl.get() : nullptr;
}

} // namespace win32

namespace win32::detail {

void ClientSizeChanged(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    // Contexts that are not current are resized too, because SwapBuffers may pick one of them. The
    // try sits inside the loop so that one failure does not keep the others from following the
    // window.
    for (auto& [handle, rc] : Contexts()) {
        if (rc->Window != hwnd) continue;
        try {
            FitToClient(*rc, *w);
        } catch (const GLContextError&) {
            // Too large for the driver: the buffer keeps its old size and SwapBuffers shows what fits.
        }
    }
}

} // namespace win32::detail
