// The screen device's refresh state, its abort rule over the thread's message queue and the unclipped DC.
#include "fieldscope/render/Screen3DDevice.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Message.h"
#include "platform/zorvik/Assert.h"

namespace {
const char* const kSource = "Screen3DDevice";
// A held-button move counts only this long after the previous counted one.
constexpr uint32_t kMoveGapMs = 150;
constexpr WPARAM kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
constexpr UINT kAbandoningInput = QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_HOTKEY;

// The monotonic clock of the window system (the virtual one in tests), in 64 bits so that neither the
// start nor a difference can overflow.
int64_t NowMs() {
    return int64_t(GetTickCount64());
}

void GiveBack(HWND hwnd, HDC hdc) {
    ::ReleaseDC(hwnd, hdc);
    CDC::DropTemporary(hdc);
}

HWND HandleOf(const CWnd* wnd) {
    return wnd ? wnd->m_hWnd : nullptr;
}

// The window's client DC; none without a window (a null window would give the screen's).
CDC* ClientDCOf(const CWnd* wnd) {
    HWND hwnd = HandleOf(wnd);
    return hwnd ? CDC::FromHandle(::GetDC(hwnd)) : nullptr;
}
} // namespace

uint32_t CScreen3DDevice::s_lastMoveTime = 0;

struct CScreen3DDevice::WindowDC {
    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    ~WindowDC() {
        if (hdc) GiveBack(hwnd, hdc);
    }
};

CScreen3DDevice::CScreen3DDevice(CWnd* pWnd, vgl_DrawFun* df, int abortDelayMs)
    : CDraw3DDevice(ClientDCOf(pWnd), df), m_pWnd(pWnd), m_abortDelay(abortDelayMs) {
    if (CDC* dc = DC()) {
        m_windowDC = std::make_shared<WindowDC>();
        m_windowDC->hwnd = HandleOf(pWnd);
        m_windowDC->hdc = dc->m_hDC;
    }
}

CScreen3DDevice::CScreen3DDevice(const CScreen3DDevice& other)
    : CDraw3DDevice(other), m_pWnd(other.m_pWnd), m_abort(other.m_abort), inRefresh(other.inRefresh),
      m_delayPassed(other.m_delayPassed), m_abortDelay(other.m_abortDelay),
      m_refreshStart(other.m_refreshStart), m_dragging(other.m_dragging), m_windowDC(other.m_windowDC) {}

CScreen3DDevice::~CScreen3DDevice() {
    if (m_pUnclippedContext) {
        m_pUnclippedContext->m_pScrDev = nullptr;
        m_pUnclippedContext->m_holdsDC = false;
        m_pUnclippedContext = nullptr;
    }
    ReleaseUnclippedDC();
}

void CScreen3DDevice::ReleaseUnclippedDC() {
    if (!m_pUnclippedDC) return;
    GiveBack(HandleOf(m_pWnd), m_pUnclippedDC->m_hDC);
    m_pUnclippedDC = nullptr;
}

CDC* CScreen3DDevice::GetDC() {
    // The window's DC is taken once: fetching it anew at every call would leave one DC per call behind.
    return m_pUnclippedDC ? m_pUnclippedDC : DC();
}

bool CScreen3DDevice::GetRefreshAbort() const {
    CORE_ASSERT_IN(kSource, inRefresh == true);
    return m_abort;
}

bool CScreen3DDevice::AbortRefresh() {
    CORE_ASSERT_IN(kSource, inRefresh == true);
    const bool previous = m_abort;
    m_abort = true;
    return previous;
}

bool CScreen3DDevice::SetAbortRefresh(bool abort) {
    CORE_ASSERT_IN(kSource, inRefresh == true);
    const bool previous = m_abort;
    m_abort = abort;
    return previous;
}

double CScreen3DDevice::CompareResolutionToScreen() const {
    CORE_ASSERT_IN(kSource, inRefresh == true);
    return 1.0;
}

bool CScreen3DDevice::GetDeviceViewport(int& x, int& y, int& width, int& height) const {
    DrawFunViewport(x, y, width, height);
    return true;
}

void CScreen3DDevice::GetScreenSize(int& width, int& height) const {
    DrawFunWindowSize(width, height);
}

bool CScreen3DDevice::BeginRefresh() {
    CORE_ASSERT_IN(kSource, inRefresh == false);
    inRefresh = true;
    m_refreshStart = NowMs();
    m_abort = false;
    m_delayPassed = false;
    return true;
}

bool CScreen3DDevice::EndRefresh() {
    CORE_ASSERT_IN(kSource, inRefresh == true);
    inRefresh = false;
    m_delayPassed = false;
    return true;
}

bool CScreen3DDevice::CheckRefreshAbort() {
    CORE_ASSERT_IN(kSource, inRefresh == true);
    if (!m_delayPassed) {
        if (NowMs() - m_refreshStart <= m_abortDelay) return false;
        m_delayPassed = true;
    }
    if (!m_dragging) return false;
    MSG move;
    if (PeekMessage(&move, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE) && (move.wParam & kAnyButton)) {
        if (s_lastMoveTime == 0) s_lastMoveTime = move.time;
        // The difference in unsigned 32 bits stays right across the wrap of the message clock.
        const bool counts = uint32_t(move.time - s_lastMoveTime) > kMoveGapMs;
        if (counts) s_lastMoveTime = move.time;
        // Only this first move goes: the drag that follows sees the newer ones.
        PeekMessage(&move, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        if (counts) {
            m_abort = true;
            return true;
        }
    }
    if (GetQueueStatus(kAbandoningInput) != 0) m_abort = true;
    return m_abort;
}

std::unique_ptr<IVtlContext> CScreen3DDevice::CreateUnclippedDCContext() {
    return std::make_unique<CScreen3DDeviceUnclippedDCContext>(this);
}

CScreen3DDeviceUnclippedDCContext::CScreen3DDeviceUnclippedDCContext(CScreen3DDevice* pScrDev)
    : m_pScrDev(pScrDev) {
    CORE_ASSERT_IN(kSource, m_pScrDev != 0);
    if (!m_pScrDev) return;
    CORE_ASSERT_IN(kSource, m_pScrDev->m_pUnclippedDC == 0);
    if (m_pScrDev->m_pUnclippedDC) return;
    HDC hdc = ::GetDCEx(HandleOf(m_pScrDev->m_pWnd), nullptr, DCX_CACHE | DCX_CLIPCHILDREN);
    if (!hdc) return;
    m_pScrDev->m_pUnclippedDC = CDC::FromHandle(hdc);
    m_pScrDev->m_pUnclippedContext = this;
    m_holdsDC = true;
}

CScreen3DDeviceUnclippedDCContext::~CScreen3DDeviceUnclippedDCContext() {
    if (!m_pScrDev) return;
    CORE_ASSERT_IN(kSource, m_pScrDev->m_pUnclippedDC != 0);
    if (!m_holdsDC) return;
    m_pScrDev->ReleaseUnclippedDC();
    m_pScrDev->m_pUnclippedContext = nullptr;
}
