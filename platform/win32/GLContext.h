// Offscreen OpenGL for the window system: one EGL display on Mesa's surfaceless platform and GL contexts that
// each draw into a framebuffer object of their own, so every picture can be read back without a screen.
//
// What callers must know:
// - MakeCurrent binds the context's framebuffer object as both draw and read framebuffer, with colour
//   attachment 0 as draw and read buffer. Drawing code treats it as the window's buffer. It must not bind
//   framebuffer 0 (there is no window-system buffer behind it) nor select GL_FRONT/GL_BACK with
//   glDrawBuffer/glReadBuffer; after binding a framebuffer of its own it binds Framebuffer() back.
// - The first MakeCurrent sets the viewport and scissor box to the whole buffer, as a window does when its
//   context is first made current; Resize leaves the viewport alone, as a window resize does.
// - Contexts are current per thread, like wgl contexts.
// - The context is a compatibility-profile context: OpenGL 1.1 immediate mode, display lists, selection
//   mode and GLU all work.
#pragma once

#include "platform/win32/Picture.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <stdexcept>
#include <string>

// A failure of EGL or of the framebuffer set-up; Code() is EGL's error code (eglGetError, or the EGL code
// that fits a refused request), or the framebuffer status for an incomplete framebuffer. The message ends
// with the code in hexadecimal.
class GLContextError : public std::runtime_error {
public:
    GLContextError(const std::string& what, int32_t code);
    int32_t Code() const { return FCode; }

private:
    int32_t FCode;
};

// The process-wide display, initialised on first use. Throws GLContextError when none can be made.
EGLDisplay GLSharedDisplay();

class GLContext {
public:
    // Creates a context with a width x height buffer (each at least 1). With shareWith, display lists,
    // textures and other shareable objects are common to both. Throws GLContextError. The calling thread's
    // current context stays current.
    GLContext(int32_t width, int32_t height, GLContext* shareWith = nullptr);
    // Safe while current: the thread is then left with no current context.
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread with its framebuffer bound. Throws GLContextError.
    void MakeCurrent();
    // Leaves the calling thread with no current context.
    static void ReleaseCurrent();
    // The context current on the calling thread, or nullptr.
    static GLContext* Current();
    bool IsCurrent() const { return Current() == this; }

    // Gives the context a new buffer size; the old contents are lost, the GL state is kept.
    void Resize(int32_t width, int32_t height);
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }

    // Makes this context share lists with source from now on. EGL fixes sharing when a context is made, so
    // the context is made anew: its GL state and its own objects are lost, and it keeps being current if it
    // was. Meant to be called before anything is drawn, as wgl's list sharing is.
    void ShareListsWith(GLContext& source);

    // The colour buffer as a picture (top row first, 0x00RRGGBB). Finishes drawing first; does not change
    // which context is current nor any GL state the caller can see.
    Picture ReadPixels();

    // A second colour and depth buffer of the same size, for stereo pictures: while it is selected, drawing
    // goes there instead of into the main buffer (which is the one a window shows). Made on first
    // selection; it follows Resize like the main one.
    void SelectSecondBuffer(bool on);
    bool SecondBufferSelected() const { return FDrawSecond; }
    // The second buffer as a picture, as ReadPixels; black when it was never made.
    Picture ReadSecondPixels();

    GLuint Framebuffer() const { return FFramebuffer; }
    EGLContext Handle() const { return FContext; }

private:
    void CreateContext(GLContext* shareWith);
    void CreateFramebuffer();
    void DestroyContext();
    void AllocateStorage();
    void CreateSecondFramebuffer();
    // Makes a framebuffer with colour and depth-stencil renderbuffers of the context's size.
    void MakeFramebuffer(GLuint& framebuffer, GLuint& colour, GLuint& depthStencil, const char* what);
    // The framebuffer that drawing goes to now.
    GLuint DrawFramebuffer() const {
        return FDrawSecond && FSecondFramebuffer ? FSecondFramebuffer : FFramebuffer;
    }
    Picture ReadFramebuffer(GLuint framebuffer);

    EGLContext FContext = EGL_NO_CONTEXT;
    GLuint FFramebuffer = 0;
    GLuint FColour = 0;
    GLuint FDepthStencil = 0;
    GLuint FSecondFramebuffer = 0;
    GLuint FSecondColour = 0;
    GLuint FSecondDepthStencil = 0;
    bool FDrawSecond = false;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    bool FViewportSet = false;
};
