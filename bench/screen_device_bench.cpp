// What the refresh-abort check costs the screen device: a 100 000-item display list drawn on a view window
// with a check every 40 items against none, in the same run and alternating, so both see the same machine.
// The counter ratio_40_to_0 is the time with checks over the time without; the target is at most 1.05.
//
//   build/default/bench/screen_device_bench
#include "fieldscope/render/Screen3DDevice.h"
#include "platform/mfc/Wnd.h"
#include "platform/vki/DList.h"
#include "platform/vki/OpenGLDev.h"
#include "platform/win32/Window.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {
constexpr int kWidth = 400, kHeight = 300, kItems = 100000;

struct View {
    CWnd window;
    vgl_OpenGLDev* dev = nullptr;
    vgl_DrawFun* df = nullptr;
    vgl_DList* list = nullptr;
    vgl_DrawFun* recorder = nullptr;

    View() {
        win32::ResetWindowSystem();
        WNDCLASSEX wc;
        wc.style = CS_OWNDC;
        wc.lpszClassName = "BenchView";
        wc.lpfnWndProc = DefWindowProc;
        RegisterClassEx(&wc);
        vgl_OpenGLDevConnectWIN();
        window.Attach(CreateWindowEx(0, "BenchView", "view", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                     nullptr, nullptr, nullptr, nullptr));
        dev = vgl_OpenGLDevBegin();
        df = vgl_DrawFunBegin();
        vgl_OpenGLDevDrawFun(dev, df);
        df->SetWindow(window.m_hWnd);
        df->ProjOrtho(0, kWidth, 0, kHeight, -1, 1);
        list = vgl_DListBegin();
        recorder = vgl_DrawFunBegin();
        vgl_DListDrawFun(list, recorder);
        for (int k = 0; k < kItems; ++k) {
            const float x = float(k % 400), y = float((k / 400) % 300);
            const float tri[3][3] = {{x, y, 0}, {x + 2, y, 0}, {x, y + 2, 0}};
            recorder->Polygon(VGL_POLYGON, 3, tri);
        }
    }
    ~View() {
        vgl_DrawFunEnd(recorder);
        vgl_DListEnd(list);
        vgl_DrawFunEnd(df);
        vgl_OpenGLDevEnd(dev);
        window.DestroyWindow();
        vgl_OpenGLDevDisconnect();
        win32::ResetWindowSystem();
    }
};

double Refresh(CScreen3DDevice& device, vgl_DList* list, int interval) {
    const auto start = std::chrono::steady_clock::now();
    device.BeginRefresh();
    device.RefreshDList(list, interval);
    device.EndRefresh();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RefreshDListCheckEvery40AgainstNone(benchmark::State& state) {
    View view;
    CScreen3DDevice device(&view.window, view.df, 400);
    double without = 0, with = 0;
    for (auto _ : state) {
        const double a = Refresh(device, view.list, 0), b = Refresh(device, view.list, 40);
        without += a;
        with += b;
        state.SetIterationTime(a + b);
    }
    state.counters["ratio_40_to_0"] = without > 0 ? with / without : 0;
    state.counters["items_per_refresh"] = kItems;
}
BENCHMARK(BM_RefreshDListCheckEvery40AgainstNone)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
