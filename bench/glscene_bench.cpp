// Frame time of the scene viewer for N extruded boxes (each its own scene object; still ones are drawn from
// shared vertex arrays), beside the time of drawing the same triangles as one plain vertex array.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/PlainArray.h"
#include "platform/glscene/GLExtrusion.h"
#include "platform/glscene/GLSceneViewer.h"

namespace {

using namespace glscene;

constexpr int32_t Width = 640, Height = 480;

// N boxes of 0.6 x 0.6 x 1 on a square grid of 1 m pitch, seen from the south-west in perspective, lit.
struct BoxScene {
    TGLScene Scene;
    TGLCamera* Camera = Scene.Cameras()->AddNewChild<TGLCamera>();
    TGLSceneViewer Viewer{Width, Height};

    explicit BoxScene(int32_t n) {
        const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(n)));
        for (int32_t i = 0; i < n; ++i) {
            auto* box = Scene.Objects()->AddNewChild<TGLExtrusionSolid>();
            box->SetParts(espOutside | espStartPolygon | espStopPolygon);
            TGLContour* c = box->Contours().Add();
            for (const TVector3 v : {TVector3{0, 0, 0}, {0.6, 0, 0}, {0.6, 0.6, 0}, {0, 0.6, 0}})
                c->Nodes.AddNode(v);
            box->Position = {double(i % side), double(i / side), 0};
            box->EditMaterial()->FrontProperties.Emission = {0.3f, 0.3f, 0.3f, 1};
        }
        auto* target = Scene.Objects()->AddNewChild<TGLDummyCube>();
        target->Position = {side / 2.0, side / 2.0, 0};
        auto* light = Scene.Objects()->AddNewChild<TGLLightSource>();
        light->LightStyle = lsParallel;
        light->SpotDirection = {0.3, 0.5, -1};
        Camera->SetTargetObject(target);
        Camera->Position = {-side * 0.3, -side * 0.5, side * 0.8};
        Camera->Up = {0, 0, 1};
        Camera->FocalLength = 30;
        Camera->DepthOfView = side * 10.0;
        Viewer.SetCamera(Camera);
        Viewer.Render(); // builds every display list once
    }
};

void BM_SceneViewerExtrudedBoxes(benchmark::State& state) {
    BoxScene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        scene.Viewer.Render();
        scene.Viewer.Context().MakeCurrent();
        glFinish();
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}

// A frame after one box changed its colour (as hovering does), alternating between two colours.
void BM_FrameAfterOneColourChange(benchmark::State& state) {
    BoxScene scene(static_cast<int32_t>(state.range(0)));
    auto* box = dynamic_cast<TGLExtrusionSolid*>(scene.Scene.Objects()->Children(0));
    bool lit = false;
    for (auto _ : state) {
        lit = !lit;
        box->EditMaterial()->FrontProperties.Emission =
            lit ? TColorVector{1, 0, 0, 1} : TColorVector{0.3f, 0.3f, 0.3f, 1};
        scene.Viewer.Render();
        scene.Viewer.Context().MakeCurrent();
        glFinish();
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}

// Picking the object under one pixel in the middle of the view.
void BM_PickOnePixel(benchmark::State& state) {
    BoxScene scene(static_cast<int32_t>(state.range(0)));
    scene.Viewer.Context().MakeCurrent();
    size_t found = 0;
    for (auto _ : state)
        found += scene.Viewer.GetPickedObject(Width / 2, Height / 2) != nullptr;
    if (found == 0) state.SkipWithError("nothing was picked");
    state.counters["objects"] = static_cast<double>(state.range(0));
}

void BM_PlainVertexArraySameTriangles(benchmark::State& state) {
    BoxScene scene(static_cast<int32_t>(state.range(0)));
    // The boxes' triangles in world coordinates, as one array.
    std::vector<float> vertices, normals;
    for (int32_t i = 0; i < scene.Scene.Objects()->Count(); ++i) {
        auto* box = dynamic_cast<TGLExtrusionSolid*>(scene.Scene.Objects()->Children(i));
        if (box == nullptr) continue;
        const TMatrix4 m = box->AbsoluteMatrix();
        for (const auto& t : box->CaptureGeometry().Triangles)
            for (const auto& v : t) {
                const TVector3 p = m.TransformPoint(v.Position), n = m.TransformVector(v.Normal);
                vertices.insert(vertices.end(), {float(p.X), float(p.Y), float(p.Z)});
                normals.insert(normals.end(), {float(n.X), float(n.Y), float(n.Z)});
            }
    }
    scene.Viewer.Context().MakeCurrent();
    const TMatrix4 projection = scene.Camera->ProjectionMatrix(Width, Height),
                   view = scene.Camera->ViewMatrix();
    for (auto _ : state) {
        DrawPlainArray(vertices, normals, projection, view, Width, Height);
        glFinish();
    }
    state.counters["triangles"] = static_cast<double>(vertices.size() / 9);
}

BENCHMARK(BM_SceneViewerExtrudedBoxes)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAfterOneColourChange)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickOnePixel)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVertexArraySameTriangles)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
