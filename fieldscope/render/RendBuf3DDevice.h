// The render-buffer device: an off-screen kit render buffer of a window's client size. Picture saving,
// the clipboard copy and the animation export draw into it and read its frame buffer.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"

class CWnd;
struct vgl_RendBuf;
struct vgl_FBuffer;

class CRendBuf3DDevice : public CDraw3DDevice {
public:
    // Sized to pWnd's client area; without a window, or with an empty one, the buffer keeps the kit's
    // default size.
    explicit CRendBuf3DDevice(CWnd* pWnd);
    ~CRendBuf3DDevice() override;
    CRendBuf3DDevice(const CRendBuf3DDevice&) = delete;
    CRendBuf3DDevice& operator=(const CRendBuf3DDevice&) = delete;

    double CompareResolutionToScreen() const override { return 1.0; }
    bool GetDeviceViewport(int& x, int& y, int& width, int& height) const override;
    void GetScreenSize(int& width, int& height) const override;
    DeviceType GetDeviceType() const override { return kRenderBuffer; }

    virtual bool BeginRefresh() { return true; }
    virtual bool EndRefresh() { return true; }
    virtual bool SetAbortRefresh(bool) { return false; }

    // Belongs to the render buffer.
    vgl_FBuffer* GetFBuffer() const { return m_pFBuffer; }

private:
    vgl_RendBuf* m_pRendBuf = nullptr;
    vgl_DrawFun* m_pRendDrawFun = nullptr;
    vgl_FBuffer* m_pFBuffer = nullptr;
};
