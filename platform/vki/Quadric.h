// Quadrics: cylinders (and cones, with one radius 0) emitted as kit polygons through a drawing function,
// so they light, record into display lists and replay like any other drawing.
#pragma once

#include "platform/vki/DrawFun.h"

// Parameter types.
constexpr int32_t VGL_QUADRIC_NORMALS = 0; // 1 one normal per facet, 2 smooth normals per vertex
constexpr int32_t VGL_QUADRIC_SLICES = 1;  // facets around the axis, 3 to 256

struct vgl_Quadric {
    vgl_DrawFun* df = nullptr; // not owned
    int32_t normals = 1;
    int32_t slices = 16;
};

vgl_Quadric* vgl_QuadricBegin();
void vgl_QuadricEnd(vgl_Quadric* quadric);
void vgl_QuadricSetObject(vgl_Quadric* quadric, int32_t kind, void* object);
void vgl_QuadricSetParami(vgl_Quadric* quadric, int32_t type, int32_t value);
// A cylinder around the z axis from z = 0 (radius base) to z = height (radius top), open at both ends.
void vgl_QuadricCylinder(vgl_Quadric* quadric, float base, float top, float height);
