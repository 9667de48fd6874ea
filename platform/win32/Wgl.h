// OpenGL on windows: pixel formats, wgl rendering contexts and SwapBuffers. A rendering context is an
// offscreen GLContext whose framebuffer object is kept the size of the client area of the window it is
// made current on; SwapBuffers copies that picture into the window's part of its top-level surface, where
// captures see it.
//
// What callers must know:
// - There is one pixel format, 1: double-buffered RGBA, 32 colour bits, 24 depth and 8 stencil bits. It can
//   be set on a window once; another format is refused.
// - Offscreen Mesa has no stereo buffers, so no format is stereo unless a test tells the window system that
//   stereo is available (win32::SetStereoAvailable). Then format 2 is format 1 with PFD_STEREO, chosen for
//   requests that ask for stereo; its left-eye pictures go to the GLContext's second buffer.
// - The framebuffer follows the client area when the context is made current and whenever the window's
//   client area changes size (before WM_SIZE is sent); what was drawn is lost then, as on a resized window.
// - SwapBuffers keeps the back buffer's contents (a copy swap). It writes only into the window's client
//   area within its ancestors' client areas; child windows of a GL window are drawn over.
// - The GLContext.h rules apply to drawing code: no framebuffer 0, no GL_FRONT/GL_BACK buffer selection.
#pragma once

#include "platform/win32/GLContext.h"
#include "platform/win32/WinTypes.h"

struct PIXELFORMATDESCRIPTOR {
    WORD nSize = sizeof(PIXELFORMATDESCRIPTOR);
    WORD nVersion = 1;
    DWORD dwFlags = 0;
    BYTE iPixelType = 0;
    BYTE cColorBits = 0;
    BYTE cRedBits = 0;
    BYTE cRedShift = 0;
    BYTE cGreenBits = 0;
    BYTE cGreenShift = 0;
    BYTE cBlueBits = 0;
    BYTE cBlueShift = 0;
    BYTE cAlphaBits = 0;
    BYTE cAlphaShift = 0;
    BYTE cAccumBits = 0;
    BYTE cAccumRedBits = 0;
    BYTE cAccumGreenBits = 0;
    BYTE cAccumBlueBits = 0;
    BYTE cAccumAlphaBits = 0;
    BYTE cDepthBits = 0;
    BYTE cStencilBits = 0;
    BYTE cAuxBuffers = 0;
    BYTE iLayerType = 0;
    BYTE bReserved = 0;
    DWORD dwLayerMask = 0;
    DWORD dwVisibleMask = 0;
    DWORD dwDamageMask = 0;
};

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
constexpr DWORD PFD_NEED_SYSTEM_PALETTE = 0x00000100;
constexpr DWORD PFD_SWAP_EXCHANGE = 0x00000200;
constexpr DWORD PFD_SWAP_COPY = 0x00000400;
constexpr DWORD PFD_SWAP_LAYER_BUFFERS = 0x00000800;
constexpr DWORD PFD_GENERIC_ACCELERATED = 0x00001000;
constexpr DWORD PFD_DEPTH_DONTCARE = 0x20000000;
constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;

constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;
constexpr BYTE PFD_OVERLAY_PLANE = 1;
constexpr BYTE PFD_UNDERLAY_PLANE = static_cast<BYTE>(-1);

using PROC = void (*)();

// The format that fits the request best, or 0 for a bad DC, a bad descriptor or a request no format can
// meet (colour-index pixels, drawing to bitmaps).
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);
// The number of formats; fills pfd (up to `bytes` of it) when format is one of them. 0 on failure.
int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd);
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);
// The window's format, 0 when none was set.
int GetPixelFormat(HDC hdc);

// Needs the DC's window to have a pixel format. Null on failure (GetLastError says why).
HGLRC wglCreateContext(HDC hdc);
// Fails for a context current on another thread; a context current on this thread is released first.
BOOL wglDeleteContext(HGLRC context);
// A null context releases the current one. The DC's window must have the context's pixel format.
BOOL wglMakeCurrent(HDC hdc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// `shared` takes display lists and textures from `source` from now on; it must not have any objects of its
// own yet (it is made anew).
BOOL wglShareLists(HGLRC source, HGLRC shared);
PROC wglGetProcAddress(LPCSTR name);
// Copies the picture of the context last made current on the DC's window into the window.
BOOL SwapBuffers(HDC hdc);

namespace win32 {
// Tests only: whether the window system offers the stereo pixel format 2. Off in a fresh window system.
void SetStereoAvailable(bool available);
bool StereoAvailable();
// The GLContext behind a rendering context (for tests and for code that reads pixels back); null if none.
GLContext* GLContextOf(HGLRC context);
} // namespace win32
