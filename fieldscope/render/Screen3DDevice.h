// The screen device: draws into a view window through the drawing function the view made for its OpenGL
// device. It alone keeps refresh state: it knows when a refresh began and, during a drag, looks at the
// thread's message queue between display-list items so that a long repaint is abandoned when the user goes
// on moving or clicks. It also lends out an unclipped DC of its window for the GDI pass after a repaint.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "platform/talmek/VtlContext.h"

#include <cstdint>
#include <memory>

class CWnd;
class CScreen3DDevice;

// Holds an unclipped DC of the screen device's window while it lives; the device's GetDC answers it. At
// most one holds the DC at a time: one made while another holds it, or for no device, holds nothing.
class CScreen3DDeviceUnclippedDCContext : public IVtlContext {
public:
    explicit CScreen3DDeviceUnclippedDCContext(CScreen3DDevice* pScrDev);
    ~CScreen3DDeviceUnclippedDCContext() override;
    CScreen3DDeviceUnclippedDCContext(const CScreen3DDeviceUnclippedDCContext&) = delete;
    CScreen3DDeviceUnclippedDCContext& operator=(const CScreen3DDeviceUnclippedDCContext&) = delete;

private:
    friend class CScreen3DDevice;
    CScreen3DDevice* m_pScrDev;
    bool m_holdsDC = false;
};

class CScreen3DDevice : public CDraw3DDevice {
public:
    // The window and the drawing function are the view's; the delay is how long a refresh runs before
    // input may abandon it.
    CScreen3DDevice(CWnd* pWnd, vgl_DrawFun* df, int abortDelayMs);
    // A copy shares the window's DC and the refresh state as they are, but never the unclipped DC.
    CScreen3DDevice(const CScreen3DDevice& other);
    CScreen3DDevice& operator=(const CScreen3DDevice&) = delete;
    // Releases the unclipped DC if a context still holds it; that context then releases nothing.
    ~CScreen3DDevice() override;

    // The unclipped DC while a context holds it, else the window's DC.
    CDC* GetDC() override;
    bool GetRefreshAbort() const override;
    bool CheckRefreshAbort() override;
    // Sets the abort flag; answers its previous value.
    bool AbortRefresh() override;
    double CompareResolutionToScreen() const override;
    bool GetDeviceViewport(int& x, int& y, int& width, int& height) const override;
    void GetScreenSize(int& width, int& height) const override;
    DeviceType GetDeviceType() const override { return kScreen; }

    virtual bool BeginRefresh();
    virtual bool EndRefresh();
    // Stores the abort flag; answers the previous one.
    bool SetAbortRefresh(bool abort);
    void SetIsDragging(bool dragging) { m_dragging = dragging; }
    std::unique_ptr<IVtlContext> CreateUnclippedDCContext();

    CWnd* GetWindow() const { return m_pWnd; }

private:
    friend class CScreen3DDeviceUnclippedDCContext;
    struct WindowDC;
    void ReleaseUnclippedDC();

    CWnd* m_pWnd = nullptr;
    CDC* m_pUnclippedDC = nullptr;
    bool m_abort = false;
    bool inRefresh = false;
    bool m_delayPassed = false;
    int m_abortDelay = 0;
    int64_t m_refreshStart = -1; // milliseconds of the window system's monotonic clock
    bool m_dragging = false;
    // The context that holds the unclipped DC, detached when the device goes first.
    CScreen3DDeviceUnclippedDCContext* m_pUnclippedContext = nullptr;
    // The window's DC, given back when the last copy of the device goes.
    std::shared_ptr<WindowDC> m_windowDC;

    // The message time of the last mouse move that counted, for every screen device; 0 until the first.
    static uint32_t s_lastMoveTime;
};
