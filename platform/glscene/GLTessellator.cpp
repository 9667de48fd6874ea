// GLU tessellation into the emitter.
#include "platform/glscene/GLTessellator.h"

#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>

namespace glscene {

namespace {

// The triangles of one tessellation as the tessellator handed them out: one run per begin and end.
using TTessRuns = std::vector<std::vector<std::array<double, 3>>>;

struct TessState {
    TVector3 Normal;
    std::deque<std::array<double, 3>> Vertices; // stable addresses, also for the combined vertices
    TTessRuns Runs;
    bool Failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void* data) {
    static_cast<TessState*>(data)->Runs.emplace_back();
}

// The vertex pointer is the one handed to gluTessVertex or returned by OnCombine, so it points to
// three doubles in TessState::Vertices. They are copied into the current run because that storage
// ends with the tessellation.
void GLAPIENTRY OnVertex(void* vertex, void* data) {
    auto* s = static_cast<TessState*>(data);
    const auto* v = static_cast<const double*>(vertex);
    if (s->Runs.empty()) s->Runs.emplace_back();
    s->Runs.back().push_back({v[0], v[1], v[2]});
}

void GLAPIENTRY OnEnd(void*) {}

// Registering an edge-flag callback makes the tessellator give separate triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

// GLU calls this where edges cross or points coincide and it needs a vertex of its own. The point
// joins the same deque as the input points, and its address comes back later through OnVertex.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* s = static_cast<TessState*>(data);
    s->Vertices.push_back({coords[0], coords[1], coords[2]});
    *out = s->Vertices.back().data();
}

void GLAPIENTRY OnError(GLenum, void* data) {
    static_cast<TessState*>(data)->Failed = true;
}

// GLU takes every callback as one generic pointer type, so the compiler can't check that a
// function's signature fits the enum it is registered under.
template <class F> _GLUfuncptr Callback(F* f) {
    return reinterpret_cast<_GLUfuncptr>(f);
}

// The tessellation of contours seen along normal. The tessellator answers the same input alike, and a
// building repeats a few outlines many times over, so the answers are remembered by the exact bits of the
// input (a bounded number of them).
const TTessRuns& Tessellate(const std::vector<std::vector<TVector3>>& contours, const TVector3& normal) {
    thread_local std::map<std::vector<uint64_t>, TTessRuns> known;
    std::vector<uint64_t> key;
    const auto put = [&key](double d) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        key.push_back(bits);
    };
    put(normal.X), put(normal.Y), put(normal.Z);
    for (const auto& c : contours) {
        if (c.size() < 3) continue;
        // The size marks where each contour ends, so two triangles (3 + 10 + 10 = 23 words) can't
        // match one hexagon (3 + 19 = 22).
        key.push_back(c.size());
        for (const auto& p : c)
            put(p.X), put(p.Y), put(p.Z);
    }
    if (const auto it = known.find(key); it != known.end()) return it->second;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) throw std::bad_alloc();
    TessState state{Normalized(normal), {}, {}, false};
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, Callback(&OnEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&OnError));
    // With the odd rule an outline inside another cuts a hole whichever way it is wound: the
    // winding number there is 0 or 2, both even.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, state.Normal.X, state.Normal.Y, state.Normal.Z);
    gluTessBeginPolygon(tess, &state);
    for (const auto& c : contours) {
        if (c.size() < 3) continue;
        gluTessBeginContour(tess);
        for (const auto& p : c) {
            state.Vertices.push_back({p.X, p.Y, p.Z});
            double* v = state.Vertices.back().data();
            // The first pointer is the location, the second the data OnVertex receives. GLU keeps
            // the latter until gluTessEndPolygon, so the storage must not move before then.
            gluTessVertex(tess, v, v);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // Clearing invalidates references returned earlier on this thread, so a caller must finish
    // with one result before asking for the next.
    if (known.size() >= 4096) known.clear();
    return known.emplace(std::move(key), std::move(state.Runs)).first->second;
}

} // namespace

void TessellateContours(TGLEmitter& emitter, const std::vector<std::vector<TVector3>>& contours,
                        const TVector3& normal) {
    bool any = false;
    for (const auto& c : contours)
        any = any || c.size() >= 3;
    if (!any) return;
    const TVector3 n = Normalized(normal);
    for (const auto& run : Tessellate(contours, normal)) {
        // Plain triangles are right for every run because the edge-flag callback rules out fans
        // and strips.
        emitter.Begin(GL_TRIANGLES);
        for (const auto& v : run) {
            emitter.Normal(n);
            emitter.TexCoord(v[0], v[1]);
            emitter.Vertex(v[0], v[1], v[2]);
        }
        emitter.End();
    }
}

// Sums over all edges, including the closing one from last point to first. The unit square (0,0),
// (1,0), (1,1), (0,1) gives Z = 2, twice its area, so counter-clockwise points seen from +Z yield
// +Z; reversing them flips the normal.
TVector3 NewellNormal(const std::vector<TVector3>& points) {
    TVector3 n;
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i) {
        const TVector3& a = points[i];
        const TVector3& b = points[(i + 1) % count];
        n.X += (a.Y - b.Y) * (a.Z + b.Z);
        n.Y += (a.Z - b.Z) * (a.X + b.X);
        n.Z += (a.X - b.X) * (a.Y + b.Y);
    }
    return Normalized(n);
}

} // namespace glscene
