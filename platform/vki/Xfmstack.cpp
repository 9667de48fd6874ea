// Project and unproject through model-view, projection and viewport, in double precision.
#include "platform/vki/Xfmstack.h"

#include "platform/vki/Error.h"

namespace {
// Maps points between world and device through the newest model-view matrix, the projection and
// the viewport, all held in one stack object that the setters change and the two mapping functions
// only read. Both mapping functions combine the matrices anew on each call, so a Load, Push, Pop
// or projection change takes effect on the next point. Matrices are stored by columns: element row
// + 4 * column. Null arguments raise an error and leave everything unchanged.
bool Check(const void* p, const char* function) {
    if (p) return true;
    vut_ErrorRaise(function, VUT_ENULLOBJECT, "null transform stack or argument");
    return false;
}
} // namespace

vgl_Xfmstack* vgl_XfmstackBegin() {
    return new vgl_Xfmstack;
}

void vgl_XfmstackEnd(vgl_Xfmstack* stack) {
    delete stack;
}

void vgl_XfmstackLoad(vgl_Xfmstack* stack, const vgl_Xfm* xfm) {
    if (Check(stack, "vgl_XfmstackLoad") && Check(xfm, "vgl_XfmstackLoad")) stack->modelView.back() = *xfm;
}

void vgl_XfmstackPush(vgl_Xfmstack* stack) {
    // The argument refers to an element of the vector being grown; push_back must cope with that
    // even when it reallocates.
    if (Check(stack, "vgl_XfmstackPush")) stack->modelView.push_back(stack->modelView.back());
}

void vgl_XfmstackPop(vgl_Xfmstack* stack) {
    if (!Check(stack, "vgl_XfmstackPop")) return;
    // The last matrix has to stay, because Load, Push, Project and Unproject call back() without
    // testing for an empty vector.
    if (stack->modelView.size() < 2) {
        vut_ErrorRaise("vgl_XfmstackPop", VUT_EOPERATION, "model-view stack underflow");
        return;
    }
    stack->modelView.pop_back();
}

void vgl_XfmstackSetProj(vgl_Xfmstack* stack, const vgl_Xfm* xfm) {
    if (Check(stack, "vgl_XfmstackSetProj") && Check(xfm, "vgl_XfmstackSetProj")) stack->projection = *xfm;
}

void vgl_XfmstackSetViewport(vgl_Xfmstack* stack, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    if (!Check(stack, "vgl_XfmstackSetViewport")) return;
    stack->viewport[0] = x0;
    stack->viewport[1] = x1;
    stack->viewport[2] = y0;
    stack->viewport[3] = y1;
}

bool vgl_XfmstackProject(const vgl_Xfmstack* stack, float x, float y, float z, float* px, float* py,
                         float* pz) {
    if (!Check(stack, "vgl_XfmstackProject") || !Check(px, "vgl_XfmstackProject") ||
        !Check(py, "vgl_XfmstackProject") || !Check(pz, "vgl_XfmstackProject"))
        return false;
    float pm[16];
    vgl_MatMult(stack->projection.m, stack->modelView.back().m, pm);
    double c[4];
    for (int row = 0; row < 4; ++row)
        c[row] = double(pm[row]) * x + double(pm[4 + row]) * y + double(pm[8 + row]) * z + pm[12 + row];
    // Tested before the divisions and before the first write, so the outputs keep their old values
    // on failure. With 0..800 as x range, a quotient of 0 lands on 0 + 1 * 0.5 * 800 = 400.
    if (c[3] == 0) return false;
    const int32_t* v = stack->viewport;
    *px = float(v[0] + (c[0] / c[3] + 1) * 0.5 * (v[1] - v[0]));
    *py = float(v[2] + (c[1] / c[3] + 1) * 0.5 * (v[3] - v[2]));
    *pz = float((c[2] / c[3] + 1) * 0.5);
    return true;
}

bool vgl_XfmstackUnproject(const vgl_Xfmstack* stack, float px, float py, float pz, float* x, float* y,
                           float* z) {
    if (!Check(stack, "vgl_XfmstackUnproject") || !Check(x, "vgl_XfmstackUnproject") ||
        !Check(y, "vgl_XfmstackUnproject") || !Check(z, "vgl_XfmstackUnproject"))
        return false;
    const int32_t* v = stack->viewport;
    // Either extent is a divisor below, so an empty one has to be refused first.
    if (v[1] == v[0] || v[3] == v[2]) return false;
    float pm[16];
    vgl_MatMult(stack->projection.m, stack->modelView.back().m, pm);
    double inv[16];
    if (!vgl_MatInvert(pm, inv)) return false;
    // Undoes the viewport step of Project: pixel 400 in a range of 0..800 gives 2 * 400 / 800 - 1
    // = 0, and depth 0..1 becomes -1..1.
    const double n[4] = {2.0 * (px - v[0]) / (v[1] - v[0]) - 1, 2.0 * (py - v[2]) / (v[3] - v[2]) - 1,
                         2.0 * pz - 1, 1};
    double w[4];
    for (int row = 0; row < 4; ++row)
        w[row] = inv[row] * n[0] + inv[4 + row] * n[1] + inv[8 + row] * n[2] + inv[12 + row] * n[3];
    // The inverse can send a device point to infinity, where no world point exists to return.
    if (w[3] == 0) return false;
    *x = float(w[0] / w[3]);
    *y = float(w[1] / w[3]);
    *z = float(w[2] / w[3]);
    return true;
}
