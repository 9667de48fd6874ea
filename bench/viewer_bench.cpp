// The viewer window on a generated building of 100,000 elements (ten storeys of 10,000), all in one run:
//   execute_to_first_frame_ms   from the call that opens the viewer to its first frame shown;
//   whole_first_frame_ms        "整楼显示" executed, up to its first frame, beside build_ms, the scene build
//                               of the same building on its own with every object's geometry made, as
//                               building_bench's SceneBuild times it (whole_to_build: at most 1.5 wanted),
//                               and whole_command_ms, the part before the frame (rebuild and materials),
//                               materials_apply_ms the stored materials applied to it once more alone;
//   rotate_frame_ms             one step of a free-rotation drag with its frame, beside plain_array_ms, the
//                               same triangles drawn as one plain vertex array (rotate_to_plain: at
//                               most 1.5);
//   hover_step_ms               one step of a select-mode drag over the building (the element under the
//                               pointer turns red, the one before gets its colour back) with its frame
//                               (hover_to_rotate: at most 2).
// The input is injected as a user's and the frames are finished before each clock reading.
//
// Run from the repository root after building the default preset:
//   build/default/bench/viewer_bench
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "bench/PlainArray.h"
#include "bench/SceneBuild.h"
#include "hosts/rebar-host/LargeBuilding.h"
#include "hosts/rebar-host/RebarHost.h"
#include "hosts/rebar-host/picture/BuildingScene.h"
#include "platform/glscene/GLScene.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Window.h"
#include "rebarscope/viewer/Viewer3DFrm.h"

namespace {

using namespace rebarscope;
// The monotonic clock in milliseconds (<chrono> does not build with this folder's GBK literals).
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
};

double Ms(double From, double To) {
    return To - From;
}

// Handles what is queued, paints included, and waits for the frame the paints drew.
void Settle(TEdo3DViewer* V) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    V->Context().MakeCurrent();
    glFinish();
}

void Walk(glscene::TGLBaseSceneObject* O, std::vector<float>& Vertices, std::vector<float>& Normals) {
    if (!O->Visible) return;
    if (O->HasGeometry()) {
        const glscene::TMatrix4 m = O->AbsoluteMatrix();
        for (const auto& t : O->CaptureGeometry().Triangles)
            for (const auto& v : t) {
                const glscene::TVector3 p = m.TransformPoint(v.Position), n = m.TransformVector(v.Normal);
                Vertices.insert(Vertices.end(), {float(p.X), float(p.Y), float(p.Z)});
                Normals.insert(Normals.end(), {float(n.X), float(n.Y), float(n.Z)});
            }
    }
    for (int32_t i = 0; i < O->Count(); ++i)
        Walk(O->Children(i), Vertices, Normals);
}

// The mean time of Steps runs of Step, each ending with a finished frame.
template <typename F> double MeanMs(int32_t Steps, TEdo3DViewer* V, F Step) {
    const double start = Clock::now();
    for (int32_t k = 0; k < Steps; ++k) {
        Step(k);
        Settle(V);
    }
    return Ms(start, Clock::now()) / Steps;
}

void ViewerOnALargeBuilding(benchmark::State& State) {
    const rebarhost::TBuildingModel model = rebarhost::MakeLargeBuilding({10, 10000});
    double build = 0;
    {
        rebarhost::TBuildingScene scene(std::make_unique<rebarhost::TRebarHost>(model));
        const double t0 = Clock::now();
        if (!BuildWithGeometry(scene)) State.SkipWithError("the building did not build");
        build = Ms(t0, Clock::now());
        scene.Close();
    }
    for (auto _ : State) {
        win32::ResetWindowSystem();
        rebarhost::TRebarHost host(model);
        double first = 0, whole = 0, rebuild = 0, materials = 0, rotate = 0, plain = 0, hover = 0,
               triangles = 0;
        const double opened = Clock::now();
        win32::GetResponder().DriveModal(
            [&] {
                TViewer3DForm& F = *Viewer3DForm;
                TEdo3DViewer* v = F.Viewer();
                Settle(v);
                first = Ms(opened, Clock::now());

                const double w0 = Clock::now();
                F.acTotalBuilding->Execute();
                rebuild = Ms(w0, Clock::now());
                Settle(v);
                whole = Ms(w0, Clock::now());
                // The stored materials applied once more on their own, the share of the command they take.
                const double m0 = Clock::now();
                v->MaterialProp->Apply(F.FContainer->FloorObjects.get(), false);
                materials = Ms(m0, Clock::now());
                Settle(v);

                const HWND h = v->Handle();
                const int32_t cx = v->Width() / 2, cy = v->Height() / 2;
                F.acRotateFree->Execute();
                win32::MouseMove(h, cx, cy);
                win32::MouseDown(h, win32::MouseButton::Left, cx, cy);
                rotate = MeanMs(20, v, [&](int32_t k) { win32::MouseMove(h, cx + 3 * (k + 1), cy + k % 2); });
                win32::MouseUp(h, win32::MouseButton::Left, cx + 60, cy);
                Settle(v);

                std::vector<float> vertices, normals;
                Walk(F.FContainer->Scene->Objects(), vertices, normals);
                triangles = double(vertices.size() / 9);
                const glscene::TMatrix4 projection =
                                            v->ViewCamera()->ProjectionMatrix(v->Width(), v->Height()),
                                        view = v->ViewCamera()->ViewMatrix();
                plain = MeanMs(20, v, [&](int32_t) {
                    v->Context().MakeCurrent();
                    DrawPlainArray(vertices, normals, projection, view, v->Width(), v->Height());
                });

                // Select mode: pressed over empty space (a press on an element opens its box), then dragged
                // across the building's middle, where each step finds another element.
                F.acSelect->Execute();
                int32_t ex = 0, ey = 0;
                for (int32_t y = 1; y < v->Height() && !ex; y += 8)
                    for (int32_t x = 1; x < v->Width() && !ex; x += 8)
                        if (!v->ObjectAt(x, y)) ex = x, ey = y;
                win32::MouseMove(h, ex, ey);
                win32::MouseDown(h, win32::MouseButton::Left, ex, ey);
                hover = MeanMs(
                    20, v, [&](int32_t k) { win32::MouseMove(h, cx - 100 + 10 * k, cy - 50 + 5 * (k % 4)); });
                win32::MouseUp(h, win32::MouseButton::Left, cx, cy);
                Settle(v);
                F.Close();
            },
            "三维显示");
        TViewer3DForm::Execute(nullptr, host.BaseEnts(), host.BaseEdos(), host.FloorEnts(), host.FloorEdos(),
                               host.Floors(), host.ProjDataSvr(), host.SysDataSvr(), host.UserDataSvr(), 0,
                               host.EntGroupDicts(), 0, {});
        host.Teardown();
        State.counters["execute_to_first_frame_ms"] = first;
        State.counters["build_ms"] = build;
        State.counters["whole_first_frame_ms"] = whole;
        State.counters["whole_to_build"] = whole / build;
        // Of that, the command itself (the scene rebuilt, the materials applied) before the frame.
        State.counters["whole_command_ms"] = rebuild;
        State.counters["materials_apply_ms"] = materials;
        State.counters["rotate_frame_ms"] = rotate;
        State.counters["plain_array_ms"] = plain;
        State.counters["rotate_to_plain"] = rotate / plain;
        State.counters["hover_step_ms"] = hover;
        State.counters["hover_to_rotate"] = hover / rotate;
        State.counters["triangles"] = triangles;
    }
}

} // namespace

BENCHMARK(ViewerOnALargeBuilding)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
