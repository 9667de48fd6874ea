// Test fixture for the draw devices: a fresh window system on the virtual clock, a visible view window
// with the kit's OpenGL device on it, a screen device over that, a render-buffer device of the same size,
// and the pixels of either (x from the left, y up from the bottom, as the kit counts).
#pragma once

#include "fieldscope/render/RendBuf3DDevice.h"
#include "fieldscope/render/Screen3DDevice.h"
#include "platform/mfc/Wnd.h"
#include "platform/vki/OpenGLDev.h"
#include "platform/vki/RendBuf.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_devices {

class DeviceTest : public win32::testing::HeadlessTest {
protected:
    static constexpr int kWidth = 160, kHeight = 120;
    // The view's minimum refresh time, which it hands the screen device as its abort delay.
    static constexpr int kAbortDelay = 400;

    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSEX wc;
        wc.style = CS_OWNDC;
        wc.lpszClassName = "FieldscopeTestView";
        wc.lpfnWndProc = DefWindowProc;
        RegisterClassEx(&wc);
        vgl_OpenGLDevConnectWIN();
        HWND hwnd = CreateWindowEx(0, "FieldscopeTestView", "view", WS_POPUP | WS_VISIBLE, 20, 20, kWidth,
                                   kHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        m_window.Attach(hwnd);
        m_glDev = vgl_OpenGLDevBegin();
        m_glDf = vgl_DrawFunBegin();
        vgl_OpenGLDevDrawFun(m_glDev, m_glDf);
        m_glDf->SetWindow(hwnd);
        ASSERT_EQ(vgl_DrawFunError(m_glDf), 0);
    }
    void TearDown() override {
        m_screen.reset();
        m_rendBuf.reset();
        vgl_DrawFunEnd(m_glDf);
        vgl_OpenGLDevEnd(m_glDev);
        if (m_window.m_hWnd) m_window.DestroyWindow();
        vgl_OpenGLDevDisconnect();
        HeadlessTest::TearDown();
    }

    CWnd* Window() { return &m_window; }
    HWND Hwnd() const { return m_window.m_hWnd; }
    vgl_DrawFun* WindowDrawFun() { return m_glDf; }

    CScreen3DDevice& Screen() {
        if (!m_screen) m_screen = std::make_unique<CScreen3DDevice>(&m_window, m_glDf, kAbortDelay);
        return *m_screen;
    }
    CRendBuf3DDevice& RendBuf() {
        if (!m_rendBuf) m_rendBuf = std::make_unique<CRendBuf3DDevice>(&m_window);
        return *m_rendBuf;
    }
    void DropScreen() { m_screen.reset(); }

    // Both devices cleared to one colour, as a view's background pass does.
    static void Clear(IDraw3DDevice& device, float r, float g, float b) {
        const float rgba[4] = {r, g, b, 1};
        device.GetDrawFun()->Background(rgba);
        device.GetDrawFun()->Clear();
    }

    // What the window shows once the screen device's picture has been swapped in.
    Picture ScreenPixels() {
        m_glDf->Swap();
        return win32::CaptureClient(Hwnd());
    }
    Picture RendBufPixels() { return vgl_FBufferPixels(RendBuf().GetFBuffer()); }

    // A pixel in the kit's coordinates: x from the left, y up from the bottom row.
    static uint32_t At(const Picture& picture, int x, int y) {
        return picture.Pixel(x, picture.Height - 1 - y) & 0xFFFFFF;
    }

private:
    CWnd m_window;
    vgl_OpenGLDev* m_glDev = nullptr;
    vgl_DrawFun* m_glDf = nullptr;
    std::unique_ptr<CScreen3DDevice> m_screen;
    std::unique_ptr<CRendBuf3DDevice> m_rendBuf;
};

} // namespace testing_devices
