// The kit's z-buffer object: a copy of a window's depth buffer read through its drawing function, one
// value per pixel from the bottom row up. Values count depth levels from the base (the near plane) to
// base + levels - 1 (the far plane, where nothing was drawn).
#pragma once

#include <cstdint>
#include <vector>

struct vgl_DrawFun;

struct vgl_ZBuffer {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> values;
};

constexpr uint32_t VGL_ZBUFFER_BASE = 0;
constexpr uint32_t VGL_ZBUFFER_LEVELS = 1u << 24;

vgl_ZBuffer* vgl_ZBufferBegin();
void vgl_ZBufferEnd(vgl_ZBuffer* zbuffer);
// Reads the whole window's depth buffer; a drawing function without one leaves the z-buffer empty (size 0)
// and raises an error.
void vgl_ZBufferRead(vgl_ZBuffer* zbuffer, vgl_DrawFun* df);
void vgl_ZBufferInqSize(const vgl_ZBuffer* zbuffer, int32_t* width, int32_t* height);
// The lowest depth value and the number of levels.
void vgl_ZBufferInqRange(const vgl_ZBuffer* zbuffer, uint32_t* base, uint32_t* levels);
const uint32_t* vgl_ZBufferData(const vgl_ZBuffer* zbuffer);
