// The drawing interface through which scene objects emit their geometry: one front end, two back ends. The
// OpenGL back end issues immediate-mode calls (compiled into the object's display list); the capture back
// end keeps the triangles and lines in memory so that geometry can be checked without a GL context.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "platform/glscene/GLVectorGeometry.h"

namespace glscene {

class TGLEmitter {
public:
    virtual ~TGLEmitter() = default;
    // mode is a GL primitive: GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS, GL_QUAD_STRIP,
    // GL_POLYGON, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP or GL_POINTS.
    virtual void Begin(GLenum mode) = 0;
    virtual void Normal(double x, double y, double z) = 0;
    virtual void TexCoord(double s, double t) = 0;
    virtual void Vertex(double x, double y, double z) = 0;
    virtual void End() = 0;

    void Normal(const TVector3& n) { Normal(n.X, n.Y, n.Z); }
    void Vertex(const TVector3& p) { Vertex(p.X, p.Y, p.Z); }
};

// Straight through to OpenGL.
class TGLImmediateEmitter : public TGLEmitter {
public:
    void Begin(GLenum mode) override;
    void Normal(double x, double y, double z) override;
    void TexCoord(double s, double t) override;
    void Vertex(double x, double y, double z) override;
    void End() override;
};

struct TGLCapturedVertex {
    TVector3 Position;
    TVector3 Normal;
};

// Keeps what was emitted, in the object's own coordinates: every filled primitive as separate triangles
// (strips, fans, quads and polygons split up) and every line primitive as separate segments.
class TGLCaptureEmitter : public TGLEmitter {
public:
    std::vector<std::array<TGLCapturedVertex, 3>> Triangles;
    std::vector<std::array<TVector3, 2>> Segments;
    std::vector<TVector3> Points;

    void Begin(GLenum mode) override;
    void Normal(double x, double y, double z) override { FNormal = {x, y, z}; }
    void TexCoord(double, double) override {}
    void Vertex(double x, double y, double z) override;
    void End() override;

private:
    GLenum FMode = GL_TRIANGLES;
    bool FOpen = false;
    TVector3 FNormal{0, 0, 1};
    std::vector<TGLCapturedVertex> FRun;
};

} // namespace glscene
