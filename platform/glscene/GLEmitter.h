// The drawing interface through which scene objects emit their geometry: one front end, two back ends. The
// OpenGL back end issues immediate-mode calls (compiled into the object's display list); the capture back
// end keeps the triangles and lines in memory so that geometry can be checked without a GL context.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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

// An object's shape kept for its extent, a camera fit and the drawing, in about a third of the room of the
// capture: each triangle names its corners in Vertices, shared by the triangles of one Begin/End that meet
// there with the same normal. Every vertex is a corner of some triangle. Normals are kept as the drawing
// takes them, each different one once. A large scene keeps one for each object at once, so all of its
// arrays live in one block of its own.
class TGLGeometry {
public:
    TGLGeometry() = default;
    TGLGeometry(TGLGeometry&&) noexcept = default;
    TGLGeometry& operator=(TGLGeometry&&) noexcept = default;
    TGLGeometry(const TGLGeometry&) = delete;
    TGLGeometry& operator=(const TGLGeometry&) = delete;

    std::span<const TVector3> Vertices;
    std::span<const uint32_t> NormalOf; // each vertex's normal in Normals
    std::span<const std::array<float, 3>> Normals;
    std::span<const std::array<uint32_t, 3>> Triangles;
    std::span<const std::array<TVector3, 2>> Segments;
    std::span<const TVector3> Points;
    // The box round every vertex, segment end and point (every vertex is a triangle's corner); HasBox is
    // false when the shape has none. Kept with the shape, which objects of one shape share.
    TVector3 BoxMin{0, 0, 0}, BoxMax{0, 0, 0};
    bool HasBox = false;

private:
    friend class TGLGeometryEmitter;
    std::unique_ptr<std::byte[]> FStorage;
};

// Emits into a TGLGeometry. The emitter's storage is kept from one Take to the next, so that making the
// shapes of many objects in turn does not grow their arrays step by step.
class TGLGeometryEmitter : public TGLEmitter {
public:
    void Begin(GLenum mode) override;
    void Normal(double x, double y, double z) override { FNormal = {x, y, z}; }
    void TexCoord(double, double) override {}
    void Vertex(double x, double y, double z) override;
    void End() override;

    // What was emitted since the last Take, at its exact size; the emitter starts afresh.
    TGLGeometry Take();
    // The same, but shared with every other shape taken this way that is still alive and holds the very
    // same numbers, bit for bit: the floors of a building repeat their members, each object placed by its
    // own frame, so most shapes of a large scene are copies of a few. A shared shape is never changed (an
    // object whose geometry changes makes a new one), and it is freed with its last holder.
    std::shared_ptr<const TGLGeometry> TakeShared();
    // Forgets what was emitted since the last Take (also an open primitive).
    void Clear();

private:
    uint32_t Corner(size_t runIndex);
    uint32_t NormalIndex(const std::array<float, 3>& normal);

    GLenum FMode = GL_TRIANGLES;
    bool FOpen = false;
    TVector3 FNormal{0, 0, 1};
    std::vector<TGLCapturedVertex> FRun;
    std::vector<uint32_t> FRunIndex;    // the run's vertex to its place in Vertices, or none yet
    std::vector<uint32_t> FSlots;       // open addressing over the run's vertices by position and normal
    std::vector<uint32_t> FNormalSlots; // open addressing over the shape's normals
    uint32_t FLastNormal = 0;
    // The shape being made.
    struct TParts {
        std::vector<TVector3> Vertices;
        std::vector<uint32_t> NormalOf;
        std::vector<std::array<float, 3>> Normals;
        std::vector<std::array<uint32_t, 3>> Triangles;
        std::vector<std::array<TVector3, 2>> Segments;
        std::vector<TVector3> Points;
    } FShape;
};

} // namespace glscene
