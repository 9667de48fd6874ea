// The GDI device: makes its own kit GDI device and drawing function and draws into a given Windows DC,
// sized to a window's client area. Nothing inside the library builds one; it is offered to the host.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/win32/WinTypes.h"

class CWnd;
struct vgl_GDIDev;

class CGDI3DDevice : public CDraw3DDevice {
public:
    // The picture goes to pTargetDC (none: drawn but shown nowhere); its size is pWnd's client area.
    CGDI3DDevice(CDC* pTargetDC, CWnd* pWnd);
    ~CGDI3DDevice() override;
    // The device owns its kit objects: a copy would free them twice.
    CGDI3DDevice(const CGDI3DDevice&) = delete;
    CGDI3DDevice& operator=(const CGDI3DDevice&) = delete;

    double CompareResolutionToScreen() const override { return 1.0; }
    bool GetDeviceViewport(int& x, int& y, int& width, int& height) const override;
    // The client size of the window whose DC the device holds.
    void GetScreenSize(int& width, int& height) const override;
    DeviceType GetDeviceType() const override { return kGDI; }

    virtual bool BeginRefresh() { return true; }
    virtual bool EndRefresh() { return false; }
    virtual bool SetAbortRefresh(bool) { return false; }

private:
    vgl_GDIDev* m_pGDIDev = nullptr;
    vgl_DrawFun* m_pGDIDrawFun = nullptr;
    HWND m_hWindowDCOwner = nullptr; // the window whose DC the base holds, to give it back
};
