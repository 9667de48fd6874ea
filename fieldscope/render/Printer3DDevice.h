// The printer device: a view prints by drawing once more into this device's off-screen render buffer,
// which has the width the view asks for and its window's aspect. Printing turns the buffer into a DIB and
// stretches it onto the page with a frame and, when the view defaults ask for it, the company logo.
//
// Life of a print: PreparePrinting -> BeginPrinting (printing; the view draws on the device) -> Printing
// (not printing; the render buffer is closed) -> EndPrinting (the DIB freed, the window repainted).
#pragma once

#include "fieldscope/render/Draw3DDevice.h"

#include <memory>

class CWnd;
class CDC;
class CScreen3DDevice;
class WinDibBuffer;
struct CPrintInfo;
struct vgl_RendBuf;
struct vgl_FBuffer;

class CPrinter3DDevice : public CDraw3DDevice {
public:
    // The argument is not used.
    explicit CPrinter3DDevice(int unused = 0);
    ~CPrinter3DDevice() override;
    // The device owns its DIB buffer and render buffer: a copy would free them twice.
    CPrinter3DDevice(const CPrinter3DDevice&) = delete;
    CPrinter3DDevice& operator=(const CPrinter3DDevice&) = delete;

    // False (and the former print information kept) for null.
    bool PreparePrinting(CPrintInfo* pInfo);
    // Makes the render buffer of the given width and the window's aspect, white, with the built-in fonts and
    // texture, and makes the printer DC the device's. Does nothing when an argument is null, when the screen
    // device has no drawing function, or when the window's client area has no width or height.
    void BeginPrinting(CWnd* pWnd, CDC* pDC, CScreen3DDevice* pScrDvc, int width);
    bool IsPrinting() const { return m_isPrinting; }
    // Prints what was drawn on the page of the DC and closes the render buffer. False when the device was not
    // printing (no BeginPrinting, or printed already) or nothing could be placed on the page.
    bool Printing(CDC* pDC);
    void EndPrinting();

    double CompareResolutionToScreen() const override { return m_resolutionRatio; }
    // The render buffer's viewport and size, as the screen device answers for its window.
    bool GetDeviceViewport(int& x, int& y, int& width, int& height) const override;
    void GetScreenSize(int& width, int& height) const override;
    DeviceType GetDeviceType() const override { return kPrinter; }

    // The screen device's; false before BeginPrinting has given one.
    virtual bool BeginRefresh();
    virtual bool EndRefresh();
    virtual bool SetAbortRefresh(bool) { return false; }

    CPrintInfo* GetPrintInfo() const { return m_pInfo; }
    WinDibBuffer& GetDibBuffer() { return *m_pDibBuffer; }
    vgl_FBuffer* GetFBuffer() const { return m_pFBuffer; }

private:
    bool pvCreateSoftwareBuffs(CWnd* pWnd, CScreen3DDevice* pScrDvc, int width);
    void pvCloseRenderBuff();
    void pvSetLogoPrint();

    CWnd* m_pWnd = nullptr;
    std::unique_ptr<WinDibBuffer> m_pDibBuffer;
    CPrintInfo* m_pInfo = nullptr;
    CScreen3DDevice* m_pScrDvc = nullptr;
    vgl_RendBuf* m_pRendBuf = nullptr;
    vgl_FBuffer* m_pFBuffer = nullptr;
    bool m_isPrinting = false;
    double m_resolutionRatio;
    // What the base held before printing took it over, given back when the render buffer closes.
    CDC* m_pFormerDC = nullptr;
    vgl_DrawFun* m_pFormerDrawFun = nullptr;
};
