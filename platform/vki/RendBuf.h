// The off-screen render buffer: a drawing function's device with no window behind it. Positioning its
// window gives it a size, opening the window makes its OpenGL context, and its frame buffer reads back
// what has been drawn so far.
#pragma once

#include "platform/vki/FBuffer.h"
#include "platform/vki/GLDraw.h"
#include "platform/win32/GLContext.h"

#include <memory>
#include <string>

struct vgl_RendBuf;

// The pixels of a render buffer. It belongs to the render buffer and lives as long as its window is open.
struct vgl_FBuffer {
    vgl_RendBuf* owner = nullptr;
    Picture picture; // the last read-back, top row first
    vgl_FBufferParams params;
};

struct vgl_RendBuf : vgl_GLDraw {
    vgl_RendBuf();
    ~vgl_RendBuf() override;

    void PositionWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void VisualWindow(int32_t flags) override;
    void OpenWindow(const char* title) override;
    void CloseWindow() override;
    void SetWindow(void* handle) override;
    void MakeCurrent() override;

    const std::string& Title() const { return FTitle; }
    GLContext* Context() const { return FContext.get(); }
    vgl_FBuffer* FBuffer() { return FContext ? &FFBuffer : nullptr; }

protected:
    bool Bind(const char* function) override;
    int32_t WindowWidth() const override { return FWidth; }
    int32_t WindowHeight() const override { return FHeight; }

private:
    std::unique_ptr<GLContext> FContext;
    vgl_FBuffer FFBuffer;
    int32_t FWidth = 640, FHeight = 480;
    int32_t FVisual = 0;
    std::string FTitle;
};

vgl_RendBuf* vgl_RendBufBegin();
void vgl_RendBufEnd(vgl_RendBuf* buffer);
// Fills df so that it draws into the render buffer.
void vgl_RendBufDrawFun(vgl_RendBuf* buffer, vgl_DrawFun* df);
// The frame buffer; null until the window is open.
vgl_FBuffer* vgl_RendBufGetFBuffer(vgl_RendBuf* buffer);

// Width and height in pixels (0, 0 when the buffer's window is closed).
void vgl_FBufferInq(vgl_FBuffer* fbuffer, int32_t* width, int32_t* height);
// Reads back the render buffer's pixels (drawing is finished first). An empty picture for a closed window.
const Picture& vgl_FBufferPixels(vgl_FBuffer* fbuffer);
// One pixel as RGB 0 to 1, x from the left and y from the bottom (the kit's window coordinates).
bool vgl_FBufferColorPixel(vgl_FBuffer* fbuffer, int32_t x, int32_t y, float rgb[3]);
