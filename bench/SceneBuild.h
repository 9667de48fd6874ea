// The scene build as both building benchmarks time it: the container's build of every floor followed by
// the making of each object's geometry, which the extent, the camera fit and the first frame share.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "hosts/rebar-host/picture/BuildingScene.h"
#include "platform/glscene/GLScene.h"

// Makes the geometry of every object of the tree, as the first look at a built scene does.
inline void MakeGeometry(glscene::TGLBaseSceneObject& Obj) {
    if (Obj.HasGeometry()) benchmark::DoNotOptimize(Obj.Geometry().Triangles.size());
    for (int32_t i = 0; i < Obj.Count(); ++i)
        MakeGeometry(*Obj.Children(i));
}

inline bool BuildWithGeometry(rebarhost::TBuildingScene& Scene) {
    const bool ok = Scene.Build();
    MakeGeometry(*Scene.Container().Scene->Objects());
    return ok;
}
