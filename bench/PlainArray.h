// The peer of the scene library's frames in the benchmarks: triangles drawn as one plain vertex array with
// their normals, in the current context, through the given projection and view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/glscene/GLSceneViewer.h"

inline void DrawPlainArray(const std::vector<float>& Vertices, const std::vector<float>& Normals,
                           const glscene::TMatrix4& Projection, const glscene::TMatrix4& View, int32_t Width,
                           int32_t Height) {
    glViewport(0, 0, Width, Height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(Projection.M.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(View.M.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Vertices.data());
    glNormalPointer(GL_FLOAT, 0, Normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(Vertices.size() / 3));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
