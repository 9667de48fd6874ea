// The two back ends of the geometry emitter.
#include "platform/glscene/GLEmitter.h"

#include <stdexcept>

namespace glscene {

void TGLImmediateEmitter::Begin(GLenum mode) {
    glBegin(mode);
}
void TGLImmediateEmitter::Normal(double x, double y, double z) {
    glNormal3d(x, y, z);
}
void TGLImmediateEmitter::TexCoord(double s, double t) {
    glTexCoord2d(s, t);
}
void TGLImmediateEmitter::Vertex(double x, double y, double z) {
    glVertex3d(x, y, z);
}
void TGLImmediateEmitter::End() {
    glEnd();
}

void TGLCaptureEmitter::Begin(GLenum mode) {
    if (FOpen) throw std::logic_error("TGLCaptureEmitter: Begin inside Begin/End");
    FMode = mode;
    FOpen = true;
    FRun.clear();
}

void TGLCaptureEmitter::Vertex(double x, double y, double z) {
    if (!FOpen) throw std::logic_error("TGLCaptureEmitter: Vertex outside Begin/End");
    FRun.push_back({{x, y, z}, FNormal});
}

void TGLCaptureEmitter::End() {
    if (!FOpen) throw std::logic_error("TGLCaptureEmitter: End without Begin");
    FOpen = false;
    const auto& v = FRun;
    const size_t n = v.size();
    auto tri = [&](size_t a, size_t b, size_t c) { Triangles.push_back({v[a], v[b], v[c]}); };
    switch (FMode) {
    case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3)
            tri(i, i + 1, i + 2);
        break;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; ++i)
            if (i % 2 == 0)
                tri(i, i + 1, i + 2);
            else
                tri(i + 1, i, i + 2);
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        for (size_t i = 1; i + 1 < n; ++i)
            tri(0, i, i + 1);
        break;
    case GL_QUADS:
        for (size_t i = 0; i + 3 < n; i += 4) {
            tri(i, i + 1, i + 2);
            tri(i, i + 2, i + 3);
        }
        break;
    case GL_QUAD_STRIP:
        for (size_t i = 0; i + 3 < n; i += 2) {
            tri(i, i + 1, i + 3);
            tri(i, i + 3, i + 2);
        }
        break;
    case GL_LINES:
        for (size_t i = 0; i + 1 < n; i += 2)
            Segments.push_back({v[i].Position, v[i + 1].Position});
        break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        for (size_t i = 0; i + 1 < n; ++i)
            Segments.push_back({v[i].Position, v[i + 1].Position});
        if (FMode == GL_LINE_LOOP && n > 2) Segments.push_back({v[n - 1].Position, v[0].Position});
        break;
    case GL_POINTS:
        for (const auto& p : v)
            Points.push_back(p.Position);
        break;
    default:
        throw std::invalid_argument("TGLCaptureEmitter: unknown primitive");
    }
    FRun.clear();
}

} // namespace glscene
