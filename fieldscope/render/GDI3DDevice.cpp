// The GDI device over the kit's GDI layer.
#include "fieldscope/render/GDI3DDevice.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "platform/vki/GDIDev.h"

namespace {
// The kit's visual flags the device asks for: an RGB, z-buffered picture.
constexpr int32_t kGDIVisual = 48;
} // namespace

CGDI3DDevice::CGDI3DDevice(CDC* pTargetDC, CWnd* pWnd) {
    vgl_GDIDevConnectWIN();
    m_pGDIDev = vgl_GDIDevBegin();
    m_pGDIDrawFun = vgl_DrawFunBegin();
    vgl_GDIDevDrawFun(m_pGDIDev, m_pGDIDrawFun);
    SelectDrawFun(m_pGDIDrawFun);
    if (pWnd && pWnd->m_hWnd) {
        m_hWindowDCOwner = pWnd->m_hWnd;
        SelectDC(CDC::FromHandle(::GetDC(m_hWindowDCOwner)));
        RECT client{};
        pWnd->GetClientRect(&client);
        // A window not laid out yet keeps the kit's size rather than ask for an empty buffer.
        if (client.right > client.left && client.bottom > client.top)
            m_pGDIDrawFun->PositionWindow(client.left, client.top, client.right, client.bottom);
    }
    m_pGDIDrawFun->VisualWindow(kGDIVisual);
    m_pGDIDrawFun->SetWindow(pTargetDC ? static_cast<void*>(pTargetDC->m_hDC) : nullptr);
    InitDevice();
}

CGDI3DDevice::~CGDI3DDevice() {
    m_pGDIDrawFun->SetWindow(nullptr);
    vgl_GDIDevEnd(m_pGDIDev);
    vgl_DrawFunEnd(m_pGDIDrawFun);
    vgl_GDIDevDisconnect();
    if (CDC* dc = SelectDC(nullptr)) {
        HDC hdc = dc->m_hDC;
        ::ReleaseDC(m_hWindowDCOwner, hdc);
        CDC::DropTemporary(hdc);
    }
}

bool CGDI3DDevice::GetDeviceViewport(int& x, int& y, int& width, int& height) const {
    DrawFunViewport(x, y, width, height);
    return true;
}

void CGDI3DDevice::GetScreenSize(int& width, int& height) const {
    width = height = 0;
    const CDC* dc = DC();
    HWND owner = dc ? ::WindowFromDC(dc->m_hDC) : nullptr;
    RECT client{};
    if (owner && ::GetClientRect(owner, &client)) {
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
}
