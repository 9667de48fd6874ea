// The printer device's render buffer and its way onto the page.
#include "fieldscope/render/Printer3DDevice.h"

#include <cfloat>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/Screen3DDevice.h"
#include "fieldscope/render/WinDibBuffer.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "platform/vki/Error.h"
#include "platform/vki/FBuffer.h"
#include "platform/vki/RendBuf.h"
#include "platform/zorvik/Assert.h"

namespace {
const char* const kSource = "Printer3DDevice";
} // namespace

CPrinter3DDevice::CPrinter3DDevice(int)
    : m_pDibBuffer(std::make_unique<WinDibBuffer>()), m_resolutionRatio(DBL_MAX) {}

CPrinter3DDevice::~CPrinter3DDevice() {
    pvCloseRenderBuff();
}

bool CPrinter3DDevice::PreparePrinting(CPrintInfo* pInfo) {
    CORE_ASSERT_IN(kSource, pInfo);
    if (!pInfo) return false;
    m_pInfo = pInfo;
    return true;
}

void CPrinter3DDevice::BeginPrinting(CWnd* pWnd, CDC* pDC, CScreen3DDevice* pScrDvc, int width) {
    CORE_ASSERT_IN(kSource, pWnd);
    CORE_ASSERT_IN(kSource, pDC);
    CORE_ASSERT_IN(kSource, pScrDvc);
    if (!pWnd || !pDC || !pScrDvc) return;
    // A print begun again before the last one was printed starts from a fresh buffer.
    pvCloseRenderBuff();
    m_isPrinting = false;
    m_pScrDvc = pScrDvc;
    if (!pScrDvc->GetDrawFun()) return;
    m_pFormerDrawFun = SelectDrawFun(vgl_DrawFunBegin());
    m_pFormerDC = SelectDC(pDC);
    if (pvCreateSoftwareBuffs(pWnd, pScrDvc, width)) {
        m_isPrinting = true;
        m_pWnd = pWnd;
    } else {
        // Nothing is left of a buffer that could not be built, and the device has its former DC again.
        pvCloseRenderBuff();
    }
}

bool CPrinter3DDevice::pvCreateSoftwareBuffs(CWnd* pWnd, CScreen3DDevice*, int width) {
    vgl_DrawFun* df = GetDrawFun();
    if (!df) return false;
    m_pRendBuf = vgl_RendBufBegin();
    vgl_RendBufDrawFun(m_pRendBuf, df);
    RECT client{};
    pWnd->GetClientRect(&client);
    // A window without width or height (minimised) has no aspect to print at.
    if (client.right <= 0 || client.bottom <= 0 || width <= 0) return false;
    const int height = static_cast<int>(int64_t{client.bottom} * width / client.right);
    if (height <= 0) return false;
    df->PositionWindow(client.left, client.top, client.left + width, client.top + height);
    m_resolutionRatio = double(height) / double(client.bottom);
    df->OpenWindow("Print DIB");
    m_pFBuffer = vgl_RendBufGetFBuffer(m_pRendBuf);
    if (!m_pFBuffer) return false;
    // A size the buffer could not take leaves it at another one: that would print a wrong picture.
    int32_t bufferWidth = 0, bufferHeight = 0;
    vgl_FBufferInq(m_pFBuffer, &bufferWidth, &bufferHeight);
    if (bufferWidth != width || bufferHeight != height) return false;
    // The whole buffer: the kit's viewport ends past the last pixel, as its whole-window viewport does, so
    // ending it at the last pixel would leave an unpainted line along the right and top of the print.
    df->Viewport(client.left, client.left + width, client.top, client.top + height);
    InitDevice();
    const float white[4] = {1, 1, 1, 1};
    df->Background(white);
    df->Clear();
    return true;
}

void CPrinter3DDevice::pvCloseRenderBuff() {
    vgl_DrawFun* df = DrawFun();
    if (!m_pRendBuf && !df) return;
    SelectDrawFun(m_pFormerDrawFun);
    SelectDC(m_pFormerDC);
    m_pFormerDrawFun = nullptr;
    m_pFormerDC = nullptr;
    if (df && m_pRendBuf) df->CloseWindow();
    if (m_pRendBuf) vgl_RendBufEnd(m_pRendBuf);
    if (df) vgl_DrawFunEnd(df);
    m_pRendBuf = nullptr;
    m_pFBuffer = nullptr;
}

bool CPrinter3DDevice::Printing(CDC* pDC) {
    if (!m_isPrinting) return false;
    m_isPrinting = false;
    int32_t width = 0, height = 0;
    vgl_FBufferInq(m_pFBuffer, &width, &height);
    const int printerBits = pDC ? pDC->GetDeviceCaps(BITSPIXEL) : 24;
    bool made = m_pDibBuffer->CreateDib(width, height, printerBits);
    if (made) {
        BITMAPINFO* info = m_pDibBuffer->GetDibInfo();
        made = vgl_FBufferWriteWINDIB(m_pFBuffer, &info->bmiHeader, m_pDibBuffer->GetDibBits()) == VUT_ENONE;
    }
    pvCloseRenderBuff();
    pvSetLogoPrint();
    return made && m_pDibBuffer->PrintDib(pDC);
}

void CPrinter3DDevice::EndPrinting() {
    m_pDibBuffer->FreeDib();
    m_isPrinting = false;
    // A print that began but was never printed leaves no buffer behind.
    pvCloseRenderBuff();
    if (m_pWnd && m_pWnd->m_hWnd) m_pWnd->InvalidateRect(nullptr, TRUE);
    m_pWnd = nullptr;
}

void CPrinter3DDevice::pvSetLogoPrint() {
    IDesktop* desktop = GetFactoryDesktop();
    if (!desktop) return;
    const AString fallback = desktop->GetApplicationFolder() + L"/Bitmaps/VantroLogo.bmp";
    m_pDibBuffer->SetLogoPath(
        desktop->ReadStringSetting(0, L"Desktop\\Settings\\CompanyLogo", L"CompanyLogo", fallback));
}

bool CPrinter3DDevice::GetDeviceViewport(int& x, int& y, int& width, int& height) const {
    DrawFunViewport(x, y, width, height);
    return true;
}

void CPrinter3DDevice::GetScreenSize(int& width, int& height) const {
    DrawFunWindowSize(width, height);
}

bool CPrinter3DDevice::BeginRefresh() {
    return m_pScrDvc ? m_pScrDvc->BeginRefresh() : false;
}

bool CPrinter3DDevice::EndRefresh() {
    return m_pScrDvc ? m_pScrDvc->EndRefresh() : false;
}
