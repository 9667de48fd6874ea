// A transform stack for mapping points between the world and device pixels without drawing: a model-view
// stack, a projection and a viewport, with the same conventions as a drawing function (device x and y in
// pixels with y up, device z 0 at the near plane and 1 at the far plane).
#pragma once

#include "platform/vki/Xfm.h"

#include <cstdint>
#include <vector>

struct vgl_Xfmstack {
    std::vector<vgl_Xfm> modelView{vgl_Xfm{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    vgl_Xfm projection{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    int32_t viewport[4] = {0, 1, 0, 1}; // x0, x1, y0, y1
};

vgl_Xfmstack* vgl_XfmstackBegin();
void vgl_XfmstackEnd(vgl_Xfmstack* stack);

// Replaces the top of the model-view stack; Push copies the top, Pop drops it (never the last one).
void vgl_XfmstackLoad(vgl_Xfmstack* stack, const vgl_Xfm* xfm);
void vgl_XfmstackPush(vgl_Xfmstack* stack);
void vgl_XfmstackPop(vgl_Xfmstack* stack);
void vgl_XfmstackSetProj(vgl_Xfmstack* stack, const vgl_Xfm* xfm);
void vgl_XfmstackSetViewport(vgl_Xfmstack* stack, int32_t x0, int32_t x1, int32_t y0, int32_t y1);

// World to device. Returns false (and leaves the outputs alone) when the point lies in the eye's plane.
bool vgl_XfmstackProject(const vgl_Xfmstack* stack, float x, float y, float z, float* px, float* py,
                         float* pz);
// Device to world. Returns false for a singular transform or an empty viewport.
bool vgl_XfmstackUnproject(const vgl_Xfmstack* stack, float px, float py, float pz, float* x, float* y,
                           float* z);
