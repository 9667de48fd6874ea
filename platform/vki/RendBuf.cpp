// The render buffer over one off-screen OpenGL context of the window system.
#include "platform/vki/RendBuf.h"

#include "platform/vki/Error.h"

// Runs one off-screen GLContext from OpenWindow to CloseWindow and reads its pixels back on
// request. A null FContext means the window is closed: Bind then raises an error and the frame
// buffer queries give a size of 0, 0 or an empty picture. PositionWindow settles the size before
// or after opening. The frame buffer is a member that reaches the context through its owner
// pointer, which is set here.
vgl_RendBuf::vgl_RendBuf() {
    FFBuffer.owner = this;
}

vgl_RendBuf::~vgl_RendBuf() = default;

void vgl_RendBuf::PositionWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!WindowSize(left, top, right, bottom, FWidth, FHeight)) {
        Raise("vgl_DrawFunPositionWindow", VUT_EVALUE, "render buffer size out of range");
        return;
    }
    // Before the window opens the size is only stored, and OpenWindow creates the context with it.
    if (FContext) {
        FContext->Resize(FWidth, FHeight);
        ResetViewport();
        if (Bind("vgl_DrawFunPositionWindow")) ApplyAll();
    }
}

void vgl_RendBuf::VisualWindow(int32_t flags) {
    FVisual = flags;
}

void vgl_RendBuf::OpenWindow(const char* title) {
    FTitle = title;
    // A second open only changes the title; the context and its contents stay.
    if (FContext) return;
    try {
        FContext = std::make_unique<GLContext>(FWidth, FHeight);
        FContext->MakeCurrent();
    } catch (const GLContextError& e) {
        // MakeCurrent can throw after the context was made, so it is dropped and the window counts
        // as closed.
        FContext.reset();
        Raise("vgl_DrawFunOpenWindow", VUT_EMEMORY, e.what());
        return;
    }
    // Texture names belong to the context that made them, so names from an earlier window must not
    // be used in this one.
    ForgetTextureNames();
    ResetViewport();
    ApplyAll();
}

void vgl_RendBuf::CloseWindow() {
    FContext.reset();
    FFBuffer.picture = Picture();
}

void vgl_RendBuf::SetWindow(void*) {
    Raise("vgl_DrawFunSetWindow", VUT_EOPERATION, "a render buffer has no window to set");
}

void vgl_RendBuf::MakeCurrent() {
    Bind("vgl_DrawFunMakeCurrent");
}

bool vgl_RendBuf::Bind(const char* function) {
    if (!FContext) {
        Raise(function, VUT_EOPERATION, "render buffer window is not open");
        return false;
    }
    if (!FContext->IsCurrent()) {
        try {
            FContext->MakeCurrent();
        } catch (const GLContextError& e) {
            Raise(function, VUT_EMEMORY, e.what());
            return false;
        }
    }
    return true;
}

vgl_RendBuf* vgl_RendBufBegin() {
    return new vgl_RendBuf;
}
void vgl_RendBufEnd(vgl_RendBuf* buffer) {
    delete buffer;
}

void vgl_RendBufDrawFun(vgl_RendBuf* buffer, vgl_DrawFun* df) {
    if (!buffer || !df) {
        vut_ErrorRaise("vgl_RendBufDrawFun", VUT_ENULLOBJECT, "null render buffer or drawing function");
        return;
    }
    df->SetBackend(buffer);
}

vgl_FBuffer* vgl_RendBufGetFBuffer(vgl_RendBuf* buffer) {
    if (!buffer) {
        vut_ErrorRaise("vgl_RendBufGetFBuffer", VUT_ENULLOBJECT, "null render buffer");
        return nullptr;
    }
    return buffer->FBuffer();
}

void vgl_FBufferInq(vgl_FBuffer* fbuffer, int32_t* width, int32_t* height) {
    if (!fbuffer) {
        vut_ErrorRaise("vgl_FBufferInq", VUT_ENULLOBJECT, "null frame buffer");
        return;
    }
    GLContext* context = fbuffer->owner ? fbuffer->owner->Context() : nullptr;
    if (width) *width = context ? context->Width() : 0;
    if (height) *height = context ? context->Height() : 0;
}

const Picture& vgl_FBufferPixels(vgl_FBuffer* fbuffer) {
    static const Picture empty;
    if (!fbuffer) {
        vut_ErrorRaise("vgl_FBufferPixels", VUT_ENULLOBJECT, "null frame buffer");
        return empty;
    }
    GLContext* context = fbuffer->owner ? fbuffer->owner->Context() : nullptr;
    if (!context) return empty;
    // The copy is overwritten by each read-back, so a reference returned earlier shows the newer
    // pixels.
    fbuffer->picture = context->ReadPixels();
    return fbuffer->picture;
}

bool vgl_FBufferColorPixel(vgl_FBuffer* fbuffer, int32_t x, int32_t y, float rgb[3]) {
    const Picture& p = vgl_FBufferPixels(fbuffer);
    // Picture rows run from the top: with 90 rows, y = 0 is row 89.
    if (!rgb || !p.Contains(x, p.Height - 1 - y)) return false;
    const uint32_t pixel = p.Pixel(x, p.Height - 1 - y);
    rgb[0] = PixelRed(pixel) / 255.0f;
    rgb[1] = PixelGreen(pixel) / 255.0f;
    rgb[2] = PixelBlue(pixel) / 255.0f;
    return true;
}
