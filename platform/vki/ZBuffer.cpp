// Depth buffers read back from a drawing function's backend.
#include "platform/vki/ZBuffer.h"

#include "platform/vki/DrawFun.h"
#include "platform/vki/Error.h"

// Copies a drawing function's depth buffer into an object the caller owns, from Begin until End. A
// read replaces the whole content, and the size and data queries then work on that copy without
// going back to the backend.
vgl_ZBuffer* vgl_ZBufferBegin() {
    return new vgl_ZBuffer;
}

void vgl_ZBufferEnd(vgl_ZBuffer* zbuffer) {
    delete zbuffer;
}

void vgl_ZBufferRead(vgl_ZBuffer* zbuffer, vgl_DrawFun* df) {
    if (!zbuffer || !df) {
        vut_ErrorRaise("vgl_ZBufferRead", VUT_ENULLOBJECT, "null z-buffer or drawing function");
        return;
    }
    // Emptied first, so that a failed read cannot leave an older picture's depths behind.
    zbuffer->width = zbuffer->height = 0;
    zbuffer->values.clear();
    vgl_DrawFunBackend* backend = df->Backend();
    int32_t width = 0, height = 0;
    if (!backend || !backend->ReadDepth(width, height, zbuffer->values)) {
        // The backend writes straight into the vector and may have put something there before
        // failing.
        zbuffer->values.clear();
        vut_ErrorRaise("vgl_ZBufferRead", VUT_EOPERATION, "the drawing function has no depth buffer");
        return;
    }
    zbuffer->width = width;
    zbuffer->height = height;
}

void vgl_ZBufferInqSize(const vgl_ZBuffer* zbuffer, int32_t* width, int32_t* height) {
    if (width) *width = zbuffer ? zbuffer->width : 0;
    if (height) *height = zbuffer ? zbuffer->height : 0;
}

void vgl_ZBufferInqRange(const vgl_ZBuffer*, uint32_t* base, uint32_t* levels) {
    if (base) *base = VGL_ZBUFFER_BASE;
    if (levels) *levels = VGL_ZBUFFER_LEVELS;
}

const uint32_t* vgl_ZBufferData(const vgl_ZBuffer* zbuffer) {
    // The pointer refers to the object's own vector, so the next read or End invalidates it.
    return zbuffer && !zbuffer->values.empty() ? zbuffer->values.data() : nullptr;
}
