// Test fixtures of the probe library: the ortho camera whose window x, y equal world x, y, perspective
// cameras, a draw device over an off-screen render buffer, and a guard that puts the shared snap back.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "gfxprobe/source/HitEntity3D.h"
#include "platform/vki/RendBuf.h"

#include <algorithm>
#include <cmath>

namespace probe_testing {

// Identity model-view, ortho(0, W, 0, H, -1, 1), viewport (0, 0, W, H): window x, y = world x, y and
// depth = (1 - z) / 2, exactly for whole coordinates when W and H are powers of 2.
struct OrthoCamera {
    explicit OrthoCamera(int w = 128, int h = 128) {
        proj[0] = 2.0 / w, proj[5] = 2.0 / h, proj[10] = -1.0;
        proj[12] = -1.0, proj[13] = -1.0, proj[15] = 1.0;
        viewport[2] = w, viewport[3] = h;
    }
    double modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double proj[16] = {};
    int viewport[4] = {0, 0, 100, 100};
};

// A perspective camera at eye looking at target (z up unless the view is vertical).
struct PerspectiveCamera {
    PerspectiveCamera(const double* eye, const double* target, double fovyDeg, int w, int h, double nearZ,
                      double farZ) {
        double f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
        Normalise(f);
        double up[3] = {0, 0, 1};
        if (std::fabs(f[2]) > 0.99) up[0] = 0, up[1] = 1, up[2] = 0;
        double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
        Normalise(s);
        const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
        for (int i = 0; i < 3; ++i) {
            modelView[i * 4 + 0] = s[i];
            modelView[i * 4 + 1] = u[i];
            modelView[i * 4 + 2] = -f[i];
            modelView[i * 4 + 3] = 0;
        }
        modelView[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
        modelView[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
        modelView[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
        modelView[15] = 1;
        const double top = nearZ * std::tan(fovyDeg * M_PI / 360.0), right = top * w / h;
        frustum[0] = -right, frustum[1] = right, frustum[2] = -top, frustum[3] = top;
        frustum[4] = nearZ, frustum[5] = farZ;
        proj[0] = nearZ / right, proj[5] = nearZ / top;
        proj[10] = -(farZ + nearZ) / (farZ - nearZ), proj[11] = -1;
        proj[14] = -2 * farZ * nearZ / (farZ - nearZ);
        viewport[2] = w, viewport[3] = h;
    }
    static void Normalise(double* v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        v[0] /= l, v[1] /= l, v[2] /= l;
    }
    double modelView[16] = {};
    double proj[16] = {};
    double frustum[6] = {};
    int viewport[4] = {0, 0, 1, 1};
};

// Starts a flat-coloured picture with the camera: its projection and model-view, depth test on, no
// lighting or dithering (so that every pixel shows its entity's colour exactly), cleared to black.
inline void StartPicture(vgl_DrawFun* df, const PerspectiveCamera& cam) {
    df->ProjFrustum(float(cam.frustum[0]), float(cam.frustum[1]), float(cam.frustum[2]),
                    float(cam.frustum[3]), float(cam.frustum[4]), float(cam.frustum[5]));
    float mv[16];
    std::copy(cam.modelView, cam.modelView + 16, mv);
    df->XfmLoad(mv);
    df->SetMode(VGL_ZBUFFER, 1);
    df->SetMode(VGL_LIGHTING, 0);
    df->SetMode(VGL_DITHER, 0);
    const float black[4] = {0, 0, 0, 1};
    df->Background(black);
    df->Clear();
}

// Puts the process-wide snap back when a test ends.
struct SnapGuard {
    SnapGuard() : saved(HitEntity3D::m_snapPixel) {}
    ~SnapGuard() { HitEntity3D::m_snapPixel = saved; }
    int saved;
};

// The smallest concrete device over a render buffer of w x h pixels: its drawing function is the
// buffer's, its screen is the buffer.
class RendBufDevice : public CDraw3DDevice {
public:
    RendBufDevice(int w, int h) : m_screenW(w), m_screenH(h), m_rb(vgl_RendBufBegin()), m_w(w), m_h(h) {
        vgl_DrawFun* df = vgl_DrawFunBegin();
        vgl_RendBufDrawFun(m_rb, df);
        df->PositionWindow(0, 0, w, h);
        df->OpenWindow("Software Buffer");
        SelectDrawFun(df);
    }
    ~RendBufDevice() override {
        vgl_DrawFunEnd(GetDrawFun());
        vgl_RendBufEnd(m_rb);
    }
    RendBufDevice(const RendBufDevice&) = delete;
    RendBufDevice& operator=(const RendBufDevice&) = delete;

    bool DrawColorkey(const AString&, vis_Levels*, vis_ColorMap*, bool) override { return true; }
    bool DrawCoordSys(CoordSysType) override { return true; }
    bool DrawText2D(float&, float&, const AString&, int, int, int, TextAlignType, bool, bool, bool) override {
        return true;
    }
    bool DrawText2D(const AString&, int, int, int, TextAlignType) override { return true; }
    double CompareResolutionToScreen() const override { return 1.0; }
    bool GetDeviceViewport(int& x, int& y, int& w, int& h) const override {
        x = 0, y = 0, w = m_w, h = m_h;
        return true;
    }
    void GetScreenSize(int& w, int& h) const override { w = m_screenW, h = m_screenH; }
    DeviceType GetDeviceType() const override { return kRenderBuffer; }

    vgl_RendBuf* Buffer() { return m_rb; }
    int m_screenW, m_screenH; // what GetScreenSize answers: the buffer's size unless a test says otherwise

private:
    vgl_RendBuf* m_rb;
    int m_w, m_h;
};

} // namespace probe_testing
