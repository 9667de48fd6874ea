// Offscreen GL contexts over EGL's surfaceless platform: contexts never have a surface, and each draws into a
// framebuffer object whose colour buffer is read back as a picture.
#include "platform/win32/GLContext.h"

#include <EGL/eglext.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace {

// Tracks per thread what EGL has current, so a scope can find the GLContext object to give back.
// MakeCurrent sets it once EGL has accepted the switch, and ReleaseCurrent clears it; a direct
// eglMakeCurrent elsewhere would leave it out of date.
thread_local GLContext* CurrentContext = nullptr;

// Matches whole names in a space-separated list. A plain strstr would also accept a name that is
// just the beginning of a longer one: looking for "EGL_foo" in "EGL_foo_bar EGL_foo", the first
// hit is followed by '_' and is skipped, the second ends the string and counts. A null list, which
// eglQueryString returns on failure, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Pads to at least four digits, so 12297 becomes "0x3009". The longest result, eight digits for a
// negative code, takes 11 bytes with its terminator and fits the array.
std::string Hex(int32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return text;
}

// eglGetError also resets the thread's error, so the code is fetched once, before any other EGL
// call could replace it, and travels in the exception.
[[noreturn]] void FailEgl(const std::string& what) {
    const EGLint code = eglGetError();
    throw GLContextError(what, code);
}

// The display together with the way contexts are configured on it. Config is filled in just when
// NoConfig is false; CreateContext picks between the two.
struct SharedDisplay {
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLConfig Config = nullptr;
    bool NoConfig = false;

    SharedDisplay() {
        // Asking with EGL_NO_DISPLAY gives the client extensions, which are known before a display
        // exists. An EGL without that feature returns null, and the default display is then tried.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            // Extension functions need not be exported by the library, so the entry point is
            // fetched by name. If that gives null, Display stays EGL_NO_DISPLAY and the check
            // below reports it.
            auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (getPlatformDisplay != nullptr)
                Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        } else {
            Display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        }
        if (Display == EGL_NO_DISPLAY) FailEgl("OpenGL: no EGL display can be opened");
        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(Display, &major, &minor)) FailEgl("OpenGL: the EGL display cannot be initialised");

        const char* extensions = eglQueryString(Display, EGL_EXTENSIONS);
        // BindContext passes EGL_NO_SURFACE for both draw and read, which a display without this
        // extension refuses. Checking here makes the failure appear at start-up of the display and
        // not at the first MakeCurrent.
        if (!HasExtension(extensions, "EGL_KHR_surfaceless_context"))
            throw GLContextError("OpenGL: the EGL display cannot make contexts current without a surface",
                                 EGL_BAD_MATCH);
        NoConfig = HasExtension(extensions, "EGL_KHR_no_config_context");
        if (!NoConfig) {
            // EGL_SURFACE_TYPE defaults to window-capable configurations. A mask of 0 lifts that
            // demand, since no surface is made here and a surfaceless display may have no window
            // configurations to offer.
            const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
            EGLint count = 0;
            if (!eglChooseConfig(Display, attributes, &Config, 1, &count))
                FailEgl("OpenGL: no EGL configuration can be chosen");
            // eglChooseConfig succeeds even when nothing matches, so an empty result has to be
            // tested apart from a failed call. No EGL error is set in that case, hence the code
            // chosen by hand.
            if (count == 0)
                throw GLContextError("OpenGL: the EGL display offers no desktop OpenGL configuration",
                                     EGL_BAD_CONFIG);
        }
    }
};

// If the constructor throws, the static stays uninitialised and the next call tries again, so a
// failed start is not remembered.
SharedDisplay& Shared() {
    // Created once and kept for the life of the process: contexts may outlive any static owner, and Mesa
    // keeps its driver loaded until exit anyway.
    static SharedDisplay* shared = new SharedDisplay();
    return *shared;
}

// Framebuffer objects are not OpenGL 1.1 entry points, so they are looked up once.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;

    // F is deduced from the member passed in, so the cast takes the right function type. A missing
    // entry point throws at load time, which spares the callers of Fbo() a null test before each
    // call.
    template <typename F> static void Load(F& target, const char* name) {
        target = reinterpret_cast<F>(eglGetProcAddress(name));
        if (target == nullptr)
            throw GLContextError(std::string("OpenGL: the driver lacks ") + name, EGL_BAD_ACCESS);
    }
    FramebufferFunctions() {
        Load(GenFramebuffers, "glGenFramebuffers");
        Load(DeleteFramebuffers, "glDeleteFramebuffers");
        Load(BindFramebuffer, "glBindFramebuffer");
        Load(GenRenderbuffers, "glGenRenderbuffers");
        Load(DeleteRenderbuffers, "glDeleteRenderbuffers");
        Load(BindRenderbuffer, "glBindRenderbuffer");
        Load(RenderbufferStorage, "glRenderbufferStorage");
        Load(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
        Load(CheckFramebufferStatus, "glCheckFramebufferStatus");
        Load(BindBuffer, "glBindBuffer");
    }
};

// A throw from the constructor leaves the static unset, and a later call repeats the lookup. The
// table is shared by the contexts of the process, which all come from the one display.
const FramebufferFunctions& Fbo() {
    static const FramebufferFunctions functions;
    return functions;
}

// EGL's bound API is per-thread state that starts out as OpenGL ES, so it is set on each switch
// instead of once for the process. On failure this throws before MakeCurrent has changed
// CurrentContext.
void BindContext(EGLContext context) {
    eglBindAPI(EGL_OPENGL_API);
    if (!eglMakeCurrent(Shared().Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        FailEgl("OpenGL: the context cannot be made current");
}

// Makes a context current for the life of the scope and then gives the thread back its own current context.
class ContextScope {
public:
    // FPrevious is read before the switch. When the context is already current nothing is called,
    // which also lets MakeCurrent reach code that opens a scope on the same context without
    // recursing.
    explicit ContextScope(GLContext& context) : FPrevious(GLContext::Current()), FContext(context) {
        if (FPrevious != &context) context.MakeCurrent();
    }
    ~ContextScope() {
        // Nothing was switched, so there is nothing to give back. Whatever framebuffer the scoped
        // code left bound stays bound in this case.
        if (FPrevious == &FContext) return;
        // A destructor that lets an exception out ends the program, and this one may run while
        // another exception is already unwinding the stack.
        try {
            if (FPrevious != nullptr)
                FPrevious->MakeCurrent();
            else
                GLContext::ReleaseCurrent();
        } catch (const GLContextError&) {
            // A context that was current a moment ago cannot fail to become current again; should it, the
            // thread is left with none rather than with a context it did not choose.
            GLContext::ReleaseCurrent();
        }
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    GLContext* FPrevious;
    GLContext& FContext;
};

// Refuses zero and negative sizes before any member or GL object changes; 0x5 fails, 1x1 passes.
// The upper limit depends on the driver and is tested in AllocateStorage, where a context is
// current.
void CheckSize(int32_t width, int32_t height) {
    if (width < 1 || height < 1)
        throw GLContextError("OpenGL: invalid buffer size " + std::to_string(width) + "x" +
                                 std::to_string(height),
                             EGL_BAD_PARAMETER);
}

} // namespace

// The code appears twice: in hexadecimal at the end of the text, as in "... (error 0x3009)", and
// as a number through Code().
GLContextError::GLContextError(const std::string& what, int32_t code)
    : std::runtime_error(what + " (error " + Hex(code) + ")"), FCode(code) {}

EGLDisplay GLSharedDisplay() {
    return Shared().Display;
}

// The size is stored first because AllocateStorage reads it from the members while the framebuffer
// is being made.
GLContext::GLContext(int32_t width, int32_t height, GLContext* shareWith) {
    CheckSize(width, height);
    FWidth = width;
    FHeight = height;
    CreateContext(shareWith);
    try {
        CreateFramebuffer();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the EGL context
        // and any GL names already generated are released here.
        DestroyContext();
        throw;
    }
}

GLContext::~GLContext() {
    DestroyContext();
}

// Makes the bare EGL context without making it current; CreateFramebuffer has to follow before it
// can be drawn into. ShareListsWith uses it as well, after DestroyContext has cleared the old
// handle.
void GLContext::CreateContext(GLContext* shareWith) {
    GLSharedDisplay();
    SharedDisplay& shared = Shared();
    if (shareWith != nullptr && shareWith->FContext == EGL_NO_CONTEXT)
        throw GLContextError("OpenGL: cannot share lists with a context that has none", EGL_BAD_CONTEXT);
    eglBindAPI(EGL_OPENGL_API);
    // No version asked for: Mesa then gives its newest compatibility-profile context.
    const EGLint attributes[] = {EGL_NONE};
    FContext = eglCreateContext(shared.Display, shared.NoConfig ? EGL_NO_CONFIG_KHR : shared.Config,
                                shareWith != nullptr ? shareWith->FContext : EGL_NO_CONTEXT, attributes);
    if (FContext == EGL_NO_CONTEXT) FailEgl("OpenGL: no context can be created");
}

// The three references are the context's own members, so the names generated here are at once
// visible to AllocateStorage, which works on the members. On return the new framebuffer is still
// bound if this context was already current.
void GLContext::MakeFramebuffer(GLuint& framebuffer, GLuint& colour, GLuint& depthStencil, const char* what) {
    ContextScope scope(*this);
    const FramebufferFunctions& gl = Fbo();
    gl.GenFramebuffers(1, &framebuffer);
    gl.GenRenderbuffers(1, &colour);
    gl.GenRenderbuffers(1, &depthStencil);
    // Has to stand between generating and attaching. A generated renderbuffer name becomes an
    // object when it is first bound, which happens in here, and attaching a name that has no
    // object yet is a GL error.
    AllocateStorage();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // One packed renderbuffer, 24 bits of depth and 8 of stencil, serves both attachment points.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    // An incomplete framebuffer throws with the GL status in place of an EGL code. The names stay
    // in the members, where DestroyContext finds them.
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw GLContextError(std::string("OpenGL: the ") + what + " is incomplete",
                             static_cast<int32_t>(status));
    // Draw and read buffer selections belong to the framebuffer bound at the time, so they are set
    // after the bind and stay with this framebuffer.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void GLContext::CreateFramebuffer() {
    MakeFramebuffer(FFramebuffer, FColour, FDepthStencil, "framebuffer");
}

// Gives the renderbuffers storage of FWidth x FHeight. Needs this context current. Attachments
// refer to the renderbuffer objects, so Resize can call this without rebuilding the framebuffers.
void GLContext::AllocateStorage() {
    const FramebufferFunctions& gl = Fbo();
    GLint limit = 0;
    // The limit is tested before any storage is touched, so an oversized request leaves the
    // existing buffers as they were.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (FWidth > limit || FHeight > limit)
        throw GLContextError("OpenGL: buffer size " + std::to_string(FWidth) + "x" + std::to_string(FHeight) +
                                 " exceeds the driver's limit " + std::to_string(limit),
                             EGL_BAD_PARAMETER);
    // The caller may have a renderbuffer of its own bound; its binding is put back once the
    // storage is done.
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    gl.BindRenderbuffer(GL_RENDERBUFFER, FColour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, FWidth, FHeight);
    gl.BindRenderbuffer(GL_RENDERBUFFER, FDepthStencil);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, FWidth, FHeight);
    if (FSecondFramebuffer != 0) {
        gl.BindRenderbuffer(GL_RENDERBUFFER, FSecondColour);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, FWidth, FHeight);
        gl.BindRenderbuffer(GL_RENDERBUFFER, FSecondDepthStencil);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, FWidth, FHeight);
    }
    gl.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    if (glGetError() == GL_OUT_OF_MEMORY)
        throw GLContextError("OpenGL: no memory for a " + std::to_string(FWidth) + "x" +
                                 std::to_string(FHeight) + " buffer",
                             EGL_BAD_ALLOC);
}

// Returns the object to the state without a context. It does nothing when there is none, so it can
// follow an earlier call. The constructor's error path, the destructor and ShareListsWith all go
// through it.
void GLContext::DestroyContext() {
    if (FContext == EGL_NO_CONTEXT) return;
    // One non-zero name is enough, because set-up may have stopped halfway. GL ignores the name 0
    // in its delete calls.
    if (FFramebuffer != 0 || FColour != 0 || FDepthStencil != 0) {
        try {
            ContextScope scope(*this);
            const FramebufferFunctions& gl = Fbo();
            gl.DeleteFramebuffers(1, &FFramebuffer);
            gl.DeleteRenderbuffers(1, &FColour);
            gl.DeleteRenderbuffers(1, &FDepthStencil);
            if (FSecondFramebuffer != 0) {
                gl.DeleteFramebuffers(1, &FSecondFramebuffer);
                gl.DeleteRenderbuffers(1, &FSecondColour);
                gl.DeleteRenderbuffers(1, &FSecondDepthStencil);
            }
        } catch (const GLContextError&) {
            // The objects go with the context below unless another context shares them; that costs memory,
            // never correctness.
        }
        // Cleared even when deletion failed: these names mean nothing in a context made later, and
        // MakeCurrent takes a zero FFramebuffer as a sign that set-up is not done. FDrawSecond is
        // kept, so the selection outlives a remade context.
        FFramebuffer = FColour = FDepthStencil = 0;
        FSecondFramebuffer = FSecondColour = FSecondDepthStencil = 0;
    }
    // EGL puts off destroying a context while it is current, and CurrentContext would otherwise go
    // on pointing to this object.
    if (IsCurrent()) ReleaseCurrent();
    eglDestroyContext(Shared().Display, FContext);
    FContext = EGL_NO_CONTEXT;
    // A context made anew starts with fresh GL state, so its next MakeCurrent has to set the
    // viewport again.
    FViewportSet = false;
}

// Binds in a fixed order: the EGL context, then CurrentContext, then the framebuffer.
// CurrentContext must be set before CreateSecondFramebuffer, whose scope would otherwise call back
// into this method.
void GLContext::MakeCurrent() {
    if (FContext == EGL_NO_CONTEXT)
        throw GLContextError("OpenGL: the context has been lost", EGL_BAD_CONTEXT);
    BindContext(FContext);
    CurrentContext = this;
    // Covers a context that was remade by ShareListsWith while the second buffer was selected.
    // While MakeFramebuffer is still making the main framebuffer, FFramebuffer is 0 and the steps
    // from here on are skipped.
    if (FDrawSecond && FSecondFramebuffer == 0 && FFramebuffer != 0) CreateSecondFramebuffer();
    if (FFramebuffer != 0) Fbo().BindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
    // Done once per EGL context. A surfaceless context has no window to take its initial viewport
    // from, and later calls must leave the values that drawing code has set.
    if (!FViewportSet && FFramebuffer != 0) {
        glViewport(0, 0, FWidth, FHeight);
        glScissor(0, 0, FWidth, FHeight);
        FViewportSet = true;
    }
}

// The API is bound first because releasing with EGL_NO_CONTEXT applies to the thread's currently
// bound API. The result of eglMakeCurrent is not tested, so this can be called from destructors
// and handlers.
void GLContext::ReleaseCurrent() {
    CurrentContext = nullptr;
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(Shared().Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

GLContext* GLContext::Current() {
    return CurrentContext;
}

void GLContext::Resize(int32_t width, int32_t height) {
    CheckSize(width, height);
    // An unchanged size keeps the picture, since no storage is allocated anew.
    if (width == FWidth && height == FHeight) return;
    ContextScope scope(*this);
    const int32_t oldWidth = FWidth;
    const int32_t oldHeight = FHeight;
    // The members change first because AllocateStorage takes the size from them.
    FWidth = width;
    FHeight = height;
    try {
        AllocateStorage();
    } catch (...) {
        // The failed call may have given some renderbuffers the new size already, so the old size
        // is put back and storage is allocated for it again. The caller then gets the original
        // error.
        FWidth = oldWidth;
        FHeight = oldHeight;
        AllocateStorage();
        throw;
    }
}

// Both refusals come before DestroyContext, so a wrong argument leaves this context intact. If
// making the new one fails, FContext stays empty and MakeCurrent reports the context as lost.
void GLContext::ShareListsWith(GLContext& source) {
    if (&source == this)
        throw GLContextError("OpenGL: a context cannot share lists with itself", EGL_BAD_MATCH);
    if (source.FContext == EGL_NO_CONTEXT)
        throw GLContextError("OpenGL: cannot share lists with a context that has none", EGL_BAD_CONTEXT);
    // Has to be read first: DestroyContext releases the context, and the scope inside
    // CreateFramebuffer then finds no current context and leaves none behind.
    const bool wasCurrent = IsCurrent();
    DestroyContext();
    CreateContext(&source);
    CreateFramebuffer();
    if (wasCurrent) MakeCurrent();
}

void GLContext::CreateSecondFramebuffer() {
    ContextScope scope(*this);
    MakeFramebuffer(FSecondFramebuffer, FSecondColour, FSecondDepthStencil, "second framebuffer");
    // MakeFramebuffer leaves its new framebuffer bound, so the one that FDrawSecond selects is
    // bound explicitly.
    Fbo().BindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
}

void GLContext::SelectSecondBuffer(bool on) {
    if (FDrawSecond == on) return;
    FDrawSecond = on;
    if (on && FSecondFramebuffer == 0) {
        CreateSecondFramebuffer();
        return;
    }
    // When the context is not current there is nothing to bind now; the next MakeCurrent binds
    // whatever DrawFramebuffer() names.
    if (IsCurrent() && FFramebuffer != 0) Fbo().BindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer());
}

Picture GLContext::ReadSecondPixels() {
    if (FSecondFramebuffer == 0) return Picture(FWidth, FHeight);
    return ReadFramebuffer(FSecondFramebuffer);
}

Picture GLContext::ReadPixels() {
    return ReadFramebuffer(FFramebuffer);
}

// Reads a colour buffer under pixel settings of its own and puts the caller's back. The scope
// switches to this context if needed, so reading works from any current context or none.
Picture GLContext::ReadFramebuffer(GLuint framebuffer) {
    Picture picture(FWidth, FHeight);
    ContextScope scope(*this);
    const FramebufferFunctions& gl = Fbo();

    GLint readFramebuffer = 0;
    GLint packBuffer = 0;
    // The two bindings are saved by hand because neither attribute stack below brings them back:
    // one push covers pixel storage, the other pixel transfer.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);

    // Binds the read target alone, so the caller's draw framebuffer is not disturbed.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // With a pixel pack buffer bound, glReadPixels would take the pointer as an offset into that
    // buffer instead of writing to rows.
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // These settings make the rows lie without gaps. Four-byte pixels meet the alignment of 4 at
    // any width, so row n starts at n * FWidth.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    // Pixel transfer applies to reads too; the picture must be the buffer as it stands.
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    // A scale of 1 and a bias of 0 leave each channel's value unchanged.
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
        glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
        glPixelTransferf(bias, 0.0f);

    // GL's rows run bottom-up; the packed format gives 0xAARRGGBB whatever the byte order.
    std::vector<uint32_t> rows(picture.Pixels.size());
    glReadPixels(0, 0, FWidth, FHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());

    glPopAttrib();
    glPopClientAttrib();
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));

    const size_t width = static_cast<size_t>(FWidth);
    for (int32_t y = 0; y < FHeight; ++y) {
        // Flips the picture: with FHeight 3, target row 0 takes GL row 2, row 1 takes row 1 and
        // row 2 takes row 0.
        const uint32_t* source = rows.data() + static_cast<size_t>(FHeight - 1 - y) * width;
        uint32_t* target = picture.Row(y);
        // The mask clears the alpha byte, so 0xFF112233 is stored as 0x00112233.
        for (size_t x = 0; x < width; ++x)
            target[x] = source[x] & 0x00FFFFFFu;
    }
    return picture;
}
