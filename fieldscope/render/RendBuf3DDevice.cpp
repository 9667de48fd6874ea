// The render-buffer device over the kit's render buffer.
#include "fieldscope/render/RendBuf3DDevice.h"

#include "platform/mfc/Wnd.h"
#include "platform/vki/RendBuf.h"

// Draws into an off-screen buffer: the constructor binds a drawing function to a new render
// buffer, sizes and opens it, then fetches the frame buffer that callers read.
CRendBuf3DDevice::CRendBuf3DDevice(CWnd* pWnd) {
    m_pRendBuf = vgl_RendBufBegin();
    m_pRendDrawFun = vgl_DrawFunBegin();
    vgl_RendBufDrawFun(m_pRendBuf, m_pRendDrawFun);
    SelectDrawFun(m_pRendDrawFun);
    if (pWnd && pWnd->m_hWnd) {
        RECT client{};
        pWnd->GetClientRect(&client);
        // Both extents must be positive: a client area of 640 by 0 fails the second test, so no
        // size is set.
        if (client.right > client.left && client.bottom > client.top)
            m_pRendDrawFun->PositionWindow(client.left, client.top, client.right, client.bottom);
    }
    m_pRendDrawFun->OpenWindow("Software Buffer");
    m_pFBuffer = vgl_RendBufGetFBuffer(m_pRendBuf);
    InitDevice();
}

CRendBuf3DDevice::~CRendBuf3DDevice() {
    // Ended while the render buffer it was bound to still exists; m_pFBuffer belongs to that
    // buffer and gets no call of its own.
    vgl_DrawFunEnd(m_pRendDrawFun);
    vgl_RendBufEnd(m_pRendBuf);
}

// Answers from the drawing function, since this class keeps no window pointer.
bool CRendBuf3DDevice::GetDeviceViewport(int& x, int& y, int& width, int& height) const {
    DrawFunViewport(x, y, width, height);
    return true;
}

void CRendBuf3DDevice::GetScreenSize(int& width, int& height) const {
    DrawFunWindowSize(width, height);
}
